#pragma once
// The large buffers of one preview (the file's first bytes or all of them, the JPEG chunk being
// decoded and the decoder's pixels), lent from a pool for the time of one call and kept for the
// next. Fresh memory costs a page fault per page touched, more than the decoding of a preview;
// the pool outlives the calling threads (task workers end when their queue runs dry, and a new
// worker would fault the memory in again), and keeps at most one set per core. A set whose
// buffers grew beyond kKeepBytes gives those back.
// Threads: Lease on any thread; a set is used by one call at a time.
#include <cstddef>
#include <cstdint>
#include <vector>

struct PreviewScratch {
    // Larger buffers are given back after the call instead of kept for the next one.
    static constexpr size_t kKeepBytes = 48u * 1024 * 1024;

    std::vector<uint8_t> file;  // its size only grows; `used` says how much of the file is read
    size_t used = 0;
    std::vector<uint8_t> chunk;   // the part of a JPEG file after `file` that is being decoded
    std::vector<uint8_t> pixels;  // decoder output

    // One set for the scope of a call.
    class Lease {
    public:
        Lease();
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PreviewScratch& operator*() const { return *m_scratch; }

    private:
        PreviewScratch* m_scratch;
    };

    // The sets kept in the pool now.
    static size_t PooledCount();
    // Lets go of all but `keep` of the kept sets; answers how many went.
    static size_t TrimPool(size_t keep);
};
