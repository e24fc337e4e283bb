/*
 * Replaces three functions of libjpeg's memory manager so that whole-image coefficient arrays live
 * in a borrowed CoefficientArena. A request is only recorded; realizing sizes the recorded arrays
 * together, acquires their bytes from the shared gate and cuts one arena block into rows; an
 * access then answers row pointers. In ring mode an array holds a window of rows that writing and
 * reading move along. Requests not taken over go to the saved base functions.
 */
#include "imaging/CoefficientArrays.h"

#include <algorithm>

#include <jerror.h>

#include "imaging/CoefficientArena.h"
#include "imaging/DecodeMemoryGate.h"

namespace {

constexpr size_t kAlign = 64;

size_t aligned(size_t bytes) { return (bytes + kAlign - 1) / kAlign * kAlign; }

}  // namespace

// Call once per decompress object, before its arrays are requested: a second call would save these
// replacements as the base functions and make them call themselves. It also claims client_data,
// through which the callbacks find this object.
void CoefficientArrays::Install(j_decompress_ptr cinfo) {
    cinfo->client_data = this;
    jpeg_memory_mgr* mem = cinfo->mem;
    m_baseRequest = mem->request_virt_barray;
    m_baseRealize = mem->realize_virt_arrays;
    m_baseAccess = mem->access_virt_barray;
    mem->request_virt_barray = request;
    mem->realize_virt_arrays = realize;
    mem->access_virt_barray = access;
}

// A repeated call does nothing more, since the arena and the byte count are cleared. The row
// pointer tables are not freed here; they belong to libjpeg's image pool.
void CoefficientArrays::Release() {
    CoefficientArena::Return(m_arena);
    m_arena = nullptr;
    if (m_gateBytes > 0) DecodeMemoryGate::Shared().Release(m_gateBytes);
    m_gateBytes = 0;
    for (Array& a : m_arrays) a = Array{};
    m_count = 0;
    m_realized = false;
}

// True when the current scan of a progressive file is a first DC pass over all components; the
// scan header must have been read.
bool CoefficientArrays::FitsRing(const jpeg_decompress_struct& cinfo) {
    return cinfo.progressive_mode && cinfo.num_components <= MAX_COMPS_IN_SCAN &&
           cinfo.comps_in_scan == cinfo.num_components && cinfo.Ss == 0 && cinfo.Se == 0 && cinfo.Ah == 0;
}

CoefficientArrays* CoefficientArrays::of(j_common_ptr cinfo) { return static_cast<CoefficientArrays*>(cinfo->client_data); }

// Tells a handle made by request from one of the library's by its address alone, before anything
// is read through it.
CoefficientArrays::Array* CoefficientArrays::own(jvirt_barray_ptr ptr) {
    Array* p = reinterpret_cast<Array*>(ptr);
    return (p >= m_arrays && p < m_arrays + m_count) ? p : nullptr;
}

jvirt_barray_ptr CoefficientArrays::request(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                            JDIMENSION rows, JDIMENSION maxAccess) {
    CoefficientArrays* self = of(cinfo);
    // Once realized, the arena block is already divided, so a late request can only go to the
    // library.
    if (pool != JPOOL_IMAGE || self->m_count >= kMaxArrays || self->m_realized)
        return self->m_baseRequest(cinfo, pool, preZero, blocksPerRow, rows, maxAccess);
    Array& a = self->m_arrays[self->m_count++];
    a.blocksPerRow = blocksPerRow;
    a.rows = rows;
    return reinterpret_cast<jvirt_barray_ptr>(&a);
}

