#include "imaging/PixelPool.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <mutex>

#include "framework/Hook.h"
#include "platform/HugePageMapping.h"

namespace PixelPool {
namespace {

using HugePageMapping::kHugePage;
// Below this a plain QImage allocation is cheap enough.
constexpr size_t kPoolMinBytes = 4u * 1024 * 1024;
// A few pictures' colours and their masks (a mask comes from the pool too).
constexpr int kMaxFreeBuffers = 6;
constexpr size_t kMaxFreeBytes = 320u * 1024 * 1024;

struct Block {
    uint8_t* base;
    size_t bytes;
};

Hook<std::function<int64_t()>> g_room;

// What the budget leaves for idle buffers (the installed answer; without one, no limit beyond
// the counts below).
int64_t roomForFree() {
    const std::function<int64_t()> room = g_room.Get();
    return room ? room() : std::numeric_limits<int64_t>::max() / 4;
}

class Pool {
public:
    static Pool& Shared() {
        // never destroyed: pictures may be dropped during static destruction
        static auto* pool = new Pool;
        return *pool;
    }

    // A free buffer of at least `need` bytes and not much more, else nullptr. Before a fresh
    // mapping the free buffers that do not fit the budget beside it are let go.
    Block* takeFree(size_t need) {
        std::vector<Block> drop;
        Block* block = nullptr;
        {
            std::lock_guard lock(m_mutex);
            auto best = m_free.end();
            for (auto it = m_free.begin(); it != m_free.end(); ++it) {
                // A buffer much larger than needed would hold memory the picture does not use.
                if (it->bytes >= need && it->bytes <= need + need / 4 + kHugePage &&
                    (best == m_free.end() || it->bytes < best->bytes))
                    best = it;
            }
            if (best != m_free.end()) {
                block = new Block(*best);
                m_freeBytes -= best->bytes;
                m_free.erase(best);
            } else {
                // The fresh buffer comes on top of the idle ones: those the budget has no room
                // for beside it go first.
                const int64_t room = roomForFree() - int64_t(need);
                while (!m_free.empty() && int64_t(m_freeBytes) > room) popOldest(drop);
            }
        }
        unmap(drop);
        return block;
    }

    void give(Block block) {
        std::vector<Block> drop;
        {
            std::lock_guard lock(m_mutex);
            m_free.push_back(block);
            m_freeBytes += block.bytes;
            trimLocked(drop);
        }
        unmap(drop);
    }

    int64_t trim() {
        std::vector<Block> drop;
        {
            std::lock_guard lock(m_mutex);
            trimLocked(drop);
        }
        return unmap(drop);
    }

    int64_t trimTo(size_t keep) {
        std::vector<Block> drop;
        {
            std::lock_guard lock(m_mutex);
            while (m_free.size() > keep) popOldest(drop);
        }
        return unmap(drop);
    }

    int count() {
        std::lock_guard lock(m_mutex);
        return int(m_free.size());
    }
    int64_t bytes() {
        std::lock_guard lock(m_mutex);
        return int64_t(m_freeBytes);
    }

private:
    // With the mutex held: the oldest buffers go while there are too many, or while more than
    // one lies idle beyond the budget's room.
    void trimLocked(std::vector<Block>& drop) {
        while (!m_free.empty() && (int(m_free.size()) > kMaxFreeBuffers || m_freeBytes > kMaxFreeBytes)) popOldest(drop);
        if (m_free.size() <= 1) return;
        const int64_t room = roomForFree();
        while (m_free.size() > 1 && int64_t(m_freeBytes) > room) popOldest(drop);
    }
    void popOldest(std::vector<Block>& drop) {
        drop.push_back(m_free.front());
        m_freeBytes -= m_free.front().bytes;
        m_free.erase(m_free.begin());
    }
    static int64_t unmap(const std::vector<Block>& drop) {
        int64_t bytes = 0;
        for (const Block& b : drop) {
            HugePageMapping::Unmap(b.base, b.bytes);
            bytes += int64_t(b.bytes);
        }
        return bytes;
    }

    std::mutex m_mutex;
    std::vector<Block> m_free;  // oldest first
    size_t m_freeBytes = 0;
};

void back(void* info) {
    Block* block = static_cast<Block*>(info);
    Pool::Shared().give(*block);
    delete block;
}

}  // namespace

QImage Take(QSize size, QImage::Format format) {
    if (size.isEmpty()) return QImage();
    // Rows padded to 32 bits, as QImage lays out its own.
    const qsizetype bits = QImage::toPixelFormat(format).bitsPerPixel();
    const qsizetype stride = (qsizetype(size.width()) * bits + 31) / 32 * 4;
    const size_t need = size_t(stride) * size_t(size.height());
    if (need < kPoolMinBytes) return QImage(size, format);
    Block* block = Pool::Shared().takeFree(need);
    if (!block) {
        const size_t bytes = HugePageMapping::RoundUp(need, kHugePage);
        uint8_t* base = HugePageMapping::MapAligned(bytes);
        if (!base) return QImage();
        block = new Block{base, bytes};
    }
    QImage image(block->base, size.width(), size.height(), stride, format, &back, block);
    if (image.isNull()) {
        back(block);
        return QImage();
    }
    return image;
}

int FreeCount() { return Pool::Shared().count(); }

int64_t FreeBytes() { return Pool::Shared().bytes(); }

int64_t Trim() { return Pool::Shared().trim(); }

int64_t TrimTo(int keep) { return Pool::Shared().trimTo(size_t(std::max(0, keep))); }

void SetIdleRoom(std::function<int64_t()> room) {
    g_room.Set(std::move(room));
}

}  // namespace PixelPool
