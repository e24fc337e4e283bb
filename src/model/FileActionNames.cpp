// FileAction: free names, renaming as typed by the user, and the extension correction.
#include "model/FileAction.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "foundation/ErrMng.h"
#include "foundation/MacSysInfoMng.h"
#include "foundation/ModMessage.h"
#include "framework/FolderItem.h"
#include "framework/Hook.h"
#include "model/BasicFileInfo.h"

namespace FileAction {
namespace {

// A rename that loses the race for its name picks the next free one; this many times at most.
constexpr int kRenameAttempts = 64;

constexpr int32_t kStopIcon = 3;

constexpr int64_t kMaxNameNumber = 1'000'000;

Hook<NameChosenHook> g_nameChosen;

int utf8Bytes(const QString& text) { return int(text.toUtf8().size()); }

bool holdsSeparatorOrNul(const QString& text) {
    return text.contains(QLatin1Char('/')) || text.contains(QChar(0));
}

// A name that can be made in the folder and names nothing there yet (a dangling link counts as
// taken: lstat sees it).
bool isFree(const FolderItem& folder, const QString& name) {
    if (!IsValidFileName(name)) return false;
    return !folder.Child(name).Exists();
}

bool sameFile(const FolderItem& a, const FolderItem& b) {
    const auto sa = a.Info();
    const auto sb = b.Info();
    return sa && sb && sa->device == sb->device && sa->inode == sb->inode;
}

void showRefusal(const QString& explanation) {
    ModMessage::Msg_ShowMessage(QStringLiteral("この名前は使用できません"), explanation, QStringLiteral("OK"),
                                QString(), kStopIcon);
}

// The message for a name the file system cannot take; empty when the name is acceptable.
QString refusalOf(const QString& name) {
    if (name.startsWith(QLatin1Char('.')))
        return QStringLiteral(".（ドット）で始まるファイル名はシステムのみが設定できます。別な名前を使用して下さい。");
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("ファイル名に /（スラッシュ）を使用することはできません。別な名前を使用して下さい。");
    if (name.contains(QChar(0)))
        return QStringLiteral("ファイル名にヌル文字（NUL）を使用することはできません。別な名前を使用して下さい。");
    if (utf8Bytes(name) > kMaxNameBytes)
        return QStringLiteral("ファイル名が長すぎます。255バイト（全角文字ではおよそ85文字）以内の名前を使用して下さい。");
    return QString();
}

void reportRenameFailure(const FolderItem& item, const QString& wanted, int error) {
    const QString reason = error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("空いている名前がありません");
    ErrMng::LogError(QStringLiteral("FileAction"), QStringLiteral("SetFileNameWithUI:名前を変更できません@") +
                                                       item.NativePath() + QStringLiteral(" -> ") + wanted +
                                                       QStringLiteral(" : ") + reason);
    ModMessage::Msg_ShowMessage(QStringLiteral("名前を変更できません"),
                                item.Name() + QStringLiteral(" の名前を ") + wanted +
                                    QStringLiteral(" に変更できませんでした。（") + reason + QStringLiteral("）"),
                                QStringLiteral("OK"), QString(), kStopIcon);
}

bool isValidUtf8(const QByteArray& bytes) { return QByteArrayView(bytes).isValidUtf8(); }

// The byte length of the character at `at`: a whole valid UTF-8 sequence, else the one byte.
qsizetype characterBytes(const QByteArray& bytes, qsizetype at) {
    const auto b = [&](qsizetype i) { return uchar(bytes.at(i)); };
    const uchar lead = b(at);
    qsizetype length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                    : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length <= 1 || at + length > bytes.size()) return 1;
    for (qsizetype i = 1; i < length; ++i)
        if ((b(at + i) & 0xC0) != 0x80) return 1;
    return isValidUtf8(bytes.mid(at, length)) ? length : 1;
}

bool isFreeBytes(const FolderItem& folder, const QByteArray& name) {
    if (!FolderItem::IsValidNameBytes(name) || name.size() > kMaxNameBytes) return false;
    return !folder.ChildBytes(name).Exists();
}

// Renames the item to a free name made of the body and extension, trying the next free name
// when another item takes the chosen one first. 0 (renamed), or the errno of the failure
// (ENOSPC standing for "no free name").
int renameToFreeName(FolderItem& item, const FolderItem& folder, const QByteArray& body, const QByteArray& extension,
                     QByteArray* attempted) {
    for (int attempt = 0; attempt < kRenameAttempts; ++attempt) {
        const QByteArray name = FindNameBytes(folder, body, extension);
        if (attempted) *attempted = name;
        if (name.isEmpty()) return ENOSPC;
        if (const NameChosenHook hook = g_nameChosen.Get()) hook(folder, QFile::decodeName(name));
        if (item.RenameBytes(name)) return 0;
        if (item.LastErrorCode() != EEXIST) return item.LastErrorCode() ? item.LastErrorCode() : EIO;
    }
    return EEXIST;
}

// A change of letter case alone. On a file system that ignores case the new name already names
// the item itself, so the rename goes through a free temporary name.
int renameCaseOnly(FolderItem& item, const QString& newName) {
    if (item.Rename(newName)) return 0;
    if (item.LastErrorCode() != EEXIST) return item.LastErrorCode() ? item.LastErrorCode() : EIO;
    const FolderItem parent = item.Parent();
    if (!sameFile(item, parent.Child(newName))) return EEXIST;
    const QByteArray original = item.NameBytes();
    const QString temporary = FindName(parent, QStringLiteral(".tavra-rename"), QString());
    if (temporary.isEmpty() || !item.Rename(temporary)) return item.LastErrorCode() ? item.LastErrorCode() : EIO;
    if (item.Rename(newName)) return 0;
    const int error = item.LastErrorCode() ? item.LastErrorCode() : EIO;
    item.RenameBytes(original);
    return error;
}

// The extension table of the correction: Mac type and its extensions, the preferred one first.
struct ExtensionRow {
    const char* type;
    std::array<const char*, 3> extensions;
};
constexpr std::array<ExtensionRow, 14> kExtensionRows = {{
    {"TIFF", {"tiff", "tif", nullptr}},
    {"BMP ", {"bmp", "bitmap", nullptr}},
    {"BMPf", {"bmp", "bitmap", nullptr}},
    {"GIFf", {"gif", "giff", nullptr}},
    {"JPEG", {"jpg", "jpeg", "jpe"}},
    {"PICT", {"pict", "pct", nullptr}},
    {"PNGf", {"png", nullptr, nullptr}},
    {"qtif", {"qtif", nullptr, nullptr}},
    {"TPIC", {"tga", nullptr, nullptr}},
    {".SGI", {"sgi", nullptr, nullptr}},
    {"8BPS", {"psd", nullptr, nullptr}},
    {"PNTG", {"pntg", nullptr, nullptr}},
    {"PDF ", {"pdf", nullptr, nullptr}},
    {"WEBP", {"webp", nullptr, nullptr}},
}};

bool rowHasExtension(const ExtensionRow& row, const QString& extension) {
    for (const char* entry : row.extensions) {
        if (entry && extension.compare(QLatin1String(entry), Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

bool sameExtensions(const ExtensionRow& a, const ExtensionRow& b) {
    for (size_t i = 0; i < a.extensions.size(); ++i) {
        const char* x = a.extensions[i];
        const char* y = b.extensions[i];
        if ((x == nullptr) != (y == nullptr)) return false;
        if (x && std::strcmp(x, y) != 0) return false;
    }
    return true;
}

}  // namespace

QString CutToUtf8Bytes(const QString& text, int budget) {
    if (budget <= 0) return QString();
    if (utf8Bytes(text) <= budget) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    int used = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        used += utf8Bytes(text.mid(kept, next - kept));
        if (used > budget) break;
        kept = next;
    }
    return text.left(kept);
}

QByteArray CutNameBytes(const QByteArray& name, int budget) {
    if (budget <= 0) return QByteArray();
    if (name.size() <= budget) return name;
    if (isValidUtf8(name)) return CutToUtf8Bytes(QString::fromUtf8(name), budget).toUtf8();
    qsizetype kept = 0;
    while (kept < name.size()) {
        const qsizetype next = kept + characterBytes(name, kept);
        if (next > budget) break;
        kept = next;
    }
    return name.left(kept);
}

void SplitNameBytes(const QByteArray& name, QByteArray& body, QByteArray& extension) {
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0) {
        body = name;
        extension.clear();
        return;
    }
    extension = name.mid(dot + 1);
    body = extension.isEmpty() ? name : name.left(dot);
}

QByteArray FindNameBytes(const FolderItem& folder, const QByteArray& body, const QByteArray& extension) {
    if (isValidUtf8(body) && isValidUtf8(extension))
        return QFile::encodeName(FindName(folder, QString::fromUtf8(body), QString::fromUtf8(extension)));
    if (folder.IsNull() || !folder.Directory()) return QByteArray();
    QByteArray ext = extension;
    if (ext == ".")
        ext.clear();
    else if (!ext.isEmpty() && !ext.startsWith('.'))
        ext.prepend('.');
    for (const QByteArray& part : {body, ext})
        if (part.contains('/') || part.contains('\0')) return QByteArray();

    const int extBytes = int(ext.size());
    const int limit = MacSysInfoMng::MacSys_IsRunningOnMacOSX() ? 240 : 30;
    const QByteArray first = CutNameBytes(body, kMaxNameBytes - extBytes) + ext;
    if (isFreeBytes(folder, first)) return first;
    for (int64_t n = 2; n <= kMaxNameNumber; ++n) {
        const QByteArray digits = QByteArray::number(n);
        const int budget = std::min<int>(limit - int(digits.size()), kMaxNameBytes - 1 - int(digits.size()) - extBytes);
        if (budget < 0) return QByteArray();
        const QByteArray candidate = CutNameBytes(body, budget) + '_' + digits + ext;
        if (isFreeBytes(folder, candidate)) return candidate;
    }
    return QByteArray();
}

NameChosenHook SetNameChosenHook(NameChosenHook hook) { return g_nameChosen.Set(std::move(hook)); }

bool IsValidFileName(const QString& name) {
    return FolderItem::IsValidName(name) && utf8Bytes(name) <= kMaxNameBytes;
}

QString FindName(const FolderItem& folder, const QString& body, const QString& extension) {
    if (folder.IsNull() || !folder.Directory()) return QString();
    QString ext = extension;
    if (ext == QLatin1String("."))
        ext.clear();
    else if (!ext.isEmpty() && !ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    if (holdsSeparatorOrNul(body) || holdsSeparatorOrNul(ext)) return QString();

    const int extBytes = utf8Bytes(ext);
    // The body's byte budget of numbered names; the file system's own cap comes on top of it.
    const int limit = MacSysInfoMng::MacSys_IsRunningOnMacOSX() ? 240 : 30;

    const QString first = CutToUtf8Bytes(body, kMaxNameBytes - extBytes) + ext;
    if (isFree(folder, first)) return first;

    // No folder holds this many numbered names; a file system that claims every name is taken
    // must not keep the caller here for ever.
    for (int64_t n = 2; n <= kMaxNameNumber; ++n) {
        const QString digits = QString::number(n);
        const int budget = std::min<int>(limit - int(digits.size()), kMaxNameBytes - 1 - int(digits.size()) - extBytes);
        if (budget < 0) return QString();
        const QString candidate = CutToUtf8Bytes(body, budget) + QLatin1Char('_') + digits + ext;
        if (isFree(folder, candidate)) return candidate;
    }
    return QString();
}

int32_t SetFileNameWithUI(FolderItem& item, const QString& newName) {
    if (BasicFileInfo::CheckBasicalFileErr(item)) return kBadInput;
    if (item.Locked()) return kLocked;
    const QString current = item.Name();
    // By bytes: a name that is no valid UTF-8 reads like its text with U+FFFD, and typing that
    // text renames it to the valid name.
    if (QFile::encodeName(newName) == item.NameBytes()) return kDone;
    if (newName.isEmpty()) return kBadInput;

    const QString refusal = refusalOf(newName);
    if (!refusal.isEmpty()) {
        showRefusal(refusal);
        return kBadInput;
    }

    if (newName.compare(current, Qt::CaseInsensitive) == 0) {
        const int error = renameCaseOnly(item, newName);
        if (error == 0) return kDone;
        if (error != EEXIST) {
            reportRenameFailure(item, newName, error);
            return kBadInput;
        }
        // Another item holds that spelling: the name is taken, as below.
    }

    // Split at the last "." by characters: "abc." loses its trailing dot.
    QString body = newName;
    QString extension;
    const qsizetype dot = newName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        body = newName.left(dot);
        extension = newName.mid(dot + 1);
    }
    const QString joined = extension.isEmpty() ? body : body + QLatin1Char('.') + extension;
    if (QFile::encodeName(joined) == item.NameBytes()) return kDone;

    const FolderItem parent = item.Parent();
    if (parent.IsNull()) {
        if (item.Rename(newName)) return kDone;
        reportRenameFailure(item, newName, item.LastErrorCode());
        return kBadInput;
    }
    QByteArray attempted;
    const int error = renameToFreeName(item, parent, QFile::encodeName(body), QFile::encodeName(extension), &attempted);
    if (error == 0) return kDone;
    reportRenameFailure(item, attempted.isEmpty() ? joined : QFile::decodeName(attempted), error == ENOSPC ? 0 : error);
    return kBadInput;
}

bool CorrectExtension(FolderItem& item, const QString& preferred) {
    if (BasicFileInfo::CheckBasicalFileErr(item)) return false;
    const QString type = item.MacType();
    if (type.isEmpty()) return false;
    const QString name = item.Name();
    const QString extension = BasicFileInfo::FInfo_GetNameExtension(name);
    if (extension.isEmpty()) return false;

    const ExtensionRow* typeRow = nullptr;
    for (const ExtensionRow& row : kExtensionRows) {
        if (type.compare(QLatin1String(row.type), Qt::CaseInsensitive) == 0) {
            typeRow = &row;
            break;
        }
    }
    // A type the table does not know keeps whatever extension it has.
    if (!typeRow) return false;

    const ExtensionRow* extensionRow = &kExtensionRows[0];
    for (const ExtensionRow& row : kExtensionRows) {
        if (rowHasExtension(row, extension)) extensionRow = &row;
    }
    if (extensionRow == typeRow || sameExtensions(*extensionRow, *typeRow)) return false;

    const FolderItem parent = item.Parent();
    if (parent.IsNull()) return false;
    // The body by its bytes: only the extension changes, whatever the name holds.
    QByteArray body;
    QByteArray oldExtension;
    SplitNameBytes(item.NameBytes(), body, oldExtension);
    const QByteArray newExtension = !preferred.isEmpty() && rowHasExtension(*typeRow, preferred)
                                        ? preferred.toLower().toLatin1()
                                        : QByteArray(typeRow->extensions[0]);
    const int error = renameToFreeName(item, parent, body, newExtension, nullptr);
    if (error != 0) {
        ErrMng::LogError(QStringLiteral("FileAction"), QStringLiteral("CorrectExtension:名前を変更できません@") +
                                                           item.NativePath() + QStringLiteral(" errno=") +
                                                           QString::number(error));
        return false;
    }
    return true;
}

}  // namespace FileAction
