/*
 * Composes slides on worker threads and hands the pictures to the main thread. Request starts a
 * thread that shares only a State with its entry, Take waits until that State is done, and
 * KeepOnly retires the other entries. A retired entry keeps its thread until it is joined, because
 * destroying a joinable std::thread ends the program.
 */
#include "slideshow/SlidePrefetch.h"

#include <QElapsedTimer>

#include "platform/OSLib.h"
#include "platform/QTEffectSequence.h"
#include "platform/TransitionCatalogue.h"
#include "slideshow/SlideData.h"

namespace {
std::atomic<int64_t> g_lastPrefetchDecode{0};
}

SlidePrefetch::~SlidePrefetch() {
    for (auto& [index, entry] : m_work) Retire(entry);
    m_work.clear();
    for (Entry& e : m_retired)
        if (e.thread.joinable()) e.thread.join();
}

// Moves the entry out, so the caller must erase the emptied one from m_work straight away.
void SlidePrefetch::Retire(Entry& entry) {
    entry.state->cancel.store(true);
    m_retired.push_back(std::move(entry));
}

void SlidePrefetch::JoinFinished() {
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        bool done;
        {
            std::lock_guard<std::mutex> lock(it->state->mutex);
            done = it->state->done;
        }
        // The worker sets done as its last step, so this join waits only for the thread to exit.
        if (done) {
            if (it->thread.joinable()) it->thread.join();
            it = m_retired.erase(it);
        } else {
            ++it;
        }
    }
}

void SlidePrefetch::Request(int32_t index, const FolderItem& file, Color back, QSize size, int32_t wipeCode) {
    JoinFinished();
    auto it = m_work.find(index);
    if (it != m_work.end() && it->second.size == size) return;
    if (it != m_work.end()) {
        Retire(it->second);
        m_work.erase(it);
    }
    const int64_t budget = OSLib::PixelBudget();
    Entry entry;
    entry.size = size;
    entry.state = std::make_shared<State>();
    // The State is held by shared pointer, so it lives until both the entry and the worker have
    // let go of it.
    entry.thread = std::thread([state = entry.state, file, back, size, wipeCode, budget]() {
        QElapsedTimer clock;
        clock.start();
        QImage picture = SlideData::ComposeSlide(file, back, size.width(), size.height(), budget, &state->cancel);
        g_lastPrefetchDecode.store(clock.nsecsElapsed() / 1000);
        // Done before the picture is published, so once Take returns, the wipe's preparation has
        // been tried too.
        if (!picture.isNull() && !state->cancel.load() && TransitionCatalogue::IsWipeCode(wipeCode)) {
            try {
                QTEffectSequence::PrepareWipe(wipeCode, picture.size());
            } catch (...) {
                // The transition raises again when it is made, on the main thread, and is reported there.
            }
        }
        std::lock_guard<std::mutex> lock(state->mutex);
        state->picture = std::move(picture);
        state->done = true;
        state->ready.notify_all();
    });
    m_work[index] = std::move(entry);
}

bool SlidePrefetch::Take(int32_t index, QSize size, QImage& picture) {
    auto it = m_work.find(index);
    if (it == m_work.end() || it->second.size != size) return false;
    State& state = *it->second.state;
    std::unique_lock<std::mutex> lock(state.mutex);
    // The predicate also covers a worker that finished before the wait began. The entry stays in
    // m_work, so the same picture can be taken again.
    state.ready.wait(lock, [&] { return state.done; });
    picture = state.picture;
    return true;
}

void SlidePrefetch::KeepOnly(int32_t a, int32_t b) {
    for (auto it = m_work.begin(); it != m_work.end();) {
        if (it->first == a || it->first == b) {
            ++it;
            continue;
        }
        Retire(it->second);
        it = m_work.erase(it);
    }
    JoinFinished();
}

int64_t SlidePrefetch::LastDecodeMicroseconds() { return g_lastPrefetchDecode.load(); }
