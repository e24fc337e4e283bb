#include "slideshow/SlidePrefetch.h"

#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

#include "platform/OSLib.h"
#include "platform/QTEffectSequence.h"
#include "platform/TransitionCatalogue.h"
#include "slideshow/SlideData.h"

namespace {
std::atomic<int64_t> g_lastPrefetchDecode{0};
}

SlidePrefetch::~SlidePrefetch() {
    for (auto& [index, entry] : m_work) entry.future.waitForFinished();
}

void SlidePrefetch::Request(int32_t index, const FolderItem& file, Color back, QSize size, int32_t wipeCode) {
    auto it = m_work.find(index);
    if (it != m_work.end() && it->second.size == size) return;
    if (it != m_work.end()) m_work.erase(it);  // a stale decode finishes on its own and is dropped
    const int64_t budget = OSLib::PixelBudget();
    Entry entry;
    entry.size = size;
    entry.future = QtConcurrent::run([file, back, size, wipeCode, budget]() {
        QElapsedTimer clock;
        clock.start();
        QImage picture = SlideData::ComposeSlide(file, back, size.width(), size.height(), budget);
        g_lastPrefetchDecode.store(clock.nsecsElapsed() / 1000);
        if (!picture.isNull() && TransitionCatalogue::IsWipeCode(wipeCode)) {
            try {
                QTEffectSequence::PrepareWipe(wipeCode, picture.size());
            } catch (...) {
                // The transition raises again when it is made, on the main thread, and is reported there.
            }
        }
        return picture;
    });
    m_work[index] = entry;
}

bool SlidePrefetch::Take(int32_t index, QSize size, QImage& picture) {
    auto it = m_work.find(index);
    if (it == m_work.end() || it->second.size != size) return false;
    picture = it->second.future.result();
    return true;
}

void SlidePrefetch::KeepOnly(int32_t a, int32_t b) {
    for (auto it = m_work.begin(); it != m_work.end();) {
        if (it->first == a || it->first == b) {
            ++it;
            continue;
        }
        it = m_work.erase(it);
    }
}

int64_t SlidePrefetch::LastDecodeMicroseconds() { return g_lastPrefetchDecode.load(); }
