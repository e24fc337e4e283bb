#include "framework/Runtime.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace {
// Neither is ever destroyed: objects kept in other statics count down while the process ends,
// after the statics made before them are gone.
std::mutex& RegistryMutex() {
    static std::mutex* const mutex = new std::mutex;
    return *mutex;
}
// Slots never move or go, so a class keeps its counters' address for the process.
std::deque<Runtime::ClassSlot>& Registry() {
    static std::deque<Runtime::ClassSlot>* const entries = new std::deque<Runtime::ClassSlot>;
    return *entries;
}

QString Demangled(const char* mangled) {
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}
}  // namespace

namespace Runtime {
ClassSlot& SlotFor(const char* mangledName) {
    const QString name = Demangled(mangledName);
    std::lock_guard lock(RegistryMutex());
    for (ClassSlot& slot : Registry())
        if (slot.name == name) return slot;
    Registry().emplace_back();
    Registry().back().name = name;
    return Registry().back();
}

unsigned NewShardIndex() noexcept {
    static std::atomic<unsigned> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

int64_t Total(const ClassSlot& slot) {
    int64_t sum = 0;
    for (const CounterShard& shard : slot.shards) sum += shard.n.load(std::memory_order_relaxed);
    return std::max<int64_t>(sum, 0);
}

int64_t ObjectCount() {
    int64_t total = 0;
    std::lock_guard lock(RegistryMutex());
    for (const ClassSlot& slot : Registry()) total += Total(slot);
    return total;
}

std::vector<std::pair<QString, int64_t>> ClassCounts() {
    std::vector<std::pair<QString, int64_t>> out;
    {
        std::lock_guard lock(RegistryMutex());
        out.reserve(Registry().size());
        for (const ClassSlot& slot : Registry())
            if (const int64_t n = Total(slot); n > 0) out.emplace_back(slot.name, n);
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.first < b.first;
    });
    return out;
}

int64_t CountOf(const QString& className) {
    std::lock_guard lock(RegistryMutex());
    for (const ClassSlot& slot : Registry())
        if (slot.name == className) return Total(slot);
    return 0;
}
}  // namespace Runtime
