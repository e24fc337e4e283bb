/*
 * Lends a decode a large block of memory from a pool of arenas. Borrow takes a pooled arena or
 * maps a new one, Take hands out its base, or a separate mapping when the request exceeds the
 * reservation, and Return puts the arena back or deletes it when the pool declines it.
 */
#include "imaging/CoefficientArena.h"

#include <algorithm>
#include <cstring>

#include "platform/HugePageMapping.h"
#include "imaging/KeptObjects.h"

namespace {

using HugePageMapping::kHugePage;
using HugePageMapping::RoundUp;
using HugePageMapping::MapAligned;
using HugePageMapping::Unmap;

KeptObjects<CoefficientArena>& arenaPool() {
    // never destroyed: decoding threads may outlive static destruction
    static auto* p = new KeptObjects<CoefficientArena>;
    return *p;
}

}  // namespace

CoefficientArena::~CoefficientArena() {
    releaseLarge();
    Unmap(m_base, kReserveBytes);
}

void CoefficientArena::releaseLarge() {
    Unmap(m_large, m_largeBytes);
    m_large = nullptr;
    m_largeBytes = 0;
}

CoefficientArena* CoefficientArena::Borrow() {
    // The most used one: the fewest pages still to fault in.
    if (CoefficientArena* arena = arenaPool().TakeBest(
            [](const CoefficientArena* a, const CoefficientArena* b) { return a->m_touched < b->m_touched; }))
        return arena;
    uint8_t* base = MapAligned(kReserveBytes);
    if (!base) return nullptr;
    auto* arena = new CoefficientArena;
    arena->m_base = base;
    return arena;
}

void CoefficientArena::Return(CoefficientArena* arena) {
    if (!arena) return;
    // Dropped before pooling, so a kept arena holds nothing beyond its reservation.
    arena->releaseLarge();
    if (!arenaPool().Put(arena)) delete arena;
}

size_t CoefficientArena::PooledCount() { return arenaPool().Count(); }

size_t CoefficientArena::TrimPool(size_t keep) { return arenaPool().TrimTo(keep); }

uint8_t* CoefficientArena::Take(size_t bytes, bool zeroed) {
    bytes = std::max<size_t>(1, bytes);
    if (bytes > kReserveBytes) {
        // A second oversized Take replaces the first mapping, which ends the pointer handed out
        // before.
        releaseLarge();
        const size_t size = RoundUp(bytes, kHugePage);
        m_large = MapAligned(size);
        if (m_large) m_largeBytes = size;
        return m_large;  // fresh: zero already
    }
    // Untouched pages are zero already; only what earlier decodes used needs clearing.
    if (zeroed) std::memset(m_base, 0, std::min(bytes, m_touched));
    // A high-water mark: after 72 MB, a zeroed take of 50 MB clears 50 MB and leaves the mark at
    // 72, because the bytes above may still hold old data.
    m_touched = std::max(m_touched, bytes);
    return m_base;
}
