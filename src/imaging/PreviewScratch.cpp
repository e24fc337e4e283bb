/*
 * Lends buffer sets to preview calls: a Lease takes a kept set or allocates one, and its end hands
 * the set back to the pool or deletes it.
 */
#include "imaging/PreviewScratch.h"

#include "imaging/KeptObjects.h"

namespace {

KeptObjects<PreviewScratch>& scratchPool() {
    // never destroyed: previews may be made during static destruction
    static auto* p = new KeptObjects<PreviewScratch>;
    return *p;
}

}  // namespace

PreviewScratch::Lease::Lease() : m_scratch(scratchPool().Take()) {
    if (!m_scratch) m_scratch = new PreviewScratch;
}

PreviewScratch::Lease::~Lease() {
    PreviewScratch* s = m_scratch;
    // Swapping with an empty temporary frees the storage at once, where clear() would keep the
    // capacity.
    if (s->file.capacity() > kKeepBytes) std::vector<uint8_t>().swap(s->file);
    if (s->pixels.capacity() > kKeepBytes) std::vector<uint8_t>().swap(s->pixels);
    s->used = 0;
    if (!scratchPool().Put(s)) delete s;
}

size_t PreviewScratch::PooledCount() { return scratchPool().Count(); }

size_t PreviewScratch::TrimPool(size_t keep) { return scratchPool().TrimTo(keep); }
