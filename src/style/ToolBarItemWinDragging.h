#pragma once
// The small window that floats under the pointer while a tool bar item is dragged: a frameless
// tool window that takes no focus and stays above the folder windows, showing the item's drag
// picture on black. Every 100 ms it reads the pointer and the button (InputState), follows the
// pointer at the grab offset and reports to its view when the pointer enters the bar, moves along
// it or leaves it, and where the button was released; off the bar it pulses its alpha with the
// Ticks of the program Clock (60 a second). After the release it fades out from 0.6 over 0.7 s
// and closes (and is deleted). Alpha goes through WindowTransparentAnimater.
//
// Made by the view for one drag (Init); afterwards only Qt's window list and its timers hold it.
// When its view or the view's window goes away it closes at the next tick without a report, and
// the view's store shows the item again on every bar. Main thread only.
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>

#include "foundation/Point.h"
#include "framework/Picture.h"
#include "style/ToolBarItemView.h"

class ToolBarDB;
class ToolBarDraggingView;

class ToolBarItemWinDragging : public QWidget {
    Q_OBJECT
public:
    ToolBarItemWinDragging();
    ~ToolBarItemWinDragging() override;

    // Starts the drag of the item grabbed at (offsetX, offsetY) inside it. False, after closing
    // the window, for a missing view or item, a button already up or no backdrop picture.
    bool Init(int32_t offsetX, int32_t offsetY, ToolBarDraggingView* view, const ToolBarItemPtr& item);
    // One poll (the timer's action; public so that tests tick by hand).
    void TimerMCnt_Action();

    QTimer& TimerMCnt() { return m_timer; }
    const PicturePtr& BG() const { return m_bg; }
    bool IsItemOnViewLastTime() const { return m_onViewLastTime; }
    // Whether a report ended the drag.
    bool HasReportedEnd() const { return m_reportedEnd; }

    // The framework's tick counter: the program clock in sixtieths of a second.
    static int64_t Ticks();
    // The alpha off the bar at a tick count: 0.5 + 0.2 sin(ticks / 20).
    static double PulseAlpha(int64_t ticks);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowWindow();
    void CloseWindow();
    // Takes the alpha at once through a finished animation.
    void setAlphaAtOnce(float from, float to);

    Point PFirst;
    QPointer<ToolBarDraggingView> TargetView;
    ToolBarItemPtr Item;
    // The store of the item, to show it again when the view is gone.
    std::weak_ptr<ToolBarDB> m_store;
    bool m_onViewLastTime = true;
    bool m_reportedEnd = false;
    PicturePtr m_bg;
    QImage m_backdrop;
    QTimer m_timer;
};
