/*
 * Holds one editing step in a mutex-guarded slot; the lock covers only the pointer's copy or
 * exchange, so TaskName and Copy run on a step outside it.
 */
#include "picedit/PicEditLastAction.h"

#include <mutex>
#include <utility>

#include "picedit/PicEditTask.h"

namespace PicEditLastAction {
namespace {

struct Slot {
    std::mutex mutex;
    std::shared_ptr<PicEditTask> step;
};

// Made on the first call; the language makes that initialisation safe between threads.
Slot& TheSlot() {
    static Slot slot;
    return slot;
}

}  // namespace

std::shared_ptr<PicEditTask> Get() {
    Slot& slot = TheSlot();
    std::lock_guard lock(slot.mutex);
    return slot.step;
}

void Set(std::shared_ptr<PicEditTask> step) {
    Slot& slot = TheSlot();
    std::shared_ptr<PicEditTask> old;
    {
        std::lock_guard lock(slot.mutex);
        old = std::exchange(slot.step, std::move(step));
    }
    // The old step goes outside the lock (its destructor may be long).
}

QString Caption() {
    const std::shared_ptr<PicEditTask> step = Get();
    return step ? step->TaskName() : QString();
}

std::shared_ptr<PicEditTask> FreshCopy() {
    // This reference keeps the step alive if Set replaces it during the copy.
    const std::shared_ptr<PicEditTask> step = Get();
    if (!step) return nullptr;
    return std::dynamic_pointer_cast<PicEditTask>(step->Copy());
}

}  // namespace PicEditLastAction
