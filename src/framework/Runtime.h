#pragma once
// The live-object registry: classes that derive from RuntimeCounted<T> are counted while their
// objects live, by class name. The counters are atomics, so objects may come and go on any
// thread; a snapshot (ClassCounts) is a consistent-enough picture of one moment, not a lock.
// No per-object identity is kept: only how many objects of each class are alive.
#include <QString>

#include <atomic>
#include <typeinfo>
#include <cstdint>
#include <utility>
#include <vector>

namespace Runtime {
// The counter of a class name, made on first use and kept for the process (never freed).
std::atomic<int64_t>& CounterFor(const char* mangledName);
// Live objects of every counted class.
int64_t ObjectCount();
// Classes with live objects, sorted by name (case ignored), each with its count.
std::vector<std::pair<QString, int64_t>> ClassCounts();
}  // namespace Runtime

template <class T>
class RuntimeCounted {
protected:
    RuntimeCounted() { Counter().fetch_add(1, std::memory_order_relaxed); }
    RuntimeCounted(const RuntimeCounted&) { Counter().fetch_add(1, std::memory_order_relaxed); }
    RuntimeCounted& operator=(const RuntimeCounted&) = default;
    ~RuntimeCounted() { Counter().fetch_sub(1, std::memory_order_relaxed); }

private:
    static std::atomic<int64_t>& Counter() {
        static std::atomic<int64_t>& counter = Runtime::CounterFor(typeid(T).name());
        return counter;
    }
};
