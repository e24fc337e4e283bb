#pragma once
// Waits, without blocking the event loop, until task managers have no visible task left (the
// user's work, shown in the progress window; drawing work is not waited for), so that a quit
// never cuts a pending save short. It polls the managers on the main thread; every visible task it
// sees running is remembered, and when one of them is cancelled on request (the progress window's
// cancel button) the wait ends as cancelled: the user stopped the work, so the quit stops too.
//
// Ownership: the caller owns it (a QObject without parent); the done function runs once, from
// the poll timer, and may schedule the drain's deletion (deleteLater), not delete it at once.
// Threads: main thread only.
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "tasks/Task.h"

class TaskMng;

class QuitDrain : public QObject {
public:
    // done(false) once no manager has visible work; done(true) once a seen task was cancelled.
    QuitDrain(std::vector<std::shared_ptr<TaskMng>> managers, std::function<void(bool canceled)> done,
              int intervalMs = 50);
    QuitDrain(std::shared_ptr<TaskMng> manager, std::function<void(bool canceled)> done, int intervalMs = 50)
        : QuitDrain(std::vector<std::shared_ptr<TaskMng>>{std::move(manager)}, std::move(done), intervalMs) {}
    ~QuitDrain() override;

    // One poll (the timer's tick; tests may call it).
    void Check();
    bool IsFinished() const { return !m_done; }

private:
    void Remember();

    std::vector<std::shared_ptr<TaskMng>> m_managers;
    std::function<void(bool)> m_done;
    std::vector<TaskPtr> m_seen;
    QTimer m_timer;
};
