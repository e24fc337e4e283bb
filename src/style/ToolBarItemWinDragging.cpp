/*
 * Carries a dragged item in a small frameless window that polls the pointer and the mouse button.
 * Init must succeed first: it keeps the grab offset, the view and the item, paints the backdrop
 * once and starts the timer. Each tick then moves the window and tells the view about entering,
 * moving along or leaving the bar, and the tick that finds the button up reports the drop and
 * starts the closing fade. closeEvent gives the shared item back when no drop was reported.
 */
#include "style/ToolBarItemWinDragging.h"

#include <QCloseEvent>
#include <QPainter>

#include <cmath>

#include "foundation/MacSysInfoMng.h"
#include "foundation/WindowTransparentAnimater.h"
#include "framework/Clock.h"
#include "framework/Graphics.h"
#include "framework/InputState.h"
#include "style/ToolBarDB.h"
#include "style/ToolBarDraggingView.h"
#include "tasks/MPicMng.h"

namespace {
// A release is noticed only at the next tick, and a crossing out of the bar and back between two
// ticks goes unreported.
constexpr int kItemWinDraggingPollMs = 100;
constexpr float kItemWinDraggingShownAlpha = 0.6f;
constexpr float kItemWinDraggingOnBarAlpha = 0.7f;
}  // namespace

ToolBarItemWinDragging::ToolBarItemWinDragging()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("ToolBar"));
    setMinimumSize(1, 1);
    resize(114, 93);
    m_timer.setInterval(kItemWinDraggingPollMs);
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &ToolBarItemWinDragging::TimerMCnt_Action);
}

ToolBarItemWinDragging::~ToolBarItemWinDragging() = default;

// Counts sixtieths of a second: 500,000 microseconds give 30. Multiplying before dividing keeps
// the part below a whole second.
int64_t ToolBarItemWinDragging::Ticks() { return Clock::Current().Microseconds() * 60 / 1'000'000; }

// Swings between 0.3 and 0.7; a full cycle takes 2 x pi x 20, about 126 ticks or 2.1 seconds.
double ToolBarItemWinDragging::PulseAlpha(int64_t ticks) { return 0.5 + 0.2 * std::sin(double(ticks) / 20.0); }

bool ToolBarItemWinDragging::Init(int32_t offsetX, int32_t offsetY, ToolBarDraggingView* view, const ToolBarItemPtr& item) {
    const InputState& input = InputState::Current();
    // Item is still empty here, so closeEvent reports nothing; the caller, told false, shows the
    // item again.
    if (!view || !item || !input.MouseDown()) {
        close();
        return false;
    }
    PFirst = Point(offsetX, offsetY);
    TargetView = view;
    Item = item;
    m_store = view->DB();
    const QSize size(std::max(item->Width, 1), std::max(item->Height, 1));
    resize(size);
    const QPoint pointer = input.PointerPosition();
    // Keeps the grabbed spot under the pointer: an offset of 12 with the pointer at 500 puts the
    // left edge at 488.
    move(pointer.x() - offsetX, pointer.y() - offsetY);
    m_bg = MPicMng::NewMPicture(size.width(), size.height(), 32);
    if (!m_bg) {
        // The view keeps its press and shows the item itself.
        Item.reset();
        TargetView = nullptr;
        close();
        return false;
    }
    // The drag counts as on the bar at the start, so a first tick inside sends no enter report and
    // one outside sends the exit.
    m_onViewLastTime = true;
    Graphics& g = m_bg->Graphics();
    g.SetForeColor(RGB(0, 0, 0));
    g.FillRect(0, 0, size.width(), size.height());
    item->IsSelected = false;
    if (const PicturePtr drag = item->GetImgDraging())
        if (const PicturePtr clear = drag->WithWhiteTransparent()) g.DrawPicture(*clear, 0, 0);
    m_backdrop = m_bg->ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ShowWindow();
    m_timer.start();
    return true;
}

void ToolBarItemWinDragging::setAlphaAtOnce(float from, float to) {
    if (auto fade = WindowTransparentAnimater::Create(this, from, to, 0.1)) fade->Finish();
}

void ToolBarItemWinDragging::ShowWindow() {
    if (!MacSysInfoMng::MacSys_IsRunningOnMacOSX()) return;
    setWindowOpacity(0.0);
    show();
    raise();
    setAlphaAtOnce(0.0f, kItemWinDraggingShownAlpha);
}

void ToolBarItemWinDragging::CloseWindow() {
    // Always from 0.6, whatever the pulse left: the fade has one shape.
    WindowTransparentAnimater::Create(this, kItemWinDraggingShownAlpha, 0.0f, 0.7, true);
}

void ToolBarItemWinDragging::TimerMCnt_Action() {
    ToolBarDraggingView* view = TargetView.data();
    if (!view || !view->window() || !view->window()->isVisible()) {
        m_timer.stop();
        close();
        return;
    }
    const InputState& input = InputState::Current();
    const QPoint pointer = input.PointerPosition();
    const int32_t mx = pointer.x();
    const int32_t my = pointer.y();
    const int32_t px = int32_t(PFirst.X);
    const int32_t py = int32_t(PFirst.Y);
    bool moved = false;
    if (mx - px != x()) {
        move(mx - px, y());
        moved = true;
    }
    // A vertical move alone is no move along the bar.
    if (my - py != y()) move(x(), my - py);
    // Pulses only off the bar, judged by the previous tick because m_onViewLastTime is updated
    // further down.
    if (!m_onViewLastTime) setAlphaAtOnce(kItemWinDraggingOnBarAlpha, float(PulseAlpha(Ticks())));

    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    const int32_t vx = origin.x();
    const int32_t vy = origin.y();
    // Strict on both sides: with the view's left edge at 100 and a width of 300, 101 to 399 count
    // as inside.
    const bool inside = vx < mx && vy < my && mx < vx + view->width() && my < vy + view->height();
    // A report may end the drag and close this window: keep the item for the report.
    const ToolBarItemPtr item = Item;
    if (input.MouseDown()) {
        // A tick that crosses the edge reports the crossing alone, even if the window also moved
        // sideways.
        if (inside != m_onViewLastTime) {
            m_onViewLastTime = inside;
            if (inside) {
                setAlphaAtOnce(kItemWinDraggingOnBarAlpha, kItemWinDraggingOnBarAlpha);
                view->DraggingItemEnter(item);
            } else {
                view->DraggingItemExit(item);
            }
        } else if (inside && moved) {
            view->DraggingItemMove(item, mx - vx, my - vy);
        }
        return;
    }
    // Set before the report and the closing, so that closeEvent does not follow a drop with
    // DraggingItemLost.
    m_reportedEnd = true;
    m_timer.stop();
    if (inside)
        view->DraggingItemDropIn(item, mx - vx, my - vy);
    else
        view->DraggingItemDropOut(item);
    CloseWindow();
}

void ToolBarItemWinDragging::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_backdrop.isNull()) painter.drawImage(0, 0, m_backdrop);
}

void ToolBarItemWinDragging::closeEvent(QCloseEvent* event) {
    m_timer.stop();
    // Closed before a report ended the drag: the shared item must not stay hidden on every bar.
    if (Item && !m_reportedEnd) {
        if (ToolBarDraggingView* view = TargetView.data()) {
            view->DraggingItemLost(Item);
        } else {
            Item->Visible = true;
            if (const auto store = m_store.lock()) store->RedrawViews();
        }
    }
    // Emptied so that a second close event finds no item to give back.
    TargetView = nullptr;
    Item.reset();
    QWidget::closeEvent(event);
}
