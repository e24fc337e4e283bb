#pragma once
// Opens slides ahead on a worker thread: the composed picture of a slide at the show's size
// (SlideData::ComposeSlide, scaled decode) and, for a wipe, its threshold map, so that moving on
// never waits for a decode on the main thread. Only the slides asked for last are kept.
//
// Request and Take belong to the main thread; each request runs on a thread of its own and takes
// its inputs by value. Take waits for a decode under way rather than starting a second one; a
// slide never requested is composed by the caller's fallback. A dropped request is cancelled
// (its decode stops between rows) and joined later; the destructor cancels and joins them all.
#include <QImage>
#include <QSize>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/Color.h"

class FolderItem;

class SlidePrefetch {
public:
    ~SlidePrefetch();

    // Starts composing the slide (when not already under way at that size); wipeCode > 0 and
    // < 1000 also prepares that wipe's map at the size.
    void Request(int32_t index, const FolderItem& file, Color back, QSize size, int32_t wipeCode);
    // The picture of a request at that size (waiting for it when under way); false when none.
    bool Take(int32_t index, QSize size, QImage& picture);
    // Drops every request but those of the indexes given.
    void KeepOnly(int32_t a, int32_t b);
    bool Has(int32_t index) const { return m_work.count(index) != 0; }

    // The decode time of the last finished request, in microseconds (benchmarks print it).
    static int64_t LastDecodeMicroseconds();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable ready;
        bool done = false;
        QImage picture;
        std::atomic<bool> cancel{false};
    };
    struct Entry {
        QSize size;
        std::shared_ptr<State> state;
        std::thread thread;
    };
    void Retire(Entry& entry);
    void JoinFinished();

    std::map<int32_t, Entry> m_work;
    std::vector<Entry> m_retired;  // cancelled, waiting to be joined
};
