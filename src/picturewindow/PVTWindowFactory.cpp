/*
 * Holds one process-wide maker in a function-local static: Install swaps it for another, and
 * MakeWindow calls it or answers nullptr while it is empty.
 */
#include "picturewindow/PVTWindowFactory.h"

#include <utility>

namespace {
PVTWindowFactory::Maker& InstalledMaker() {
    static PVTWindowFactory::Maker maker;
    return maker;
}
}  // namespace

namespace PVTWindowFactory {

Maker Install(Maker maker) { return std::exchange(InstalledMaker(), std::move(maker)); }

PVTWindow* MakeWindow() {
    const Maker& maker = InstalledMaker();
    return maker ? maker() : nullptr;
}

}  // namespace PVTWindowFactory
