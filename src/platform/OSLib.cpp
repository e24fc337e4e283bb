/*
 * Null-tolerant reference calls on CFObject, and a process-wide atomic pixel limit that is clamped
 * when stored, so readers never get less than 1.
 */
#include "platform/OSLib.h"

#include <algorithm>
#include <atomic>

namespace OSLib {
namespace {

std::atomic<int64_t> g_pixelBudget{kDefaultPixelBudget};

}  // namespace

void CFRelease(CFObject* object) {
    if (object) object->Release();
}

int32_t CFGetRetainCount(CFObject* object) {
    return object ? int32_t(object->RetainCount()) : 0;
}

void SetPixelBudget(int64_t pixels) { g_pixelBudget.store(std::max<int64_t>(1, pixels)); }

int64_t PixelBudget() { return g_pixelBudget.load(); }

}  // namespace OSLib
