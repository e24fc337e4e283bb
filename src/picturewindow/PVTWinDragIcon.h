#pragma once
// PVTWinDragIcon: the small floating window that carries a tab dragged out of a picture window's
// tab strip. It shows the tab's picture, follows the pointer every 10 ms (read through
// InputState, so tests drive it with a FakeInputState), tells the strip under the pointer where
// the tab would land (the strips' ItemDragging* operations) and, when the button is up, drops the
// tab into that strip (another window's or its own, which reorders) or, over no picture window,
// into a new picture window opened at the pointer. Then it ends the source strip's drag, which
// closes the source window when it has no tab left.
//
// At most one drag window exists: Get() answers the open one or makes a new one (hidden, timer
// off); Release closes it after a drag (it deletes itself), so the next drag makes a fresh one.
// The picture windows are the windows of the strips registered with PVTDB (PVTStrip::StripWindow,
// PVTWindow::Widget); front to back by WindowOrder.
//
// Where windows cannot follow the pointer (Wayland), SetItem carries the tab in a system drag
// (QDrag) instead; the same ItemDragging* calls are made from the drag's enter, move and drop
// events over the picture windows, and a drop elsewhere opens the tab in a new window.
//
// Install() makes the drag window the one PVTItem::ShowIconWindow hands dragged tabs to; the
// application calls it once at start-up.
// Strips are held through QPointer: a strip whose window closed under the drag is no target; a
// dragged tab whose source window went is still dropped.
// Threads: main thread only.
#include <QImage>
#include <QPoint>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/Picture.h"

class PVTItem;
using PVTItemPtr = std::shared_ptr<PVTItem>;
class PVTPanel;
class QDrag;

class PVTWinDragIcon : public QWidget {
    Q_OBJECT
public:
    // The designed size; the height follows PVTPref::TabSize (19 small tabs, 35 large ones).
    static constexpr int32_t kWidth = 145;
    static constexpr int32_t kHeightLarge = 35;
    static constexpr int32_t kHeightSmall = 19;
    // The period of the pointer poll, in milliseconds.
    static constexpr int kTickMilliseconds = 10;
    // A tab torn off into a new window: the window is centred on the pointer but kept at least
    // this far from the screen's left and top edges, and wholly on the screen where the pointer
    // is (its frame too, taken as wide as the source window's).
    static constexpr int32_t kNewWindowMinLeft = 20;
    static constexpr int32_t kNewWindowMinTop = 50;
    // The client rectangle moved so that it and its frame lie inside `available` (left and top
    // win when the window is larger).
    static QRect KeptOnScreen(const QRect& client, const QMargins& frame, const QRect& available);

    // The drag window: the open one, else a new one (constructed, hidden, timer off).
    static PVTWinDragIcon* Get();
    // The open drag window, or nullptr (no new one is made).
    static PVTWinDragIcon* Current();
    // Installs the drag window as PVTItem's icon-window hook: a strip's drag start (SetIconDragWin
    // -> PVTItem::ShowIconWindow) starts a drag here and shows the window. Answers nothing.
    static void Install();
    // What the hook does: SetItem on the drag window, then shows it while the drag goes on.
    static void ShowFor(const PVTItemPtr& item, int32_t localX, int32_t localY);

    ~PVTWinDragIcon() override;
    PVTWinDragIcon(const PVTWinDragIcon&) = delete;
    PVTWinDragIcon& operator=(const PVTWinDragIcon&) = delete;

    // Starts a drag of the item's tab; (localX, localY) is the grab point within the tab. The
    // item's strip (if any) becomes the holder and is told ItemDraggingStarted; one tick runs at
    // once and the timer starts. A second SetItem while a drag is under way is refused (logged):
    // the tab being carried is never dropped on the floor.
    void SetItem(const PVTItemPtr& item, int32_t localX, int32_t localY);
    // Ends the drag: drops the item into the target strip, or into a new picture window at the
    // pointer, then ItemDraggingEnd on the holder strip, and closes the window. Without an item
    // it only hides the window and calls no strip.
    void Release();
    // The strip of the front-most visible picture window whose content rectangle holds the global
    // point (edges included); nullptr when none does.
    PVTPanel* GetPanelAtPoint(int32_t x, int32_t y) const;

    QTimer& TimerWinMover() { return m_timer; }
    // The timer's action: one tick (public so that tests tick without waiting).
    void TimerWinMover_Action();

    // Tests: runs instead of QDrag::exec for the system-drag form (send the drag events to the
    // windows from it); an empty function restores exec.
    static std::function<void(QDrag&)> SetSystemDragRunnerForTesting(std::function<void(QDrag&)> runner);
    // The data type of a tab carried in a system drag.
    static QString SystemDragMimeType();

    // ---- State, for tests.
    PVTItemPtr Item() const { return m_item; }
    PVTPanel* TargetPanel() const { return m_targetPanel.data(); }
    PVTPanel* ItemHolderPanel() const { return m_holderPanel.data(); }
    QPoint LocalMouse() const { return QPoint(LocalMouseX, LocalMouseY); }
    bool IsDragging() const { return m_item != nullptr; }
    // The picture shown and where its top-left corner goes at the next paint.
    PicturePtr ImgBG() const { return m_imgBG; }
    QPoint ImageOffset() const { return m_imageOffset; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    PVTWinDragIcon();
    // Sets the height from the tab size.
    void Event_Open();
    // The drop and the holder's ItemDraggingEnd of Release, without closing the window.
    void endDrag();
    // One tick of the drag: follow the pointer, tell the strips, release when the button is up.
    void OnAction();
    // The pointer is over `panel` now (nullptr: over no picture window); exits the previous
    // target and enters the new one, then tells it where the drag window's corner lies.
    void trackTarget(PVTPanel* panel, const QPoint& windowTopLeft);
    // A tab dropped over no picture window: a new window at the pointer holds it.
    void dropIntoNewWindow(const PVTItemPtr& item, const QPoint& pointer);
    // The system-drag form of the drag (no window placing).
    void carryInSystemDrag();
    friend class PVTCarriedTabFilter;

    PVTItemPtr m_item;
    QPointer<PVTPanel> m_targetPanel;
    QPointer<PVTPanel> m_holderPanel;
    int32_t LocalMouseX = 0;
    int32_t LocalMouseY = 0;
    PicturePtr m_imgBG;
    QImage m_shown;  // m_imgBG with its mask applied, made once per drag
    QPoint m_imageOffset{-4, -1};
    QTimer m_timer;
};
