/*
 * Lends out reusable file and pixel buffers from a free list under a mutex: a lease takes the
 * scratch returned last or makes a new one, and its destructor trims it and puts it back, or
 * deletes it when enough are kept.
 */
#include "platform/thumbnail/PreviewScratch.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct ScratchPool {
    std::mutex mutex;
    std::vector<PreviewScratch*> free;
    // hardware_concurrency() may answer 0, hence the floor of two.
    size_t keep = std::max(2u, std::thread::hardware_concurrency());
};

ScratchPool& scratchPool() {
    static ScratchPool* p = new ScratchPool;  // never destroyed: previews may be made during static destruction
    return *p;
}

}  // namespace

PreviewScratch::Lease::Lease() : m_scratch(nullptr) {
    {
        ScratchPool& p = scratchPool();
        std::lock_guard<std::mutex> lock(p.mutex);
        if (!p.free.empty()) {
            m_scratch = p.free.back();
            p.free.pop_back();
        }
    }
    if (!m_scratch) m_scratch = new PreviewScratch;
}

PreviewScratch::Lease::~Lease() {
    PreviewScratch* s = m_scratch;
    // Swapping with an empty vector gives the memory up, which clear() would not do; smaller
    // buffers keep theirs for the next lease.
    if (s->file.capacity() > kKeepBytes) std::vector<uint8_t>().swap(s->file);
    if (s->pixels.capacity() > kKeepBytes) std::vector<uint8_t>().swap(s->pixels);
    s->used = 0;
    ScratchPool& p = scratchPool();
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        if (p.free.size() < p.keep) {
            p.free.push_back(s);
            return;
        }
    }
    delete s;
}

size_t PreviewScratch::PooledCount() {
    ScratchPool& p = scratchPool();
    std::lock_guard<std::mutex> lock(p.mutex);
    return p.free.size();
}
