/*
 * Encodes a picture and writes it to the destination, or to a free name beside it when the
 * extension does not fit the exporter's format. The run checks the picture, exporter, lock and
 * folder first, then encodes, and only then touches the disk. The old file's mode and attributes
 * are read before the write, and a replaced file under another name is deleted last, so a failure
 * before that point leaves it in place.
 */
#include "viewers/standins/TSavePicture.h"

#include <QStringList>

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "model/BasicFileInfo.h"
#include "model/FileAction.h"
#include "model/FileTypeMng.h"

namespace {

// Tries of a free name that another writer may take between the search and the link.
constexpr int kSaveNameAttempts = 16;

// The user attributes of the file, except its type (the save sets that).
std::vector<std::pair<QByteArray, QByteArray>> SaveUserAttributes(const FolderItem& file) {
    std::vector<std::pair<QByteArray, QByteArray>> kept;
    const QByteArray path = file.NativePathBytes();
    // A size of 0 asks only how many bytes the names need; an error or an empty list ends the
    // search with nothing kept.
    const ssize_t size = ::llistxattr(path.constData(), nullptr, 0);
    if (size <= 0) return kept;
    QByteArray names(size, '\0');
    const ssize_t got = ::llistxattr(path.constData(), names.data(), size_t(names.size()));
    if (got <= 0) return kept;
    // The names lie back to back, each ended by a zero byte, so the split also gives an empty last
    // piece, which the prefix test drops.
    for (const QByteArray& name : names.left(got).split('\0')) {
        if (!name.startsWith("user.") || name == "user.tavra.type") continue;
        if (std::optional<QByteArray> value = file.Attribute(name.constData())) kept.emplace_back(name, *value);
    }
    return kept;
}

// Whether the name's extension belongs to the format of the Mac type.
bool SaveExtensionFits(const QString& name, const QString& macType) {
    const QString extension = BasicFileInfo::FInfo_GetNameExtension(name);
    if (extension.isEmpty()) return false;
    const QString format = FileTypeMng::GetFormatNameForMacType(FileTypeMng::GetImgMacTypeForExtension(extension));
    // Formats are compared instead of extensions, so different extensions of one format all fit.
    // The empty test keeps an unknown extension from matching a Mac type that has no format name
    // either.
    return !format.isEmpty() && format.compare(FileTypeMng::GetFormatNameForMacType(macType), Qt::CaseInsensitive) == 0;
}

}  // namespace

TSavePicture::TSavePicture(const PicturePtr& picture, const FolderItem& destination, const GraphicsExporterPtr& exporter)
    : m_picture(picture), m_destination(destination), m_exporter(exporter) {
    SetTaskName(QStringLiteral("保存 : ") + destination.Name());
}

QString TSavePicture::ExtensionFor(const GraphicsExporter& exporter) {
    const QString extension = FileTypeMng::GetImgExtensionForMacType(exporter.MacType());
    if (!extension.isEmpty()) return extension;
    // Blanks are removed because the result is used directly as a file name extension.
    QString own = exporter.DefaultExtension();
    own.remove(QLatin1Char(' '));
    return own.toLower();
}

