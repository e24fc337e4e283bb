#pragma once
// What a run shares with the runs it nests (TS_RunScript and its kin): the step budget, the
// memory account, the cancel flag, the nesting depth, and a slot for the chain's target picture.
// A chain belongs to the thread of its runs; only the cancel flag is read across threads.
#include "framework/Object.h"

#include <atomic>
#include <cstdint>

struct ZuRunChain {
    static constexpr int64_t kDefaultSteps = 100'000'000;
    static constexpr int64_t kDefaultMemory = int64_t(256) << 20;
    static constexpr int kMaxNesting = 8;

    // The budget for a target of `pixels` pixels: 10^8 + 200 per pixel steps, 256 MiB + three
    // times its 4-byte pixels.
    void SizeForTarget(int64_t pixels) {
        stepsLeft = kDefaultSteps + 200 * pixels;
        memoryCap = kDefaultMemory + 3 * 4 * pixels;
    }

    int64_t stepsLeft = kDefaultSteps;
    int64_t memoryUsed = 0;
    int64_t memoryCap = kDefaultMemory;
    // The flag a host sets from any thread; null reads the chain's own.
    std::atomic<bool>* cancel = nullptr;
    std::atomic<bool> ownCancel{false};
    int depth = 0;
    // Set when the budget, the memory cap or a cancel ended the chain (R7, R8, or -1 cancelled):
    // every run of the chain stops, and the outermost reports it.
    int fatal = 0;
    // The picture a graphics run is given (host-defined; the engine only keeps it).
    ObjectPtr target;

    bool Cancelled() const {
        const std::atomic<bool>* flag = cancel ? cancel : &ownCancel;
        return flag->load(std::memory_order_relaxed);
    }
    // Charges bytes to the account; false when the cap would be passed.
    bool Charge(int64_t bytes) {
        if (bytes > 0 && memoryUsed + bytes > memoryCap)
            return false;
        memoryUsed += bytes;
        return true;
    }
};
