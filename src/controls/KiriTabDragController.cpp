/*
 * Turns a pointer position and a button state into the progress of one tab drag, with the screen
 * layout passed in on each call rather than kept. Start records the grab offset; repeated Tick
 * calls then route a changed position through Moved and a release through Uped. Both look up the
 * bar under the pointer, then an insertion index where one is needed, and act through the source
 * bar. The caller reads the window position and view mode back after each Tick.
 */
#include "controls/KiriTabDragController.h"

#include <map>

#include "controls/KiriTabBar.h"
#include "controls/KiriTabItem.h"
#include "foundation/LogMng.h"

namespace {
const QString kiriTabDragSender = QStringLiteral("KiriTabDragging");
}

void KiriTabDragController::Start(KiriTabItem* tab, const QPoint& pointer, const QPoint& barOrigin) {
    TargetItem = tab;
    TargetParent = tab ? tab->Parent() : nullptr;
    if (!tab || !TargetParent) {
        m_active = false;
        return;
    }
    // With the bar at (400, 200), Left 120 and the pointer at (530, 210), the offset is (10, 10)
    // and the window position (520, 200). As that position is stored here, a first Tick without
    // movement skips Moved.
    PLocal = QPoint(pointer.x() - (barOrigin.x() + tab->Left), pointer.y() - barOrigin.y());
    m_windowPos = pointer - PLocal;
    LastViewMode = 1;
    m_active = true;
}

bool KiriTabDragController::alive() const { return m_active && TargetItem && TargetParent; }

void KiriTabDragController::Abort() {
    m_active = false;
    TargetItem = nullptr;
}

KiriTabDragController::TickOutcome KiriTabDragController::Tick(const QPoint& pointer, bool buttonDown,
                                                               const KiriTabDragScene& scene) {
    if (!alive()) {
        Abort();
        return TickOutcome::Aborted;
    }
    if (pointer - PLocal != m_windowPos) {
        m_windowPos = pointer - PLocal;
        Moved(pointer, scene);
    }
    if (buttonDown) return TickOutcome::Following;
    // The weak pointers are read again because Moved has called into the bar since the first
    // check.
    if (!alive()) {
        Abort();
        return TickOutcome::Aborted;
    }
    Uped(pointer, scene);
    m_active = false;
    TargetItem = nullptr;
    return TickOutcome::Finished;
}

void KiriTabDragController::Moved(const QPoint& pointer, const KiriTabDragScene& scene) {
    if (!alive()) return;
    KiriTabBar* target = TabBarForPoint(pointer, scene);
    // alive() has ruled out a null source bar, so a null target cannot match here.
    if (target == TargetParent) {
        const int32_t from = TargetParent->IndexOf(TargetItem);
        const int32_t to = InsIndexInBarForPoint(pointer, TargetParent, scene);
        LogMng::AddToLog(kiriTabDragSender, QStringLiteral("Moved:%1 -> %2").arg(from).arg(to));
        if (from != to) TargetParent->TabReorder(from, to);
        SetViewMode(1);
    } else if (target) {
        SetViewMode(1);
    } else {
        SetViewMode(2);
    }
}

void KiriTabDragController::Uped(const QPoint& pointer, const KiriTabDragScene& scene) {
    if (!alive()) return;
    KiriTabBar* target = TabBarForPoint(pointer, scene);
    // No reorder on release: Moved has already applied it while the pointer travelled.
    if (target == TargetParent) {
        LogMng::AddToLog(kiriTabDragSender, QStringLiteral("Uped"));
    } else if (target) {
        TargetParent->TabTearoff(TargetParent->IndexOf(TargetItem), target,
                                 InsIndexInBarForPoint(pointer, target, scene));
    } else {
        TargetParent->TabTearoff(TargetParent->IndexOf(TargetItem), nullptr, 0);
    }
}

KiriTabBar* KiriTabDragController::TabBarForPoint(const QPoint& p, const KiriTabDragScene& scene) const {
    // Only windows with a bar in the scene enter the map, so a window without one does not block
    // those behind it. If two bars share a window, the later one is kept.
    std::map<const void*, KiriTabBar*> byWindow;
    for (const auto& place : scene.Bars) {
        const QRect& w = place.WindowRect;
        // The far edges count too: a window at x 100 with width 50 takes 100 to 150, whereas
        // QRect::right() would stop at 149.
        if (w.left() <= p.x() && p.x() <= w.left() + w.width() && w.top() <= p.y() && p.y() <= w.top() + w.height())
            byWindow[place.Window] = place.Bar;
    }
    if (byWindow.empty()) return nullptr;
    for (const void* window : scene.WindowOrder) {
        const auto it = byWindow.find(window);
        if (it != byWindow.end()) return it->second;
    }
    return nullptr;
}

QPoint KiriTabDragController::ToBarLocal(const QPoint& p, KiriTabBar* bar, const KiriTabDragScene& scene) const {
    KiriTabBar* b = bar ? bar : TargetParent.data();
    for (const auto& place : scene.Bars)
        if (place.Bar == b) return p - place.BarOrigin;
    // A bar absent from the scene has no known origin, so the point stays in screen coordinates.
    return p;
}

int32_t KiriTabDragController::InsIndexInBarForPoint(const QPoint& p, KiriTabBar* bar,
                                                     const KiriTabDragScene& scene) const {
    KiriTabBar* b = bar ? bar : TargetParent.data();
    if (!b) return 0;
    const int32_t i = b->TabIndexAtPoint(ToBarLocal(p, b, scene).x());
    return i == -1 ? b->TabCount() : i;
}

bool KiriTabDragController::SetViewMode(int32_t mode) {
    if (mode == LastViewMode) return false;
    LastViewMode = mode;
    return true;
}

QSize KiriTabDragController::ViewModeSize(int32_t mode, const QSize& tab, const QSize& thumbnail) {
    // A default QSize is (-1, -1), hence invalid, and yields (0, 0). In mode 2, a 120x20 tab with
    // a 256x256 thumbnail gives 256x276.
    if (mode == 1) return tab.isValid() ? tab : QSize(0, 0);
    if (mode == 2 && !tab.isEmpty() && !thumbnail.isEmpty())
        return QSize(thumbnail.width(), tab.height() + thumbnail.height());
    return QSize(0, 0);
}
