#include "platform/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <mutex>
#include <thread>

#include "platform/ThreadPlacement.h"

namespace {

struct Reading {
    std::mutex mutex;
    std::thread thread;  // guarded by mutex
    bool started = false;  // guarded by mutex
};

Reading& TheReading() {
    static Reading reading;
    return reading;
}

}  // namespace

namespace FontConfigWarmUp {

void Start() {
    Reading& reading = TheReading();
    const std::lock_guard<std::mutex> lock(reading.mutex);
    if (reading.started) return;
    reading.started = true;
    // It reads from its first instruction, beside the main thread's own start: not on its processor.
    reading.thread = ThreadPlacement::StartAside([] { (void)FcInit(); });
}

void Wait() {
    Reading& reading = TheReading();
    const std::lock_guard<std::mutex> lock(reading.mutex);
    if (reading.thread.joinable()) reading.thread.join();
}

}  // namespace FontConfigWarmUp
