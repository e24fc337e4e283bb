#pragma once
// Pixel and byte buffers for the decodes of opened pictures (PVTPictureSource).
//
// PVTPixelPool: large pixel buffers. A fresh buffer of a large picture costs a page fault and the
// kernel's zeroing on the first touch of each page (about 10 µs per 4 KiB page on the machines we
// run on: more than the decode itself), so buffers of dropped pictures are kept for the next
// picture of a similar size; new ones are mapped at a 2 MiB boundary and asked for transparent
// huge pages. A buffer goes back when the last QImage sharing it is destroyed (QImage's cleanup
// call), on whichever thread that is. Free buffers are memory no picture uses: the pool keeps at
// most a few, and none beyond what the picture budget leaves (CPicMng::GetMaxMemSizeByte less all
// counted picture memory), except one buffer for the next decode, so that memory pressure never
// grows the process by idle buffers.
//
// PVTByteScratch: byte vectors (the reduced decoder's pixels and its read buffer) kept from one
// decode to the next (grown, never shrunk; a few of them, none above 256 MiB).
// PVTLargeScratch: the same for file contents, in vectors whose storage from a mebibyte up is
// mapped with huge pages (PVTLargeMemory.h).
//
// Threads: any; each keeps its lists behind its own mutex, never held while mapping or unmapping.
#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

#include "picturewindow/PVTLargeMemory.h"

namespace PVTPixelPool {

// A width x height image of a 32-bit format over a pooled buffer; a plain image for small sizes;
// null when no memory can be had.
QImage Take(QSize size, QImage::Format format);
// The free buffers held for the next decodes, and their bytes.
int FreeCount();
int64_t FreeBytes();
// Gives back the free buffers the budget has no room for (see above); answers the bytes let go.
int64_t Trim();

}  // namespace PVTPixelPool

class PVTByteScratch {
public:
    PVTByteScratch();
    ~PVTByteScratch();
    PVTByteScratch(const PVTByteScratch&) = delete;
    PVTByteScratch& operator=(const PVTByteScratch&) = delete;
    std::vector<uint8_t>& Bytes() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

class PVTLargeScratch {
public:
    PVTLargeScratch();
    ~PVTLargeScratch();
    PVTLargeScratch(const PVTLargeScratch&) = delete;
    PVTLargeScratch& operator=(const PVTLargeScratch&) = delete;
    PVTLargeBytes& Bytes() { return m_bytes; }

private:
    PVTLargeBytes m_bytes;
};
