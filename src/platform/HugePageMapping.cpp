/*
 * Gets a 2 MiB boundary out of mmap, which promises only ordinary page alignment, by mapping too
 * much and trimming.
 */
#include "platform/HugePageMapping.h"

#include <sys/mman.h>

namespace HugePageMapping {

uint8_t* MapAligned(size_t bytes) {
    const size_t span = bytes + kHugePage;
    void* m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    uint8_t* raw = static_cast<uint8_t*>(m);
    uint8_t* base = reinterpret_cast<uint8_t*>(RoundUp(reinterpret_cast<uintptr_t>(raw), kHugePage));
    // A raw address 1 MiB past a boundary loses 1 MiB here and the other 1 MiB as the tail.
    if (base > raw) munmap(raw, size_t(base - raw));
    const size_t tail = size_t(raw + span - (base + bytes));
    if (tail > 0) munmap(base + bytes, tail);
    madvise(base, bytes, MADV_HUGEPAGE);  // advice only: without it we still work, with more faults
    return base;
}

}  // namespace HugePageMapping
