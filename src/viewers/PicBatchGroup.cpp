/*
 * Adds the batch's end to the plain group: a cancelled run is marked on the shared report, which
 * is then delivered.
 */
#include "viewers/PicBatchGroup.h"

PicBatchGroup::PicBatchGroup(const QString& name, std::shared_ptr<PicBatchReport> report) : m_report(std::move(report)) {
    SetTaskName(name);
}

void PicBatchGroup::AddStep(const TaskPtr& step) {
    if (!step) return;
    AddTaskToGroup(step);
    m_steps.push_back(step);
}

std::vector<TaskPtr> PicBatchGroup::Steps() const {
    std::vector<TaskPtr> steps;
    for (const std::weak_ptr<Task>& step : m_steps)
        if (TaskPtr alive = step.lock()) steps.push_back(std::move(alive));
    return steps;
}

void PicBatchGroup::Finish() {
    // Must come before Deliver, since the closing message is worded by this flag.
    if (m_report && IsCanceled()) m_report->SetStopped();
    TaskGroup::Finish();
    if (m_report) m_report->Deliver();
}
