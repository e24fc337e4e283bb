#pragma once
// The polling timer of an active task manager: a repeating timer on the main thread whose first
// tick comes FirstPeriodMs after it starts and every later one LaterPeriodMs after the previous;
// each tick runs the manager's Update. It watches the manager weakly (the manager holds itself
// while it works); a manager that has gone makes the ticks do nothing. Release stops it.
//
// Threads: made by the manager on the posting thread, then handed to the main thread, where it
// runs and is deleted (deleteLater). Tests set the periods (SetPeriods) so that no real tick
// comes, and call TaskMng::Update themselves.
#include <QTimer>

#include <atomic>
#include <memory>

class TaskMng;

class AutoUpdater : public QTimer {
    Q_OBJECT
public:
    explicit AutoUpdater(const std::shared_ptr<TaskMng>& manager);
    ~AutoUpdater() override;

    // Starts polling on the main thread (queued when called elsewhere).
    void StartPolling();
    // The tick: the manager's Update, then the later period.
    void Event_Action();
    // Stops and forgets the manager (main thread, or any thread before polling started).
    void Release();

    // Periods in milliseconds, for every timer made after the call: 100 and 500 by default.
    static void SetPeriods(int firstMs, int laterMs);
    static int FirstPeriodMs();
    static int LaterPeriodMs();

private:
    std::weak_ptr<TaskMng> ParentTaskMng;
};
