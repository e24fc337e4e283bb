/*
 * Keeps the last edit step in one function-local shared pointer, so the stored step stays alive
 * until another step or null replaces it.
 */
#include "viewers/MenuItemRegistry.h"

#include "tasks/Task.h"

namespace {
std::shared_ptr<Task>& StoredLastAction() {
    static std::shared_ptr<Task> step;
    return step;
}
}  // namespace

namespace MenuItemRegistry {

std::shared_ptr<Task> LastActionTag() { return StoredLastAction(); }

void SetLastActionTag(std::shared_ptr<Task> step) { StoredLastAction() = std::move(step); }

}  // namespace MenuItemRegistry
