#pragma once
// The steps of one file in a batch of picture files (open, edit, save), run in order. A file
// that fails leaves its original as the save step promises, is named in the batch's report, and
// does not stop the batch: the group itself ends without an error, so the batch goes on with the
// next file. A cancel request still ends the batch. A file whose last step (the save) ran through
// is told to the report as written.
//
// Ownership, threads and failure: as TaskGroup.
#include "framework/Runtime.h"
#include <atomic>
#include <memory>
#include <vector>

#include "framework/FolderItem.h"
#include "tasks/TaskGroup.h"
#include "viewers/PicBatchReport.h"

class PicBatchFileGroup : public TaskGroup, public RuntimeCounted<PicBatchFileGroup> {
public:
    PicBatchFileGroup(const QString& name, const FolderItem& file, std::shared_ptr<PicBatchReport> report);

    QString ClassName() const override { return QStringLiteral("PicBatchFileGroup"); }

    // Adds a step (TaskGroup::AddTaskToGroup) and remembers it for Steps.
    void AddStep(const TaskPtr& step);
    // The steps as added, while they live (the group drops them once it has run).
    std::vector<TaskPtr> Steps() const;
    FolderItem File() const { return m_file; }
    // The code the file failed with, 0 when it went through (or has not run).
    int32_t FailedCode() const { return m_failedCode.load(); }

protected:
    void Finish() override;

private:
    const FolderItem m_file;
    const std::shared_ptr<PicBatchReport> m_report;
    std::vector<std::weak_ptr<Task>> m_steps;  // main thread, before posting
    std::atomic<int32_t> m_failedCode{0};
    TaskPtr m_last;  // the last step added (the save), until the group finishes
};
