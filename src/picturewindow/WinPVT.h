#pragma once
// The picture window: one tab per opened picture. The application's menu bar along the top of
// the window (its shortcuts reach the window's menu handlers), and under it the client area, a
// surface child that holds every control: a tool bar (scale slider and its label) along
// the top, the tab strip Panel1 under it, and the picture view ImgView filling the rest, with the
// two overlay scroll bars SBX and SBY lying inside the view along its bottom and right edges.
//
// The view is the one source of the view state: the slider and the bars write into the view, and
// UpdateImgView writes the view's state back into the slider, its label, the bars and the current
// item's size text. After every painting of the view that write-back is queued (never done from
// inside the paint), coalesced into one run per turn of the event loop.
//
// Building is two-phase: the constructor makes nothing; Build runs Layout, CreateControls and
// AddMenuHandlers once. The factory (InstallFactory) builds a window, opens it (Event_Open: sized
// from PVTPref, laid out and shown) and hands it to the registry.
//
// Tab changes never decode on the main thread: a tab whose full picture is not in memory shows
// its reduced picture in full-picture coordinates until the full one arrives (Panel1_Updated).
//
// Layout numbers (control places, the overlay bars' edge rule, pointer positions given to
// Event_MouseMove, SetControllRect) are in the surface's coordinates: the client area under the
// menu bar. The window's size (opening from PVTPref, the size stored after a resize) is the whole
// window's, menu bar included, so a stored size opens the same window again.
//
// Ownership: a top-level widget deleted when it closes (WA_DeleteOnClose); it holds its current
// item (CrItem) until it is destroyed. Main thread only, except that the strip's Updated may be
// raised on a worker: it is handed to the main thread before the window is touched.
#include "framework/Runtime.h"
#include <QPointer>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>

#include "foundation/Coodinates.h"
#include "controls/EventProvideWindow.h"
#include "picturewindow/PVTStrip.h"
#include "commands/MenuHandlerOwner.h"
#include "commands/MenuHandlerTable.h"

class DefaultScrollBar;
class Graphics;
class KiriImgViewEdit;
class PVTPanel;
class QLabel;
class QMenuBar;
class QSlider;
class QTimer;

class WinPVT : public EventProvideWindow, public MenuHandlerOwner, public PVTWindow, public RuntimeCounted<WinPVT> {
    Q_OBJECT
public:
    explicit WinPVT(QWidget* parent = nullptr);
    ~WinPVT() override;

    // Installs the maker of picture windows (PVTWindowFactory): a built, opened and shown window.
    static void InstallFactory();

    // Runs Layout, CreateControls and AddMenuHandlers once; later calls do nothing.
    void Build();
    bool IsBuilt() const { return m_built; }

    // ---- Controls (nullptr before Build) ----
    // The client area under the menu bar; every control lives on it.
    QWidget* Surface() const;
    // The window's own menu bar (the application's menus).
    QMenuBar* WindowMenuBar() const;
    // The size of the client area (the surface), for which the controls are laid out.
    QSize ClientSize() const;
    PVTPanel* Panel1() const;
    KiriImgViewEdit* ImgView() const;
    DefaultScrollBar* SBY() const;
    DefaultScrollBar* SBX() const;
    QWidget* MToolbar() const;
    QSlider* SlScale() const;
    QLabel* STScale() const;

    // ---- State ----
    // The item the view shows; set only by Panel1_Changed.
    PVTItemPtr CrItem() const { return m_crItem; }
    // The strip's selected tab's item (CrItem follows it once the strip's Changed is handled).
    PVTItemPtr SelectedItem() const;
    bool ToolbarVisible() const { return m_toolbarVisible; }
    // Stores the flag only; UpdateStatus lays the window out for it.
    void SetToolbarVisible(bool visible) { m_toolbarVisible = visible; }
    bool TabbarVisible() const { return m_tabbarVisible; }
    // Stores the flag only (ShowTab / HideTab also lay out).
    void SetTabbarVisible(bool visible) { m_tabbarVisible = visible; }

