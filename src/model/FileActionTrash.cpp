// FileAction: moving items to the freedesktop trash of their volumes.
#include "model/FileAction.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "foundation/ErrMng.h"
#include "framework/FolderItem.h"
#include "framework/Volumes.h"

namespace FileAction {
namespace {

const QString kTrashSender = QStringLiteral("FileAction");
const QByteArray kInfoSuffix = QByteArrayLiteral(".trashinfo");

// Names in "files" stay short enough for "<name>.trashinfo" to be a valid name in "info".
constexpr int kTrashNameBytes = kMaxNameBytes - 10;

void logTrashFailure(int32_t code, const FolderItem& item) {
    ErrMng::LogError(kTrashSender, QStringLiteral("ゴミ箱に移動できませんでした -- errcode=") + QString::number(code) +
                                  QStringLiteral(",Path=") + item.AbsolutePath());
}

// The n-th candidate name: body + extension, then body_2 + extension and so on, as FindName
// numbers them, with the body cut so the name fits beside its ".trashinfo". By bytes, so the
// trashed item keeps its name whatever it holds.
QByteArray candidate(const QByteArray& body, const QByteArray& extension, int n) {
    const QByteArray tail = (n > 1 ? '_' + QByteArray::number(n) : QByteArray()) +
                            (extension.isEmpty() ? QByteArray() : '.' + extension);
    return CutNameBytes(body, kTrashNameBytes - int(tail.size())) + tail;
}

// The record of a trashed item, as the freedesktop trash keeps it.
QByteArray trashInfoText(const FolderItem& item) {
    return QByteArrayLiteral("[Trash Info]\nPath=") + item.NativePathBytes().toPercentEncoding("/") +
           QByteArrayLiteral("\nDeletionDate=") +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '\n';
}

// Creates "<info>/<name>.trashinfo" only when no such file exists. 0, EEXIST, or the errno.
int writeInfo(const FolderItem& infoFile, const QByteArray& text) {
    const int fd = ::open(infoFile.NativePathBytes().constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    qsizetype written = 0;
    int err = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        written += n;
    }
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) ::unlink(infoFile.NativePathBytes().constData());
    return err;
}

// Moves one item to its volume's trash. 0 or the code of the failure (not logged here).
int32_t trashOne(const FolderItem& item, const std::vector<VolumeInfo>& volumes) {
    const auto info = item.Info();
    if (!info) return kMissing;
    if (item.Parent().IsNull() || Volumes::VolumeOf(item, volumes).root == item) return kBadInput;
    if (Volumes::IsInTrash(item)) return kDone;
    if (item.Locked()) return kLocked;
    const FolderItem trash = Volumes::TrashFor(item, true, volumes);
    if (trash.IsNull()) return EACCES;
    const FolderItem files = trash.Child(QStringLiteral("files"));
    const FolderItem infoFolder = trash.Child(QStringLiteral("info"));
    // A trash cannot take itself or a folder holding it.
    const QByteArray& path = item.NativePathBytes();
    if (trash.NativePathBytes() == path || trash.NativePathBytes().startsWith(path + '/')) return EINVAL;

    QByteArray body;
    QByteArray extension;
    SplitNameBytes(item.NameBytes(), body, extension);
    const QByteArray record = trashInfoText(item);
    for (int n = 1; n < 100000; ++n) {
        const QByteArray freeName = candidate(body, extension, n);
        if (!FolderItem::IsValidNameBytes(freeName)) return EINVAL;
        const FolderItem target = files.ChildBytes(freeName);
        if (target.Exists()) continue;
        const FolderItem infoFile = infoFolder.ChildBytes(freeName + kInfoSuffix);
        const int err = writeInfo(infoFile, record);
        if (err == EEXIST) continue;  // a record left without its file keeps its name
        if (err != 0) return err;
        FolderItem moving = item;
        if (moving.MoveFileTo(target)) return kDone;
        const int32_t code = moving.LastErrorCode() != 0 ? moving.LastErrorCode() : EIO;
        ::unlink(infoFile.NativePathBytes().constData());
        // The name was taken between the check and the move: try the next one.
        if (code == EEXIST) continue;
        return code;
    }
    return EEXIST;
}

}  // namespace

int32_t MoveFilesToTrash(const std::vector<FolderItem>& items) {
    if (items.empty()) return kBadInput;
    // The mount table, read once for all the items.
    const std::vector<VolumeInfo> volumes = Volumes::List();
    int32_t result = kDone;
    for (const FolderItem& item : items) {
        const int32_t code = trashOne(item, volumes);
        if (code == kDone) continue;
        logTrashFailure(code, item);
        if (result == kDone) result = code;
    }
    return result;
}

}  // namespace FileAction
