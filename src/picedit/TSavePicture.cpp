#include "picedit/TSavePicture.h"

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
#include "settings/ArchiveService.h"

namespace {

// Tries of a free name that another writer may take between the search and the link.
constexpr int kSaveNameAttempts = 16;

// The user attributes of the file, except its type (the save sets that).
std::vector<std::pair<QByteArray, QByteArray>> SaveUserAttributes(const FolderItem& file) {
    std::vector<std::pair<QByteArray, QByteArray>> kept;
    const QByteArray path = file.NativePathBytes();
    const ssize_t size = ::llistxattr(path.constData(), nullptr, 0);
    if (size <= 0) return kept;
    QByteArray names(size, '\0');
    const ssize_t got = ::llistxattr(path.constData(), names.data(), size_t(names.size()));
    if (got <= 0) return kept;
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
    return !format.isEmpty() && format.compare(FileTypeMng::GetFormatNameForMacType(macType), Qt::CaseInsensitive) == 0;
}

}  // namespace

TSavePicture::TSavePicture() : TSavePicture(nullptr, FolderItem(), nullptr) {}

TSavePicture::TSavePicture(const PicturePtr& picture, const FolderItem& destination, const GraphicsExporterPtr& exporter)
    : m_picture(picture), m_destination(destination), m_exporter(exporter) {
    SetTaskName(QStringLiteral("画像を保存"));
}

void TSavePicture::RegisterArchiveClass() {
    ArchiveService::RegisterClass(
        QStringLiteral("TSavePicture"),
        {{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> { return std::make_shared<TSavePicture>(); }}});
}

QString TSavePicture::ExtensionFor(const GraphicsExporter& exporter) {
    const QString extension = FileTypeMng::GetImgExtensionForMacType(exporter.MacType());
    if (!extension.isEmpty()) return extension;
    QString own = exporter.DefaultExtension();
    own.remove(QLatin1Char(' '));
    return own.toLower();
}

PicturePtr TSavePicture::RunPicEditTask(const PicturePtr& input) {
    PicturePtr picture = m_picture ? m_picture : input;
    if (!picture || picture->IsNull() || !m_exporter || m_destination.IsNull()) {
        SetErrorCode(ErrNothingToWork);
        return nullptr;
    }
    const FolderItem folder = m_destination.Parent();
    if (!folder.Exists()) {
        ErrMng::LogError(LogSender(), QStringLiteral("保存先のフォルダが見つかりません : ") + folder.NativePath());
        SetErrorCode(ErrFileMissing);
        return nullptr;
    }
    const bool replacing = m_destination.Exists();
    if (replacing && m_destination.Locked()) {
        ErrMng::LogError(LogSender(), QStringLiteral("ロックされているため保存できません : ") + m_destination.NativePath());
        SetErrorCode(ErrDestinationLocked);
        return nullptr;
    }
    if (!folder.Directory() || ::access(folder.NativePathBytes().constData(), W_OK) != 0) {
        ErrMng::LogError(LogSender(), QStringLiteral("フォルダに書き込めないため保存できません : ") + folder.NativePath());
        SetErrorCode(ErrDestinationNotWritable);
        return nullptr;
    }
    if (replacing && (m_destination.Directory() || ::access(m_destination.NativePathBytes().constData(), W_OK) != 0)) {
        ErrMng::LogError(LogSender(), QStringLiteral("このファイルを上書きする権限がありません : ") + m_destination.NativePath());
        SetErrorCode(ErrDestinationNotWritable);
        return nullptr;
    }

    SetTaskInfo(QStringLiteral("保存中..."));
    const QByteArray bytes = m_exporter->Encode(*picture);
    picture.reset();
    if (bytes.isEmpty()) {
        ErrMng::LogError(LogSender(), QStringLiteral("画像を書き出せません : ") + m_destination.NativePath());
        SetErrorCode(ErrException);
        return nullptr;
    }
    SetProgress(50);

    struct stat old {};
    const bool hadMode = replacing && ::stat(m_destination.NativePathBytes().constData(), &old) == 0;
    std::vector<std::pair<QByteArray, QByteArray>> attributes;
    if (replacing) attributes = SaveUserAttributes(m_destination);

    FolderItem saved;
    if (SaveExtensionFits(m_destination.Name(), m_exporter->MacType())) {
        const AtomicSave::Result result = AtomicSave::WriteFile(m_destination.NativePathBytes(), bytes);
        if (!result.Ok()) {
            SetErrorCode(ErrDestinationNotWritable);
            return nullptr;
        }
        saved = m_destination;
    } else {
        const QString body = BasicFileInfo::FInfo_GetNameBody(m_destination.Name());
        const QString extension = ExtensionFor(*m_exporter);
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
            return nullptr;
        }
        if (hadMode) ::chmod(saved.NativePathBytes().constData(), old.st_mode & 07777);
    }
    for (const auto& [name, value] : attributes) saved.SetAttribute(name.constData(), value);
    saved.SetMacType(m_exporter->MacType());

    if (saved != m_destination && replacing) {
        FolderItem original = m_destination;
        if (!original.Delete()) {
            // Both files are there: nothing is lost, but the conversion is not what was asked.
            ErrMng::LogError(LogSender(), QStringLiteral("元のファイルを削除できません : ") + m_destination.NativePath());
            SetErrorCode(ErrDestinationNotWritable);
        }
    }
    m_saved = saved;
    m_picture.reset();
    SetTaskInfo(QStringLiteral("完了"));
    SetProgress(100);
    return nullptr;
}

DictionaryPtr TSavePicture::ArchiveTask() {
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant(MarkerKey(QStringLiteral("TSavePicture"))), Variant(true));
    QString info;
    if (!m_destination.IsNull()) {
        dict->SetValue(Variant(QStringLiteral("ParamLocation")), Variant(m_destination.AbsolutePath()));
        info += QStringLiteral("場所:") + m_destination.AbsolutePath();
    }
    if (m_exporter) {
        dict->SetValue(Variant(QStringLiteral("ParamQTG")), Variant(m_exporter->MacType()));
        info += QStringLiteral("形式:") + m_exporter->MacType();
    }
    dict->SetValue(Variant(QStringLiteral("ArchiveInfoText")), Variant(info));
    return dict;
}

void TSavePicture::InitTaskWithArchive(const DictionaryPtr& dict) {
    if (!HasMarker(dict, QStringLiteral("TSavePicture"))) return;
    if (dict->HasKey(Variant(QStringLiteral("ParamLocation"))))
        m_destination = FolderItem(dict->Lookup(Variant(QStringLiteral("ParamLocation")), Variant(QString())).StringValue());
    if (dict->HasKey(Variant(QStringLiteral("ParamQTG"))))
        m_exporter = GraphicsExporter::GetQTGraphicsExporter(
            dict->Lookup(Variant(QStringLiteral("ParamQTG")), Variant(QString())).StringValue());
}
