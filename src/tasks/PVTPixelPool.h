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
#include <mutex>
#include <utility>
#include <vector>

#include "tasks/PVTLargeMemory.h"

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

// Storage kept from one decode to the next: a scratch takes a kept one (or starts empty) and
// gives it back when it ends (grown, never shrunk; a few kept per kind, none above 256 MiB).
template <class Storage>
class PVTScratch {
public:
    PVTScratch() {
        std::lock_guard lock(Mutex());
        std::vector<Storage>& list = Free();
        if (!list.empty()) {
            m_bytes = std::move(list.back());
            list.pop_back();
        }
    }
    // A storage not kept is let go after the lock, with the member.
    ~PVTScratch() {
        std::lock_guard lock(Mutex());
        std::vector<Storage>& list = Free();
        if (list.size() < 4 && m_bytes.capacity() <= 256u * 1024 * 1024) list.push_back(std::move(m_bytes));
    }
    PVTScratch(const PVTScratch&) = delete;
    PVTScratch& operator=(const PVTScratch&) = delete;
    Storage& Bytes() { return m_bytes; }

private:
    static std::mutex& Mutex() {
        static auto* mutex = new std::mutex;
        return *mutex;
    }
    static std::vector<Storage>& Free() {
        static auto* list = new std::vector<Storage>;
        return *list;
    }

    Storage m_bytes;
};

using PVTByteScratch = PVTScratch<std::vector<uint8_t>>;
using PVTLargeScratch = PVTScratch<PVTLargeBytes>;
