#include "picedit/TOpenImage.h"

#include "controls/KiriImgView.h"
#include "controls/KiriImgViewScaledCache.h"
#include "foundation/ErrMng.h"
#include "framework/DecoderWarnings.h"
#include "imaging/Imaging.h"
#include "imaging/OSLibImages.h"
#include "model/BasicFileInfo.h"
#include "model/TavraFile.h"
#include "picedit/PicEditSave.h"
#include "settings/ArchiveService.h"

namespace {

const QString kOpenImageClass = QStringLiteral("TOpenImage");

// The framework's own picture reading: the picture upright by the file's orientation (values
// outside 1 to 8 ignored) and an alpha channel kept, which becomes the picture's mask. The
// declared size is held against the program's pixel budget before anything is decoded. A file cut
// short and refused answers null with `refusedCutShort` set (when given).
PicturePtr OpenImageByReader(const FolderItem& file, Imaging::CutShort cutShort, bool* refusedCutShort = nullptr,
                             Imaging::Status* status = nullptr) {
    Imaging::Request request;
    request.pixels = Imaging::Pixels::Straight;
    request.keepDeep = true;
    DecodeLimits limits;
    limits.maxPixels = OSLib::PixelBudget();
    const Imaging::Decoded decoded = Imaging::Full(file, request, limits);
    if (status) *status = decoded.status == Imaging::Status::Ok && decoded.image.isNull() ? Imaging::Status::Damaged
                                                                                          : decoded.status;
    if (decoded.status != Imaging::Status::Ok || decoded.image.isNull()) return nullptr;
    if (cutShort == Imaging::CutShort::Refuse && !decoded.Whole()) {
        if (refusedCutShort) *refusedCutShort = true;
        return nullptr;
    }
    PicturePtr picture = Picture::FromQImage(decoded.image);
    // A file of 16 bits a component keeps them beside the picture's 8 (of the same decode), so
    // that an edit that works at that depth and the save keep them.
    if (picture && !decoded.deep.isNull()) picture->SetDeepPixels(decoded.deep);
    return picture;
}

}  // namespace

PicturePtr TOpenImage::OpenPicture(const FolderItem& file, Imaging::CutShort cutShort) {
    // Both roads keep the transparency: an edited picture is saved over its file or into another
    // format that holds alpha, and laid on white it would lose it there.
    return OpenImageByReader(file, cutShort);
}

PicturePtr TOpenImage::OpenPicture(const FolderItem& file, Imaging::CutShort cutShort, OpenOutcome* outcome) {
    if (!outcome) return OpenImageByReader(file, cutShort);
    *outcome = OpenOutcome();
    return OpenImageByReader(file, cutShort, &outcome->cutShort, &outcome->status);
}

TOpenImage::TOpenImage() : TOpenImage(FolderItem()) {}

TOpenImage::TOpenImage(const FolderItem& file, const QSize& fitTo) : m_file(file), m_fitTo(fitTo) {
    SetTaskName(QStringLiteral("画像ファイルの展開"));
    SetTaskInfo(QStringLiteral("待機中..."));
}

void TOpenImage::RegisterArchiveClass() {
    ArchiveService::RegisterClass(
        kOpenImageClass,
        {{0, [](const std::vector<Variant>&) -> std::shared_ptr<Object> { return std::make_shared<TOpenImage>(); }}});
}

Variant TOpenImage::RunTask(const Variant& input) {
    if (BasicFileInfo::CheckBasicalFileErr(m_file)) {
        if (const TavraFilePtr given = input.ObjectAs<TavraFile>()) m_file = given->GetFolderItem();
    }
    if (BasicFileInfo::CheckBasicalFileErr(m_file)) {
        SetErrorCode(ErrFileMissing);
        return Variant();
    }
    SetTaskInfo(m_file.DisplayName() + QStringLiteral("を展開中..."));
    const DecoderWarnings::FileScope decoding(m_file);
    bool cutShort = false;
    PicturePtr picture = OpenImageByReader(m_file, m_cutShort, &cutShort);
    SetProgress(100);
    if (!picture) {
        // Told apart in the log: a file cut short still shows in the folder windows.
        ErrMng::LogError(LogSender(), (cutShort ? QStringLiteral("画像のデータが途中で終わっています : ")
                                                : QStringLiteral("画像として読めません : ")) +
                                          m_file.NativePath());
        SetErrorCode(ErrCannotOpen);
        return Variant();
    }
    if (!m_fitTo.isEmpty() && !IsCanceled()) {
        const QSize size = KiriImgView::FittedSize(QSize(picture->Width(), picture->Height()), m_fitTo, 1.0);
        if (!size.isEmpty()) m_fitted = KiriImgViewScaledCache::Fitted(*picture, size);
    }
    return Variant(std::move(picture));
}

DictionaryPtr TOpenImage::ArchiveTask() {
    if (m_file.IsNull()) return nullptr;
    DictionaryPtr dict = NewDictionary();
    dict->SetValue(Variant(QStringLiteral("Class:TOpenImage")), Variant(true));
    dict->SetValue(Variant(QStringLiteral("ParamF")), Variant(m_file.AbsolutePath()));
    return dict;
}

void TOpenImage::InitTaskWithArchive(const DictionaryPtr& dict) {
    if (!dict || !dict->HasKey(Variant(QStringLiteral("Class:TOpenImage")))) return;
    m_file = FolderItem(dict->Lookup(Variant(QStringLiteral("ParamF")), Variant(QString())).StringValue());
}
