#include "viewers/PicBatchFileGroup.h"

PicBatchFileGroup::PicBatchFileGroup(const QString& name, const FolderItem& file, std::shared_ptr<PicBatchReport> report)
    : m_file(file), m_report(std::move(report)) {
    SetTaskName(name);
}

void PicBatchFileGroup::AddStep(const TaskPtr& step) {
    if (!step) return;
    AddTaskToGroup(step);
    m_steps.push_back(step);
    m_last = step;
}

std::vector<TaskPtr> PicBatchFileGroup::Steps() const {
    std::vector<TaskPtr> steps;
    for (const std::weak_ptr<Task>& step : m_steps)
        if (TaskPtr alive = step.lock()) steps.push_back(std::move(alive));
    return steps;
}

void PicBatchFileGroup::Finish() {
    const int32_t code = ErrorCode();
    if (code != ErrNone && code != ErrCanceledByRequest && !IsCanceled()) {
        m_failedCode.store(code);
        if (m_report) m_report->AddFailure(m_file.Name(), code);
        SetErrorCode(ErrNone);
        SetHasError(false);
    }
    // The last step (the save) ran through, also when a stop came while it ran: the file is done.
    if (m_last && m_last->IsFinished() && !m_last->HasError() && m_report) m_report->AddWritten(m_file);
    m_last.reset();
    TaskGroup::Finish();
}
