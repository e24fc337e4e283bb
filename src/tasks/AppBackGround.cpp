/*
 * Keeps the shared task manager in a function-local static, which AppBackGround fills when it is
 * empty and SetAppBackGround swaps.
 */
#include "tasks/AppBackGround.h"

#include "tasks/TaskMng.h"

namespace {
std::shared_ptr<TaskMng>& SharedBackGround() {
    static std::shared_ptr<TaskMng> manager;
    return manager;
}
}  // namespace

std::shared_ptr<TaskMng> AppBackGround() {
    // A reference, so that the assignment below fills the shared slot itself.
    std::shared_ptr<TaskMng>& manager = SharedBackGround();
    if (!manager) {
        manager = TaskMng::Create(1, 5);
        manager->ShouldShowTaskViewer = true;
    }
    return manager;
}

std::shared_ptr<TaskMng> SetAppBackGround(std::shared_ptr<TaskMng> manager) {
    std::shared_ptr<TaskMng> previous = std::move(SharedBackGround());
    SharedBackGround() = std::move(manager);
    return previous;
}
