#include "picturewindow/TSetImgToPVTItem.h"

#include <utility>

#include "foundation/ErrMng.h"
#include "foundation/MainThread.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTItemRelease.h"
#include "picturewindow/PVTStrip.h"
#include "picturewindow/StackablePicture.h"

namespace {

int32_t TakeKey(const PVTItemPtr& item) {
    if (!item) return 0;
    const StackablePicturePtr stack = item->PictureStack();
    return stack ? stack->Lock() : 0;
}

// The state ID of the current slot; -1 when it is empty.
int32_t CurrentStateID(const StackablePicture& stack) { return stack.StateIDAt(stack.CurrentIndex()); }

// Main thread: the tab shows the new picture and the edited name; when the item is its strip's
// selected tab, the window shows the picture again (and its title the new size).
void ShowPutBack(const std::weak_ptr<PVTItem>& weak) {
    const PVTItemPtr item = weak.lock();
    if (!item) return;
    item->UpdateTabImg();
    PVTStrip* strip = item->Panel();
    if (strip && strip->SelectedItem() == item) strip->RedrawContents();
}

}  // namespace

TSetImgToPVTItem::TSetImgToPVTItem(PVTItemPtr item) : ParamPItem(std::move(item)), PStackLockKey(TakeKey(ParamPItem)) {}

bool TSetImgToPVTItem::AdoptKey(int32_t key) {
    int32_t none = 0;
    return key != 0 && PStackLockKey.compare_exchange_strong(none, key);
}

TSetImgToPVTItem::~TSetImgToPVTItem() {
    if (!ParamPItem) return;
    if (const StackablePicturePtr stack = ParamPItem->PictureStack()) stack->UnLock(PStackLockKey.load());
    PVTItemRelease::OnMainThread(std::move(ParamPItem));
}

Variant TSetImgToPVTItem::RunTask(const Variant& input) {
    if (!ParamPItem) {
        SetErrorCode(ErrNothingToWork);
        return Variant();
    }
    const PicturePtr picture = input.ObjectAs<Picture>();
    if (!picture) {
        SetErrorCode(ErrNothingToWork);
        return Variant();
    }
    SetTaskInfo(QStringLiteral("処理中..."));
    const StackablePicturePtr stack = ParamPItem->PictureStack();
    const int32_t key = PStackLockKey.load();
    // The stack answers nothing on a refusal (it logs it); a push that took shows as a new handle
    // in the current slot after each of the two calls.
    bool stored = false;
    if (stack) {
        const int32_t before = CurrentStateID(*stack);
        stack->Save(key);
        const int32_t saved = CurrentStateID(*stack);
        if (saved != before && saved >= 0) {
            stack->ChangePicture(key, picture);
            stored = CurrentStateID(*stack) != saved;
        }
    }
    if (!stored) {
        // The edit is not in the history: the chain fails so that its end shows the loss.
        ErrMng::LogError(QStringLiteral("TSetImgToPVTItem"),
                         QStringLiteral("編集結果を保存できません（ロック中）：") + ParamPItem->Name());
        SetTaskInfo(QStringLiteral("エラー"));
        SetErrorCode(ErrStackLocked);
        return Variant();
    }
    ParamPItem->MarkEditedByChain();
    MainThread::Post([weak = std::weak_ptr<PVTItem>(ParamPItem)] { ShowPutBack(weak); });
    SetTaskInfo(QStringLiteral("完了"));
    return Variant();
}
