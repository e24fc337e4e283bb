#include "viewers/PicBatchFileGroup.h"

#include "picedit/TSavePicture.h"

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
    // The save names its file once it has written it (or found it already holds the picture),
    // whatever a stop that came meanwhile marked on the step.
    bool written = false;
    if (const auto save = std::dynamic_pointer_cast<TSavePicture>(m_last))
        written = !save->SavedFile().IsNull();
    else
        written = m_last && m_last->IsFinished() && !m_last->HasError();
    if (written && m_report) m_report->AddWritten(m_file);
    m_last.reset();
    TaskGroup::Finish();
}
