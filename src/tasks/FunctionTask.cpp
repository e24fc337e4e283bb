/*
 * Runs a caller-supplied function as the body of a Task and passes cancel and stop requests to
 * optional handlers.
 */
#include "tasks/FunctionTask.h"

#include <utility>

FunctionTask::FunctionTask(Work work, const QString& name) : m_work(std::move(work)) {
    if (!name.isEmpty()) SetTaskName(name);
}

Variant FunctionTask::RunTask(const Variant& input) {
    if (!m_work) return Variant();
    return m_work(*this, input);
}

void FunctionTask::TaskCanceled() {
    if (OnCanceled) OnCanceled(*this);
}

// Without a handler the answer is false.
bool FunctionTask::TaskStopped() { return OnStopped ? OnStopped(*this) : false; }
