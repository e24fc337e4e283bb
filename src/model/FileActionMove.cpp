// FileAction: moving and copying sets of items into a folder, with the user's dialogs, and
// copying whole trees.
#include "model/FileAction.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "framework/FolderItem.h"
#include "framework/InputState.h"
#include "framework/Volumes.h"
#include "model/BasicFileInfo.h"

namespace FileAction {
namespace {

constexpr int32_t kMoveCautionIcon = 2;

const QString kMoveSender = QStringLiteral("FileAction");

// One file by its device and inode: the old items the user agreed to replace.
struct FileId {
    uint64_t device = 0;
    uint64_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

std::optional<FileId> idOf(const FolderItem& item) {
    const auto info = item.Info();
    if (!info) return std::nullopt;
    return FileId{info->device, info->inode};
}

QString cr() { return QString(QChar(13)); }

int32_t errorOf(const FolderItem& item) { return item.LastErrorCode() != 0 ? item.LastErrorCode() : EIO; }

void logMoveFailure(const QString& what, int32_t code, const FolderItem& item) {
    ErrMng::LogError(kMoveSender, what + QStringLiteral("できませんでした -- errcode=") + QString::number(code) +
                                  QStringLiteral(",Path=") + item.AbsolutePath());
}

bool isSameOrBelow(const QByteArray& path, const QByteArray& folder) {
    return folder == "/" || path == folder || path.startsWith(folder + '/');
}

QByteArray realPathOf(const FolderItem& folder) {
    char* resolved = ::realpath(folder.NativePathBytes().constData(), nullptr);
    if (!resolved) return QByteArray();
    QByteArray path(resolved);
    std::free(resolved);
    return path;
}

// Whether the destination is the item or lies below it, by the paths as given or with the links
// on the way resolved (the item itself, when a link, is moved as a link and not resolved).
bool destinationInside(const FolderItem& destination, const FolderItem& item) {
    if (isSameOrBelow(destination.NativePathBytes(), item.NativePathBytes())) return true;
    const FolderItem parent = item.Parent();
    if (parent.IsNull()) return false;
    const QByteArray realDestination = realPathOf(destination);
    const QByteArray realParent = realPathOf(parent);
    if (realDestination.isEmpty() || realParent.isEmpty()) return false;
    const QByteArray realItem = (realParent == "/" ? QByteArray() : realParent) + '/' + item.NameBytes();
    return isSameOrBelow(realDestination, realItem);
}

// The copy itself, checks done: a file or link by CopyFileTo, a folder child by child.
int32_t copyTree(const FolderItem& source, const FolderItem& destination) {
    const auto info = source.Info();
    if (!info) {
        logMoveFailure(QStringLiteral("CopyFolderTo:コピー"), ENOENT, source);
        return ENOENT;
    }
    if (!info->directory) {
        if (source.CopyFileTo(destination)) return kDone;
        const int32_t code = errorOf(source);
        logMoveFailure(QStringLiteral("CopyFolderTo:コピー"), code, source);
        return code;
    }
    // Listed before the copy's folder is made, so a copy never lists itself.
    const std::vector<FolderItem> children = source.Children();
    if (children.empty() && !source.IsReadable()) {
        logMoveFailure(QStringLiteral("CopyFolderTo:コピー"), EACCES, source);
        return EACCES;
    }
    FolderItem target = destination.ChildBytes(source.NameBytes());
    if (!target.CreateAsFolder()) {
        const auto existing = target.Info();
        if (!existing || !existing->directory) {
            const int32_t code = errorOf(target);
            logMoveFailure(QStringLiteral("CopyFolderTo:フォルダを作成"), code, target);
            return code;
        }
    }
    for (const FolderItem& child : children) {
        const int32_t code = copyTree(child, target);
        if (code != kDone) return code;
    }
    return kDone;
}

// The name parts of a duplicate: the extension is what follows the last "." unless it is
// (nearly) the whole name, so ".profile" and names without a dot have none.
void splitForDuplicate(const QByteArray& name, QByteArray& body, QByteArray& extension) {
    const qsizetype dot = name.lastIndexOf('.');
    extension = name.mid(dot + 1);
    if (dot < 0 || extension.size() >= name.size() - 1) {
        body = name;
        extension.clear();
        return;
    }
    body = name.left(dot);
}

// Copies the item beside itself under "<body>のコピー<.ext>" (the next free number when taken),
// the body and extension keeping the bytes of the item's name.
int32_t duplicate(const FolderItem& item, const FolderItem& destination) {
    QByteArray body;
    QByteArray extension;
    splitForDuplicate(item.NameBytes(), body, extension);
    const QByteArray name = FindNameBytes(destination, body + QStringLiteral("のコピー").toUtf8(), extension);
    if (name.isEmpty()) {
        logMoveFailure(QStringLiteral("MoveFilesToDirectory:複製"), EINVAL, item);
        return EINVAL;
    }
    if (item.CopyFileTo(destination.ChildBytes(name))) return kDone;
    const int32_t code = errorOf(item);
    logMoveFailure(QStringLiteral("MoveFilesToDirectory:複製"), code, item);
    return code;
}

// Puts the old item `old`, moved aside, back: under its own name when `samePlace`, else (or
// when that fails) into the destination under a free name, so nothing stays hidden in a
// staging folder.
void bringBack(const FolderItem& aside, const FolderItem& old, const FolderItem& destination, bool samePlace) {
    FolderItem item = aside;
    if (samePlace && item.MoveFileTo(old)) return;
    QByteArray body;
    QByteArray extension;
    SplitNameBytes(old.NameBytes(), body, extension);
    const QByteArray free = FindNameBytes(destination, body, extension);
    if (free.isEmpty() || !item.MoveFileTo(destination.ChildBytes(free)))
        logMoveFailure(QStringLiteral("MoveFilesToDirectory:古い項目を戻"), errorOf(item), item);
}

// The outcome of one item's transfer.
struct Transfer {
    int32_t code = kDone;          // 0 or the errno of a failed move or copy
    int32_t deleteCode = kDone;    // nonzero when the replaced item could not be deleted
};

// Moves or copies the item to destination/<its name> through a hidden staging folder there:
// the new item is put into the staging folder first, then `old` (when not null) is moved aside,
// the new item renamed into place and only then the old one deleted. Every step that fails
// puts back what the earlier ones changed, so a failed transfer keeps the old item.
Transfer placeStaged(const FolderItem& item, const FolderItem& destination, bool move, const FolderItem& old) {
    Transfer result;
    const QString what = move ? QStringLiteral("MoveFilesToDirectory:移動") : QStringLiteral("MoveFilesToDirectory:コピー");
    FolderItem stage = destination.Child(FindName(destination, QStringLiteral(".tavra-replace"), QString()));
    if (stage.IsNull() || !stage.CreateAsFolder()) {
        result.code = stage.IsNull() ? EINVAL : errorOf(stage);
        logMoveFailure(what, result.code, item);
        return result;
    }
    FolderItem incoming = stage.Child(QStringLiteral("new"));
    const FolderItem aside = stage.Child(QStringLiteral("old"));
    auto removeStage = [&] {
        FolderItem(incoming).Delete();
        FolderItem(stage).Delete();
    };
    if (!incoming.CreateAsFolder()) {
        result.code = errorOf(incoming);
        logMoveFailure(what, result.code, item);
        removeStage();
        return result;
    }
    FolderItem staged = incoming.ChildBytes(item.NameBytes());
    if (move) {
        FolderItem moving = item;
        if (!moving.MoveFileTo(incoming)) result.code = errorOf(moving);
    } else {
        result.code = copyTree(item, incoming);
    }
    // Puts the staged item back where it came from (a move) or drops it (a copy).
    auto undoStaged = [&] {
        if (!staged.Exists()) return;
        if (move) {
            FolderItem back = staged;
            if (!back.MoveFileTo(item)) logMoveFailure(QStringLiteral("MoveFilesToDirectory:元に戻"), errorOf(back), back);
        } else {
            DeleteFolder(staged, false);
        }
    };
    if (result.code != kDone) {
        if (move) logMoveFailure(what, result.code, item);
        undoStaged();
        removeStage();
        return result;
    }
    if (!old.IsNull()) {
        FolderItem oldItem = old;
        if (!oldItem.MoveFileTo(aside)) {
            result.code = errorOf(oldItem);
            logMoveFailure(what, result.code, item);
            undoStaged();
            removeStage();
            return result;
        }
    }
    FolderItem placing = staged;
    if (!placing.MoveFileTo(destination)) {
        result.code = errorOf(placing);
        logMoveFailure(what, result.code, item);
        if (!old.IsNull()) bringBack(aside, old, destination, true);
        undoStaged();
        removeStage();
        return result;
    }
    if (!old.IsNull()) {
        result.deleteCode = DeleteFolder(aside, false);
        // What could not be deleted comes back into sight under a free name.
        if (result.deleteCode != kDone && aside.Exists()) bringBack(aside, old, destination, false);
    }
    removeStage();
    return result;
}

enum class State { Clear, LockedDestination, InsideItem, OneConflict, SeveralConflicts, FileOverFolder };

}  // namespace

int32_t CopyFolderTo(const FolderItem& source, const FolderItem& destination) {
    if (BasicFileInfo::CheckBasicalFileErr(source) || BasicFileInfo::CheckBasicalFileErr(destination)) return kBadInput;
    if (!destination.Directory()) return kBadInput;
    const auto info = source.Info();
    if (info && info->directory && destinationInside(destination, source)) {
        ErrMng::LogError(kMoveSender, QStringLiteral("CopyFolderTo:コピー先がコピー元の内部にあります,Path=") +
                                      destination.AbsolutePath());
        return kBadInput;
    }
    return copyTree(source, destination);
}

int32_t MoveFilesToDirectoryWithUI(const std::vector<FolderItem>& items, const FolderItem& destination) {
    if (items.empty()) return kBadInput;
    if (BasicFileInfo::CheckBasicalFileErr(destination) || !destination.Directory()) return kBadInput;

    // Volumes are told apart by their mount point (Volumes::VolumeOf looks at the device first);
    // the mount table is read once for the whole operation.
    const std::vector<VolumeInfo> volumes = Volumes::List();
    const FolderItem destinationRoot = Volumes::VolumeOf(destination, volumes).root;
    std::vector<bool> onDestinationVolume;
    onDestinationVolume.reserve(items.size());
    bool sameVolume = false;
    bool otherVolume = false;
    for (const FolderItem& item : items) {
        if (BasicFileInfo::CheckBasicalFileErr(item)) return kBadInput;
        onDestinationVolume.push_back(Volumes::VolumeOf(item, volumes).root == destinationRoot);
        (onDestinationVolume.back() ? sameVolume : otherVolume) = true;
    }

    State state = State::Clear;
    FolderItem named;
    std::vector<FileId> agreed;
    if (destination.Locked() || !destination.IsWriteable()) {
        state = State::LockedDestination;
    } else {
        // Any volume: a folder mounted below another must not take that one into itself either.
        for (const FolderItem& item : items) {
            if (destinationInside(destination, item)) {
                state = State::InsideItem;
                named = item;
                break;
            }
        }
    }
    if (state == State::Clear) {
        for (const FolderItem& item : items) {
            // By the name's bytes: another item whose name only reads the same is no conflict.
            const FolderItem existing = destination.ChildBytes(item.NameBytes());
            const auto existingInfo = existing.Info();
            if (!existingInfo || existing == item) continue;
            agreed.push_back(FileId{existingInfo->device, existingInfo->inode});
            if (existingInfo->directory && !item.Directory()) {
                state = State::FileOverFolder;
                named = item;
                break;
            }
            if (state == State::Clear) {
                state = State::OneConflict;
                named = item;
            } else {
                state = State::SeveralConflicts;
            }
        }
    }

    const bool sameCounts = sameVolume && !InputState::Current().OptionKey();
    const QString verb = sameCounts && otherVolume ? QStringLiteral("移動およびコピー")
                         : sameCounts              ? QStringLiteral("移動")
                                                   : QStringLiteral("コピー");
    const QString destinationName = destination.DisplayName();
    const QString cannot = verb + QStringLiteral("を実行できません");
    const QString replaceQuestion = verb + QStringLiteral("先に同名の項目が存在します。入れ替えますか？");
    const QString replaceWarning = cr() + QStringLiteral("入れ替えるともとあった項目は削除されます。");
    auto refuse = [&](const QString& explanation) {
        ModMessage::Msg_ShowMessage(cannot, explanation, QStringLiteral("OK"), QString(), kMoveCautionIcon);
        return kCancelled;
    };
    auto ask = [&](const QString& explanation) {
        return ModMessage::Msg_ShowMessage(replaceQuestion, explanation, QStringLiteral("入れ替え"),
                                           QStringLiteral("キャンセル"), kMoveCautionIcon);
    };
    switch (state) {
    case State::Clear:
        break;
    case State::LockedDestination:
        return refuse(QStringLiteral("フォルダ ") + destinationName +
                      QStringLiteral(" はロックされているか、書き込むための十分なアクセス権がありません。"));
    case State::InsideItem:
        return refuse(QStringLiteral("移動先のフォルダ ") + destinationName + QStringLiteral(" は移動しようとしているフォルダ ") +
                      named.DisplayName() + QStringLiteral(" の内部にあります。") + cr() +
                      QStringLiteral("自分自身の中に移動することはできません。"));
    case State::FileOverFolder:
        return refuse(destinationName + QStringLiteral(" にはファイル ") + named.DisplayName() +
                      QStringLiteral(" と同名のフォルダが既にあります。フォルダをファイルで置き換えることはできません。"));
    case State::OneConflict:
        if (!ask(QStringLiteral("フォルダ ") + destinationName + QStringLiteral(" には ") + named.DisplayName() +
                 QStringLiteral(" という名前の項目が既にあります。") + replaceWarning))
            return kCancelled;
        break;
    case State::SeveralConflicts:
        if (!ask(QStringLiteral("フォルダ ") + destinationName + QStringLiteral(" には") + verb +
                 QStringLiteral("使用としている項目と同名のものいくつか存在します。") + replaceWarning))
            return kCancelled;
        break;
    }

    int32_t result = kDone;
    for (size_t index = 0; index < items.size(); ++index) {
        const FolderItem& item = items[index];
        // The Option key counts as it is now, item by item.
        const bool move = !InputState::Current().OptionKey() && onDestinationVolume[index];
        const FolderItem existing = destination.ChildBytes(item.NameBytes());
        int32_t code = kDone;
        if (existing == item) {
            if (!move) code = duplicate(item, destination);
        } else {
            // Only an old item the user agreed to replace goes; one that came later (or an item of
            // this very drop) makes the transfer fail instead.
            const auto id = idOf(existing);
            const bool replace = id && std::find(agreed.begin(), agreed.end(), *id) != agreed.end();
            if (move && !replace) {
                FolderItem moving = item;
                if (!moving.MoveFileTo(destination)) {
                    code = errorOf(moving);
                    logMoveFailure(QStringLiteral("MoveFilesToDirectory:移動"), code, item);
                }
            } else {
                const Transfer transfer = placeStaged(item, destination, move, replace ? existing : FolderItem());
                if (transfer.deleteCode != kDone) {
                    ModMessage::Msg_ShowMessage(cannot,
                                                QStringLiteral("フォルダ ") + destinationName +
                                                    QStringLiteral(" 内の古い項目を削除することができません。処理は中断されました。"),
                                                QStringLiteral("OK"), QString(), kMoveCautionIcon);
                    return transfer.deleteCode;
                }
                code = transfer.code;
            }
        }
        if (code != kDone && result == kDone) result = code;
    }
    return result;
}

}  // namespace FileAction
