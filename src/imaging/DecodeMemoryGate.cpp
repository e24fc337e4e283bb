/*
 * Counts granted bytes and their holders under one mutex; a request that does not fit sleeps until
 * a release or a new budget wakes it.
 */
#include "imaging/DecodeMemoryGate.h"

#include <algorithm>
#include <unistd.h>

DecodeMemoryGate::DecodeMemoryGate(int64_t budgetBytes) : m_budget(std::max<int64_t>(1, budgetBytes)) {}

void DecodeMemoryGate::Acquire(int64_t bytes) {
    if (bytes < 1) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    // With a budget of 96 MiB and 72 held, a request for 30 waits, since 102 exceeds 96.
    m_released.wait(lock, [&] { return m_holders == 0 || m_held + bytes <= m_budget; });
    m_held += bytes;
    m_peak = std::max(m_peak, m_held);
    ++m_holders;
}

void DecodeMemoryGate::Release(int64_t bytes) {
    // Skips the same values as Acquire, or a Ticket of 0 bytes would lower m_holders without
    // having raised it.
    if (bytes < 1) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held -= bytes;
        --m_holders;
    }
    // Wakes every waiter, as one large release may make room for several small shares.
    m_released.notify_all();
}

int64_t DecodeMemoryGate::Budget() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_budget;
}

void DecodeMemoryGate::SetBudget(int64_t budgetBytes) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_budget = std::max<int64_t>(1, budgetBytes);
    }
    m_released.notify_all();
}

int64_t DecodeMemoryGate::Held() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

int64_t DecodeMemoryGate::PeakHeld() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_peak;
}

int64_t DecodeMemoryGate::SharedBudgetFor(int64_t physicalBytes) {
    constexpr int64_t kMiB = 1024 * 1024;
    // 4 GiB gives 128 MiB; 2 GiB would give 64 and is raised to 96.
    return std::clamp<int64_t>(physicalBytes / 32, 96 * kMiB, 1024 * kMiB);
}

DecodeMemoryGate& DecodeMemoryGate::Shared() {
    static DecodeMemoryGate gate(SharedBudgetFor(int64_t(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE)));
    return gate;
}
