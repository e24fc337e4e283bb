#pragma once
// Our own storage for libjpeg's whole-image coefficient arrays (progressive and multi-scan JPEGs),
// put in place of the memory manager's virtual block arrays of one decompress object:
// - Whole: every block of the image, in a CoefficientArena lent for the decode, its bytes held
//   from DecodeMemoryGate::Shared() meanwhile.
// - Ring: a few rows of blocks per component, reused from top to bottom. It serves a progressive
//   file read at 1/8 whose first scan carries the DC coefficients of every component (FitsRing):
//   the output pass then drives the input one row of MCUs ahead of it (jpeg_start_output before
//   any input), so no row is needed once it has been shown, and a 24-megapixel file needs under
//   a megabyte instead of 72 MB. Every access is checked against the rows the ring holds; an
//   access outside them fails the decode with RingBroken set, and the caller decodes again Whole.
// Both are zeroed first, as libjpeg expects: later scans add to what earlier ones left, and even
// at 1/8 the subsampled components go through a 2x2 IDCT that reads AC coefficients (zero when
// only the DC scans were read). The ring is cleared once: the DC scan writes coefficient 0 alone.
// Threads: one object per decode, used on the decoding thread only.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

class CoefficientArena;

class CoefficientArrays {
public:
    CoefficientArrays() = default;
    ~CoefficientArrays() { Release(); }
    CoefficientArrays(const CoefficientArrays&) = delete;
    CoefficientArrays& operator=(const CoefficientArrays&) = delete;

    // Takes over the virtual block arrays of cinfo (right after jpeg_create_decompress); uses
    // cinfo->client_data.
    void Install(j_decompress_ptr cinfo);
    // Before jpeg_start_decompress: whether to use the ring (only for a decode that stops after
    // the DC scans of a file that FitsRing).
    void Plan(bool ring) { m_ring = ring; }
    bool Ring() const { return m_ring; }
    bool RingBroken() const { return m_ringBroken; }
    // The bytes taken for the arrays (0 before they are realized or when there are none).
    size_t Bytes() const { return size_t(m_gateBytes); }
    // After jpeg_destroy_decompress (or at the latest by the destructor): the arena and the gate's
    // bytes go back.
    void Release();

    // After jpeg_read_header: the file is progressive and its first scan is the first DC scan of
    // every component.
    static bool FitsRing(const jpeg_decompress_struct& cinfo);
    // The rows of MCUs the ring holds per component.
    static constexpr JDIMENSION kRingRows = 4;

private:
    struct Array {
        JDIMENSION blocksPerRow = 0;
        JDIMENSION rows = 0;       // of the whole image
        JDIMENSION ringRows = 0;   // 0: whole; else the rows held, a multiple of the MCU height
        JDIMENSION mcuRows = 1;    // block rows in one row of MCUs
        JDIMENSION written = 0;    // ring: rows below this have been written
        JDIMENSION read = 0;       // ring: rows below this have been shown
        JBLOCKROW* rowPointers = nullptr;
    };
    static constexpr int kMaxArrays = MAX_COMPONENTS;

    static CoefficientArrays* of(j_common_ptr cinfo);
    static jvirt_barray_ptr request(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                    JDIMENSION rows, JDIMENSION maxAccess);
    static void realize(j_common_ptr cinfo);
    static JBLOCKARRAY access(j_common_ptr cinfo, jvirt_barray_ptr ptr, JDIMENSION startRow, JDIMENSION rows,
                              boolean writable);
    Array* own(jvirt_barray_ptr ptr);
    JBLOCKARRAY ringAccess(j_common_ptr cinfo, Array& a, JDIMENSION startRow, JDIMENSION rows, bool writable);

    Array m_arrays[kMaxArrays];
    int m_count = 0;
    bool m_ring = false;
    bool m_ringBroken = false;
    bool m_realized = false;
    CoefficientArena* m_arena = nullptr;
    int64_t m_gateBytes = 0;
    // libjpeg's own calls, for the arrays we do not take over.
    jvirt_barray_ptr (*m_baseRequest)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION) = nullptr;
    void (*m_baseRealize)(j_common_ptr) = nullptr;
    JBLOCKARRAY (*m_baseAccess)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean) = nullptr;
};
