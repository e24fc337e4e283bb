#pragma once
// Large private buffers at 2 MiB boundaries, advised for transparent huge pages, so that the first
// write of fresh memory costs a page fault per 2 MiB instead of one per 4 KiB page (on the virtual
// machines we run on a 4 KiB fault costs about 10 µs, far more under load). The pages are not
// zeroed here: a fresh mapping reads zero from the kernel, and the users write their buffers
// before they read them. The one place that maps them: pixel pools, the decoders' coefficient
// arenas and file buffers, the folder grid's window-sized pictures.
// Header only and free of Qt, so that the parallel JPEG decoder's fuzz target stands alone.
//
// Threads: any; nothing is shared.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace HugePageMapping {

constexpr size_t kHugePage = 2u * 1024 * 1024;

constexpr size_t RoundUp(size_t bytes, size_t to) { return (bytes + to - 1) / to * to; }

// A private anonymous mapping of `bytes` (a multiple of kHugePage) at a kHugePage boundary: one
// huge page more is mapped and both ends trimmed. nullptr when it cannot be mapped. Address space
// only until written (no reservation of swap). Freed with Unmap and the same byte count.
inline uint8_t* MapAligned(size_t bytes) noexcept {
    if (bytes == 0 || bytes > size_t(-1) - kHugePage) return nullptr;
    const size_t span = bytes + kHugePage;
    void* m = ::mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    auto* raw = static_cast<uint8_t*>(m);
    auto* base = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(raw), kHugePage));
    if (base > raw) ::munmap(raw, size_t(base - raw));
    const size_t tail = size_t(raw + span - (base + bytes));
    if (tail > 0) ::munmap(base + bytes, tail);
    ::madvise(base, bytes, MADV_HUGEPAGE);  // advice only: without it we still work, with more faults
    return base;
}

// Gives back a mapping of MapAligned (nullptr: nothing).
inline void Unmap(void* base, size_t bytes) noexcept {
    if (base) ::munmap(base, bytes);
}

}  // namespace HugePageMapping
