/*
 * Hands the item's current picture to the next task and gives up its reference to the item through
 * PVTItemRelease, on delivery or on cancel.
 */
#include "picturewindow/TGetImgFromPVTItem.h"

#include <utility>

#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTItemRelease.h"

TGetImgFromPVTItem::TGetImgFromPVTItem(PVTItemPtr item) : ParamPItem(std::move(item)) {
    SetTaskName(QStringLiteral("画像の取得"));
}

PVTItemPtr TGetImgFromPVTItem::ParamItem() const {
    std::lock_guard lock(m_itemMutex);
    return ParamPItem;
}

Variant TGetImgFromPVTItem::RunTask(const Variant& input) {
    (void)input;
    PVTItemPtr item = ParamItem();
    if (!item) {
        SetErrorCode(ErrNothingToWork);
        return Variant();
    }
    SetTaskInfo(QStringLiteral("処理中..."));
    const PicturePtr picture = item->Picture();
    if (!picture) {
        SetErrorCode(ErrNoDrawablePicture);
        return Variant();
    }
    SetTaskInfo(QStringLiteral("完了"));
    SetProgress(100);
    {
        // The local copy has kept the item alive through Picture(), even if a cancel emptied the
        // member meanwhile. Only the member needs the guard, so the item is handed over outside
        // it.
        std::lock_guard lock(m_itemMutex);
        ParamPItem.reset();
    }
    PVTItemRelease::OnMainThread(std::move(item));
    return Variant(picture);
}

void TGetImgFromPVTItem::TaskCanceled() {
    PVTItemPtr item;
    {
        std::lock_guard lock(m_itemMutex);
        item.swap(ParamPItem);
    }
    PVTItemRelease::OnMainThread(std::move(item));
}
