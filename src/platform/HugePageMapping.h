#pragma once
// Large private buffers at 2 MiB boundaries, so the kernel can back them with huge pages (fewer
// page faults when a big picture or coefficient array is written the first time).
#include <cstddef>
#include <cstdint>

namespace HugePageMapping {

constexpr size_t kHugePage = 2u * 1024 * 1024;

constexpr size_t RoundUp(size_t bytes, size_t to) { return (bytes + to - 1) / to * to; }

// A private anonymous mapping of `bytes` (a multiple of kHugePage) at a kHugePage boundary:
// one huge page more is mapped and both ends trimmed. nullptr on failure. Freed with munmap.
uint8_t* MapAligned(size_t bytes);

}  // namespace HugePageMapping
