#include "platform/thumbnail/CoefficientArena.h"

#include <algorithm>
#include <cstring>
#include <sys/mman.h>

#include "platform/thumbnail/KeptObjects.h"

namespace {

constexpr size_t kHugePage = 2u * 1024 * 1024;

size_t roundUp(size_t bytes, size_t to) { return (bytes + to - 1) / to * to; }

// A private anonymous mapping of `bytes` (a multiple of 2 MiB) at a 2 MiB boundary, as huge pages
// need: one huge page more is mapped and both ends trimmed. nullptr on failure.
uint8_t* mapAligned(size_t bytes) {
    const size_t span = bytes + kHugePage;
    void* m = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    uint8_t* raw = static_cast<uint8_t*>(m);
    uint8_t* base = reinterpret_cast<uint8_t*>(roundUp(reinterpret_cast<uintptr_t>(raw), kHugePage));
    if (base > raw) munmap(raw, size_t(base - raw));
    const size_t tail = size_t(raw + span - (base + bytes));
    if (tail > 0) munmap(base + bytes, tail);
    madvise(base, bytes, MADV_HUGEPAGE);  // advice only: without it we still work, with more faults
    return base;
}

KeptObjects<CoefficientArena>& arenaPool() {
    // never destroyed: decoding threads may outlive static destruction
    static auto* p = new KeptObjects<CoefficientArena>;
    return *p;
}

}  // namespace

CoefficientArena::~CoefficientArena() {
    releaseLarge();
    if (m_base) munmap(m_base, kReserveBytes);
}

void CoefficientArena::releaseLarge() {
    if (m_large) munmap(m_large, m_largeBytes);
    m_large = nullptr;
    m_largeBytes = 0;
}

CoefficientArena* CoefficientArena::Borrow() {
    // The most used one: the fewest pages still to fault in.
    if (CoefficientArena* arena = arenaPool().TakeBest(
            [](const CoefficientArena* a, const CoefficientArena* b) { return a->m_touched < b->m_touched; }))
        return arena;
    uint8_t* base = mapAligned(kReserveBytes);
    if (!base) return nullptr;
    auto* arena = new CoefficientArena;
    arena->m_base = base;
    return arena;
}

void CoefficientArena::Return(CoefficientArena* arena) {
    if (!arena) return;
    arena->releaseLarge();
    if (!arenaPool().Put(arena)) delete arena;
}

uint8_t* CoefficientArena::Take(size_t bytes, bool zeroed) {
    bytes = std::max<size_t>(1, bytes);
    if (bytes > kReserveBytes) {
        releaseLarge();
        const size_t size = roundUp(bytes, kHugePage);
        m_large = mapAligned(size);
        if (m_large) m_largeBytes = size;
        return m_large;  // fresh: zero already
    }
    // Untouched pages are zero already; only what earlier decodes used needs clearing.
    if (zeroed) std::memset(m_base, 0, std::min(bytes, m_touched));
    m_touched = std::max(m_touched, bytes);
    return m_base;
}
