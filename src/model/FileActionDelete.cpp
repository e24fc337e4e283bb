// FileAction: deleting a file or a whole folder tree without the trash.
#include "model/FileAction.h"

#include <QFile>

#include <vector>

#include "foundation/ErrMng.h"
#include "framework/FolderItem.h"
#include "framework/MountGuard.h"

namespace FileAction {
namespace {

// Deletes one item that is no folder: a file or a link (never followed). 0, 6 for a locked
// file (left as it is), 1 when the item survived.
int32_t deleteLeaf(const FolderItem& item) {
    if (item.Locked()) return kLocked;
    FolderItem target = item;
    if (target.Delete() || !target.Exists()) return kDone;
    return kMissing;
}

void logDeleteFailure(int32_t code) {
    ErrMng::LogError(QStringLiteral("ZuEx:FileAction"),
                     QStringLiteral("Err@DeletFolder フォルダの削除に失敗しました。エラーコード：") + QString::number(code));
}

// `device` is the device of the tree's top: a folder on another one (mounted there after the
// check for mounts) is not entered.
int32_t deleteTree(const FolderItem& folder, bool stopAtErrors, uint64_t device) {
    int32_t remembered = kDone;
    const std::vector<FolderItem> children = folder.Children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        const auto info = child->Info();
        // A child that went away meanwhile needs no deleting.
        if (!info) continue;
        int32_t code = kBadInput;
        if (info->device == device)
            code = info->directory ? deleteTree(*child, stopAtErrors, device) : deleteLeaf(*child);
        if (code == kDone) continue;
        if (stopAtErrors) return code;
        if (remembered == kDone) remembered = code;
    }
    FolderItem self = folder;
    if (!self.Delete() && self.Exists() && remembered == kDone) remembered = kMissing;
    if (remembered != kDone) logDeleteFailure(remembered);
    return remembered;
}

}  // namespace

int32_t DeleteFolder(const FolderItem& item, bool stopAtErrors) {
    const auto info = item.Info();
    if (!info) return kMissing;
    if (info->directory) {
        // Another file system or a bind mount below the folder is never entered: the whole
        // deletion is refused before anything goes, so no half-deleted tree is left either.
        const QByteArray mount = MountGuard::FindMount(item.NativePathBytes());
        if (!mount.isEmpty()) {
            ErrMng::LogError(QStringLiteral("ZuEx:FileAction"),
                             QStringLiteral("Err@DeletFolder フォルダ ") + item.AbsolutePath() +
                                 QStringLiteral(" は削除できません。別のボリュームがマウントされています：") +
                                 QFile::decodeName(mount));
            return kBadInput;
        }
        return deleteTree(item, stopAtErrors, info->device);
    }
    const int32_t code = deleteLeaf(item);
    if (code != kDone && !stopAtErrors) logDeleteFailure(code);
    return code;
}

}  // namespace FileAction