Variant TSavePicture::RunTask(const Variant& input) {
    PicturePtr picture = m_picture ? m_picture : input.ObjectAs<Picture>();
    // The given picture wins over the input. Dropping the member here and the local after encoding
    // releases this task's references before the write; a second run would have to get its picture
    // from the input.
    m_picture.reset();
    if (!picture || picture->IsNull()) {
        SetErrorCode(ErrNoDrawablePicture);
        return Variant();
    }
    if (!m_exporter || m_destination.IsNull()) {
        SetErrorCode(ErrNothingToWork);
        return Variant();
    }
    const FolderItem folder = m_destination.Parent();
    const bool replacing = m_destination.Exists();
    if (replacing && m_destination.Locked()) {
        ErrMng::LogError(LogSender(), QStringLiteral("ロックされているため保存できません : ") + m_destination.NativePath());
        SetErrorCode(ErrDestinationLocked);
        return Variant();
    }
    // Both ways of saving create a file in the folder, so the folder must be writable even when
    // the destination already exists.
    if (!folder.Directory() || ::access(folder.NativePathBytes().constData(), W_OK) != 0) {
        ErrMng::LogError(LogSender(), QStringLiteral("フォルダに書き込めないため保存できません : ") + folder.NativePath());
        SetErrorCode(ErrDestinationNotWritable);
        return Variant();
    }

    // Encoding comes before any change on disk, so an exporter that gives no bytes leaves the old
    // file untouched.
    const QByteArray bytes = m_exporter->Encode(*picture);
    picture.reset();
    if (bytes.isEmpty()) {
        SetErrorCode(ErrDestinationNotWritable);
        return Variant();
    }
    SetProgress(50);

    struct stat old {};
    // Taken before the write, because afterwards the path may lead to the new file.
    const bool hadMode = replacing && ::stat(m_destination.NativePathBytes().constData(), &old) == 0;
    std::vector<std::pair<QByteArray, QByteArray>> attributes;
    if (replacing) attributes = SaveUserAttributes(m_destination);

    FolderItem saved;
    // A fitting extension keeps the destination's name. Saving a.png through a JPEG exporter takes
    // the other branch and gets a new name built from the body "a".
    if (SaveExtensionFits(m_destination.Name(), m_exporter->MacType())) {
        const AtomicSave::Result result = AtomicSave::WriteFile(m_destination.NativePathBytes(), bytes);
        if (!result.Ok()) {
            SetErrorCode(ErrDestinationNotWritable);
            return Variant();
        }
        saved = m_destination;
    } else {
        const QString body = BasicFileInfo::FInfo_GetNameBody(m_destination.Name());
        const QString extension = ExtensionFor(*m_exporter);
        // Another writer can take the name between FindName and the write. Existing::Keep then
        // fails with EEXIST, and only that error leads to another search, 16 tries at most. Other
        // errors leave saved null, which is reported below.
        for (int attempt = 0; attempt < kSaveNameAttempts && saved.IsNull(); ++attempt) {
            const FolderItem target = folder.Child(FileAction::FindName(folder, body, extension));
            if (target.IsNull()) break;
            const AtomicSave::Result result = AtomicSave::WriteFile(target.NativePathBytes(), bytes, AtomicSave::Existing::Keep);
            if (result.Ok())
                saved = target;
            else if (result.error != EEXIST)
                break;
        }
        if (saved.IsNull()) {
            ErrMng::LogError(LogSender(), QStringLiteral("新しいファイルを作れません : ") + m_destination.NativePath());
            SetErrorCode(ErrDestinationNotWritable);
            return Variant();
        }
        // The mask drops the file type and keeps the permission and special bits: a mode of
        // 0100644 is applied as 0644.
        if (hadMode) ::chmod(saved.NativePathBytes().constData(), old.st_mode & 07777);
    }
    // The type was left out when the attributes were collected, so the old one cannot override the
    // exporter's type set next.
    for (const auto& [name, value] : attributes) saved.SetAttribute(name.constData(), value);
    saved.SetMacType(m_exporter->MacType());

    // When the file was written under its own name there is nothing to remove; deleting here would
    // destroy the new contents.
    if (saved != m_destination && replacing) {
        FolderItem original = m_destination;
        if (!original.Delete()) {
            // Both files are there: nothing is lost, but the conversion is not what was asked.
            ErrMng::LogError(LogSender(), QStringLiteral("元のファイルを削除できません : ") + m_destination.NativePath());
            SetErrorCode(ErrDestinationNotWritable);
        }
    }
    // Also reached when the old file could not be deleted: the error code is then set, and the new
    // file's path is still answered.
    SetProgress(100);
    return Variant(saved.NativePath());
}
