// The strip's mouse watcher and tab animator.
#include "picturewindow/PVTPanelTimers.h"

#include <QPoint>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "foundation/ErrMng.h"
#include "framework/Clock.h"
#include "framework/InputState.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"

// ---- Mouse watcher ----

PVTPanelMouseEventWatcher::PVTPanelMouseEventWatcher(QObject* parent) : QObject(parent) {}

void PVTPanelMouseEventWatcher::Start(PVTPanel* strip) {
    const QPoint p = InputState::Current().PointerPosition();
    Start(strip, p.x(), p.y());
}

void PVTPanelMouseEventWatcher::Start(PVTPanel* strip, int32_t x, int32_t y) {
    X = x;
    Y = y;
    Panel = strip;
    m_watching = true;
}

void PVTPanelMouseEventWatcher::PointerMoved(int32_t x, int32_t y) {
    if (!m_watching) return;
    // The slop is inclusive and tested per axis: with a press at (100, 50), a move to (102, 52)
    // keeps the watch going, while (103, 50) reports a drag.
    if (std::abs(x - X) > kClickSlop || std::abs(y - Y) > kClickSlop) MouseDrag();
}

void PVTPanelMouseEventWatcher::ButtonReleased() {
    if (m_watching) MouseUp();
}

void PVTPanelMouseEventWatcher::MouseUp() {
    // Fin first: the strip's answer may start another watch.
    QPointer<PVTPanel> strip = Panel;
    // X and Y still hold the press point, not the release point, so a click counts for the tab
    // that was pressed even if the pointer wandered 2 pixels onto its neighbour.
    const QPoint global(X, Y);
    Fin();
    if (strip) {
        const QPoint local = strip->mapFromGlobal(global);
        strip->MEventUp(local.x(), local.y());
    }
}

void PVTPanelMouseEventWatcher::MouseDrag() {
    QPointer<PVTPanel> strip = Panel;
    const QPoint global(X, Y);
    // The watch ends before the report, so PointerMoved ignores the later moves of the same press
    // and the drag is reported once.
    Fin();
    if (strip) {
        const QPoint local = strip->mapFromGlobal(global);
        strip->MEventDrag(local.x(), local.y());
    }
}

void PVTPanelMouseEventWatcher::Fin() {
    Panel = nullptr;
    m_watching = false;
}

// ---- Tab animator ----

PVTPanelTabAnimator::PVTPanelTabAnimator(QObject* parent) : QObject(parent) {
    m_timer.setInterval(kPeriodMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &PVTPanelTabAnimator::Event_Action);
}

// Replaces the loaded tabs but leaves the slide's clock alone, so Run must follow for the new
// slide to be timed from its own first tick.
void PVTPanelTabAnimator::Set(const std::vector<PVTItemPtr>& items, const std::vector<int32_t>& lefts) {
    const size_t n = items.size();
    TabList.assign(n, {});
    SArr.assign(n, 0);
    EArr.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        TabList[i] = items[i];
        const int32_t start = items[i] ? items[i]->Left : 0;
        SArr[i] = start;
        // A tab without a target stays where it is.
        EArr[i] = i < lefts.size() ? lefts[i] : start;
    }
}

void PVTPanelTabAnimator::Run(double seconds, PVTPanel* target) {
    Target = target;
    AnimeLenSec = seconds;
    // Zero marks a slide whose first tick is still to come. Event_Action takes the start time
    // then, so a delay before that tick does not shorten the slide.
    TimeS = 0;
    TimeE = 0;
    m_timer.start();
}

void PVTPanelTabAnimator::Close() {
    m_timer.stop();
    TabList.clear();
    SArr.clear();
    EArr.clear();
    Target = nullptr;
}

void PVTPanelTabAnimator::Event_Action() {
    try {
        const double now = Microseconds();
        if (TimeS == 0) {
            TimeS = now;
            TimeE = TimeS + AnimeLenSec * 1'000'000.0;
        }
        if (!Target || Target->IsClosed()) {
            // Nothing to draw into: the slide is over.
            m_timer.stop();
            Target = nullptr;
            return;
        }
        // A slide without length puts the tabs at their targets at once.
        const double length = TimeE - TimeS;
        // The clamp makes a late tick land exactly on the target. With start 100, target 200 and a
        // quarter of the time gone, r is 0.25 and Left becomes 50 + 75 = 125.
        const double r = length > 0 ? std::clamp((now - TimeS) / length, 0.0, 1.0) : 1.0;
        for (size_t i = 0; i < TabList.size(); ++i) {
            if (const PVTItemPtr item = TabList[i].lock())
                item->Left = int32_t(r * EArr[i] + SArr[i] * (1.0 - r));
        }
        // The local pointer still reaches the strip once Target is cleared. Ending the slide
        // before the redraw means that a Run started from within Redraw would not be stopped
        // again.
        QPointer<PVTPanel> target = Target;
        if (r >= 1.0) {
            Target = nullptr;
            m_timer.stop();
        }
        target->Redraw();
    } catch (const std::exception& e) {
        ErrMng::LogError(QStringLiteral("PVTPanelTabAnimator"), QString::fromUtf8(e.what()));
        Close();
    }
}
