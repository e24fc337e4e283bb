/*
 * Writes a picture to a file as a step of an edit chain. The run settles a usable place, asking on
 * the main thread where needed, finds an exporter, skips the write if the file already holds the
 * picture, and otherwise encodes, replaces the file and restores its attributes. The parameters
 * are shared between the worker and the main thread, so they are read and written under
 * m_paramMutex, which is not held across a dialog, the encoding or the write. The run returns no
 * picture even on success; the error code and SavedFile tell the outcome.
 */
#include "picedit/TSavePicture.h"

#include <cerrno>
#include <ctime>
#include <sys/xattr.h>
#include <utility>
#include <vector>

#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/MainThread.h"
#include "framework/SaveAsDialog.h"
#include "imaging/Imaging.h"
#include "model/BasicFileInfo.h"
#include "model/FileAction.h"
#include "model/FileTypeMng.h"
#include "model/TavraFile.h"
#include "picedit/PicEditSave.h"
#include "settings/ArchiveService.h"
#include "settings/SpFolders.h"

namespace {

// The place dialog may be answered with another unusable place again and again (a script, a
// hook that keeps the place): after this many asks the step gives up with the place's code.
constexpr int kSaveMaxPlaceAsks = 32;

// The user attributes of the file, except its type (the save sets that).
std::vector<std::pair<QByteArray, QByteArray>> SaveUserAttributes(const FolderItem& file) {
    std::vector<std::pair<QByteArray, QByteArray>> kept;
    const QByteArray path = file.NativePathBytes();
    // A call without a buffer only asks for the size of the name list. An error gives -1, which
    // the next test treats like an empty list. This variant reads a symbolic link itself, not its
    // target.
    const ssize_t size = ::llistxattr(path.constData(), nullptr, 0);
    if (size <= 0) return kept;
    QByteArray names(size, '\0');
    // The list may change between the two calls: a shorter one is cut to the bytes received, and
    // one that has outgrown the buffer fails, so nothing is kept.
    const ssize_t got = ::llistxattr(path.constData(), names.data(), size_t(names.size()));
    if (got <= 0) return kept;
    // Each name ends in a zero byte, so the split yields an empty last piece, which the "user."
    // test drops.
    for (const QByteArray& name : names.left(got).split('\0')) {
        // For example "user.comment" is kept, while "security.selinux" is passed over.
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
    // The format must not be empty: otherwise an unknown extension and an unknown type would match
    // as two empty names.
    return !format.isEmpty() && format.compare(FileTypeMng::GetFormatNameForMacType(macType), Qt::CaseInsensitive) == 0;
}

// What the new file keeps (ExportMetadata): the metadata of the file it replaces, else of the file
// the picture came from; nothing when neither has any.
ExportMetadata SaveMetadataFor(const FolderItem& place, const FolderItem& source) {
    // The order matters: the file being replaced comes first, and the source is asked only if the
    // first is absent, a folder or without metadata.
    for (const FolderItem& file : {place, source}) {
        if (file.IsNull() || !file.Exists() || file.Directory()) continue;
        ExportMetadata metadata = Imaging::ExportMetadataOf(file);
        if (!metadata.IsEmpty()) return metadata;
    }
    return ExportMetadata();
}

int64_t SaveNowNs() {
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The seconds are widened before multiplying: 1 s and 5 ns give 1000000005. A signed 64-bit
    // count of nanoseconds lasts until the year 2262.
    return int64_t(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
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

// Like the other getters it answers a copy made under the lock, so the caller can go on using it
// after another thread has set a new place.
FolderItem TSavePicture::Destination() const {
    std::lock_guard lock(m_paramMutex);
    return m_destination;
}

GraphicsExporterPtr TSavePicture::Exporter() const {
    std::lock_guard lock(m_paramMutex);
    return m_exporter;
}

bool TSavePicture::ShouldOpenSettingOnRun() const {
    std::lock_guard lock(m_paramMutex);
    return m_shouldOpenSettingOnRun;
}

void TSavePicture::SetShouldOpenSettingOnRun(bool ask) {
    std::lock_guard lock(m_paramMutex);
    m_shouldOpenSettingOnRun = ask;
}

FolderItem TSavePicture::MetadataSource() const {
    std::lock_guard lock(m_paramMutex);
    return m_metadataSource;
}

void TSavePicture::SetMetadataSource(const FolderItem& file) {
    std::lock_guard lock(m_paramMutex);
    m_metadataSource = file;
}

QString TSavePicture::NameExtension() const {
    std::lock_guard lock(m_paramMutex);
    return m_nameExtension;
}

void TSavePicture::SetNameExtension(const QString& extension) {
    std::lock_guard lock(m_paramMutex);
    m_nameExtension = extension;
}

FolderItem TSavePicture::SavedFile() const {
    std::lock_guard lock(m_paramMutex);
    return m_saved;
}

// Only answers a code and sets none, so PromptFor can use the same test for its wording. For a
// file that does not exist yet the folder alone decides.
int32_t TSavePicture::TestPlace(const FolderItem& place) {
    if (place.IsNull()) return ErrNothingToWork;
    const FolderItem folder = place.Parent();
    if (place.Exists()) {
        // Locked first (101), then the test that a locked file fails as well sets the code.
        if (place.Locked()) return ErrDestinationNotWritable;
        if (place.Directory() || !place.IsWriteable()) return ErrDestinationNotWritable;
    }
    // The new contents land beside the old file first: its folder takes them, or nothing is
    // written (a missing folder too).
    if (folder.IsNull() || !folder.AcceptsNewItems()) return ErrDestinationNotWritable;
    return ErrNone;
}

QString TSavePicture::DialogTitle() { return QStringLiteral("保存"); }

QString TSavePicture::PromptFor(const FolderItem& place) {
    if (!place.IsNull()) {
        // The lock is tested separately, because TestPlace answers the same code for a locked file
        // and an unwritable one.
        if (place.Exists() && place.Locked())
            return QStringLiteral("このファイルはロックされています。他の場所を指定して下さい：");
        if (TestPlace(place) != ErrNone)
            return QStringLiteral("このファイルを上書きする権限がありません。他の場所を指定して下さい：");
    }
    return QStringLiteral("保存先を指定して下さい：");
}

bool TSavePicture::SettingRequested(const PicturePtr& picture) {
    (void)picture;
    const FolderItem place = Destination();
    SaveAsDialog dialog;
    dialog.Title = DialogTitle();
    dialog.PromptText = PromptFor(place);
    if (!place.IsNull()) {
        dialog.InitialDirectory = place.Parent();
        dialog.SuggestedFileName = place.Name();
    } else {
        dialog.InitialDirectory = SpFolders::HomeFolder();
        dialog.SuggestedFileName = QStringLiteral("名称未設定");
    }
    // The mutex is free while the dialog is open; other threads can read the parameters meanwhile.
    // A null answer leaves the old destination in force.
    const FolderItem chosen = dialog.ShowModal();
    if (chosen.IsNull()) return false;
    std::lock_guard lock(m_paramMutex);
    m_destination = chosen;
    return true;
}

PicturePtr TSavePicture::RunPicEditTask(const PicturePtr& input) {
    PicturePtr picture;
    bool askOnce = false;
    {
        std::lock_guard lock(m_paramMutex);
        // The step's own picture wins over the chain's. Both values are taken under one lock, and
        // the local reference keeps the picture alive during the run.
        picture = m_picture ? m_picture : input;
        askOnce = m_shouldOpenSettingOnRun;
    }
    if (!picture || picture->IsNull()) {
        SetErrorCode(ErrNothingToWork);
        return nullptr;
    }

    // The place, asked for until it is usable (and once in any case when asked to).
    FolderItem place = Destination();
    // Each pass tests the place and, unless it is usable and no question is due, asks for another.
    // With places that stay unusable, passes 0 to 31 ask 32 times, and pass 32 tests the last
    // answer and gives up, leaving the code of that test set.
    for (int asks = 0;; ++asks) {
        SetErrorCode(ErrNone);
        if (!place.IsNull() && place.Exists() && place.Locked()) SetErrorCode(ErrDestinationLocked);
        const int32_t code = TestPlace(place);
        SetErrorCode(code);
        if (code == ErrNone && !askOnce) break;
        if (asks == kSaveMaxPlaceAsks) {
            ErrMng::LogError(LogSender(), QStringLiteral("保存先が決まりません : ") + place.NativePath());
            return nullptr;
        }
        // The forced question is asked once; from here on a usable place ends the loop.
        askOnce = false;
        // No lock may be held here: SettingRequested takes m_paramMutex on the main thread while
        // this worker waits for it.
        bool chosen = false;
        // The dialog belongs to the main thread; this worker waits for the answer.
        MainThread::RunBlocking([&] { chosen = OpenSettingWindow(picture); });
        // Tested before the answer, so a cancel made while the dialog was open ends the step even
        // if a place was chosen.
        if (IsCanceled()) return nullptr;
        if (!chosen) {
            SetErrorCode(ErrCanceledByUser);
            return nullptr;
        }
        // The answer comes back through m_destination, so the place is read again and tested by
        // the next pass.
        place = Destination();
    }
    SetErrorCode(ErrNone);

    // The exporter: the one given, else the place's type's.
    GraphicsExporterPtr exporter = Exporter();
    if (!exporter) {
        const QString type = FileTypeMng::GetImgFileMacType(place);
        if (type.isEmpty()) {
            ErrMng::LogError(LogSender(), QStringLiteral("保存する画像の形式がわかりません : ") + place.NativePath());
            SetErrorCode(ErrNothingToWork);
            return nullptr;
        }
        exporter = GraphicsExporter::GetQTGraphicsExporter(type);
        if (!exporter) {
            ErrMng::LogError(LogSender(), type + QStringLiteral("形式の画像ファイルを生成する事ができません : ") +
                                              place.NativePath());
            SetErrorCode(ErrNothingToWork);
            return nullptr;
        }
    }

    SetTaskInfo(QStringLiteral("保存中..."));
    // The creator code and the existence of the file are read before the write, which puts new
    // contents in the old file's place.
    const QString creator = FileTypeMng::GetFileCreator(place);
    const bool replacing = place.Exists();
    // A file that already holds this picture in the exporter's format, under a name of that
    // format, is left as it is: a rewrite would only lose what the encoder does not keep and give
    // it a new time.
    if (replacing && SaveExtensionFits(place.Name(), exporter->MacType()) &&
        PicEditSave::FileHoldsPicture(place, *picture, exporter->WriterFormat())) {
        LogMng::AddToLog(LogSender(), QStringLiteral("画像に変更がないため書き込みません : ") + place.NativePath());
        {
            // forgetAfterSave does not clear the exporter, so this path drops it here, as the
            // writing path does after its write.
            std::lock_guard lock(m_paramMutex);
            m_exporter.reset();
        }
        // An unchanged file counts as saved: SavedFile answers it, progress reaches 100 and the
        // code stays ErrNone.
        forgetAfterSave(place);
        return nullptr;
    }

    const FolderItem source = MetadataSource();
    const ExportMetadata metadata = SaveMetadataFor(place, source);
    // A picture unchanged from a deeper file keeps its depth where the format has it.
    const QByteArray bytes = PicEditSave::Encode(*exporter, *picture, metadata, source.IsNull() ? place : source);
    // The pixels are no longer needed once encoded. This gives up the run's own reference;
    // m_picture, if set, keeps its one until forgetAfterSave.
    picture.reset();
    SetProgress(50);
    std::vector<std::pair<QByteArray, QByteArray>> attributes;
    // Has to come before the write, since the attributes are read from the file about to be
    // replaced.
    if (replacing) attributes = SaveUserAttributes(place);
    // Empty bytes mean that the encoding failed. The write is then skipped, so a failed encoding
    // leaves the existing file as it was.
    const bool written = !bytes.isEmpty() && AtomicSave::WriteFile(place.NativePathBytes(), bytes).Ok();
    const QString macType = exporter->MacType();
    exporter.reset();
    {
        std::lock_guard lock(m_paramMutex);
        m_exporter.reset();
    }
    // The two failures get different codes: ErrException for an encoding without output,
    // ErrDestinationNotWritable for a failed write. Both leave m_destination and m_picture set,
    // unlike a finished save.
    if (bytes.isEmpty()) {
        ErrMng::LogError(LogSender(), QStringLiteral("画像を書き出せません : ") + place.NativePath());
        SetErrorCode(ErrException);
        return nullptr;
    }
    if (!written) {
        ErrMng::LogError(LogSender(), QStringLiteral("ファイルに書き込めません : ") + place.NativePath());
        SetErrorCode(ErrDestinationNotWritable);
        return nullptr;
    }
    for (const auto& [name, value] : attributes) place.SetAttribute(name.constData(), value);
    // The type comes from the exporter and not from the old file, so a save in another format does
    // not inherit the former type.
    place.SetMacType(macType);

    // After the write, in this order: the name's extension, the preview resource, the folder's
    // time, the creator code.
    FolderItem saved = place;
    // Works on the item the later steps use, so these and SavedFile go by the name as it stands
    // after the correction.
    FileAction::CorrectExtension(saved, NameExtension());
    TavraFile::New(saved)->UpdatePICTResource(nullptr);
    if (!BasicFileInfo::CheckBasicalFileErr(saved)) {
        FolderItem folder = saved.Parent();
        // A folder time that cannot be set is only logged: the picture is already on disk, so the
        // save still succeeds.
        if (!folder.IsNull() && !folder.SetModificationNs(SaveNowNs()))
            LogMng::AddToLog(LogSender(), QStringLiteral("フォルダの変更日を設定できません : ") + folder.NativePath());
    }
    if (!creator.isEmpty()) saved.SetMacCreator(creator);
    forgetAfterSave(saved);
    return nullptr;
}

void TSavePicture::forgetAfterSave(const FolderItem& saved) {
    {
        std::lock_guard lock(m_paramMutex);
        // The result is stored before progress reaches 100, so a reader that sees 100 also finds
        // SavedFile set. With the destination cleared, another run has to ask for a place.
        m_saved = saved;
        m_destination = FolderItem();
        m_picture.reset();
    }
    SetTaskInfo(QStringLiteral("完了"));
    SetProgress(100);
}

// Carries the place and the exporter's settings only. The picture, the metadata source, the name
// extension and the wish to be asked are not stored, so a restored step starts with its defaults
// for them.
DictionaryPtr TSavePicture::ArchiveTask() {
    const FolderItem place = Destination();
    const GraphicsExporterPtr exporter = Exporter();
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant(MarkerKey(QStringLiteral("TSavePicture"))), Variant(true));
    QString info;
    if (!place.IsNull()) {
        dict->SetValue(Variant(QStringLiteral("ParamLocation")), Variant(place.AbsolutePath()));
        info += QStringLiteral("場所:") + place.AbsolutePath();
    }
    if (exporter) {
        dict->SetValue(Variant(QStringLiteral("ParamQTG")), Variant(exporter->SettingsDescription()));
        info += QStringLiteral("形式:") + exporter->OutputFileType();
    }
    dict->SetValue(Variant(QStringLiteral("ArchiveInfoText")), Variant(info));
    return dict;
}

void TSavePicture::InitTaskWithArchive(const DictionaryPtr& dict) {
    if (!HasMarker(dict, QStringLiteral("TSavePicture"))) return;
    const Variant location = dict->Lookup(Variant(QStringLiteral("ParamLocation")), Variant());
    const Variant description = dict->Lookup(Variant(QStringLiteral("ParamQTG")), Variant());
    FolderItem place;
    // A missing entry and a damaged one differ. Without the entry the member keeps its value; an
    // unreadable entry is logged and empties it. An empty place makes the run ask, and an empty
    // exporter makes it choose by the place's type.
    if (!location.IsNull()) {
        const QString path = location.VarType() == Variant::TypeString ? location.StringValue() : QString();
        // Only absolute paths are taken: "/tmp/a.png" passes, "a.png" does not. A zero character
        // is refused because it would end the path early in system calls.
        if (path.startsWith(QLatin1Char('/')) && !path.contains(QChar(0)))
            place = FolderItem(path);
        else
            ErrMng::LogError(LogSender(), QStringLiteral("保存先を読み込めません"));
    }
    GraphicsExporterPtr exporter;
    if (!description.IsNull()) {
        if (description.VarType() == Variant::TypeString)
            exporter = GraphicsExporter::FromSettingsDescription(description.StringValue());
        if (!exporter)
            ErrMng::LogError(LogSender(), QStringLiteral("保存形式を読み込めません : ") +
                                              (description.VarType() == Variant::TypeString ? description.StringValue()
                                                                                             : QString()));
    }
    // Both entries are decoded before the lock is taken, so other threads wait only for the two
    // assignments and see them change together.
    std::lock_guard lock(m_paramMutex);
    if (!location.IsNull()) m_destination = place;
    if (!description.IsNull()) m_exporter = exporter;
}
