#pragma once
// TavraFileLock: the mutex of one TavraFile (its ItemMutex), a futex word of four bytes where a
// std::mutex takes forty. A listed folder holds one item per file, so the lock's size counts
// a hundred thousand times. Not recursive; locks are held for a few field copies only, so a
// waiter sleeps in the kernel at once instead of spinning. Usable with std::lock_guard and
// std::unique_lock (lock, try_lock, unlock). Any thread.
#include <atomic>
#include <cstdint>

class TavraFileLock {
public:
    TavraFileLock() = default;
    TavraFileLock(const TavraFileLock&) = delete;
    TavraFileLock& operator=(const TavraFileLock&) = delete;

    void lock() noexcept {
        uint32_t seen = kFree;
        if (m_state.compare_exchange_strong(seen, kLocked, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        lockContended(seen);
    }
    bool try_lock() noexcept {
        uint32_t seen = kFree;
        return m_state.compare_exchange_strong(seen, kLocked, std::memory_order_acquire, std::memory_order_relaxed);
    }
    void unlock() noexcept {
        if (m_state.exchange(kFree, std::memory_order_release) == kContended) wake();
    }

private:
    // The three states of the classic futex mutex: a waiter marks the word contended, so that
    // an unlock without waiters costs no system call.
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kLocked = 1;
    static constexpr uint32_t kContended = 2;

    void lockContended(uint32_t seen) noexcept;
    void wake() noexcept;

    std::atomic<uint32_t> m_state{kFree};
};
