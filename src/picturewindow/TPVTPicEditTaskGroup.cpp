#include "picturewindow/TPVTPicEditTaskGroup.h"

#include <utility>

#include "foundation/MainThread.h"
#include "picturewindow/PVTItem.h"

namespace {
const QString kProgressPrefix = QStringLiteral("処理中：");

// Main thread: the progress into the item's tab and its window's title.
void ShowProgress(const PVTItemPtr& item, int32_t progress) {
    item->SetItemInfo(kProgressPrefix + QString::number(progress) + QStringLiteral("%"));
    item->UpdateTabImg();
}

// Main thread: the text before the group, unless something else was written since its progress.
void RestoreInfo(const PVTItemPtr& item, const QString& before) {
    if (!item->ItemInfo().startsWith(kProgressPrefix)) return;
    item->SetItemInfo(before);
    item->UpdateTabImg();
}
}  // namespace

TPVTPicEditTaskGroup::TPVTPicEditTaskGroup(PVTItemPtr item) : TargetPVTItem(std::move(item)) {
    if (TargetPVTItem) m_infoBefore = TargetPVTItem->ItemInfo();
}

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
    if (!item) return;
    if (MainThread::IsMainThread()) {
        RestoreInfo(item, m_infoBefore);
        return;
    }
    // Posted after every progress text the group queued, so it comes last; the item is let go on
    // the main thread.
    MainThread::Post([held = std::move(item), before = m_infoBefore]() mutable {
        RestoreInfo(held, before);
        held.reset();
    });
}
