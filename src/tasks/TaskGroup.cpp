/*
 * Runs the members on the group's own thread, with the front of m_list as the meeting point: the
 * member at work stays there until it has succeeded, so cancel, stop, progress, state and icon
 * calls from other threads find it. These calls copy the pointer under m_groupMutex and use the
 * member after letting go. Task::Run calls RunTask and then Finish, which empties the list, so a
 * group that has run must be filled again.
 */
#include "tasks/TaskGroup.h"

#include <algorithm>

void TaskGroup::AddTaskToGroup(const TaskPtr& task) {
    if (!task) return;
    std::lock_guard lock(m_groupMutex);
    if (m_isRunning) return;
    SetTaskPriority(std::max(TaskPriority(), task->TaskPriority()));
    m_list.push_back(task);
    if (task->Visible()) ++m_count;
}

TaskPtr TaskGroup::FirstMember() const {
    std::lock_guard lock(m_groupMutex);
    return m_list.empty() ? nullptr : m_list.front();
}

Variant TaskGroup::RunTask(const Variant& input) {
    Variant carried = input;
    {
        std::lock_guard lock(m_groupMutex);
        m_isRunning = true;
        m_num = 0;
        // Kept apart because the loop overwrites the task name: group G with members A and B shows
        // "G:A", then "G:B", not "G:A:B".
        m_groupTaskName = TaskName();
    }
    for (;;) {
        TaskPtr member;
        {
            std::lock_guard lock(m_groupMutex);
            if (m_list.empty()) {
                m_isRunning = false;
                return carried;
            }
            member = m_list.front();
            if (member->Visible()) {
                ++m_num;
                SetTaskName(m_groupTaskName + QStringLiteral(":") + member->TaskName());
            }
        }
        // A cancel request that came after the previous member had finished reached only that
        // member; the next one is told here, so it stops (and fails) as a cancelled member does.
        if (IsCanceled() && !member->IsCanceled()) member->ReqCancel();

        // Run without the lock, which is not recursive: a cancel or progress call must be able to
        // take it while the member works.
        carried = member->Run(carried);

        if (member->HasError()) {
            SetErrorCode(member->ErrorCode());
            // Set here as well because Task::Finish derives the flag only from a nonzero code, and
            // a member can fail with code 0.
            SetHasError(true);
            return Variant();
        }
        std::lock_guard lock(m_groupMutex);
        if (!m_list.empty() && m_list.front() == member) m_list.erase(m_list.begin());
    }
}

void TaskGroup::Finish() {
    std::vector<TaskPtr> dropped;
    {
        std::lock_guard lock(m_groupMutex);
        dropped.swap(m_list);
    }
    // Members are released outside the lock, so that no member's destructor runs while it is held,
    // and before Task::Finish schedules the callback.
    dropped.clear();
    Task::Finish();
}

void TaskGroup::TaskCanceled() {
    // The copied pointer keeps the member alive even if the run drops it meanwhile.
    if (TaskPtr member = FirstMember()) member->ReqCancel();
}

bool TaskGroup::TaskStopped() {
    TaskPtr member = FirstMember();
    return member ? member->ReqStop() : false;
}

int32_t TaskGroup::GetProgress() const {
    TaskPtr member;
    int32_t num = 0;
    int32_t count = 0;
    {
        std::lock_guard lock(m_groupMutex);
        if (!m_isRunning) return 0;
        if (m_list.empty()) return 100;
        member = m_list.front();
        num = m_num;
        count = m_count;
    }
    const double memberProgress = member->GetProgress();
    double progress;
    if (count <= 0) {
        // Only invisible members: the running member's own progress.
        progress = memberProgress;
    } else {
        // With 4 visible members and the second at 50, this is 25 + 12.5 = 37.5, shown as 37.
        progress = double(num - 1) / count * 100.0 + memberProgress / count;
    }
    // Invisible members before the first visible one give a negative figure, a member that
    // reports more than 100 % one above 100: the bar shows the bounds instead.
    return std::clamp(int32_t(progress), 0, 100);
}

QString TaskGroup::GetStates() const {
    TaskPtr member = FirstMember();
    return member ? member->GetStates() : QString();
}

PicturePtr TaskGroup::GetIcon() const {
    TaskPtr member = FirstMember();
    return member ? member->GetIcon() : Task::GetIcon();
}

int32_t TaskGroup::TCount() const {
    std::lock_guard lock(m_groupMutex);
    return m_count;
}

int32_t TaskGroup::TNum() const {
    std::lock_guard lock(m_groupMutex);
    return m_num;
}

bool TaskGroup::IsRunning() const {
    std::lock_guard lock(m_groupMutex);
    return m_isRunning;
}

int32_t TaskGroup::MemberCount() const {
    std::lock_guard lock(m_groupMutex);
    return int32_t(m_list.size());
}

QString TaskGroup::GroupTaskName() const {
    std::lock_guard lock(m_groupMutex);
    return m_groupTaskName;
}
