/*
 * Decides whether an edited picture may go back over its file, builds the steps that save it,
 * words the messages for a refusal or failure, and picks the pixels that are encoded.
 * MakeFileSaveSteps wraps MakeSaveSteps for the case where one file is source, destination and
 * origin of the metadata. The comparing functions read a file again and hold its pixels against
 * the picture; Encode uses DeepPixelsOf this way, so that samples of more than 8 bits are taken
 * from a file only while they still match what was edited. No state is kept between calls.
 */
#include "picedit/PicEditSave.h"

#include <cstdlib>

#include "imaging/Imaging.h"
#include "model/FileTypeMng.h"
#include "picedit/TOpenImage.h"
#include "picedit/TSavePicture.h"

namespace PicEditSave {

// Existence is settled before the lock and the permission are asked about, so a vanished file is
// reported as Missing and not as locked.
Refusal CheckOverwrite(const FolderItem& file) {
    if (file.IsNull() || !file.Exists()) return Refusal::Missing;
    if (file.Locked() || !file.IsWriteable()) return Refusal::LockedOrNotWritable;
    return Refusal::None;
}

QString RefusalTitle() { return QStringLiteral("上書き保存ができません"); }

// The switch has no default: a value outside the enumeration falls through to the empty text at
// the end, the same answer as None.
QString RefusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::None: return QString();
    case Refusal::Missing:
        return QStringLiteral("このファイルは見つからないため上書きする事ができません。\r"
                              "「別名で保存」を使って他の場所に保存して下さい。");
    case Refusal::LockedOrNotWritable:
        return QStringLiteral("このファイルはロックされているか書き込みに必要な権限がないため上書きする事ができません。\r"
                              "「別名で保存」を使って他の場所に保存して下さい。");
    }
    return QString();
}

// The file's own type wins; the fallback counts only when the lookup gives an empty one. With an
// empty fallback the answer can be empty too.
QString TypeFor(const FolderItem& file, const QString& fallbackType) {
    const QString type = FileTypeMng::GetImgFileMacType(file);
    return type.isEmpty() ? fallbackType : type;
}

GraphicsExporterPtr ExporterFor(const FolderItem& file, const QString& fallbackType) {
    return GraphicsExporter::GetQTGraphicsExporter(TypeFor(file, fallbackType));
}

// Takes no fallback type, so only what the file itself is can allow writing over it. The result is
// null for a type that is not written back over, and callers must test for that.
GraphicsExporterPtr SaveOverExporterFor(const FolderItem& file) {
    const QString type = TypeFor(file);
    return GraphicsExporter::WritesBackOver(type) ? GraphicsExporter::GetQTGraphicsExporter(type) : nullptr;
}

bool SavesOver(const FolderItem& file) {
    // The loose picture test is a known type, which TypeFor answers (empty when unknown).
    return !file.IsNull() && GraphicsExporter::WritesBackOver(TypeFor(file));
}

QString CannotSaveTitle() { return QStringLiteral("画像を保存できません"); }

QString NoExporterText(const QString& macType) {
    return macType + QStringLiteral("形式の画像ファイルを生成する事ができません。\r"
                                    "「書き出し」を利用して他の形式で保存してみて下さい。");
}

QString FailureText(const FolderItem& destination, int32_t code) {
    QString why;
    switch (code) {
    case Task::ErrNoDrawablePicture: why = QStringLiteral("保存する画像がありません。"); break;
    case Task::ErrDestinationLocked: why = QStringLiteral("保存先がロックされています。"); break;
    case Task::ErrFileMissing: why = QStringLiteral("保存先が見つかりません。"); break;
    case Task::ErrDestinationNotWritable: why = QStringLiteral("保存先に書き込めません。"); break;
    // An unlisted code is shown as its number, so the cause can still be traced: were 7 such a
    // code, the message would end in （エラーコード：7）.
    default: why = QStringLiteral("（エラーコード：") + QString::number(code) + QStringLiteral("）"); break;
    }
    return FailureText(destination, why);
}

QString FailureText(const FolderItem& destination, const QString& why) {
    return QStringLiteral("「") + destination.DisplayName() + QStringLiteral("」を保存できませんでした。") + why;
}

// The steps are stored in the order source, edit, save, and a null source or edit is left out, so
// the list can hold the save step alone. That step is shared between the list and `save`, which
// lets a caller go on configuring it after this returns.
SaveSteps MakeSaveSteps(const TaskPtr& source, const TaskPtr& edit, const FolderItem& destination,
                        const GraphicsExporterPtr& exporter, const FolderItem& metadataSource) {
    SaveSteps made;
    if (source) made.steps.push_back(source);
    if (edit) made.steps.push_back(edit);
    made.save = std::make_shared<TSavePicture>(nullptr, destination, exporter);
    made.save->SetMetadataSource(metadataSource);
    made.steps.push_back(made.save);
    return made;
}

SaveSteps MakeFileSaveSteps(const FolderItem& file, const TaskPtr& edit, const GraphicsExporterPtr& exporter) {
    // The new file takes the original's place: a file cut short keeps what it still holds.
    auto source = std::make_shared<TOpenImage>(file);
    source->SetCutShort(Imaging::CutShort::Refuse);
    SaveSteps made = MakeSaveSteps(source, edit, file, exporter, file);
    // A file converted to another format is named by the format table ("tif", as the export names
    // its copies).
    if (exporter) made.save->SetNameExtension(FileTypeMng::GetImgExtensionForMacType(exporter->MacType()));
    return made;
}

