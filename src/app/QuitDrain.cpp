/*
 * Polls the managers from a timer and calls the done function once. The constructor takes a first
 * snapshot of the visible tasks, and each tick adds newly appeared ones before it decides whether
 * to end the wait.
 */
#include "app/QuitDrain.h"

#include <algorithm>

#include "tasks/TaskMng.h"

QuitDrain::QuitDrain(std::vector<std::shared_ptr<TaskMng>> managers, std::function<void(bool canceled)> done,
                     int intervalMs)
    : m_managers(std::move(managers)), m_done(std::move(done)) {
    std::erase(m_managers, nullptr);
    Remember();
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { Check(); });
    m_timer.start();
}

QuitDrain::~QuitDrain() = default;

void QuitDrain::Remember() {
    for (const std::shared_ptr<TaskMng>& manager : m_managers)
        for (const TaskPtr& task : manager->GetCrTask())
            if (task && task->Visible() && std::find(m_seen.begin(), m_seen.end(), task) == m_seen.end())
                m_seen.push_back(task);
}

void QuitDrain::Check() {
    if (!m_done) return;
    Remember();
    bool canceled = false;
    for (const TaskPtr& task : m_seen)
        if (task->IsCanceled()) canceled = true;
    const bool working = std::any_of(m_managers.begin(), m_managers.end(),
                                     [](const std::shared_ptr<TaskMng>& manager) { return manager->HasVisibleWork(); });
    // A cancelled task ends the wait even while other tasks still run.
    if (!canceled && working) return;
    m_timer.stop();
    m_seen.clear();
    // Emptying m_done before the call makes IsFinished() true inside the callback and lets a
    // nested Check() return at once.
    const std::function<void(bool)> done = std::move(m_done);
    m_done = nullptr;
    done(canceled);
}
