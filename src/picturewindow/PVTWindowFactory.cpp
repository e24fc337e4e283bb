/*
 * Holds one process-wide maker in a hook that Install swaps and MakeWindow calls.
 */
#include "picturewindow/PVTWindowFactory.h"

#include "framework/Hook.h"

#include <utility>

namespace {
Hook<PVTWindowFactory::Maker>& InstalledMaker() {
    // Built on first use, so static initialisation order doesn't matter.
    static Hook<PVTWindowFactory::Maker> maker;
    return maker;
}
}  // namespace

namespace PVTWindowFactory {

Maker Install(Maker maker) { return InstalledMaker().Set(std::move(maker)); }

PVTWindow* MakeWindow() {
    const Maker& maker = InstalledMaker().Get();
    // Calling an empty std::function would throw, hence the test.
    return maker ? maker() : nullptr;
}

}  // namespace PVTWindowFactory
