// FileAction: small text files (the tool bar's item store keeps one per item).
#include "model/FileAction.h"

#include <QFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "framework/FolderItem.h"
#include "framework/ReadablePath.h"
#include "model/BasicFileInfo.h"

namespace FileAction {
namespace {

const QString kTextSender = QStringLiteral("FileAction");

}  // namespace

QString ReadTextFile(const FolderItem& item, std::optional<QStringConverter::Encoding> encoding,
                     int64_t maxBytes) {
    if (BasicFileInfo::CheckBasicalFileErr(item)) return QString();
    const QString name = item.Name();
    const auto tooLarge = [&] {
        ErrMng::LogError(kTextSender, QStringLiteral("ReadTextFile:") + name + QStringLiteral("は指定サイズ") +
                                      QString::number(maxBytes) +
                                      QStringLiteral("byteを超えるため、展開を中止します"));
        return QString();
    };
    const auto cannotOpen = [&] {
        ErrMng::LogError(kTextSender, QStringLiteral("ReadTextFile:") + name + QStringLiteral("を展開できません"));
        return QString();
    };

    // A link is read through to its file; anything but a plain file (a folder, a pipe that would
    // block the caller, a device) cannot be opened as a text file.
    struct stat st {};
    if (::stat(item.NativePathBytes().constData(), &st) != 0 || !S_ISREG(st.st_mode)) return cannotOpen();
    if (maxBytes >= 1 && int64_t(st.st_size) > maxBytes) return tooLarge();

    const ReadablePath source(item);
    QFile file(source.Path());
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
    // Both ways go through a temporary file that is complete on the disk before it takes the
    // name: a failed write never leaves a cut-short file, nor replaces the old one. Without
    // replacing, an item that appeared between the check and the write is kept, as asked.
    const AtomicSave::Result saved = AtomicSave::WriteFile(
        item.NativePathBytes(), text.toUtf8(), keepExisting ? AtomicSave::Existing::Keep : AtomicSave::Existing::Replace);
    if (!saved.Ok()) {
        if (!(keepExisting && saved.error == EEXIST))
            ErrMng::LogError(kTextSender, QStringLiteral("CreateTextFile:ファイルの作成に失敗しました@") + item.NativePath() +
                                          QStringLiteral(" : ") + saved.message);
        return false;
    }
    return item.Exists();
}

}  // namespace FileAction
