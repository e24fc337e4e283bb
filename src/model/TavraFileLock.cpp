#include "model/TavraFileLock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "the futex word is the atomic itself");

void TavraFileLock::lockContended(uint32_t seen) noexcept {
    if (seen != kContended) seen = m_state.exchange(kContended, std::memory_order_acquire);
    while (seen != kFree) {
        // Sleeps only while the word still reads contended; a spurious or interrupted wake-up
        // just tries again.
        ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&m_state), FUTEX_WAIT_PRIVATE, kContended, nullptr, nullptr, 0);
        seen = m_state.exchange(kContended, std::memory_order_acquire);
    }
}

void TavraFileLock::wake() noexcept {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&m_state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
