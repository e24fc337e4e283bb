/*
 * Keeps one background job per slide index in m_work. Request starts it, the job leaves its
 * picture in a State shared with the entry, and Take waits for that picture and copies it out.
 * Jobs that are replaced or no longer wanted move to m_retired, cancelled, and stay there until
 * idle.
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
    m_retired.clear();  // each group's end waits for its job
}

// Moves the entry out, leaving its pointers null, so the caller must erase it from m_work (or
// clear the map) afterwards.
void SlidePrefetch::Retire(Entry& entry) {
    entry.state->cancel.store(true);
    entry.job->Cancel();
    m_retired.push_back(std::move(entry));
}

void SlidePrefetch::DropFinished() {
    std::erase_if(m_retired, [](const Entry& e) { return e.job->Idle(); });
}

void SlidePrefetch::Request(int32_t index, const FolderItem& file, Color back, QSize size, int32_t wipeCode) {
    DropFinished();
    auto it = m_work.find(index);
    if (it != m_work.end() && it->second.size == size) return;
    // Same slide, other size: a request at 800x600 followed by one at 1920x1080 cancels the first
    // and starts afresh.
    if (it != m_work.end()) {
        Retire(it->second);
        m_work.erase(it);
    }
    const int64_t budget = OSLib::PixelBudget();
    Entry entry;
    entry.size = size;
    entry.state = std::make_shared<State>();
    entry.job = std::make_unique<ParallelJobs::Group>();
    // The job holds its own reference to the state, so it never touches the Entry, which moves
    // between containers.
    entry.job->Start([state = entry.state, file, back, size, wipeCode, budget]() {
        QElapsedTimer clock;
        clock.start();
        QImage picture;
        try {
            picture = SlideData::ComposeSlide(file, back, size.width(), size.height(), budget, &state->cancel);
        } catch (...) {
            // Not composed: the caller's fallback composes it on the main thread, where it is reported.
            picture = QImage();
        }
        g_lastPrefetchDecode.store(clock.nsecsElapsed() / 1000);
        if (!picture.isNull() && !state->cancel.load() && TransitionCatalogue::IsWipeCode(wipeCode)) {
            try {
                QTEffectSequence::PrepareWipe(wipeCode, picture.size());
            } catch (...) {
                // The transition raises again when it is made, on the main thread, and is reported there.
            }
        }
        // Reached after a failure or cancel too, with a null picture, so a waiting Take always
        // wakes.
        std::lock_guard<std::mutex> lock(state->mutex);
        state->picture = std::move(picture);
        state->done = true;
        state->ready.notify_all();
    });
    m_work[index] = std::move(entry);
}

// True can come with a null picture, when composing failed. The entry stays, so the same slide can
// be taken again.
bool SlidePrefetch::Take(int32_t index, QSize size, QImage& picture) {
    auto it = m_work.find(index);
    if (it == m_work.end() || it->second.size != size) return false;
    it->second.job->Wait();
    State& state = *it->second.state;
    std::unique_lock<std::mutex> lock(state.mutex);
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
        // erase gives the next iterator; advancing the old one would be invalid.
        it = m_work.erase(it);
    }
    DropFinished();
}

int64_t SlidePrefetch::LastDecodeMicroseconds() { return g_lastPrefetchDecode.load(); }
