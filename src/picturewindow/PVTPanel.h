#pragma once
// PVTPanel: the tab strip at the top of a picture window (the window's Panel1). One tab per opened
// picture of the window, side by side from the left margin and overlapping when they do not fit,
// the selected tab in full and the others shaded. A click selects a tab, the close box closes it
// (asking first about an edited picture), a drag carries it to another place of this strip, into
// another window's strip or out into a new window, and files dropped on the strip open as tabs.
//
// The strip keeps no list of tabs: its tabs are the registry's items whose Panel() is this strip,
// in registry order (PVTStrip). A tab's x is its item's Left; the tab animator slides the Lefts to
// the targets ArrangeTabs computes and redraws the strip on each step. Redraw reads the tabs from
// the registry once and composes the tab pictures of the strip's tab drawer (PVTTabDrawer, which
// keeps each tab's last picture), then the shade and the base line.
//
// Opening and closing: the constructor opens the strip (registers it with the registry, makes the
// two timers). A resize lays the tabs out again. Event_Close (the window calls it when it closes; the destructor calls it when
// nobody did) takes every tab out of the registry, last first, without asking about edits, lets
// the items go, unregisters the strip and stops both timers: nothing draws into a closed strip
// (the timers themselves go with the strip).
//
// The window: set with SetStripWindow (or the constructor); the strip only asks it to close when
// the strip's last tab was dragged elsewhere (ItemDraggingEnd).
//
// Mouse: a press on a tab's close box is answered on its release over the same close box; a press
// elsewhere on a tab starts the mouse watcher, which reports exactly one click (MEventUp, at the
// press point: selects the tab) or one drag (MEventDrag, once the pointer went more than 2 pixels
// from the press: starts the tab drag) from the strip's mouse events.
//
// Tab drags: SetIconDragWin hands the pressed tab's item to the drag window
// (PVTItem::ShowIconWindow), which then calls the ItemDragging* operations of the source strip and
// of the strips under the pointer, in this order: ItemDraggingStarted (source), then per tick
// ItemDraggingExit / ItemDraggingEnter when the strip under the pointer changes and ItemDraggingMove
// over a strip, then ItemDraggingDrop (target strip) or AddItem (a new window's strip), and last
// ItemDraggingEnd (source).
//
// Signals: Changed(item) when another tab became the selected one (nullptr: none selected), on
// the main thread; Updated() after RedrawContents, always delivered queued on the main thread.
// Threads: main thread, except RedrawContents (any thread).
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "framework/Picture.h"
#include "picturewindow/PVTStrip.h"
#include "picturewindow/PVTTabDrawer.h"

class FolderItem;
class PVTPanelMouseEventWatcher;
class PVTPanelTabAnimator;
class QMimeData;

class PVTPanel : public QWidget, public PVTStrip {
    Q_OBJECT
public:
    // The left margin before the first tab, and the length of a slide in seconds.
    static constexpr int32_t kLeftMargin = 5;
    static constexpr double kSlideSeconds = 0.3;
    // Grey of the base line along the bottom row.
    static constexpr int kBaseLineGrey = 128;

    // Opens the strip: registers it with the registry (PVTDB_RegistPanelSelf), selection -1, no
    // gap, accepts file drops, makes the animator and the mouse watcher.
    explicit PVTPanel(QWidget* parent = nullptr, PVTWindow* window = nullptr);
    // Closes the strip when Event_Close has not run.
    ~PVTPanel() override;
    PVTPanel(const PVTPanel&) = delete;
    PVTPanel& operator=(const PVTPanel&) = delete;

    // The window the strip belongs to (not owned); nullptr for none.
    void SetStripWindow(PVTWindow* window);
    // Closes the strip (see the header comment). Runs once; later calls do nothing.
    void Event_Close();
    bool IsClosed() const { return m_closed.load(); }

    // ---- PVTStrip.
    PVTWindow* StripWindow() override;
    // Nothing for nullptr. An item that sits in a strip already stays where it is; otherwise it is
    // attached, the tabs are arranged and the new last tab is selected (Changed).
    void AddItem(const PVTItemPtr& item) override;
    // Stores any index (no range check), arranges the tabs and raises Changed with the tab at the
    // index (nullptr when it names none) when the index changed.
    void SelectAtIndex(int32_t index) override;
    int32_t SelectionIndex() const override { return SelIndex; }
    // Builds the strip picture from the tabs' pictures at their current Lefts and shows it. An
    // empty strip, or one with no width or height, draws nothing (TabImg stays null).
    void Redraw() override;
    // Raises Updated on the main thread (queued). Any thread.
    void RedrawContents() override;
    using PVTStrip::Count;
    using PVTStrip::GetItemAtIndex;

    // ---- Tabs.
    // Computes every tab's target left (gap, selection and overlap rules) and slides the tabs
    // there in kSlideSeconds.
    void ArrangeTabs();
    // Closes the tab, asking first when its picture was edited ("保存" saves and closes,
    // "キャンセル" keeps it, anything else closes without saving); the selection follows. Nothing
    // for an index outside the tabs. Never closes the window.
    void CloseAtIndex(int32_t index);
    // The tab's current Left; 0 when there is no such tab.
    int32_t GetItemLeft(int32_t index) const;
    // The tab width the layout, shade and hit tests use (150).
    int32_t DefaultTabWidth() const { return DefaultTabItemWidth; }

