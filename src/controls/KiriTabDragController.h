#pragma once
// The decisions of one tab drag, apart from any window: fed with the pointer, the button and the
// windows holding the group's bars, it follows the pointer at the grab offset, reorders the tab
// in its own bar while the pointer is over that bar's window, chooses the view mode (1 the tab
// alone over a window of the group, 2 the tab with its thumbnail elsewhere) and, on release,
// asks the source bar to tear the tab off into the bar under the pointer or into a new window.
//
// The tab and the source bar are held through QPointer: once either is gone (or the owner calls
// Abort because the source window closed), the drag ends with no reorder and no tear-off.
// Rows "Moved:<from> -> <to>" and "Uped" go to the debug log under "KiriTabDragging".
// Main thread only.
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

class KiriTabBar;
class KiriTabItem;

// Where the group's bars are on the screen at one moment.
struct KiriTabDragScene {
    struct Place {
        KiriTabBar* Bar = nullptr;
        const void* Window = nullptr;  // the window identity, as in WindowOrder
        QRect WindowRect;              // its content area, screen coordinates
        QPoint BarOrigin;              // the bar's top-left corner, screen coordinates
    };
    std::vector<Place> Bars;                // the group's live bars, in registry order
    std::vector<const void*> WindowOrder;   // the application's windows, frontmost first
};

class KiriTabDragController {
public:
    // Begins the drag of tab (its bar is the source) with the pointer at pointer and the source
    // bar's top-left corner at barOrigin (screen). WindowPos then lies exactly over the tab.
    void Start(KiriTabItem* tab, const QPoint& pointer, const QPoint& barOrigin);

    enum class TickOutcome { Following, Finished, Aborted };
    // One poll: follows the pointer (Moved when it moved), then ends the drag (Uped) when the
    // button is up. A drag whose tab or source bar is gone ends as Aborted, doing nothing.
    TickOutcome Tick(const QPoint& pointer, bool buttonDown, const KiriTabDragScene& scene);
    // Ends the drag without any effect.
    void Abort();

    void Moved(const QPoint& pointer, const KiriTabDragScene& scene);
    void Uped(const QPoint& pointer, const KiriTabDragScene& scene);
    // The bar whose window holds the point (edges included), frontmost window first; nullptr
    // when no window of the scene holds it.
    KiriTabBar* TabBarForPoint(const QPoint& p, const KiriTabDragScene& scene) const;
    // The point in bar coordinates; nullptr stands for the source bar.
    QPoint ToBarLocal(const QPoint& p, KiriTabBar* bar, const KiriTabDragScene& scene) const;
    // The tab index under the point's x, or the bar's TabCount when over no tab.
    int32_t InsIndexInBarForPoint(const QPoint& p, KiriTabBar* bar, const KiriTabDragScene& scene) const;

    // Switches the view mode; true when it changed.
    bool SetViewMode(int32_t mode);
    // The window size of a view mode for a tab picture and a thumbnail (empty: none).
    static QSize ViewModeSize(int32_t mode, const QSize& tab, const QSize& thumbnail);

    bool IsActive() const { return m_active; }
    int32_t ViewMode() const { return LastViewMode; }
    QPoint WindowPos() const { return m_windowPos; }
    QPoint GrabOffset() const { return PLocal; }
    KiriTabItem* Tab() const { return TargetItem; }
    KiriTabBar* Source() const { return TargetParent; }

private:
    bool alive() const;

    QPointer<KiriTabItem> TargetItem;
    QPointer<KiriTabBar> TargetParent;
    QPoint PLocal;
    QPoint m_windowPos;
    int32_t LastViewMode = 1;
    bool m_active = false;
};
