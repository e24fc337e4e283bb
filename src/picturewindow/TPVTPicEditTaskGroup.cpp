#include "picturewindow/TPVTPicEditTaskGroup.h"

#include <utility>

#include "foundation/MainThread.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTItemRelease.h"

namespace {
// Main thread: the progress into the item's tab and its window's title.
void ShowProgress(const PVTItemPtr& item, int32_t progress) {
    item->SetItemInfo(QStringLiteral("処理中：") + QString::number(progress) + QStringLiteral("%"));
    item->UpdateTabImg();
}
}  // namespace

TPVTPicEditTaskGroup::TPVTPicEditTaskGroup(PVTItemPtr item) : TargetPVTItem(std::move(item)) {}

PVTItemPtr TPVTPicEditTaskGroup::TargetItem() const {
    std::lock_guard lock(m_targetMutex);
    return TargetPVTItem;
}

int32_t TPVTPicEditTaskGroup::GetProgress() const {
    const int32_t progress = TaskGroup::GetProgress();
    if (TargetItem()) {
        if (MainThread::IsMainThread()) {
            // Read again: the group may have finished on its worker meanwhile.
            if (const PVTItemPtr item = TargetItem()) ShowProgress(item, progress);
        } else {
            // The group is held weakly: once it has finished, a text queued before is not written.
            MainThread::Post([weak = weak_from_this(), progress] {
                const auto self = std::dynamic_pointer_cast<const TPVTPicEditTaskGroup>(weak.lock());
                if (!self) return;
                if (const PVTItemPtr item = self->TargetItem()) ShowProgress(item, progress);
            });
        }
    }
    return progress;
}

void TPVTPicEditTaskGroup::Finish() {
    TaskGroup::Finish();
    PVTItemPtr item;
    {
        std::lock_guard lock(m_targetMutex);
        item.swap(TargetPVTItem);
    }
    PVTItemRelease::OnMainThread(std::move(item));
}
