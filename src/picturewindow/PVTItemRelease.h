#pragma once
// Lets go of an item reference on the main thread. The edit and opening steps run on workers and
// may hold the last reference to an item whose tab was closed meanwhile; an item ends on the main
// thread, since ending it stops its own queue, whose worker may be the very thread letting go.
#include <memory>

#include "foundation/MainThread.h"

class PVTItem;

namespace PVTItemRelease {
inline void OnMainThread(std::shared_ptr<PVTItem>&& item) {
    if (!item) return;
    if (MainThread::IsMainThread()) {
        item.reset();
        return;
    }
    MainThread::Post([held = std::move(item)]() mutable { held.reset(); });
}
}  // namespace PVTItemRelease
