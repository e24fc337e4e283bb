#pragma once
// The live-object registry: classes that derive from RuntimeCounted<T> are counted while their
// objects live, by class name. An object counts once, under the most-derived class of its own that
// reports: every RuntimeCounted<T> of one object shares one virtual base that remembers the slot
// the object counts in, and each constructor of a more-derived reporter moves the count to its own
// slot. So a reporter lists RuntimeCounted<T> after the base class that reports too.
//
// Each thread counts into a block of counters of its own (one per class), written only by that
// thread, so making and dropping objects on worker threads costs no locked instruction and no
// shared cache line; an object dropped on another thread than the one that made it leaves one
// block below zero and another above, and the sum is right. A thread's block outlives it and
// goes to the next new thread. A snapshot (ObjectCount, ClassCounts) adds the blocks up without
// stopping the counting threads: a consistent-enough picture of one moment.
// No per-object identity is kept: only how many objects of each class are alive.
#include <QString>

#include <atomic>
#include <cstdint>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Runtime {
// Classes with a counter in every thread's block; classes beyond share one atomic counter.
inline constexpr unsigned kThreadCounted = 1024;

struct ThreadCounters {
    std::atomic<int64_t> n[kThreadCounted];
};

// One class: its index in the blocks, its shared counter and its name. Made on first use and kept
// for the process (never freed).
struct ClassSlot {
    unsigned index = 0;
    std::atomic<int64_t> shared{0};
    QString name;
};

// The slot of a class by its mangled type name (typeid().name()).
ClassSlot& SlotFor(const char* mangledName);

// This thread's block, once it has counted (null before, and while the thread ends).
inline constinit thread_local ThreadCounters* tl_counters = nullptr;
// Takes a block for this thread (or counts on the shared counter), then adds.
void AddSlow(ClassSlot& slot, int64_t delta) noexcept;
inline void Add(ClassSlot& slot, int64_t delta) noexcept {
    ThreadCounters* const block = tl_counters;
    if (block && slot.index < kThreadCounted) [[likely]] {
        std::atomic<int64_t>& n = block->n[slot.index];
        n.store(n.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);  // this thread's own
    } else {
        AddSlow(slot, delta);
    }
}
// The live objects of one class (never below 0: a snapshot may catch a drop before its making).
int64_t Total(const ClassSlot& slot);

// Live objects of every counted class.
int64_t ObjectCount();
// Classes with live objects, sorted by name (case ignored), each with its count.
std::vector<std::pair<QString, int64_t>> ClassCounts();
// The live objects counted under one class name (0 for a name never counted).
int64_t CountOf(const QString& className);
}  // namespace Runtime

// The part every RuntimeCounted<T> of one object shares: the slot the object counts in now.
// Copying an object copies nothing of it: the copy counts on its own.
class RuntimeCountedBase {
protected:
    RuntimeCountedBase() noexcept = default;
    RuntimeCountedBase(const RuntimeCountedBase&) noexcept {}
    RuntimeCountedBase& operator=(const RuntimeCountedBase&) noexcept { return *this; }
    ~RuntimeCountedBase() = default;

    Runtime::ClassSlot* m_countedAs = nullptr;

    template <class>
    friend class RuntimeCounted;
};

template <class T>
class RuntimeCounted : public virtual RuntimeCountedBase {
protected:
    RuntimeCounted() noexcept { Enter(); }
    RuntimeCounted(const RuntimeCounted&) noexcept : RuntimeCountedBase() { Enter(); }
    RuntimeCounted& operator=(const RuntimeCounted&) noexcept { return *this; }
    // The most-derived reporter's destructor runs first and takes the count away; the reporters
    // below it then find the object counted nowhere.
    ~RuntimeCounted() {
        Runtime::ClassSlot& own = Slot();
        if (m_countedAs == &own) {
            Runtime::Add(own, -1);
            m_countedAs = nullptr;
        }
    }

private:
    void Enter() noexcept {
        Runtime::ClassSlot& own = Slot();
        if (m_countedAs == &own) return;
        if (m_countedAs) Runtime::Add(*m_countedAs, -1);
        m_countedAs = &own;
        Runtime::Add(own, 1);
    }
    static Runtime::ClassSlot& Slot() noexcept {
        static Runtime::ClassSlot& slot = Runtime::SlotFor(typeid(T).name());
        return slot;
    }
};
