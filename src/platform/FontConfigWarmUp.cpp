#include "platform/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

#include "platform/ThreadPlacement.h"

namespace {

ThreadPlacement::OnceAside& TheReading() {
    static ThreadPlacement::OnceAside reading;
    return reading;
}

}  // namespace

namespace FontConfigWarmUp {

// It reads from its first instruction, beside the main thread's own start: not on its processor.
void Start() { TheReading().Start([] { (void)FcInit(); }); }

void Wait() { TheReading().Wait(); }

}  // namespace FontConfigWarmUp
