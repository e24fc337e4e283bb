#pragma once
// AVX2 pieces shared by the picture kernels (PicEditGeometry's turn, PicEditResample). Callers
// use them inside their own functions of target "avx2", run only where the processor has it.
#include <cstdint>
#include <cstring>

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
