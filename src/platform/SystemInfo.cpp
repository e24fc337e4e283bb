/*
 * Answers system questions through one replaceable provider, held in an atomic pointer that falls
 * back to a static default.
 */
#include "platform/SystemInfo.h"

#include <algorithm>
#include <atomic>
#include <unistd.h>

namespace {
DefaultSystemInfo g_defaultInfo;
std::atomic<SystemInfo*> g_info{&g_defaultInfo};

// Mac OS X 10.9.9 in packed decimal digits: late enough for every modern path.
constexpr int32_t kSystemVersion = 0x1099;
}  // namespace

SystemInfo& SystemInfo::Current() { return *g_info.load(std::memory_order_acquire); }

// Release pairs with the acquire in Current: a thread that sees the new pointer also sees the
// provider built before it.
void SystemInfo::Install(SystemInfo* info) { g_info.store(info ? info : &g_defaultInfo, std::memory_order_release); }

bool DefaultSystemInfo::Gestalt(const QString& selector, int32_t& result) {
    if (selector == QLatin1String("sysv")) {
        result = kSystemVersion;
        return true;
    }
    return false;
}

int32_t DefaultSystemInfo::FreeMem() {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // As doubles the product cannot overflow before the cap: 2097152 pages of 4096 bytes make
    // 8589934592, returned as 2147483647.
    const double bytes = double(pages) * double(pageSize);
    return int32_t(std::min(bytes, 2147483647.0));
}
