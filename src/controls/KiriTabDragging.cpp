/*
 * Shows a dragged tab as a small top-level window and drives the drag from a timer. StartDrag
 * renders the pictures and starts the polling; each tick builds a fresh scene, hands it to the
 * controller and either moves and resizes the window or closes it. Size changes run as tweens over
 * two properties of the widget, while painting just copies the current backdrop. Closing by
 * whatever route stops the timer and the tweens and aborts the controller.
 */
#include "controls/KiriTabDragging.h"

#include <QGuiApplication>
#include <QPainter>

#include "controls/KiriTabBar.h"
#include "controls/KiriTabItem.h"
#include "foundation/KiriTween.h"
#include "foundation/KiriTweenContainer.h"
#include "foundation/ZuExWinMng.h"
#include "framework/Graphics.h"
#include "framework/InputState.h"
#include "platform/WindowOrder.h"

namespace {
int kiriTabDraggingFollowOverride = -1;
}

KiriTabDragging::KiriTabDragging()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint) {
    // close() also disposes of the object, so whoever keeps a pointer to it must expect it to go
    // away by itself.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt then does not erase the background, which obliges paintEvent to cover the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(12, 8);
    resize(120, 20);
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &KiriTabDragging::TimerCheckCursor_Action);
    TWC = new KiriTweenContainer(50, this);
    TWC->DefaultTweenType = 2;
    setCursor(Qt::ClosedHandCursor);
}

KiriTabDragging::~KiriTabDragging() = default;

bool KiriTabDragging::CanFollowPointer() {
    // Zero forces false, a positive value forces true, and a negative one falls through to the
    // platform name.
    if (kiriTabDraggingFollowOverride >= 0) return kiriTabDraggingFollowOverride != 0;
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
}

void KiriTabDragging::SetFollowPointerForTesting(int answer) { kiriTabDraggingFollowOverride = answer; }

// Each setter keeps the other dimension, so the width and height tweens can run side by side
// without undoing each other.
void KiriTabDragging::SetDragWidth(int w) { resize(w, height()); }

void KiriTabDragging::SetDragHeight(int h) { resize(width(), h); }

KiriTabDragScene KiriTabDragging::SceneFor(const KiriTabBar* source) {
    KiriTabDragScene scene;
    if (!source) return scene;
    for (KiriTabBar* bar : KiriTabBar::GetInstances(source->TabGroup)) {
        QWidget* w = bar->window();
        if (!w || !w->isVisible()) continue;
        // The window is stored as the same QWidget address that goes into WindowOrder below, which
        // lets the controller match the two lists. geometry() leaves out the window frame.
        scene.Bars.push_back({bar, w, w->geometry(), bar->mapToGlobal(QPoint(0, 0))});
    }
    for (QWidget* w : WindowOrder::Windows()) scene.WindowOrder.push_back(w);
    return scene;
}

KiriTabBar* KiriTabDragging::TabBarForPoint(int32_t x, int32_t y) const {
    return m_controller.TabBarForPoint(QPoint(x, y), SceneFor(m_controller.Source()));
}

void KiriTabDragging::StartDrag(KiriTabItem* tab) {
    KiriTabBar* bar = tab ? tab->Parent() : nullptr;
    if (!bar) {
        // Closing is enough to delete the unused window, through WA_DeleteOnClose.
        close();
        return;
    }
    m_controller.Start(tab, InputState::Current().PointerPosition(), bar->mapToGlobal(QPoint(0, 0)));
    move(m_controller.WindowPos());
    resize(std::max(tab->Width, 1), std::max(tab->Height, 1));
    TabImg = Picture::New(tab->Width, tab->Height, 32);
    if (TabImg) tab->PaintAt(TabImg->Graphics(), 0, 0);
    m_backdrop = TabImg;
    ContThumbImg = tab->Thumbnail ? tab->Thumbnail : Picture::New(256, 256, 32);
    m_timer.start();
    show();
    ZuExWinMng::SetWindowAlpha(this, 0.85f);
}

void KiriTabDragging::TimerCheckCursor_Action() {
    KiriTabBar* source = m_controller.Source();
    // The source window closed under the drag: nothing is moved or torn off.
    if (!source || !source->window() || !source->window()->isVisible()) m_controller.Abort();
    const InputState& input = InputState::Current();
    const auto outcome =
        m_controller.Tick(input.PointerPosition(), input.MouseDown(), SceneFor(m_controller.Source()));
    if (outcome == KiriTabDragController::TickOutcome::Following) {
        if (pos() != m_controller.WindowPos()) move(m_controller.WindowPos());
        applyViewMode();
        return;
    }
    finish();
}

void KiriTabDragging::applyViewMode() {
    const int32_t mode = m_controller.ViewMode();
    // Polls repeat the same mode many times; without this check each one would rebuild the picture
    // and restart the tweens.
    if (mode == m_shownMode) return;
    m_shownMode = mode;
    QSize tabSize = TabImg ? QSize(TabImg->Width(), TabImg->Height()) : QSize();
    QSize thumbSize = ContThumbImg ? QSize(ContThumbImg->Width(), ContThumbImg->Height()) : QSize();
    const QSize target = KiriTabDragController::ViewModeSize(mode, tabSize, thumbSize);
    if (mode == 2 && !target.isEmpty()) {
        // The tab over its thumbnail, framed; shown at once, before the window grows.
        PicturePtr both = Picture::New(target.width(), target.height(), 32);
        if (both) {
            Graphics& g = both->Graphics();
            g.DrawPicture(*TabImg, 0, 0);
            g.DrawPicture(*ContThumbImg, 0, TabImg->Height());
            g.SetForeColor(Color::FromUInt32(0xAAAAAA));
            g.DrawRect(0, TabImg->Height(), ContThumbImg->Width(), ContThumbImg->Height());
            m_backdrop = both;
            update();
        }
    }
    // A size of (0, 0) means there is no picture for this mode, so the window keeps its present
    // size. On the way back to mode 1 the combined backdrop stays: its tab lies at the top-left,
    // so shrinking from 256x276 to 120x20 crops it to the tab.
    if (target.width() == 0 || target.height() == 0 || target == size()) return;
    // The strings must match the Q_PROPERTY names. Passing the current size as well lets a mode
    // change during a resize continue from where the window stands.
    TWC->TweenFor(this, QStringLiteral("DragWidth"))->StartTween(width(), target.width(), 500);
    TWC->TweenFor(this, QStringLiteral("DragHeight"))->StartTween(height(), target.height(), 500);
    TWC->Start(50);
}

void KiriTabDragging::finish() {
    m_timer.stop();
    close();
}

void KiriTabDragging::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // White fills what the backdrop does not reach, such as the area beyond it during a resize.
    painter.fillRect(rect(), Qt::white);
    if (m_backdrop) painter.drawImage(0, 0, m_backdrop->Image());
}

void KiriTabDragging::closeEvent(QCloseEvent* event) {
    m_timer.stop();
    // After a close from outside, this keeps a later poll from still tearing the tab off; after a
    // finished drag it changes nothing.
    m_controller.Abort();
    if (TWC) TWC->Stop();
    m_backdrop.reset();
    QWidget::closeEvent(event);
}
