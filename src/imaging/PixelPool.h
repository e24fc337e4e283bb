#pragma once
// Pixel and byte buffers of the decodes (Imaging::Full and Reduced).
//
// PixelPool: large pixel buffers. A fresh buffer of a large picture costs a page fault and the
// kernel's zeroing on the first touch of each page (about 10 µs per 4 KiB page on the machines we
// run on: more than the decode itself), so buffers of dropped pictures are kept for the next
// picture of a similar size; new ones are mapped at a 2 MiB boundary and asked for transparent
// huge pages. A buffer goes back when the last QImage sharing it is destroyed (QImage's cleanup
// call), on whichever thread that is. Free buffers are memory no picture uses: the pool keeps at
// most a few, and none beyond the room the program installs (SetIdleRoom: the picture budget less
// all counted picture memory), except one buffer for the next decode, so that memory pressure
// never grows the process by idle buffers; once decoding has been idle for a few seconds
// (Workspaces.h) the pool keeps one buffer only.
//
// ByteScratch: byte vectors (the reduced decoder's pixels and its read buffer) kept from one
// decode to the next (grown, never shrunk; a few of them, none above 256 MiB).
// LargeScratch: the same for file contents, in vectors whose storage from a mebibyte up is
// mapped with huge pages (LargeMemory.h).
//
// Threads: any; each keeps its lists behind its own mutex, never held while mapping or unmapping.
#include <QImage>
#include <QSize>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "imaging/LargeMemory.h"

namespace PixelPool {

// A width x height image of a 32-bit or an 8-bit format (a mask's Grayscale8) over a pooled
// buffer, its rows as long as a plain image's; a plain image for small sizes; null when no memory
// can be had. The pixels are not filled.
QImage Take(QSize size, QImage::Format format);
// The free buffers held for the next decodes, and their bytes.
int FreeCount();
int64_t FreeBytes();
// Gives back the free buffers the budget has no room for (see above); answers the bytes let go.
int64_t Trim();
// Gives back the oldest free buffers beyond `keep`; answers the bytes let go.
int64_t TrimTo(int keep);
// The bytes the free buffers may take beside the pictures (called under the pool's lock: it must
// not call back into the pool). Without one only the counts limit them. Any thread.
void SetIdleRoom(std::function<int64_t()> room);

}  // namespace PixelPool

// Storage kept from one decode to the next: a scratch takes a kept one (or starts empty) and
// gives it back when it ends (grown, never shrunk; one per core kept per kind, none above 256 MiB).
template <class Storage>
class DecodeScratch {
public:
    DecodeScratch() {
        std::lock_guard lock(Mutex());
        std::vector<Storage>& list = Free();
        if (!list.empty()) {
            m_bytes = std::move(list.back());
            list.pop_back();
        }
    }
    // A storage not kept is let go after the lock, with the member.
    ~DecodeScratch() {
        std::lock_guard lock(Mutex());
        std::vector<Storage>& list = Free();
        if (list.size() < KeepCount() && m_bytes.capacity() <= 256u * 1024 * 1024) list.push_back(std::move(m_bytes));
    }
    DecodeScratch(const DecodeScratch&) = delete;
    DecodeScratch& operator=(const DecodeScratch&) = delete;
    Storage& Bytes() { return m_bytes; }
    // Lets go of the kept storages beyond `keep`.
    static void TrimTo(size_t keep) {
        std::vector<Storage> gone;
        {
            std::lock_guard lock(Mutex());
            std::vector<Storage>& list = Free();
            while (list.size() > keep) {
                gone.push_back(std::move(list.front()));
                list.erase(list.begin());
            }
        }
    }
    static size_t KeptCount() {
        std::lock_guard lock(Mutex());
        return Free().size();
    }

private:
    // One per core (every thumbnail worker decodes at once), at least four.
    static size_t KeepCount() {
        static const size_t keep = std::max(4u, std::thread::hardware_concurrency());
        return keep;
    }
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

using ByteScratch = DecodeScratch<std::vector<uint8_t>>;
using LargeScratch = DecodeScratch<LargeBytes>;
