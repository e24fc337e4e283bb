#pragma once
// Vector pieces shared by the picture kernels (PicEditGeometry's flip and turns, PicEditResample).
// The AVX2 ones are used inside the callers' own functions of target "avx2", run only where the
// processor has it.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace PicEditVectorLanes {

// The level all `count` bytes have (a mask row's, say), or -1 where they differ or there are none:
// 64 bytes compared at a time with SSE2, then 16, then one.
inline int32_t OneLevelOf(const uint8_t* bytes, int32_t count) {
    if (count < 1) return -1;
    const uint8_t first = bytes[0];
    int32_t x = 0;
#if defined(__SSE2__)
    const __m128i want = _mm_set1_epi8(char(first));
    const auto same = [&](int32_t at) { return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), want); };
    for (; x + 64 <= count; x += 64)
        if (_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(same(x), same(x + 16)), _mm_and_si128(same(x + 32), same(x + 48)))) != 0xFFFF)
            return -1;
    for (; x + 16 <= count; x += 16)
        if (_mm_movemask_epi8(same(x)) != 0xFFFF) return -1;
#endif
    for (; x < count; ++x)
        if (bytes[x] != first) return -1;
    return first;
}

}  // namespace PicEditVectorLanes

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace PicEditVectorLanes {

// The mask levels 255 - alpha of eight pixels (their opacities in 32-bit lanes, 0 to 255) as
// eight bytes at `mask`: each half's four from its lanes.
__attribute__((target("avx2"))) inline void StoreLevels(__m256i alpha, uint8_t* mask) {
    __m256i levels = _mm256_xor_si256(alpha, _mm256_set1_epi32(0xFF));
    levels = _mm256_packus_epi16(_mm256_packus_epi32(levels, levels), levels);
    const uint32_t low = uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(levels)));
    const uint32_t high = uint32_t(_mm_cvtsi128_si32(_mm256_extracti128_si256(levels, 1)));
    std::memcpy(mask, &low, 4);
    std::memcpy(mask + 4, &high, 4);
}

}  // namespace PicEditVectorLanes
#endif
