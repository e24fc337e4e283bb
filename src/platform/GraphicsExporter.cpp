/*
 * One constant table ties a Mac file type to a writer kind, a format name and an extension;
 * lookups scan it and build a new exporter from the matching row, and the description parser goes
 * through the same lookup before it applies options. Encode and EncodeDeep choose a function of
 * GraphicsExporterWriters and run it inside encodeLogged, where an exception or an empty result
 * becomes a log line and an empty answer. What changes after construction is the quality, clamped
 * at each store, and the process-wide settings hook, which RequestSettings asks before it thinks
 * of a dialog.
 */
#include "platform/GraphicsExporter.h"

#include <QImage>

#include <array>
#include <cmath>
#include <limits>

#include "framework/Format.h"
#include "framework/Hook.h"
#include "framework/Picture.h"
#include "platform/GraphicsExporterWriters.h"
#include "platform/JpegQualityDialog.h"
#include "platform/PlatformLog.h"

namespace {

const QString kExporterSender = QStringLiteral("GraphicsExporter");
// A description longer than this is no description the program wrote.
constexpr int kExporterMaxDescription = 256;

struct ExporterRow {
    const char* macType;
    GraphicsExporter::Writer writer;
    const char* format;
    const char* extension;
};

// A new row is at once found by type, listed by WritableTypes and, unless its writer is Pdf,
// accepted by WritesBackOver. Trailing blanks belong to the key. The format text matters too:
// KeepsAlpha and KeepsDeepPixels compare it.
constexpr std::array<ExporterRow, 11> kExporterRows = {{
    {"JPEG", GraphicsExporter::Writer::Jpeg, "jpeg", "jpg"},
    {"PNGf", GraphicsExporter::Writer::Qt, "png", "png"},
    {"TIFF", GraphicsExporter::Writer::Qt, "tiff", "tif"},
    {"BMP ", GraphicsExporter::Writer::Qt, "bmp", "bmp"},
    {"BMPf", GraphicsExporter::Writer::Qt, "bmp", "bmp"},
    {"GIFf", GraphicsExporter::Writer::Magick, "gif", "gif"},
    {"TPIC", GraphicsExporter::Writer::Magick, "tga", "tga"},
    {".SGI", GraphicsExporter::Writer::Magick, "sgi", "sgi"},
    {"8BPS", GraphicsExporter::Writer::Magick, "psd", "psd"},
    {"PDF ", GraphicsExporter::Writer::Pdf, "pdf", "pdf"},
    {"WEBP", GraphicsExporter::Writer::Qt, "webp", "webp"},
}};

// Built on first use, so it is ready even for a caller that runs during static initialisation.
Hook<GraphicsExporter::SettingsHook>& ExporterSettingsHook() {
    static Hook<GraphicsExporter::SettingsHook> hook;
    return hook;
}

}  // namespace

GraphicsExporter::GraphicsExporter(const QString& macType, Writer writer, const QByteArray& format, const QString& extension)
    : m_macType(macType), m_writer(writer), m_format(format), m_extension(extension) {}

GraphicsExporterPtr GraphicsExporter::GetQTGraphicsExporter(const QString& macType) {
    for (const ExporterRow& row : kExporterRows) {
        if (macType.compare(QLatin1String(row.macType), Qt::CaseInsensitive) != 0) continue;
        // The row's spelling goes in, not the caller's: "jpeg" gives an exporter whose type and
        // description say "JPEG".
        return std::make_shared<GraphicsExporter>(QLatin1String(row.macType), row.writer, QByteArray(row.format),
                                                  QLatin1String(row.extension));
    }
    return nullptr;
}

bool GraphicsExporter::WritesBackOver(const QString& macType) {
    for (const ExporterRow& row : kExporterRows)
        if (macType.compare(QLatin1String(row.macType), Qt::CaseInsensitive) == 0) return row.writer != Writer::Pdf;
    return false;
}

QStringList GraphicsExporter::WritableTypes() {
    QStringList types;
    for (const ExporterRow& row : kExporterRows) types << QLatin1String(row.macType);
    return types;
}