// A null picture equals nothing, not even another null one. A masked and an unmasked picture
// differ even if the mask is opaque throughout.
bool SamePicture(const Picture& a, const Picture& b) {
    if (a.IsNull() || b.IsNull()) return false;
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    if (a.HasMask() != b.HasMask()) return false;
    if (a.HasMask()) {
        // Transparent parts too: the same alpha and colour everywhere.
        return a.ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32) ==
               b.ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32);
    }
    // Opaque pictures: the colour of every pixel (the alpha byte is never written).
    const auto rgb = [](const QImage& image) {
        // Both accepted formats hold 32-bit pixels laid out as QRgb, which the row pointers below
        // depend on; anything else is converted first.
        return image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32
                   ? image
                   : image.convertToFormat(QImage::Format_RGB32);
    };
    const QImage left = rgb(a.Image());
    const QImage right = rgb(b.Image());
    for (int y = 0; y < left.height(); ++y) {
        const QRgb* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const QRgb* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        // XOR leaves set bits where two pixels differ, and the mask drops the alpha byte: FF102030
        // against 00102030 gives FF000000, masked to 0, so they count as equal.
        for (int x = 0; x < left.width(); ++x)
            if ((l[x] ^ r[x]) & 0x00FFFFFFu) return false;
    }
    return true;
}

// True means the file already shows this picture in the writer's format. The header is compared
// first, with the pixel limit lifted, so a file in another format is never opened as a picture
// here.
bool FileHoldsPicture(const FolderItem& file, const Picture& picture, const QByteArray& writerFormat) {
    if (file.IsNull() || picture.IsNull() || writerFormat.isEmpty() || !file.Exists() || file.Directory()) return false;
    // Another format in the file: writing changes what the file is.
    if (Imaging::Header(file, DecodeLimits{INT64_MAX, nullptr}).formatName != writerFormat) return false;
    const PicturePtr held = TOpenImage::OpenPicture(file);
    return held && SamePicture(*held, picture);
}

// Returns a null image whenever the file cannot stand in for the picture. Depth and size are
// checked from the header, which spares files of 8 bits or less a full decode.
QImage DeepPixelsOf(const FolderItem& file, const Picture& picture) {
    if (file.IsNull() || picture.IsNull() || !file.Exists() || file.Directory()) return QImage();
    DecodeLimits limits;  // the program's pixel budget
    const Imaging::HeaderInfo header = Imaging::Header(file, limits);
    if (header.status != Imaging::Status::Ok || header.bitsPerSample <= 8) return QImage();
    if (header.size != QSize(picture.Width(), picture.Height())) return QImage();
    // One decode supplies both the 8-bit image compared below and the deep image returned.
    Imaging::Request request;
    request.pixels = Imaging::Pixels::Straight;
    request.keepDeep = true;
    const Imaging::Decoded decoded = Imaging::Full(file, request, limits);
    const QImage& deep = decoded.deep;
    if (!decoded.Whole() || deep.isNull() || deep.size() != QSize(picture.Width(), picture.Height())) return QImage();
    // The same picture: every component within the rounding of 16 bits to 8, the colours
    // compared where a pixel shows at all.
    const QImage mine = picture.ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32);
    const QImage theirs = decoded.image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < mine.height(); ++y) {
        const QRgb* m = reinterpret_cast<const QRgb*>(mine.constScanLine(y));
        const QRgb* t = reinterpret_cast<const QRgb*>(theirs.constScanLine(y));
        for (int x = 0; x < mine.width(); ++x) {
            // A difference of one level is allowed because reductions to 8 bits can disagree: the
            // 16-bit value 4848 becomes 18 by its high byte but 19 by rounding 4848 / 257. Two
            // levels mean another picture.
            if (std::abs(qAlpha(m[x]) - qAlpha(t[x])) > 1) return QImage();
            if (qAlpha(m[x]) == 0 && qAlpha(t[x]) == 0) continue;
            if (std::abs(qRed(m[x]) - qRed(t[x])) > 1 || std::abs(qGreen(m[x]) - qGreen(t[x])) > 1 ||
                std::abs(qBlue(m[x]) - qBlue(t[x])) > 1)
                return QImage();
        }
    }
    return deep;
}

// The source is read only when the exporter keeps deep pixels and the picture carries none, and it
// must then still hold its old content. Without a deep match the 8-bit picture is encoded.
QByteArray Encode(const GraphicsExporter& exporter, const Picture& picture, const ExportMetadata& metadata,
                  const FolderItem& source) {
    if (exporter.KeepsDeepPixels()) {
        // The picture's own deep pixels (kept from its file through the edits that keep them),
        // else the source file's when they are the picture.
        QImage deep = picture.DeepPixels();
        if (deep.isNull()) deep = DeepPixelsOf(source, picture);
        if (!deep.isNull()) return exporter.EncodeDeep(deep, metadata);
    }
    return exporter.Encode(picture, metadata);
}

}  // namespace PicEditSave
