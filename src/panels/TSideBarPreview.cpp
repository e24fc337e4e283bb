/*
 * Makes a single file's preview in one worker run: fill the pane-sized picture, paint the
 * thumbnail over it, deliver. The file is the only input guarded by m_paramMutex, because
 * TaskCanceled clears it while RunTask may be reading it. RunTask therefore works on a copy, and a
 * cancel after that point takes effect at the check before delivery.
 */
#include "panels/TSideBarPreview.h"

#include "model/BasicFileInfo.h"
#include "model/TavraFile.h"
#include "panels/SideFilePreview.h"
#include "style/TavraStyleGraphics.h"

namespace {
bool SideBarPreviewAcceptable(const FolderItem& file, SideFilePreview* pane) {
    return pane != nullptr && !file.IsNull() && file.Exists();
}
}  // namespace

TSideBarPreview::TSideBarPreview(const FolderItem& file, SideFilePreview* pane,
                                 std::shared_ptr<TavraStyleGraphics> drawer)
    : SidePreviewTask(SideBarPreviewAcceptable(file, pane) ? pane : nullptr) {
    if (!SideBarPreviewAcceptable(file, pane)) {
        SetVisible(false);
        return;
    }
    Param_F = file;
    Param_SG = std::move(drawer);
    SetTaskName(QStringLiteral("プレビュー画像の読み込み"));
    SetTaskInfo(QStringLiteral("実行待ち..."));
}

void TSideBarPreview::TaskCanceled() {
    std::lock_guard lock(m_paramMutex);
    Param_F = FolderItem();
}

Variant TSideBarPreview::RunTask(const Variant& input) {
    (void)input;
    SetTaskInfo(QStringLiteral("プレビューの読み込みを実行します"));
    FolderItem file;
    {
        // The lock covers the copy alone. TaskCanceled takes the same non-recursive mutex, so the
        // slow work and ReqCancel stay outside it.
        std::lock_guard lock(m_paramMutex);
        file = Param_F;
    }
    if (BasicFileInfo::CheckBasicalFileErr(file) || !HasPane()) {
        ReqCancel();
        SetErrorCode(ErrNothingToWork);
        SetHasError(true);
        DeliverNothing();
        return Variant();
    }
    const PicturePtr picture = Picture::New(PictureWidth(), PictureHeight(), 32);
    // Ends as Dropped without an error code, unlike the file check above.
    if (!picture) {
        DeliverNothing();
        return Variant();
    }
    if (Param_SG) Param_SG->FillRect(picture->Graphics(), 0, 0, picture->Width(), picture->Height());
    // An item of its own: the thumbnail at the pane's size must not replace the cached preview.
    const PicturePtr thumbnail = TavraFile::New(file)->Preview(picture->Width(), picture->Height(), false);
    if (thumbnail && !thumbnail->IsNull()) SideFilePreview::PaintCentred(*picture, *thumbnail);
    // A cancel during thumbnail loading discards the finished picture here.
    if (IsCanceled())
        DeliverNothing();
    else
        Deliver(picture->Image());
    std::lock_guard lock(m_paramMutex);
    Param_F = FolderItem();
    return Variant();
}
