#include "picedit/TOpenImage.h"

#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/KiriImgView.h"
#include "controls/KiriImgViewScaledCache.h"
#include "foundation/ErrMng.h"
#include "framework/DecoderWarnings.h"
#include "framework/ReadablePath.h"
#include "model/BasicFileInfo.h"
#include "model/TavraFile.h"
#include "platform/OSLib.h"
#include "settings/ArchiveService.h"

namespace {

const QString kOpenImageClass = QStringLiteral("TOpenImage");

// Bytes the reader may hold per pixel while it decodes (a 32-bit frame and its converted copy).
constexpr double kOpenDecodeBytesPerPixel = 8.0;

// The framework's own picture reading: Qt's reader turns the picture upright itself (the file's
// orientation, values outside 1 to 8 ignored) and an alpha channel becomes the picture's mask.
// The declared size is held against the program's pixel budget before anything is decoded.
PicturePtr OpenImageByReader(const FolderItem& file) {
    const ReadablePath source(file);
    QImageReader reader(source.Path());
    reader.setAutoTransform(true);
    if (!reader.canRead()) return nullptr;
    const int64_t budget = OSLib::PixelBudget();
    const QSize declared = reader.size();
    if (declared.isValid() && int64_t(declared.width()) * declared.height() > budget) return nullptr;
    const double limitMb = std::ceil(double(budget) * kOpenDecodeBytesPerPixel / (1024.0 * 1024.0));
    reader.setAllocationLimit(int(std::min(limitMb, double(std::numeric_limits<int>::max()))));
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull()) return nullptr;
    if (int64_t(decoded.width()) * decoded.height() > budget) return nullptr;
    return Picture::FromQImage(decoded);
}

}  // namespace

PicturePtr TOpenImage::OpenPicture(const FolderItem& file) {
    return UseFrameworkReader.load() ? OpenImageByReader(file) : OSLib::OpenAsPictureByCoreGraphics(file);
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
    PicturePtr picture = OpenPicture(m_file);
    SetProgress(100);
    if (!picture) {
        ErrMng::LogError(LogSender(), QStringLiteral("画像として読めません : ") + m_file.NativePath());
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
