#include "tasks/TaskList.h"

TaskPtr TaskList::NextTask() { return std::dynamic_pointer_cast<Task>(Shift()); }

TaskPtr TaskList::NextTask(const std::function<void(const TaskPtr&)>& taken) {
    ObjectPtr item;  // an item that is no task goes outside the lock
    std::lock_guard lock(_sem);
    if (Arr.empty()) return nullptr;
    item = std::move(Arr.front());
    Arr.pop_front();
    TaskPtr task = std::dynamic_pointer_cast<Task>(item);
    if (task && taken) taken(task);
    return task;
}

bool TaskList::HasVisibleTask(const std::function<bool()>& held) const {
    std::lock_guard lock(_sem);
    for (const ObjectPtr& item : Arr)
        if (const auto* task = dynamic_cast<const Task*>(item.get()); task && task->Visible()) return true;
    return held && held();
}

void TaskList::AddTasks(const std::vector<TaskPtr>& tasks) {
    std::lock_guard lock(_sem);
    for (const TaskPtr& task : tasks) _AddTask_NoSignal(task);
}

void TaskList::AddTask(const TaskPtr& task) {
    std::lock_guard lock(_sem);
    _AddTask_NoSignal(task);
}

void TaskList::_AddTask_NoSignal(const TaskPtr& task) {
    if (!task) return;
    const int32_t priority = task->TaskPriority();
    // From the end: the new task goes right after the last task whose priority is at least its
    // own, so equal priorities keep their posting order. The common case (equal priorities)
    // stops at the first item looked at.
    for (auto it = Arr.end(); it != Arr.begin();) {
        --it;
        const auto* waiting = dynamic_cast<const Task*>(it->get());
        if (!waiting || waiting->TaskPriority() >= priority) {
            Arr.insert(it + 1, task);
            return;
        }
    }
    Arr.push_front(task);
}
