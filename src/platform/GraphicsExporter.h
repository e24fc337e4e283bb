#pragma once
// The graphics exporters: one per Mac file type of the image format table that something here
// can write, each turning a picture into the bytes of its format.
//   "JPEG"                     libjpeg-turbo (JpegWriter), quality from the options (default 90),
//                              with the Exif and ICC profile it is given (ExportMetadata)
//   "PNGf", "TIFF", "BMP ", "BMPf", "WEBP"   Qt's image writers (TIFF and WebP through
//                              qt6-image-formats-plugins)
//   "GIFf", "TPIC", ".SGI", "8BPS"   Magick++ (ImageMagick 6): GIF, TGA, SGI, PSD
//   "PDF "                     QPdfWriter: one page of the picture's size (1 pixel = 1 point)
// "PICT", "qtif", "PNGT" (and every other type) have none: GetQTGraphicsExporter answers null and
// the callers refuse the save before anything is written.
//
// The exporter only encodes. Writing the file (through the program's atomic-save helper), reading
// the Exif and ICC profile of the file being replaced, and the checks around a save are the save
// step's (picedit's TSavePicture): those live in layers above this one.
//
// Options: only the JPEG exporter has any (its quality, 0 to 100), asked by RequestSettings in
// JpegQualityDialog. SettingsDescription is the exporter as text: the Mac type, then for JPEG
// ";quality=" and the number ("JPEG;quality=90", "PNGf", "BMP "); FromSettingsDescription makes
// the exporter again and answers null for anything it does not know or that is damaged.
//
// Threads: GetQTGraphicsExporter, FromSettingsDescription, the readers and Encode on any thread
// (the quality is atomic; Encode shares nothing between calls). RequestSettings and the hook on
// the main thread. An exporter may be shared by several save steps of one batch.
// Failure: Encode answers empty and logs through PlatformLog ("GraphicsExporter"); never throws.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class Picture;
class QWidget;

// What a JPEG keeps of the file it replaces or was made from: the Exif TIFF block (without
// "Exif\0\0") and the whole ICC profile; empty parts are not written.
struct ExportMetadata {
    QByteArray exif;
    QByteArray icc;
};

class GraphicsExporter;
using GraphicsExporterPtr = std::shared_ptr<GraphicsExporter>;

class GraphicsExporter {
public:
    enum class Writer { Jpeg, Qt, Magick, Pdf };

    static constexpr int kDefaultQuality = 90;

    // The exporter for the Mac type (letter case ignored, blanks kept: "BMP " is not "BMP");
    // null for a type nothing here writes.
    static GraphicsExporterPtr GetQTGraphicsExporter(const QString& macType);
    // The types that have an exporter, in the table's order.
    static QStringList WritableTypes();
    // The exporter a SettingsDescription names, with its options; null for an unknown type, an
    // option the type does not have, a value that is no whole number from 0 to 100, a repeated
    // option or any other damage.
    static GraphicsExporterPtr FromSettingsDescription(const QString& description);

    // The Mac type of the files it writes ("JPEG", "PNGf", "BMP "...), as the table spells it.
    QString OutputFileType() const { return m_macType; }
    QString MacType() const { return m_macType; }
    Writer WriterKind() const { return m_writer; }
    // The format's name as Qt's readers and the imaging module name it ("jpeg", "png", "tiff",
    // "bmp", "gif", "tga", "sgi", "psd", "pdf").
    QByteArray WriterFormat() const { return m_format; }
    // The format's usual extension, without the dot ("jpg", "png", "tif"...).
    QString DefaultExtension() const { return m_extension; }
    // Whether Encode writes the Exif and ICC profile it is given (JPEG).
    bool KeepsMetadata() const { return m_writer == Writer::Jpeg; }

    // JPEG's quality, 0 to 100 (other exporters keep the default and ignore it).
    int Quality() const { return m_quality.load(); }
    void SetQuality(int quality);

    // Whether RequestSettings shows a dialog (JPEG only).
    bool HasSettingsDialog() const { return m_writer == Writer::Jpeg; }
    // The user's options for the next saves: the quality dialog for JPEG (the quality changes only
    // on OK), nothing for the others. False when the user cancelled. Main thread.
    bool RequestSettings(QWidget* parent = nullptr);
    QString SettingsDescription() const;

    // The picture in the exporter's format, upright as it is given. JPEG: the picture's colours
    // (a masked picture on white), the Exif made true for the new picture (ExifRewrite: Orientation
    // 1, the new pixel size, no thumbnail; dropped when it cannot be) and the ICC profile. Empty on
    // failure (logged).
    QByteArray Encode(const Picture& picture, const ExportMetadata& metadata = ExportMetadata()) const;

    // ---- For tests.
    // Answers RequestSettings instead of the dialog (the hook may change the exporter's options);
    // an empty hook shows the dialog again. Answers the previous hook. Main thread.
    using SettingsHook = std::function<bool(GraphicsExporter& exporter)>;
    static SettingsHook SetSettingsHook(SettingsHook hook);

    GraphicsExporter(const QString& macType, Writer writer, const QByteArray& format, const QString& extension);

private:
    QString m_macType;
    Writer m_writer;
    QByteArray m_format;
    QString m_extension;
    std::atomic<int> m_quality{kDefaultQuality};
};
