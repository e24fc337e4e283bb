#pragma once
// The window side of a folder viewer: what the viewer controller (ViewerInterface) asks of the
// window that shows its state. The folder window derives from it; until it exists, a plain
// stand-in (StandInViewerWindow) does. Windows are made through a replaceable factory
// (ViewerWindowFactory), so tests put recording windows in.
//
// Ownership: a top-level QWidget deleted when closed (WA_DeleteOnClose); it holds its viewer
// until it closes, and the viewer holds it through a QPointer.
// Threads: main thread only (the viewer hands worker calls over to the main thread first).
#include <QWidget>

#include <functional>
#include <memory>

#include "foundation/Coodinates.h"
#include "viewers/ViewerWindowStatus.h"

class QTimer;
class ViewerInterface;

class ViewerBaseWindow : public QWidget {
    Q_OBJECT
public:
    explicit ViewerBaseWindow(QWidget* parent = nullptr);
    ~ViewerBaseWindow() override;

    // Keeps the viewer, makes the contents updater, then Event_ViewerOpen.
    void Init(const std::shared_ptr<ViewerInterface>& viewer);
    // True once the window was closed (it has no surface to draw on any more).
    bool IsClosed() const { return m_closed; }
    // The main panel's columns (Width) and rows (Height); 0 by 0 when the window gives none.
    Coodinates::sSize RequestViewCount();
    // The main panel's visible item numbers (Start, Length); 0, 0 when the window gives none.
    Coodinates::sRange RequestViewRange();
    // The state changed: raises the status event, shows the window when hidden and lets the
    // contents updater fire after 1 ms.
    void ViewerStatusChanged(const ViewerWindowStatusPtr& status);
    // The main panel must redraw its items: raises the redraw event.
    void ViewerRedrawRequired(const ViewerWindowStatusPtr& status);

    std::shared_ptr<ViewerInterface> Viewer() const { return m_viewer; }

protected:
    // The window's events; the base does nothing and answers no.
    virtual void Event_ViewerOpen(ViewerInterface& viewer);
    virtual bool Event_RequestViewCount(Coodinates::sSize& size);
    virtual bool Event_RequestViewRange(Coodinates::sRange& range);
    virtual void Event_ViewerStatusChanged(const ViewerWindowStatus& status);
    virtual void Event_ViewerRedrawRequired(const ViewerWindowStatus& status);
    // The contents updater fired (1 ms after the last state change).
    virtual void Event_UpdateContents();

    // Closing the window closes its viewer (unless the viewer closed it), then lets go of it.
    void closeEvent(QCloseEvent* event) override;

private:
    std::shared_ptr<ViewerInterface> m_viewer;
    QTimer* m_contentsUpdater = nullptr;
    bool m_closed = false;
};

namespace ViewerWindowFactory {
using Factory = std::function<ViewerBaseWindow*()>;
// A new, hidden folder window from the installed factory (the stand-in window by default).
ViewerBaseWindow* MakeWindow();
// Installs a factory (an empty one restores the default) and answers the one it replaces.
Factory Install(Factory factory);
}  // namespace ViewerWindowFactory
