#pragma once
// The two helpers of a picture tab strip (PVTPanel), both made when the strip opens and dropped
// when it closes. Main thread only.
//
// PVTPanelMouseEventWatcher tells a click from a drag after a press on a tab. It is fed by the
// strip's mouse events (global pointer positions): the first move with the button down that lies
// more than 2 pixels from the press point in x or y reports a drag (the strip's MEventDrag); a
// release before that reports a click (MEventUp) at the press point. Exactly one report per
// press; positions are turned into strip coordinates with the strip's place at the moment of the
// report.
//
// PVTPanelTabAnimator slides tabs from their current Lefts to target Lefts, linearly, redrawing
// the strip every 30 ms. Time comes from the injectable Clock; a slide begins at its first tick.
// Event_Action is one tick (its timer calls it; tests call it with a fake clock).
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

class PVTItem;
using PVTItemPtr = std::shared_ptr<PVTItem>;
class PVTPanel;

class PVTPanelMouseEventWatcher : public QObject {
    Q_OBJECT
public:
    // Farthest the pointer may go from the press point, in x and in y, for a click.
    static constexpr int32_t kClickSlop = 2;

    explicit PVTPanelMouseEventWatcher(QObject* parent = nullptr);

    // Begins watching at the pointer's current global position (InputState).
    void Start(PVTPanel* strip);
    // Begins watching at the global point (x, y); replaces a watch under way.
    void Start(PVTPanel* strip, int32_t x, int32_t y);
    // The strip's mouse events, in global coordinates.
    void PointerMoved(int32_t x, int32_t y);
    void ButtonReleased();
    // Stops watching without a report (the strip closed).
    void Cancel() { Fin(); }
    bool IsWatching() const { return m_watching; }

protected:
    void MouseUp();
    void MouseDrag();
    void Fin();

    int32_t X = 0;
    int32_t Y = 0;
    QPointer<PVTPanel> Panel;

private:
    bool m_watching = false;
};

class PVTPanelTabAnimator : public QObject {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 30;

    explicit PVTPanelTabAnimator(QObject* parent = nullptr);

    // Loads the tabs, their current Lefts as start and the lefts as targets (extra lefts are not
    // used; a tab without a left keeps its Left). Does not start or stop the timer.
    void Set(const std::vector<PVTItemPtr>& items, const std::vector<int32_t>& lefts);
    // Starts a slide of the loaded tabs over `seconds` (0 or less: the targets at the first tick),
    // redrawing the target strip at each tick.
    void Run(double seconds, PVTPanel* target);
    // Stops and forgets the loaded tabs.
    void Close();
    // One tick (see the header comment). A failure inside stops the slide (Close), logged.
    void Event_Action();
    bool IsRunning() const { return m_timer.isActive(); }
    // The tabs being moved (those that still exist).
    int32_t TabCount() const { return int32_t(TabList.size()); }

protected:
    double TimeS = 0;
    double TimeE = 0;
    QPointer<PVTPanel> Target;
    std::vector<int32_t> SArr;
    // Held weakly: a tab that ends during a slide is skipped, and a finished slide holds no item.
    std::vector<std::weak_ptr<PVTItem>> TabList;
    std::vector<int32_t> EArr;
    double AnimeLenSec = 0;

private:
    QTimer m_timer;
};
