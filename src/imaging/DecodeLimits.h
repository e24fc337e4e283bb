#pragma once
// What every decode of the imaging module is handed by its caller, never read from globals: the
// largest picture it may decode (width x height, checked against the declared size before any
// pixel memory is taken) and the flag by which another thread stops it.
// Threads: the flag may be set from any thread while a decode reads it.
#include <atomic>
#include <cstdint>

struct DecodeLimits {
    // 256 megapixels: the program's default budget (OSLib::kDefaultPixelBudget).
    static constexpr int64_t kDefaultMaxPixels = 256LL * 1000 * 1000;

    int64_t maxPixels = kDefaultMaxPixels;
    const std::atomic<bool>* cancel = nullptr;  // may be null

    bool Canceled() const { return cancel && cancel->load(std::memory_order_relaxed); }
    // Whether a declared size may be decoded at all.
    bool Allows(int64_t width, int64_t height) const {
        return width > 0 && height > 0 && width <= maxPixels / height;
    }
};