GraphicsExporterPtr GraphicsExporter::FromSettingsDescription(const QString& description) {
    if (description.isEmpty() || description.size() > kExporterMaxDescription) return nullptr;
    const QStringList parts = description.split(QLatin1Char(';'));
    // The type comes first because the options are judged by the writer it selects.
    GraphicsExporterPtr exporter = GetQTGraphicsExporter(parts.first());
    if (!exporter) return nullptr;
    bool hadQuality = false;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        // Refuses a part without "=" (-1) and one with an empty key (0); a trailing semicolon, as
        // in "JPEG;", leaves an empty part and fails here.
        if (equals <= 0) return nullptr;
        const QString key = part.left(equals);
        const QString text = part.mid(equals + 1);
        if (exporter->m_writer != Writer::Jpeg || key.compare(QLatin1String("quality"), Qt::CaseInsensitive) != 0 ||
            hadQuality)
            return nullptr;
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (!ok) return nullptr;
        // Read as a double and compared after conversion, so "90" and "9e1" both give 90, while
        // 90.5 differs from any integer and is refused.
        const int32_t quality = SaturatedInt32(number);
        if (double(quality) != number && !std::isnan(number)) return nullptr;  // a fraction or out of Int32
        // Checked before SetQuality, which would quietly turn 150 into 100 instead of refusing it.
        if (quality < 0 || quality > 100) return nullptr;
        exporter->SetQuality(quality);
        hadQuality = true;
    }
    return exporter;
}

void GraphicsExporter::SetQuality(int quality) { m_quality.store(quality < 0 ? 0 : quality > 100 ? 100 : quality); }

bool GraphicsExporter::RequestSettings(QWidget* parent) {
    // The hook's answer stands for every type, also those without a dialog.
    if (const SettingsHook& hook = ExporterSettingsHook().Get()) return hook(*this);
    // Nothing to ask counts as agreement, so the caller goes on with the save.
    if (!HasSettingsDialog()) return true;
    JpegQualityDialog dialog(Quality(), parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    SetQuality(dialog.Quality());
    return true;
}

QString GraphicsExporter::SettingsDescription() const {
    if (m_writer == Writer::Jpeg) return m_macType + QStringLiteral(";quality=") + QString::number(Quality());
    return m_macType;
}

bool GraphicsExporter::IsDeepFormat(QImage::Format format) {
    return format == QImage::Format_RGBX64 || format == QImage::Format_RGBA64 ||
           format == QImage::Format_RGBA64_Premultiplied || format == QImage::Format_Grayscale16;
}

QByteArray GraphicsExporter::encodeLogged(const std::function<QByteArray(QString*)>& encode) const {
    QString error;
    QByteArray bytes;
    try {
        bytes = encode(&error);
    } catch (const std::exception& e) {
        bytes.clear();
        error = QString::fromLocal8Bit(e.what());
    }
    // Empty bytes are the sole sign of failure: an error text that comes with bytes is dropped.
    if (bytes.isEmpty())
        PlatformLog::LogError(kExporterSender, QStringLiteral("書き出せません(") + m_macType + QStringLiteral(") : ") +
                                                   (error.isEmpty() ? QStringLiteral("原因不明") : error));
    return bytes;
}

QByteArray GraphicsExporter::Encode(const Picture& picture, const ExportMetadata& metadata) const {
    // Turned away before encodeLogged, so an empty picture leaves no log line.
    if (picture.IsNull() || picture.Width() <= 0 || picture.Height() <= 0) return QByteArray();
    return encodeLogged([&](QString* error) {
        switch (m_writer) {
        case Writer::Jpeg: return GraphicsExporterWriters::Jpeg(picture, Quality(), metadata, error);
        case Writer::Qt: return GraphicsExporterWriters::QtWriter(picture, m_format, metadata, error);
        case Writer::Magick: return GraphicsExporterWriters::Magick(picture, m_format, metadata, error);
        case Writer::Pdf: return GraphicsExporterWriters::Pdf(picture, metadata, error);
        }
        // Reached only by a value outside the enumerators; encodeLogged then reports an unknown
        // cause.
        return QByteArray();
    });
}

QByteArray GraphicsExporter::EncodeDeep(const QImage& image, const ExportMetadata& metadata) const {
    return encodeLogged([&](QString* error) {
        // Tested inside the lambda so that a refusal is logged with its own reason.
        if (!KeepsDeepPixels()) {
            *error = QStringLiteral("no deep pixels in this format");
            return QByteArray();
        }
        if (image.isNull() || !IsDeepFormat(image.format())) {
            *error = QStringLiteral("no deep pixels given");
            return QByteArray();
        }
        // No switch on the writer is needed: KeepsDeepPixels has already required Writer::Qt.
        return GraphicsExporterWriters::QtWriterImage(image, m_format, metadata, error);
    });
}

GraphicsExporter::SettingsHook GraphicsExporter::SetSettingsHook(SettingsHook hook) {
    return ExporterSettingsHook().Set(std::move(hook));
}
