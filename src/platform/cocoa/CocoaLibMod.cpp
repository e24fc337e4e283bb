/*
 * Provides the range helper and the class lookup by name, which counts its calls in a process-wide
 * atomic. Relaxed order is enough, since the counter guards no other data.
 */
#include "platform/cocoa/CocoaLibMod.h"

#include <atomic>

#include "platform/objc/ObjcClass.h"

namespace {
std::atomic<int64_t> g_lookups{0};
}  // namespace

namespace CocoaLibMod {

NSRange NSMakeRange(int32_t location, int32_t length) { return NSRange{location, length}; }

id NSClassFromString(const QString& className) {
    g_lookups.fetch_add(1, std::memory_order_relaxed);
    return ObjcRuntime::objc_getClass(className);
}

int64_t NSClassFromStringCallCount() { return g_lookups.load(std::memory_order_relaxed); }

}  // namespace CocoaLibMod
