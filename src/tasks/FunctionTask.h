#pragma once
// An ad-hoc task whose work is a function: for small jobs, tests and benchmarks. The function gets
// the task itself (to read IsCanceled, set progress, state text and ErrorCode) and the input.
// Threads and failures as for every Task; a null function returns nil.
#include "framework/Runtime.h"
#include "tasks/Task.h"

#include <functional>

class FunctionTask : public Task, public RuntimeCounted<FunctionTask> {
public:
    using Work = std::function<Variant(FunctionTask& task, const Variant& input)>;

    explicit FunctionTask(Work work = nullptr, const QString& name = QString());

    QString ClassName() const override { return QStringLiteral("FunctionTask"); }

    using Task::Progress;
    using Task::SetProgress;
    using Task::SetTaskInfo;
    using Task::TaskInfo;

    // Optional handlers of the cancel and stop requests (called on the requesting thread).
    std::function<void(FunctionTask&)> OnCanceled;
    std::function<bool(FunctionTask&)> OnStopped;

protected:
    Variant RunTask(const Variant& input) override;
    void TaskCanceled() override;
    bool TaskStopped() override;

private:
    Work m_work;
};
