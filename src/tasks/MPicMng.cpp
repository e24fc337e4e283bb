/*
 * Makes managed pictures and keeps the process-wide totals of their number and bytes. The
 * picture's own constructor and destructor adjust those totals, so the factories never touch them
 * directly. In debug mode a factory also files the new picture in a mutex-guarded map, whose
 * strong reference keeps it alive until a collection pass finds no other holder. The first filing
 * posts the start of a main-thread timer; its ticks run that pass and stop the timer once debug
 * mode is off.
 */
#include "tasks/MPicMng.h"

#include <QCoreApplication>
#include <QPointer>

#include <atomic>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "foundation/ErrMng.h"
#include "foundation/MainThread.h"
#include "imaging/PixelPool.h"
#include "tasks/MPicMngDebugAutoGC.h"

namespace {

std::atomic<int64_t> g_size{0};
std::atomic<int64_t> g_count{0};
std::atomic<bool> g_debugMode{false};

// The debug registry: object number -> picture. Numbers grow with every picture made, so the
// map's order is the order of registration.
struct DebugRegistry {
    std::mutex mutex;
    bool made = false;
    std::map<int32_t, std::shared_ptr<MPicture>> pictures;
};

DebugRegistry& registry() {
    static DebugRegistry r;
    return r;
}

// Main thread only.
QPointer<MPicMngDebugAutoGC> g_timer;
// A start of the timer was asked for and the timer was not stopped since.
std::atomic<bool> g_timerWanted{false};

void startTimerOnMainThread() {
    MainThread::Post([] {
        if (!QCoreApplication::instance()) return;
        if (!g_timer) g_timer = new MPicMngDebugAutoGC(QCoreApplication::instance());
        // Starting a running QTimer would begin its interval anew, so an active one is left alone.
        if (!g_timer->isActive()) g_timer->start();
    });
}

void fileInDebugRegistry(const std::shared_ptr<MPicture>& picture) {
    {
        DebugRegistry& r = registry();
        std::lock_guard lock(r.mutex);
        r.made = true;
        r.pictures[picture->ObjectNumber()] = picture;
    }
    // The exchange returns the previous value, so of several threads filing at once only one posts
    // the start.
    if (!g_timerWanted.exchange(true)) startTimerOnMainThread();
}

}  // namespace

namespace MPicMng {

std::shared_ptr<MPicture> NewMPicture(int32_t width, int32_t height, int32_t depth) {
    if (width < 1 || height < 1 || depth < 1) return nullptr;
    try {
        if (depth < 32) ErrMng::LogError(QStringLiteral("MPicture"), QStringLiteral("Depth < 32"));
        auto picture = std::make_shared<MPicture>(width, height, depth);
        if (picture->MemSize() == -1) return nullptr;
        // The local pointer and the registry make two holders, so a collection pass that runs
        // before the return leaves the picture filed.
        if (g_debugMode.load()) fileInDebugRegistry(picture);
        return picture;
    } catch (...) {
        // No memory for the picture (or its drawing object): no picture, nothing counted.
        return nullptr;
    }
}

std::shared_ptr<MPicture> NewMPictureUnfilled(int32_t width, int32_t height, bool withMask) {
    if (width < 1 || height < 1) return nullptr;
    try {
        QImage pixels = PixelPool::Take(QSize(width, height), QImage::Format_ARGB32);
        if (pixels.isNull()) return nullptr;
        auto picture = std::make_shared<MPicture>(std::move(pixels));
        if (picture->MemSize() == -1) return nullptr;
        // The picture is already counted here; returning without it runs its destructor, which
        // takes the bytes off again.
        if (withMask && !picture->SetMaskLevels(PixelPool::Take(QSize(width, height), QImage::Format_Grayscale8)))
            return nullptr;
        if (g_debugMode.load()) fileInDebugRegistry(picture);
        return picture;
    } catch (...) {
        return nullptr;
    }
}

// Reads the size from the picture, so a constructor must set it before calling: 100 x 50 at depth
// 32 adds 20000 bytes.
void RegistMPictureObjByItSelf(MPicture& picture) {
    g_size.fetch_add(picture.MemSize());
    g_count.fetch_add(1);
}

void UnRegistMPictureObjByItSelf(int64_t bytes) {
    g_size.fetch_sub(bytes);
    g_count.fetch_sub(1);
}

int64_t TotalPictureCount() { return g_count.load(); }
int64_t TotalPictureMemorySize() { return g_size.load(); }

bool IsDebugMode() { return g_debugMode.load(); }
void SetDebugMode(bool on) { g_debugMode.store(on); }

int32_t Debug_Count() {
    DebugRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    return int32_t(r.pictures.size());
}

int32_t Debug_GetIDAtIndex(int32_t index) {
    DebugRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    if (index < 0 || size_t(index) >= r.pictures.size()) return 0;
    // Positions shift when a pass removes entries: with numbers 3, 5, 8 index 1 gives 5, and once
    // 3 is gone it gives 8.
    return std::next(r.pictures.begin(), index)->first;
}

std::shared_ptr<MPicture> Debug_GetAtIndex(int32_t index) {
    DebugRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    if (index < 0 || size_t(index) >= r.pictures.size()) return nullptr;
    // The copy is made under the lock and counts as a holder, so a later pass keeps the entry
    // while the caller has it.
    return std::next(r.pictures.begin(), index)->second;
}

std::shared_ptr<MPicture> Debug_GetByID(int32_t objectNumber) {
    DebugRegistry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.pictures.find(objectNumber);
    return it == r.pictures.end() ? nullptr : it->second;
}

void Debug_GC() {
    // Pictures let go here are destroyed after the lock is dropped.
    std::vector<std::shared_ptr<MPicture>> released;
    {
        DebugRegistry& r = registry();
        std::lock_guard lock(r.mutex);
        if (!r.made) return;
        // New holders can only come through this registry, under this lock: a count of 1
        // cannot rise while we look.
        for (auto it = r.pictures.begin(); it != r.pictures.end();) {
            if (it->second.use_count() == 1) {
                released.push_back(std::move(it->second));
                it = r.pictures.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void Debug_TimerAction() {
    if (!g_debugMode.load() && g_timer) {
        g_timer->stop();
        // Clearing the flag lets the next filing post a start again.
        g_timerWanted.store(false);
    }
    Debug_GC();
}

bool Debug_TimerIsActive() { return g_timer && g_timer->isActive(); }

}  // namespace MPicMng
