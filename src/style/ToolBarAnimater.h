#pragma once
// Slides the tool bar's items from where they stand to their laid-out places in 200 ms: records
// every item's Left before and after the new layout, then on each 30 ms tick moves each item a
// linear share of the way (progress in single precision, positions truncated) and has the store
// repaint the view; the tick that reaches the end lands exactly on the new places and closes.
// While it runs the store's automatic layout is off. Time comes from the program Clock, so tests
// drive it with a fake clock and Event_Action.
//
// Ownership: the store owns the animater it made last (ToolBarDB::UpdateWithAnimation) and
// outlives it; the view is held weakly. Items are keyed by identity and held weakly, so an item
// removed meanwhile is simply no longer moved. Main thread only. No failure paths: a tick or Run
// with something missing does nothing.
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>

class ToolBarDB;
class ToolBarItemView;
class ToolBarView;

class ToolBarAnimater : public QObject {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 30;
    static constexpr double kDurationUs = 200'000;

    // Timer off, period 30 ms.
    explicit ToolBarAnimater(ToolBarDB* db);
    ~ToolBarAnimater() override;

    // One step: moves the items, repaints the view, closes at the end.
    void Event_Action();
    // Records every item's current Left as its start (SetStart) or its finish (SetFinish).
    void SetStart();
    void SetFinish();
    // Starts on the view when the view, both records and the store are there.
    void Run(ToolBarView* view);
    // Stops for good: timer off, the store's automatic layout back on, every reference dropped.
    void Close();

    bool IsRunning() const { return m_timer.isActive(); }
    // The progress of the last tick (0 before the first).
    float LastProgress() const { return m_lastProgress; }

private:
    using Positions = std::map<std::weak_ptr<ToolBarItemView>, int32_t, std::owner_less<>>;
    Positions record() const;

    ToolBarDB* m_db = nullptr;
    QPointer<ToolBarView> m_view;
    std::unique_ptr<Positions> m_startP;
    std::unique_ptr<Positions> m_finishP;
    double m_startMS = 0;
    double m_finishMS = 0;
    float m_lastProgress = 0;
    QTimer m_timer;
};
