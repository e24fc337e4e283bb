#pragma once
// The graphics exporters: one per Mac file type of the image format table that something here
// can write, each turning a picture into the bytes of its format.
//   "JPEG"                     libjpeg-turbo (JpegWriter), quality from the options (default 90),
//                              with the Exif, XMP, ICC profile and segments it is given
//                              (ExportMetadata; the other writers keep what their format can)
//   "PNGf", "TIFF", "BMP ", "BMPf", "WEBP"   Qt's image writers (TIFF and WebP through
//                              qt6-image-formats-plugins); PNG and TIFF also at 16 bits a
//                              component (EncodeDeep)
//   "GIFf", "TPIC", ".SGI", "8BPS"   Magick++ (ImageMagick 6): GIF, TGA, SGI, PSD
//   "PDF "                     QPdfWriter: one page of the picture's size (1 pixel = 1 point)
// "PICT", "qtif", "PNGT" (and every other type) have none: GetQTGraphicsExporter answers null and
// the callers refuse the save before anything is written.
//
// The exporter only encodes. Writing the file (through the program's atomic-save helper), reading
// the metadata of the file being replaced, and the checks around a save are the save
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
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>

class Picture;
class QWidget;

// What a new file keeps of the file it replaces or was made from, each writer as much as its
// format carries; empty parts are not written.
//   JPEG      all of it: the Exif and the XMP made true for the new picture (ExifRewrite,
//             XmpRewrite), the ICC profile (an RGB one) and the other segments as they are.
//   PNG       the ICC profile (iCCP), the text chunks, the XMP (iTXt) and the Exif (eXIf), both
//             made true for the new picture.
//   WebP      the ICC profile, the Exif and the XMP, made true likewise.
//   TIFF      the ICC profile, the Exif (an Exif and a GPS directory, the photo's own entries in
//             the first directory) and the XMP, made true likewise.
//   BMP, GIF, TGA, SGI, PSD, PDF   none: the pixels are turned into sRGB from the profile.
struct ExportMetadata {
    QByteArray exif;  // the Exif TIFF block (without "Exif\0\0")
    QByteArray icc;   // the whole ICC profile
    QByteArray xmp;   // the XMP packet (JPEG's APP1 without its namespace header)
    // JPEG's other APPn and COM segments, which no writer rewrites: the marker byte, then the
    // payload. Never the JFIF/JFXX APP0 (a stale thumbnail), Exif, XMP, APP2 (ICC chunks,
    // multi-picture offsets) or Adobe's APP14 (the encoder's own colour transform).
    QList<QByteArray> jpegSegments;
    // PNG's text chunks (tEXt, zTXt, iTXt but XMP's): keyword and text.
    QList<std::pair<QString, QString>> texts;

    bool IsEmpty() const {
        return exif.isEmpty() && icc.isEmpty() && xmp.isEmpty() && jpegSegments.isEmpty() && texts.isEmpty();
    }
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
    // Whether an edited picture of the type is written back over its file: an exporter writes the
    // type, and it is no page document (a PDF, which a one-page picture would replace). The one
    // rule for the picture window's save, the batch edits and the menus that offer them.
    static bool WritesBackOver(const QString& macType);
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
    // Whether Encode writes the Exif and XMP it is given (JPEG); every writer keeps the colours
    // the ICC profile gives (ExportMetadata).
    bool KeepsMetadata() const { return m_writer == Writer::Jpeg; }

    // Whether the format keeps transparency (all but JPEG and BMP). Encode lays a transparent
    // picture for the others on Picture::kShownBackdrop, the colour the picture views show
    // behind transparency.
    bool KeepsAlpha() const { return m_format != "jpeg" && m_format != "bmp"; }

    // Whether EncodeDeep keeps pixels deeper than a picture's 8 bits a component (PNG, TIFF).
    bool KeepsDeepPixels() const { return m_writer == Writer::Qt && (m_format == "png" || m_format == "tiff"); }

    // JPEG's quality, 0 to 100 (other exporters keep the default and ignore it).
    int Quality() const { return m_quality.load(); }
    void SetQuality(int quality);

    // Whether RequestSettings shows a dialog (JPEG only).
    bool HasSettingsDialog() const { return m_writer == Writer::Jpeg; }
    // The user's options for the next saves: the quality dialog for JPEG (the quality changes only
    // on OK), nothing for the others. False when the user cancelled. Main thread.
    bool RequestSettings(QWidget* parent = nullptr);
    QString SettingsDescription() const;

    // The picture in the exporter's format, upright as it is given, with what the format carries of
    // the metadata (ExportMetadata); a masked picture in a format without transparency on
    // Picture::kShownBackdrop (KeepsAlpha). JPEG: the picture's colours, the
    // Exif made true for the new picture (ExifRewrite: Orientation 1, the new pixel size, no
    // thumbnail; dropped when it cannot be), the XMP likewise (XmpRewrite), the ICC profile and the
    // other segments. Empty on failure (logged).
    QByteArray Encode(const Picture& picture, const ExportMetadata& metadata = ExportMetadata()) const;
    // A file's own pixels of 16 bits a component (RGBX64, RGBA64, Grayscale16), written at that
    // depth with the metadata as Encode writes it; the image's own texts and colour space are not
    // looked at. Empty (logged) for an exporter that does not KeepsDeepPixels.
    QByteArray EncodeDeep(const QImage& image, const ExportMetadata& metadata = ExportMetadata()) const;
    // Whether the format holds 16 bits a component (the formats EncodeDeep takes).
    static bool IsDeepFormat(QImage::Format format);

    // ---- For tests.
    // Answers RequestSettings instead of the dialog (the hook may change the exporter's options);
    // an empty hook shows the dialog again. Answers the previous hook. Main thread.
    using SettingsHook = std::function<bool(GraphicsExporter& exporter)>;
    static SettingsHook SetSettingsHook(SettingsHook hook);

    GraphicsExporter(const QString& macType, Writer writer, const QByteArray& format, const QString& extension);

private:
    // The bytes the encoder answers; empty with the encoder's reason (or the exception's) logged.
    QByteArray encodeLogged(const std::function<QByteArray(QString*)>& encode) const;

    QString m_macType;
    Writer m_writer;
    QByteArray m_format;
    QString m_extension;
    std::atomic<int> m_quality{kDefaultQuality};
};
