/*
 * Holds the class slots and the counter blocks behind the header's inline Add. A thread's first
 * count lands in AddSlow, which reuses a returned block or makes one; BlockReturn hands it back
 * when the thread ends. One mutex guards the slot list and both block lists, while the counters
 * are relaxed atomics that snapshots read as threads go on counting.
 */
#include "framework/Runtime.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <utility>
#include <vector>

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

// The demangler allocates its result with malloc, hence the free, which accepts null. A name it
// cannot decode is kept in mangled form.
QString Demangled(const char* mangled) {
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}
}  // namespace

namespace {
// Every block ever made (counted in every snapshot) and the ones whose threads have ended.
std::vector<Runtime::ThreadCounters*>& Blocks() {
    static auto* const blocks = new std::vector<Runtime::ThreadCounters*>;
    return *blocks;
}
std::vector<Runtime::ThreadCounters*>& FreeBlocks() {
    static auto* const blocks = new std::vector<Runtime::ThreadCounters*>;
    return *blocks;
}

// Gives the thread's block back when the thread ends; the counts stay in it.
constinit thread_local bool tl_ending = false;
struct BlockReturn {
    ~BlockReturn() {
        // Set before the block goes back: objects dropped later in this thread's end then use the
        // shared counter instead of taking a block that nothing would return.
        tl_ending = true;
        if (Runtime::ThreadCounters* block = std::exchange(Runtime::tl_counters, nullptr)) {
            std::lock_guard lock(RegistryMutex());
            FreeBlocks().push_back(block);
        }
    }
};
thread_local BlockReturn tl_return;

// The caller holds RegistryMutex, since the block list may grow. The shared counter belongs to the
// sum even for low indexes, because ending threads count there: shared -1 with blocks 3 and -1
// gives 1.
int64_t SumLocked(const Runtime::ClassSlot& slot) {
    int64_t sum = slot.shared.load(std::memory_order_relaxed);
    if (slot.index < Runtime::kThreadCounted)
        for (const Runtime::ThreadCounters* block : Blocks()) sum += block->n[slot.index].load(std::memory_order_relaxed);
    return std::max<int64_t>(sum, 0);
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
    // The index is the slot's place in the registry, so the first 1024 classes get 0 to 1023 and
    // later ones use only their shared counter.
    Registry().back().index = static_cast<unsigned>(Registry().size() - 1);
    return Registry().back();
}

void AddSlow(ClassSlot& slot, int64_t delta) noexcept {
    if (slot.index < kThreadCounted && !tl_ending) {
        (void)&tl_return;  // registers the block's return for this thread's end
        try {
            std::lock_guard lock(RegistryMutex());
            if (!FreeBlocks().empty()) {
                tl_counters = FreeBlocks().back();
                FreeBlocks().pop_back();
            } else {
                // Room is made before the block is allocated, so push_back cannot throw and leak
                // it.
                Blocks().reserve(Blocks().size() + 1);
                tl_counters = new ThreadCounters();
                Blocks().push_back(tl_counters);
            }
        } catch (...) {
            // Without memory for a block the count still happens, on the shared counter below.
            tl_counters = nullptr;
        }
        if (ThreadCounters* block = tl_counters) {
            std::atomic<int64_t>& n = block->n[slot.index];
            // A reused block keeps its former thread's counts and adds to them. Load and store
            // suffice since only the owner writes.
            n.store(n.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
            return;
        }
    }
    slot.shared.fetch_add(delta, std::memory_order_relaxed);
}

int64_t Total(const ClassSlot& slot) {
    std::lock_guard lock(RegistryMutex());
    return SumLocked(slot);
}

int64_t ObjectCount() {
    int64_t total = 0;
    std::lock_guard lock(RegistryMutex());
    for (const ClassSlot& slot : Registry()) total += SumLocked(slot);
    return total;
}

std::vector<std::pair<QString, int64_t>> ClassCounts() {
    std::vector<std::pair<QString, int64_t>> out;
    {
        std::lock_guard lock(RegistryMutex());
        out.reserve(Registry().size());
        for (const ClassSlot& slot : Registry())
            if (const int64_t n = SumLocked(slot); n > 0) out.emplace_back(slot.name, n);
    }
    // Names differing only in case are ordered by the exact comparison, so the result does not
    // depend on registration order.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.first < b.first;
    });
    return out;
}

int64_t CountOf(const QString& className) {
    std::lock_guard lock(RegistryMutex());
    for (const ClassSlot& slot : Registry())
        if (slot.name == className) return SumLocked(slot);
    return 0;
}
}  // namespace Runtime
