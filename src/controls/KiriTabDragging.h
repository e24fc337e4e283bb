#pragma once
// The floating window that carries a tab dragged out of its bar: a frameless tool window at
// opacity 0.85 that shows the tab's picture, polls the pointer and the button every 100 ms
// through InputState, follows the pointer at the grab offset, grows to show the tab's thumbnail
// (view mode 2) while the pointer is over no window of the bar's group, and closes itself (and
// is deleted) after the release. The decisions are KiriTabDragController's; this class only
// gathers the windows of the group from the registry of bars and the window order.
//
// Made by the bar for one drag; StartDrag shows it. Main thread only.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "controls/KiriTabDragController.h"
#include "framework/Picture.h"

class KiriTabBar;
class KiriTabItem;
class KiriTweenContainer;

class KiriTabDragging : public QWidget {
    Q_OBJECT
    // The size the resize tweens move (QWidget's own width and height cannot be written).
    Q_PROPERTY(int DragWidth READ DragWidth WRITE SetDragWidth)
    Q_PROPERTY(int DragHeight READ DragHeight WRITE SetDragHeight)
public:
    KiriTabDragging();
    ~KiriTabDragging() override;

    // Begins the drag of the tab from where the pointer is now; the window lies over the tab.
    void StartDrag(KiriTabItem* tab);
    // The bar of the source bar's group whose window holds the screen point, frontmost first.
    KiriTabBar* TabBarForPoint(int32_t x, int32_t y) const;
    QTimer& TimerCheckCursor() { return m_timer; }
    // The poll; public so that tests can tick without waiting.
    void TimerCheckCursor_Action();

    int32_t ViewMode() const { return m_controller.ViewMode(); }
    const KiriTabDragController& Controller() const { return m_controller; }
    KiriTweenContainer* Tweens() const { return TWC; }
    // What the window shows.
    const PicturePtr& Backdrop() const { return m_backdrop; }

    int DragWidth() const { return width(); }
    void SetDragWidth(int w);
    int DragHeight() const { return height(); }
    void SetDragHeight(int h);

    // The windows of the group's bars as they are now.
    static KiriTabDragScene SceneFor(const KiriTabBar* source);
    // False where windows cannot be placed or the global pointer read (Wayland): the bar then
    // carries the tab in a system drag. Tests may force the answer (-1 restores detection).
    static bool CanFollowPointer();
    static void SetFollowPointerForTesting(int answer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void applyViewMode();
    void finish();

    KiriTabDragController m_controller;
    QTimer m_timer;
    KiriTweenContainer* TWC = nullptr;
    PicturePtr TabImg;
    PicturePtr ContThumbImg;
    PicturePtr m_backdrop;
    int32_t m_shownMode = 1;
};