    // ---- Layout and view synchronisation ----
    // Tool bar, strip, view and vertical bar for the client area's height and the two flags; then
    // UpdateImgView(true) and the strip's Redraw.
    void UpdateStatus();
    // Repaints the view when redrawNow (a scheduled repaint), then brings bars, slider, label and
    // the current item's size text into line with the view.
    void UpdateImgView(bool redrawNow);
    void HideTab();
    void ShowTab();
    // Closes every tab behind one confirmation (two or more tabs); true when no tab is left.
    bool CloseAllTabs();
    // Points the file information window at the selected tab's file; nothing without one.
    void ShowInfo();
    // Shows/hides and places a control by rectangle in client-area coordinates; true when its
    // visibility or bounds changed.
    bool SetControllRect(QWidget* control, const Coodinates::sRect& rect);
    // Runs the Core Image filter of that class ("ZuCIGaussianBlur"...) on the selected tab through
    // its edit chain, when the step factory makes its step; always true. Defined with the editing
    // commands.
    bool ExecCIFilter(const QString& filterClass);

    // ---- Control handlers ----
    // An edit result reached the selected item (any thread: handed to the main thread).
    void Panel1_Updated(PVTPanel* strip);
    void Panel1_Changed(PVTPanel* strip, const PVTItemPtr& item);
    // The strip hidden while it holds one tab and the setting asks so, else shown.
    void ShowOrHideTab(PVTPanel* strip);
    void ImgView_Paint(KiriImgViewEdit* view, Graphics& g);
    int32_t ImgView_InputValue(KiriImgViewEdit* view, const QString& name, int32_t value);
    void SBY_ValueChanged(DefaultScrollBar* bar);
    void SBX_ValueChanged(DefaultScrollBar* bar);
    void SlScale_ValueChanged(QSlider* slider);

    // ---- Window events ----
    // True keeps the window open (a tab stayed).
    bool Event_CancelClose(bool appQuitting);
    void Event_Resizing();
    void Event_EnableMenuItems();
    // key: one character (28 left, 29 right arrow); true when the key counts as handled.
    bool Event_KeyDown(const QString& key);
    // The end of a resize of the visible window: arrange, update and remember the size.
    void Event_Resized();
    // x, y: the pointer in client-area (surface) coordinates.
    void Event_MouseMove(int32_t x, int32_t y);
    void Event_Deactivate();
    void Event_MouseExit();

    // ---- Menus ----
    MenuHandlerTable& MenuHandlers() override { return m_menuHandlers; }
    void EnableMenuItems() override;

    // ---- PVTWindow ----
    void ShowWindow() override;
    bool CloseWindow() override;
    void SetWindowTitle(const QString& title) override;
    QString WindowTitle() const override;
    PVTStrip* Strip() override;
    void UpdateLayout() override;
    QWidget* Widget() override { return this; }

    // How long after the last resize step the end of a resize is reported (ms).
    static constexpr int kResizeEndDelayMs = 150;

protected:
    // Creation hooks, run by Build in this order.
    virtual void Layout();
    virtual void CreateControls();
    virtual void AddMenuHandlers();

    // EventProvideWindow's opening hook: sizes the window from PVTPref, lays it out and shows it.
    void Open() override;

    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _CreateControls0();
    // The strip's Updated on the main thread.
    void panelUpdatedOnMain();
    // Queues one UpdateImgView(false) for the next turn of the event loop.
    void queueViewSync();
    // Shows the item's picture in the view without decoding on the main thread.
    void showItemPicture(const PVTItemPtr& item, bool keepStatus);
    // Watches mouse moves of a child (and its children) for the overlay bars.
    void watchMouse(QWidget* widget);
    // Places the menu bar and the surface for the window's current size, as the window's layout
    // does (also while the window is hidden, when its layout does not run).
    void placeSurface();
    // Moves and stretches the controls by their edge locks to the client area's current size;
    // true when the client area's size changed since the controls were last placed.
    bool followLocks();

    QPointer<QWidget> m_surface;
    QPointer<QMenuBar> m_menuBar;
    QPointer<PVTPanel> m_panel;
    QPointer<KiriImgViewEdit> m_imgView;
    QPointer<DefaultScrollBar> m_sby;
    QPointer<DefaultScrollBar> m_sbx;
    QPointer<QWidget> m_toolbar;
    QPointer<QSlider> m_slider;
    QPointer<QLabel> m_scaleLabel;
    QTimer* m_resizeEnd = nullptr;
    PVTItemPtr m_crItem;
    MenuHandlerTable m_menuHandlers;
    bool m_toolbarVisible = true;
    bool m_tabbarVisible = false;
    bool m_built = false;
    bool m_syncQueued = false;
    // UpdateImgView is writing into the bars: their changes are not user input.
    bool m_writingBack = false;
    // The first visit of the current item is still to fit the picture (it had none yet).
    bool m_fitPending = false;
    // The client area size the controls were last placed for.
    QSize m_laidOutSize;
    bool m_closing = false;
};
