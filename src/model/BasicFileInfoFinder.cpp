// Finder comments and labels in extended attributes, and window proxies.
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/MainThread.h"
#include "framework/Exceptions.h"
#include "model/BasicFileInfoFinder.h"
#include "platform/FileIconProvider.h"

namespace {
const QString kFinderSender = QStringLiteral("FInfo");
constexpr const char* kCommentAttribute = "user.xdg.comment";
constexpr const char* kLabelAttribute = "user.tavra.label";

// The bytes up to the first NUL, cut to at most maxBytes without splitting a UTF-8 character:
// a cut never leaves a lead byte without its continuation bytes.
QByteArray CutUtf8(QByteArray bytes, qsizetype maxBytes) {
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0) bytes.truncate(nul);
    if (bytes.size() <= maxBytes) return bytes;
    qsizetype end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the character that the
    // cut would split, and drop that character.
    while (end > 0 && (uint8_t(bytes[end]) & 0xC0) == 0x80) --end;
    bytes.truncate(end);
    return bytes;
}

// A failed write: one error row, and the errno with the path in the debug log.
void LogWriteFailure(const QString& what, const FolderItem& item, int error) {
    ErrMng::LogError(kFinderSender, what);
    LogMng::AddToLog(kFinderSender, what + QStringLiteral(" -- errno = ") + QString::number(error) +
                                  QStringLiteral(" , path = ") + item.AbsolutePath());
}

// Runs the window work on the main thread; the window may be gone by the time it runs there.
void RunOnMainThread(QWidget* window, std::function<void(QWidget*)> work) {
    if (MainThread::IsMainThread()) {
        work(window);
        return;
    }
    MainThread::Post([guard = QPointer<QWidget>(window), work = std::move(work)] {
        if (guard) work(guard.data());
    });
}
}  // namespace

namespace BasicFileInfo {

QString FInfo_GetFileComment(const FolderItem& item) {
    try {
        if (item.IsNull()) throw NilObjectException(QStringLiteral("FInfo_GetFileComment"));
        const std::optional<QByteArray> value = item.Attribute(kCommentAttribute);
        if (!value) return {};
        return QString::fromUtf8(CutUtf8(*value, kMaxCommentBytes));
    } catch (const RuntimeException&) {
        ErrMng::LogError(kFinderSender, QStringLiteral("GetFComment"));
    }
    return {};
}

void FInfo_SetFileComment(const FolderItem& item, const QString& comment) {
    try {
        if (item.IsNull()) throw NilObjectException(QStringLiteral("FInfo_SetFileComment"));
        FolderItem target = item;
        const QByteArray bytes = CutUtf8(comment.toUtf8(), kMaxCommentBytes);
        const bool done =
            bytes.isEmpty() ? target.RemoveAttribute(kCommentAttribute) : target.SetAttribute(kCommentAttribute, bytes);
        if (!done) LogWriteFailure(QStringLiteral("SetFComment"), item, target.LastErrorCode());
    } catch (const RuntimeException&) {
        ErrMng::LogError(kFinderSender, QStringLiteral("SetFComment"));
    }
}

int32_t FileLabelOf(const QByteArray& value) {
    const QByteArray text = value.trimmed();
    return text.size() == 1 && text[0] >= '0' && text[0] <= '7' ? int32_t(text[0] - '0') : 0;
}

int32_t FInfo_GetFileLabel(const FolderItem& item) {
    try {
        if (item.IsNull() || !item.Exists()) return 0;
        const std::optional<QByteArray> value = item.Attribute(kLabelAttribute);
        if (!value) return 0;
        return FileLabelOf(*value);
    } catch (const RuntimeException&) {
        ErrMng::LogError(kFinderSender, QStringLiteral("GetLabelOfFile"));
    }
    return 0;
}

void FInfo_SetFileLabel(const FolderItem& item, int32_t label) {
    try {
        if (item.IsNull() || !item.Exists()) return;
        if (label < 0 || label > 7) return;
        FolderItem target = item;
        const bool done = label == 0 ? target.RemoveAttribute(kLabelAttribute)
                                     : target.SetAttribute(kLabelAttribute, QByteArray::number(label));
        if (!done) LogWriteFailure(QStringLiteral("SetLabelOfFile"), item, target.LastErrorCode());
    } catch (const RuntimeException&) {
        ErrMng::LogError(kFinderSender, QStringLiteral("SetLabelOfFile"));
    }
}

void FInfo_SetFileRefToWindow(const FolderItem& item, QWidget* window) {
    if (item.IsNull() || !item.Exists()) return;
    if (!window) {
        ErrMng::LogError(
            QStringLiteral("BasicFileInfo"),
            QStringLiteral("FInfo_SetFileRefToWindow -- [Exception] error : path = ") + item.AbsolutePath());
        return;
    }
    const QString path = item.AbsolutePath();
    RunOnMainThread(window, [path](QWidget* w) {
        w->setWindowFilePath(path);
        w->setWindowIcon(FileIconProvider::Shared().icon(QFileInfo(path)));
        w->setWindowModified(false);
    });
}

void FInfo_RemoveFileRefToWindow(QWidget* window) {
    if (!window) return;
    RunOnMainThread(window, [](QWidget* w) {
        w->setWindowFilePath(QString());
        w->setWindowIcon(QIcon());
    });
}

}  // namespace BasicFileInfo
