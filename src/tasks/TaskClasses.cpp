/*
 * Ties each class name to a constructor without arguments, through which the archive makes an
 * empty task to restore.
 */
#include "tasks/TaskClasses.h"

#include <memory>

#include "settings/ArchiveService.h"
#include "tasks/Task.h"
#include "tasks/TaskGroup.h"

namespace TaskClasses {

namespace {
template <class T>
ArchiveService::Constructor MakeWithoutArguments() {
    // Must be held by a shared_ptr: Task::Copy gives up when weak_from_this finds no owner.
    return {0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> { return std::make_shared<T>(); }};
}
}  // namespace

void RegisterArchiveClasses() {
    ArchiveService::RegisterClass(QStringLiteral("Task"), {MakeWithoutArguments<Task>()});
    ArchiveService::RegisterClass(QStringLiteral("TaskGroup"), {MakeWithoutArguments<TaskGroup>()});
}

}  // namespace TaskClasses
