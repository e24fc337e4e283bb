#pragma once
// One background batch of picture files: a group of per-file groups (PicBatchFileGroup) that, once
// it has ended, has the batch's report tell the user which files failed, or, after a stop, which
// files were written.
//
// Ownership, threads and failure: as TaskGroup.
#include "framework/Runtime.h"
#include <memory>
#include <vector>

#include "tasks/TaskGroup.h"
#include "viewers/PicBatchReport.h"

class PicBatchGroup : public TaskGroup, public RuntimeCounted<PicBatchGroup> {
public:
    PicBatchGroup(const QString& name, std::shared_ptr<PicBatchReport> report);

    QString ClassName() const override { return QStringLiteral("PicBatchGroup"); }
    // The files are counted from the first: the bar starts at 0, not busy.
    bool CountsProgress() const override { return true; }

    // Adds a member (TaskGroup::AddTaskToGroup) and remembers it for Steps.
    void AddStep(const TaskPtr& step);
    // The members as added, while they live (the group drops them once it has run).
    std::vector<TaskPtr> Steps() const;
    std::shared_ptr<PicBatchReport> Report() const { return m_report; }

protected:
    void Finish() override;

private:
    const std::shared_ptr<PicBatchReport> m_report;
    std::vector<std::weak_ptr<Task>> m_steps;  // main thread, before posting
};