    // ---- Mouse, in strip coordinates (the widget's Qt events call these).
    // A press: false when no tab is under x. On the close box: true (the release is answered by
    // Event_MouseUp). Elsewhere on a tab: starts the mouse watcher at the press point and answers
    // false.
    bool Event_MouseDown(int32_t x, int32_t y);
    // A release after a press on a close box: closes that tab when released over the same close box.
    void Event_MouseUp(int32_t x, int32_t y);
    // Files dropped on the strip: each that opens as a picture becomes a tab (an open one is only
    // added when it sits in no strip); the last one added ends selected.
    void Event_DropObject(const std::vector<FolderItem>& files);
    // The mouse watcher's reports: a click at (x, y) selects the tab under x; a drag starts the tab
    // drag from the press point.
    void MEventUp(int32_t x, int32_t y);
    void MEventDrag(int32_t x, int32_t y);

    // ---- Tab drags.
    // Starts dragging the tab under x: hands its item and the grab point (x - its Left, y) to the
    // drag window.
    void SetIconDragWin(int32_t x, int32_t y);
    // Source: the dragged tab leaves the strip (its item stays registered); the selection follows.
    void ItemDraggingStarted();
    // Target: the drag window's top-left corner is at (x, y) in strip coordinates; opens the
    // insertion gap at the slot under x (relaid out only when the slot changes).
    void ItemDraggingMove(int32_t x, int32_t y);
    // Does nothing.
    void ItemDraggingEnter();
    // Target: the pointer left; closes the gap.
    void ItemDraggingExit();
    // Target: inserts the item at the gap (at the end when the gap is beyond the tabs), its tab
    // starting from where the drag window was at the last ItemDraggingMove (or from `left`, the
    // drag window's left in strip coordinates), and selects it.
    void ItemDraggingDrop(const PVTItemPtr& item);
    void ItemDraggingDrop(const PVTItemPtr& item, int32_t left);
    // Selects the tab at the dragged index.
    void ItemDraggingSelected();
    // Source, after the drop: clears the drag state; asks the window to close when no tab is left,
    // else announces the selected tab again (Changed; when the dragged tab was the selected one,
    // the tab that took its place is selected), then redraws.
    void ItemDraggingEnd();
    // The tab taken out of this strip by a drag under way (between ItemDraggingStarted and
    // ItemDraggingEnd); null otherwise.
    PVTItemPtr TabTakenOut() const { return m_takenOut; }

    // ---- State, for the window and tests.
    // The last strip picture; null before the first one and for an empty strip.
    PicturePtr TabImg() const { return m_tabImg; }
    // Index of the tab being dragged out, -1 when none; insertion gap, -1 when none.
    int32_t DraggableIconIndex() const { return DraggableIconInex; }
    int32_t WhiteSpaceIndex() const { return WhiteSpaseIndex; }
    // The shaded x ranges of the last strip picture, each [from, to) in strip coordinates.
    const std::vector<std::pair<int32_t, int32_t>>& ShadeBands() const { return m_shadeBands; }
    // The target lefts of the last ArrangeTabs, in tab order.
    const std::vector<int32_t>& TargetLefts() const { return m_targetLefts; }
    PVTPanelTabAnimator* TabAnimator() const { return m_animator.get(); }
    // The drawer of this strip's tabs (the tab drag window draws its tab with it too).
    PVTTabDrawer& TabDrawer() { return m_tabDrawer; }
    PVTPanelMouseEventWatcher* MouseWatcher() const { return m_watcher.get(); }

signals:
    void Changed(PVTItemPtr item);
    // A tab other than the selected one was closed (the selection stays, so no Changed).
    void TabClosed();
    void Updated();

protected:
    // The tab under x (strict bounds, the later tab wins where tabs overlap); -1 for none.
    int32_t GetIndexByX(int32_t x) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    int32_t SelIndex = -1;
    int32_t DefaultTabItemWidth = 150;
    int32_t DraggableIconInex = -1;
    PVTItemPtr m_takenOut;
    int32_t WhiteSpaseIndex = -1;
    int32_t FirstMouseX = 0;
    int32_t FirstMouseY = 0;

private:
    // The strip's tabs, read from the registry in one pass.
    std::vector<PVTItemPtr> Tabs() const;
    // Builds TabImg and the shade bands; false when nothing is drawn.
    bool buildStripPicture();

    PVTWindow* m_window = nullptr;
    std::atomic<bool> m_closed{false};  // read by RedrawContents on any thread
    PicturePtr m_tabImg;
    PVTTabDrawer m_tabDrawer;
    std::vector<std::pair<int32_t, int32_t>> m_shadeBands;
    std::vector<int32_t> m_targetLefts;
    std::unique_ptr<PVTPanelTabAnimator> m_animator;
    std::unique_ptr<PVTPanelMouseEventWatcher> m_watcher;
    bool m_pressOnCloseBox = false;  // the release goes to Event_MouseUp
    bool m_haveDragLeft = false;     // m_dragLeft holds the last ItemDraggingMove x
    int32_t m_dragLeft = 0;
};
