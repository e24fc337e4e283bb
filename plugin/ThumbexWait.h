#pragma once
// What one call of the background thumbnail method shares with its job, and the caller's wait.
// The job stores the result, then sets done with release order; the caller loads done with
// acquire order on every pass and reads the result only after it saw done set. Both sides hold
// the state through a shared pointer, so it lives until the later of the two has finished with it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class CGImage;

namespace Thumbex {

struct CallState {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> done{false};
    CGImage* result = nullptr;  // written once by the job, before done

    // The job's last step: the result, then done, then a wake-up for the waiting caller.
    void Finish(CGImage* image);
};

// Waits until the state is done, in passes: each pass that finds it not done counts, waits up to
// 1 ms for done (ending at once when it is set), and on every 10th pass calls yield (when given),
// handing the host's other work its turn. afterPass, when given, runs at the end of each pass
// with the pass number (tests finish their job there). Answers how many times it yielded. No
// time limit of its own.
int32_t Wait(CallState& state, void (*yield)(), const std::function<void(int32_t pass)>& afterPass = {});

}  // namespace Thumbex
