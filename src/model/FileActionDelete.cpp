// FileAction: deleting a file or a whole folder tree without the trash.
#include "model/FileAction.h"

#include <vector>

#include "foundation/ErrMng.h"
#include "framework/FolderItem.h"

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

int32_t deleteTree(const FolderItem& folder, bool stopAtErrors) {
    int32_t remembered = kDone;
    const std::vector<FolderItem> children = folder.Children();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        const auto info = child->Info();
        // A child that went away meanwhile needs no deleting.
        if (!info) continue;
        const int32_t code = info->directory ? deleteTree(*child, stopAtErrors) : deleteLeaf(*child);
        if (code == kDone) continue;
        if (stopAtErrors) return code;
        if (remembered == kDone) remembered = code;
    }
    FolderItem self = folder;
    if (!self.Delete() && self.Exists() && remembered == kDone) remembered = kMissing;
    if (remembered != kDone) {
        ErrMng::LogError(QStringLiteral("ZuEx:FileAction"),
                         QStringLiteral("Err@DeletFolder フォルダの削除に失敗しました。エラーコード：") +
                             QString::number(remembered));
    }
    return remembered;
}

}  // namespace

int32_t DeleteFolder(const FolderItem& item, bool stopAtErrors) {
    const auto info = item.Info();
    if (!info) return kMissing;
    if (info->directory) return deleteTree(item, stopAtErrors);
    const int32_t code = deleteLeaf(item);
    if (code != kDone && !stopAtErrors) {
        ErrMng::LogError(QStringLiteral("ZuEx:FileAction"),
                         QStringLiteral("Err@DeletFolder フォルダの削除に失敗しました。エラーコード：") +
                             QString::number(code));
    }
    return code;
}

}  // namespace FileAction
