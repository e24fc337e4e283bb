#include "platform/IconTheme.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/ThreadPlacement.h"

namespace IconTheme {
namespace {

struct Reading {
    std::mutex mutex;
    std::thread thread;  // guarded by mutex
    std::atomic<bool> underWay{false};
};

Reading& TheReading() {
    // Never destroyed: a reading is waited for before the application object goes.
    static auto* reading = new Reading;
    return *reading;
}

}  // namespace

void ReadAhead(const QStringList& names) {
    Reading& reading = TheReading();
    const std::lock_guard<std::mutex> lock(reading.mutex);
    if (reading.underWay.load(std::memory_order_acquire)) return;
    if (reading.thread.joinable()) reading.thread.join();
    // What the loader takes from the platform's theme (which may answer on the main thread only)
    // is taken here: the theme's name and the folders it is looked for in, which the loader keeps,
    // and the fallback theme, which it would ask the platform's theme for at every icon the theme
    // lacks: it is kept as the application's own (the same name).
    if (QIcon::themeName().isEmpty()) return;
    (void)QIcon::themeSearchPaths();
    if (const QString fallback = QIcon::fallbackThemeName(); !fallback.isEmpty()) QIcon::setFallbackThemeName(fallback);
    reading.underWay.store(true, std::memory_order_release);
    // A thread of its own, not a pool job: it runs at the start, while the pool's threads are started.
    reading.thread = ThreadPlacement::StartAside([names] {
        for (const QString& name : names) (void)QIcon::fromTheme(name).isNull();
    });
}

void Wait() {
    Reading& reading = TheReading();
    if (!reading.underWay.load(std::memory_order_acquire)) return;
    const std::lock_guard<std::mutex> lock(reading.mutex);
    if (reading.thread.joinable()) reading.thread.join();
    reading.underWay.store(false, std::memory_order_release);
}

bool ReadingAhead() { return TheReading().underWay.load(std::memory_order_acquire); }

QIcon FromTheme(const QString& name) {
    Wait();
    return QIcon::fromTheme(name);
}

QString Name() {
    Wait();
    return QIcon::themeName();
}

}  // namespace IconTheme
