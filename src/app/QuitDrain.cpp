#include "app/QuitDrain.h"

#include <algorithm>

#include "tasks/TaskMng.h"

QuitDrain::QuitDrain(std::shared_ptr<TaskMng> manager, std::function<void(bool canceled)> done, int intervalMs)
    : m_manager(std::move(manager)), m_done(std::move(done)) {
    if (m_manager)
        for (const TaskPtr& task : m_manager->GetCrTask())
            if (task && task->Visible()) m_seen.push_back(task);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { Check(); });
    m_timer.start();
}

QuitDrain::~QuitDrain() = default;

void QuitDrain::Check() {
    if (!m_done) return;
    bool canceled = false;
    if (m_manager) {
        for (const TaskPtr& task : m_manager->GetCrTask())
            if (task && task->Visible() && std::find(m_seen.begin(), m_seen.end(), task) == m_seen.end())
                m_seen.push_back(task);
    }
    for (const TaskPtr& task : m_seen)
        if (task->IsCanceled()) canceled = true;
    if (!canceled && m_manager && m_manager->HasVisibleWork()) return;
    m_timer.stop();
    m_seen.clear();
    const std::function<void(bool)> done = std::move(m_done);
    m_done = nullptr;
    done(canceled);
}
