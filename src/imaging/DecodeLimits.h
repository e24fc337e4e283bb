#pragma once
// What every decode of the imaging module is handed by its caller, never read from globals: the
// largest picture it may decode (width x height, checked against the declared size before any
// pixel memory is taken) and the flag by which another thread stops it. Made without a size, the
// limit is the program's pixel budget at that moment (the user's setting, OSLib::PixelBudget), so
// that a caller that checks a file's header and then decodes it judges it by one limit.
// Threads: the flag may be set from any thread while a decode reads it.
#include <atomic>
#include <cstdint>

#include "platform/OSLib.h"

struct DecodeLimits {
    // 256 megapixels: the program's budget until the user sets another (OSLib::kDefaultPixelBudget).
    static constexpr int64_t kDefaultMaxPixels = OSLib::kDefaultPixelBudget;

    int64_t maxPixels = OSLib::PixelBudget();
    const std::atomic<bool>* cancel = nullptr;  // may be null

    bool Canceled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    // Whether a declared size may be decoded at all.
    bool Allows(int64_t width, int64_t height) const {
        return width > 0 && height > 0 && width <= maxPixels / height;
    }
};
