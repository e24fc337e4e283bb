#include "ThumbexWait.h"

#include <chrono>

namespace Thumbex {

void CallState::Finish(CGImage* image) {
    result = image;
    {
        // Set under the lock, so a caller between its check and its wait cannot miss the wake-up.
        std::lock_guard lock(mutex);
        done.store(true, std::memory_order_release);
    }
    changed.notify_all();
}

int32_t Wait(CallState& state, void (*yield)(), const std::function<void(int32_t pass)>& afterPass) {
    int32_t passes = 0;
    int32_t yields = 0;
    while (!state.done.load(std::memory_order_acquire)) {
        ++passes;
        {
            // A pause that a finished job ends at once: a zero-length sleep would spin the core.
            std::unique_lock lock(state.mutex);
            state.changed.wait_for(lock, std::chrono::milliseconds(1),
                                   [&state] { return state.done.load(std::memory_order_acquire); });
        }
        if (passes % 10 == 0 && yield) {
            yield();
            ++yields;
        }
        if (afterPass) afterPass(passes);
    }
    return yields;
}

}  // namespace Thumbex
