#pragma once
// The delayed launcher of the rename sheet. The thumbnail grid arms one on a press on an item's
// name; every 100 ms it looks whether more than 0.7 s have passed (the fake-able Clock) or the
// pointer has left the 7 × 7 pixel square around the press (InputState), and then asks the
// viewer to open the sheet (ViewerOFI_EditName), once. The grid is its only owner: deleting it
// (a new press, a double click, a drag) ends it without firing.
// Threads: main thread only.
#include <QPoint>
#include <QTimer>

#include <cstdint>
#include <memory>

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class ViewerInterface;

class PanelNameEditorChecker : public QTimer {
    Q_OBJECT
public:
    // Notes the pointer's screen position and the time, and starts ticking.
    PanelNameEditorChecker(const std::shared_ptr<ViewerInterface>& viewer, const TavraFilePtr& file,
                           QObject* parent = nullptr);

    static constexpr int kTickMs = 100;
    static constexpr int64_t kDelayMicroseconds = 700'000;
    static constexpr int kMovePixels = 3;

    // One tick: opens the sheet when the time is up or the pointer has moved away.
    void Event_Action();
    // Whether it has fired (it does nothing more then).
    bool Fired() const { return m_fired; }

private:
    void OpenEditor();

    std::weak_ptr<ViewerInterface> m_viewer;
    TavraFilePtr m_file;
    QPoint m_pressAt;
    int64_t m_startMicroseconds = 0;
    bool m_fired = false;
};
