#pragma once
// The queue of a task manager: tasks ordered by TaskPriority, highest first, and in posting order
// among equal priorities. Workers take from the front.
// Threads: any thread; a batch (AddTasks) goes in under one hold of the lock, so takers see it
// whole and in its final order. Push / Append / Unshift of the base ignore priorities.
#include "tasks/BlockingList.h"
#include "tasks/Task.h"

#include <functional>
#include <vector>

class TaskList : public BlockingList {
public:
    TaskList() = default;

    // The first task, removed; nullptr when none waits (never waits for one).
    virtual TaskPtr NextTask();
    // The same, handing the task to taken (when given) before the queue's lock is let go: a look
    // at the queue and at what the workers hold under that lock (HasVisibleTask) sees the task
    // either waiting or taken, never between the two.
    TaskPtr NextTask(const std::function<void(const TaskPtr&)>& taken);
    // Inserts every task in array order by priority; nullptr elements are skipped.
    virtual void AddTasks(const std::vector<TaskPtr>& tasks);
    // Inserts one task by priority; nullptr is ignored.
    virtual void AddTask(const TaskPtr& task);
    // Whether a waiting task is visible (shown in the progress window: the user's work), or else
    // what held answers (when given), asked under the queue's lock: nothing is taken meanwhile.
    bool HasVisibleTask(const std::function<bool()>& held = {}) const;

private:
    // The insertion, with _sem held by the caller.
    void _AddTask_NoSignal(const TaskPtr& task);
};
