/*
 * Turns a picture into the bytes of an image file through QImageWriter and puts them on disk. A
 * Mac type is mapped to a format name and then to a writer format, and no exporter is made when
 * either step or Qt itself has no match. Saving encodes the whole picture in memory first, so a
 * failed encoding leaves the destination untouched. The settings hook is one per process, shared
 * by the exporters.
 */
#include "picedit/GraphicsExporter.h"

#include <QBuffer>
#include <QImageWriter>

#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "model/FileTypeMng.h"

namespace {
const QString kExporterSender = QStringLiteral("GraphicsExporter");

GraphicsExporter::SettingsHook& ExporterSettingsHook() {
    static GraphicsExporter::SettingsHook hook;
    return hook;
}

// The writer's format for a format name of the image table.
QByteArray ExporterWriterFormat(const QString& formatName) {
    if (formatName == QLatin1String("JPEG")) return QByteArrayLiteral("jpeg");
    if (formatName == QLatin1String("TIFF")) return QByteArrayLiteral("tiff");
    if (formatName == QLatin1String("PNG")) return QByteArrayLiteral("png");
    if (formatName == QLatin1String("BMP")) return QByteArrayLiteral("bmp");
    return QByteArray();
}
}  // namespace

GraphicsExporterPtr GraphicsExporter::GetQTGraphicsExporter(const QString& macType) {
    const QByteArray format = ExporterWriterFormat(FileTypeMng::GetFormatNameForMacType(macType));
    // Qt loads some writers as plugins (TIFF is one), so a mapped format can still be absent at
    // run time.
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) return nullptr;
    return std::make_shared<GraphicsExporter>(macType, format);
}

GraphicsExporter::GraphicsExporter(const QString& macType, const QByteArray& writerFormat)
    : m_macType(macType), m_format(writerFormat) {}

QString GraphicsExporter::DefaultExtension() const { return QString::fromLatin1(m_format); }

bool GraphicsExporter::RequestSettings() {
    // An empty std::function tests false, so without a hook the answer is true.
    if (const SettingsHook& hook = ExporterSettingsHook()) return hook(*this);
    return true;
}

QByteArray GraphicsExporter::Encode(const Picture& picture) const {
    if (picture.IsNull()) return QByteArray();
    // An opaque picture's ARGB32 pixels read as RGB32 unchanged: the writer gets them without a
    // converted copy of a large photo, and writes no alpha channel.
    const QImage& pixels = picture.Image();
    // The opaque case borrows the picture's pixels without owning them, so `image` must not
    // outlive `picture`.
    const QImage image = picture.HasMask()
                             ? picture.ToQImageWithAlpha()
                             : QImage(pixels.constBits(), pixels.width(), pixels.height(), pixels.bytesPerLine(),
                                      QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, m_format);
    if (m_format == "jpeg") writer.setQuality(90);
    if (!writer.write(image)) {
        ErrMng::LogError(kExporterSender, QStringLiteral("書き出せません(") + QString::fromLatin1(m_format) +
                                              QStringLiteral(") : ") + writer.errorString());
        return QByteArray();
    }
    return bytes;
}

bool GraphicsExporter::SavePicture(const PicturePtr& picture, const FolderItem& file) const {
    if (!picture || file.IsNull()) return false;
    const QByteArray bytes = Encode(*picture);
    if (bytes.isEmpty()) return false;
    if (!AtomicSave::WriteFile(file.NativePathBytes(), bytes).Ok()) return false;
    // `file` is const, so the type is set through a copy, once the new file is in place.
    FolderItem saved = file;
    saved.SetMacType(m_macType);
    return true;
}

GraphicsExporter::SettingsHook GraphicsExporter::SetSettingsHook(SettingsHook hook) {
    // The moved-from hook has an unspecified value until the next line assigns it.
    SettingsHook previous = std::move(ExporterSettingsHook());
    ExporterSettingsHook() = std::move(hook);
    return previous;
}
