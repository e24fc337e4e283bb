#pragma once
// A task that runs its members one after another within its own run, handing each member's result
// to the next member as input. To a manager a group is one task. The run stops at the first member
// that ends with an error (its ErrorCode becomes the group's); the group then finishes once and
// calls back once, and the remaining members never run.
//
// Ownership: the group holds its members (std::shared_ptr) until it finishes.
// Threads: the run executes on one thread; ReqCancel, ReqStop, GetProgress, GetStates and GetIcon
// may be called from any thread meanwhile (the member list is guarded by the group's lock).
// Progress stays within 0 to 100.
#include "framework/Runtime.h"
#include "tasks/Task.h"

#include <QString>
#include <cstdint>
#include <mutex>
#include <vector>

class TaskGroup : public Task, public RuntimeCounted<TaskGroup> {
public:
    TaskGroup() = default;

    QString ClassName() const override { return QStringLiteral("TaskGroup"); }

    // Appends a member; ignored for nullptr or while the group runs. The group's priority becomes
    // at least the member's.
    void AddTaskToGroup(const TaskPtr& task);

    int32_t GetProgress() const override;
    // The current (first) member's state text; empty when no member is left.
    QString GetStates() const override;
    // The current member's icon; the plain task icon when no member is left.
    PicturePtr GetIcon() const override;

    // Read-only views for owners and tests.
    int32_t TCount() const;
    int32_t TNum() const;
    bool IsRunning() const;
    int32_t MemberCount() const;
    QString GroupTaskName() const;

protected:
    Variant RunTask(const Variant& input) override;
    // Forwards the cancel request to the current member.
    void TaskCanceled() override;
    // The current member's answer; false when no member is left.
    bool TaskStopped() override;
    // Drops every member, then finishes as a task.
    void Finish() override;

private:
    TaskPtr FirstMember() const;

    mutable std::mutex m_groupMutex;  // guards every field below
    std::vector<TaskPtr> m_list;
    QString m_groupTaskName;
    int32_t m_count = 0;
    int32_t m_num = 0;
    bool m_isRunning = false;
};