void CoefficientArrays::realize(j_common_ptr cinfo) {
    CoefficientArrays* self = of(cinfo);
    if (self->m_count > 0 && !self->m_realized) {
        self->m_realized = true;
        // The coefficient controller asks for one array per component, in component order.
        const j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
        // The sampling factors are looked up by array index, so the ring needs exactly one array
        // per component.
        const bool ring = self->m_ring && self->m_count == d->num_components;
        size_t total = 0;
        for (int i = 0; i < self->m_count; ++i) {
            Array& a = self->m_arrays[i];
            if (ring) {
                a.mcuRows = JDIMENSION(std::max(1, d->comp_info[i].v_samp_factor));
                // A component with sampling factor 2 keeps twice the rows of one with factor 1, so
                // both windows span the same MCU rows.
                a.ringRows = std::min(a.rows, kRingRows * a.mcuRows);
            }
            total += aligned(size_t(a.blocksPerRow) * (ring ? a.ringRows : a.rows) * sizeof(JBLOCK));
        }
        // Several workers' arrays together stay within the shared budget.
        DecodeMemoryGate::Shared().Acquire(int64_t(total));
        // Noted before the steps that can fail: ERREXIT does not return, and Release must still
        // know what to give back.
        self->m_gateBytes = int64_t(total);
        self->m_arena = CoefficientArena::Borrow();
        uint8_t* at = self->m_arena ? self->m_arena->Take(total, true) : nullptr;
        if (!at) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
        for (int i = 0; i < self->m_count; ++i) {
            Array& a = self->m_arrays[i];
            const JDIMENSION held = a.ringRows > 0 ? a.ringRows : a.rows;
            const size_t rowBytes = size_t(a.blocksPerRow) * sizeof(JBLOCK);
            a.rowPointers = static_cast<JBLOCKROW*>(
                (*cinfo->mem->alloc_small)(cinfo, JPOOL_IMAGE, sizeof(JBLOCKROW) * std::max<JDIMENSION>(1, held)));
            for (JDIMENSION r = 0; r < held; ++r) a.rowPointers[r] = reinterpret_cast<JBLOCKROW>(at + size_t(r) * rowBytes);
            // Must round as the total did, or the last array would run past the block.
            at += aligned(rowBytes * held);
        }
    }
    self->m_baseRealize(cinfo);
}

JBLOCKARRAY CoefficientArrays::access(j_common_ptr cinfo, jvirt_barray_ptr ptr, JDIMENSION startRow, JDIMENSION rows,
                                      boolean writable) {
    CoefficientArrays* self = of(cinfo);
    Array* a = self->own(ptr);
    if (!a) return self->m_baseAccess(cinfo, ptr, startRow, rows, writable);
    // Subtracting instead of adding startRow and rows keeps a huge count from wrapping round and
    // passing.
    if (!a->rowPointers || startRow > a->rows || rows > a->rows - startRow) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    if (a->ringRows > 0) return self->ringAccess(cinfo, *a, startRow, rows, writable);
    return a->rowPointers + startRow;
}

// Input writes rows in order, output reads them in order behind it; a write may only reuse slots
// already shown, a read only rows written and still held. Both stay within one slot run.
JBLOCKARRAY CoefficientArrays::ringAccess(j_common_ptr cinfo, Array& a, JDIMENSION startRow, JDIMENSION rows,
                                          bool writable) {
    const JDIMENSION end = startRow + rows;
    // With 8 slots, rows 10 and 11 map to slots 2 and 3; rows 7 and 8 are refused, since the
    // returned pointers must run on without wrapping.
    const JDIMENSION slot = startRow % a.ringRows;
    bool fits = slot + rows <= a.ringRows;
    if (writable) {
        // With 8 slots and reading at row 4, writing may reach row 11; row 12 would overwrite slot
        // 4, not yet done with.
        fits = fits && startRow <= a.written && end <= a.read + a.ringRows;
        if (fits) a.written = std::max(a.written, end);
    } else {
        // With 8 slots and 12 rows written, row 4 is the oldest still held; row 11 has replaced
        // row 3.
        fits = fits && end <= a.written && startRow >= a.read && a.written - startRow <= a.ringRows;
        if (fits) a.read = startRow;  // rows above the one being shown are done with
    }
    if (!fits) {
        m_ringBroken = true;
        ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    }
    return a.rowPointers + slot;
}
