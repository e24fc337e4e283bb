// FileAction: small text files (the tool bar's item store keeps one per item).
#include "model/FileAction.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/ErrMng.h"
#include "framework/FolderItem.h"
#include "model/BasicFileInfo.h"

namespace FileAction {
namespace {

const QString kSender = QStringLiteral("FileAction");

// Makes the file only when nothing has that name, so an item that appears meanwhile is kept;
// a failed write removes the half-written file again.
bool writeNewFile(const FolderItem& item, const QByteArray& data) {
    const QByteArray& path = item.NativePathBytes();
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    qsizetype written = 0;
    bool ok = true;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, size_t(data.size() - written));
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        written += n;
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) ::unlink(path.constData());
    return ok;
}

// Replaces the file through a temporary file renamed over it: a failed write leaves the old one.
bool replaceFile(const FolderItem& item, const QByteArray& data) {
    QSaveFile file(item.NativePath());
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace

QString ReadTextFile(const FolderItem& item, std::optional<QStringConverter::Encoding> encoding,
                     int64_t maxBytes) {
    if (BasicFileInfo::CheckBasicalFileErr(item)) return QString();
    const QString name = item.Name();
    const auto tooLarge = [&] {
        ErrMng::LogError(kSender, QStringLiteral("ReadTextFile:") + name + QStringLiteral("は指定サイズ") +
                                      QString::number(maxBytes) +
                                      QStringLiteral("byteを超えるため、展開を中止します"));
        return QString();
    };
    const auto cannotOpen = [&] {
        ErrMng::LogError(kSender, QStringLiteral("ReadTextFile:") + name + QStringLiteral("を展開できません"));
        return QString();
    };

    // A link is read through to its file; anything but a plain file (a folder, a pipe that would
    // block the caller, a device) cannot be opened as a text file.
    struct stat st {};
    if (::stat(item.NativePathBytes().constData(), &st) != 0 || !S_ISREG(st.st_mode)) return cannotOpen();
    if (maxBytes >= 1 && int64_t(st.st_size) > maxBytes) return tooLarge();

    QFile file(item.NativePath());
    if (!file.open(QIODevice::ReadOnly)) return cannotOpen();
    // Read in pieces: the file may have grown since its size was read, and the limit holds for
    // what is read, not for what the size said.
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0) return cannotOpen();
        if (n == 0) break;
        bytes.append(buffer, qsizetype(n));
        if (maxBytes >= 1 && int64_t(bytes.size()) > maxBytes) return tooLarge();
    }
    file.close();

    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

bool CreateTextFile(const FolderItem& item, const QString& text, bool keepExisting) {
    if (item.IsNull()) return false;
    if (keepExisting && item.Exists()) return false;
    const QByteArray data = text.toUtf8();
    const bool written = keepExisting ? writeNewFile(item, data) : replaceFile(item, data);
    if (!written) {
        // An item that appeared between the check and the write is kept, as the flag asks.
        if (!(keepExisting && errno == EEXIST))
            ErrMng::LogError(kSender, QStringLiteral("CreateTextFile:ファイルの作成に失敗しました@") + item.NativePath());
        return false;
    }
    return item.Exists();
}

}  // namespace FileAction
