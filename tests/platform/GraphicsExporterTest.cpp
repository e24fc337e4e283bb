// The graphics exporters write what they promise: every writable Mac type gives a file its
// format's readers read back at the picture's size and colours; the types nothing writes have no
// exporter; the JPEG keeps the photo's Exif made true for the new picture (camera kept, Orientation
// 1, the new size, no old thumbnail) and its ICC profile; the options come back from their text
// and damaged texts give no exporter; the quality dialog sets the quality only on OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <Magick++.h>
#if __has_include(<QtPdf/QPdfDocument>)
#include <QtPdf/QPdfDocument>
#define TAVRA_TEST_HAS_QTPDF 1
#endif

#include <memory>
#include <vector>

#include "ExifBuilder.h"
#include "framework/Picture.h"
#include "platform/ContainerMetadata.h"
#include "platform/GraphicsExporter.h"
#include "platform/JpegQualityDialog.h"
#include "platform/PlatformLog.h"
#include "platform/exif/JpegMarkers.h"
#include "platform/exif/TiffReader.h"

namespace {

// Red left half, blue right half.
PicturePtr ExporterHalves(int w, int h) {
    // The border is at w / 2 rounded down: at width 37, columns 0 to 17 are red and 18 to 36 blue.
    // Samples a few pixels in from either edge stay clear of the blur a lossy format makes there.
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, x < w / 2 ? qRgb(220, 30, 30) : qRgb(30, 30, 220));
    return Picture::FromQImage(image);
}

// What Magick++ reads of the bytes: format, size and two pixels (8-bit).
struct ExporterReadBack {
    // After a failed read these keep their defaults: an empty name, an invalid size and invalid
    // colours. The caller's comparison of the size then fails as well.
    std::string magick;
    QSize size;
    QColor left, right;
};

// `hint`: the format, for those without a signature of their own (TGA).
ExporterReadBack ExporterMagickRead(const QByteArray& bytes, const char* hint) {
    ExporterReadBack back;
    try {
        Magick::Blob blob(bytes.constData(), size_t(bytes.size()));
        Magick::Image image;
        // Without this Magick++ throws mere warnings as exceptions too, and a readable file with a
        // remark about it would count as unreadable.
        image.quiet(true);
        // Has to come before read(), which takes the decoder from it when the bytes themselves do
        // not tell the format.
        if (hint) image.magick(hint);
        image.read(blob);
        back.magick = image.magick();
        back.size = QSize(int(image.columns()), int(image.rows()));
        const auto at = [&](int x, int y) {
            unsigned char rgb[3] = {0, 0, 0};
            // Despite its name this write() copies pixels out of the image into memory. CharPixel
            // scales them to 0..255 whatever depth Magick++ works in, so the results compare
            // directly with QColor values.
            image.write(x, y, 1, 1, "RGB", Magick::CharPixel, rgb);
            return QColor(rgb[0], rgb[1], rgb[2]);
        };
        // Both samples lie three pixels in from their side at half height: for 37 x 23 they are
        // (2, 11) and (34, 11).
        back.left = at(2, back.size.height() / 2);
        back.right = at(back.size.width() - 3, back.size.height() / 2);
    } catch (const Magick::Exception& e) {
        // Records a failure but does not end the test, so the caller still receives what was read
        // so far and the other formats are still tried.
        ADD_FAILURE() << "Magick++ cannot read it back: " << e.what();
    }
    return back;
}

// The limit holds for each channel by itself and is inclusive, so a tolerance of 0 asks for equal
// red, green and blue. Alpha is not compared.
bool ExporterNear(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Collects the platform's error rows for a scope.
class ExporterLog {
public:
    // The logger is global and the lambda keeps `this`, so the object has to stay in place for as
    // long as it is installed. The logger found here is kept for the destructor to put back.
    ExporterLog() {
        m_previous = PlatformLog::SetErrorLogger(
            [this](const QString& sender, const QString& message) { rows << sender + QStringLiteral(" | ") + message; });
    }
    // Puts back the logger that was there before. Two such objects have to end in the reverse
    // order of their making, or the wrong logger stays behind.
    ~ExporterLog() { PlatformLog::SetErrorLogger(std::move(m_previous)); }
    QStringList rows;

private:
    PlatformLog::ErrorLogger m_previous;
};

class GraphicsExporterTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, since Magick++ has to be initialised before it
    // reads anything.
    static void SetUpTestSuite() { Magick::InitializeMagick(nullptr); }
};

TEST_F(GraphicsExporterTest, EveryWritableTypeReadsBackAtItsSizeAndColours) {
    struct Case {
        const char* type;
        const char* magick;  // what Magick++ finds in the bytes; empty for PDF
        const char* format;
        const char* extension;
        int tolerance;  // colour error of the format (GIF's palette, JPEG's compression)
    };
    // Tolerance 0 marks the formats that must give the exact colours back. The two BMP types are
    // separate rows because each has to return its own type while sharing format and extension.
    const std::vector<Case> cases = {
        {"JPEG", "JPEG", "jpeg", "jpg", 24}, {"PNGf", "PNG", "png", "png", 0},  {"TIFF", "TIFF", "tiff", "tif", 0},
        {"BMP ", "BMP", "bmp", "bmp", 0},    {"BMPf", "BMP", "bmp", "bmp", 0},  {"GIFf", "GIF", "gif", "gif", 8},
        {"TPIC", "TGA", "tga", "tga", 0},    {".SGI", "SGI", "sgi", "sgi", 0},  {"8BPS", "PSD", "psd", "psd", 0},
        {"PDF ", "", "pdf", "pdf", 0},       {"WEBP", "WEBP", "webp", "webp", 24},
    };
    // Catches a type added to the writable ones without a row here; the loop alone would never
    // notice it.
    EXPECT_EQ(GraphicsExporter::WritableTypes().size(), qsizetype(cases.size()));
    // The sides are odd and unequal, so swapped sides or a width rounded to even shows up in the
    // size. At three bytes a pixel a row has 111 bytes, which is not a multiple of four, so row
    // padding matters as well.
    const PicturePtr picture = ExporterHalves(37, 23);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const GraphicsExporterPtr exporter = GraphicsExporter::GetQTGraphicsExporter(QString::fromLatin1(c.type));
        ASSERT_TRUE(exporter);
        EXPECT_EQ(exporter->OutputFileType(), QString::fromLatin1(c.type));
        EXPECT_EQ(exporter->WriterFormat(), QByteArray(c.format));
        EXPECT_EQ(exporter->DefaultExtension(), QString::fromLatin1(c.extension));
        // True for JPEG alone, although the next test finds the ICC profile in PNG, TIFF and WebP
        // too. This flag therefore does not tell whether a format carries a profile.
        EXPECT_EQ(exporter->KeepsMetadata(), std::string(c.type) == "JPEG");
        const QByteArray bytes = exporter->Encode(*picture);
        ASSERT_FALSE(bytes.isEmpty());
        if (std::string(c.type) == "PDF ") {
            EXPECT_TRUE(bytes.startsWith("%PDF-"));
#ifdef TAVRA_TEST_HAS_QTPDF
            // Declared before the document, so it is destroyed after it: QPdfDocument reads from
            // the device it was given. It also has to be open for reading before load().
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QPdfDocument pdf;
            pdf.load(&buffer);
            // A document that failed to load has no pages, so this covers the loading as well. It
            // ends the test before a page that is not there is rendered.
            ASSERT_EQ(pdf.pageCount(), 1);
            // One point of the page for one pixel of the picture.
            EXPECT_EQ(pdf.pagePointSize(0).toSize(), QSize(37, 23));
            // Rendered at one pixel a point, so the samples are the same places as in the other
            // formats. Their tolerance is a fixed 24 and not the row's 0.
            const QImage page = pdf.render(0, QSize(37, 23));
            EXPECT_TRUE(ExporterNear(page.pixelColor(2, 11), QColor(220, 30, 30), 24));
            EXPECT_TRUE(ExporterNear(page.pixelColor(34, 11), QColor(30, 30, 220), 24));
#endif
            // What follows is for raster formats. The empty name in the PDF row would match any
            // format in the prefix test below.
            continue;
        }
        const bool tga = std::string(c.type) == "TPIC";  // TGA files carry no signature
        const ExporterReadBack back = ExporterMagickRead(bytes, tga ? "TGA" : nullptr);
        // rfind() with position 0 can only match at the start, which makes it a prefix test:
        // "BMP3" gives 0 for "BMP", and a name that starts otherwise gives npos.
        EXPECT_EQ(back.magick.rfind(c.magick, 0), 0u) << back.magick;  // "BMP3" is a BMP
        EXPECT_EQ(back.size, QSize(37, 23));
        EXPECT_TRUE(ExporterNear(back.left, QColor(220, 30, 30), c.tolerance)) << back.left.name().toStdString();
        EXPECT_TRUE(ExporterNear(back.right, QColor(30, 30, 220), c.tolerance)) << back.right.name().toStdString();
        // Qt's readers (with the image-format plug-ins) read the formats they know the same.
        QBuffer buffer;
        // The buffer need not be opened here: QImageReader opens a closed device itself.
        buffer.setData(bytes);
        QImageReader reader(&buffer, tga ? QByteArray("tga") : QByteArray());
        // A Qt without the plug-in for a format skips this check instead of failing, as the
        // Magick++ read above has already tested the file.
        if (reader.canRead()) {
            EXPECT_EQ(reader.size(), QSize(37, 23));
        }
    }
}

// An Adobe RGB picture keeps its colours in every format: the formats that carry a profile get
// it over the same pixels, the others get the pixels turned into sRGB.
TEST_F(GraphicsExporterTest, EveryWritableTypeKeepsTheColoursOfTheProfile) {
    const QColor colour(60, 170, 70);
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(colour);
    // Only labels the pixel as Adobe RGB and leaves its numbers alone. The conversion on the next
    // line changes the numbers, which gives the value expected from formats that carry no profile.
    one.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    const QColor srgb = one.convertedToColorSpace(QColorSpace(QColorSpace::SRgb)).pixelColor(0, 0);
    // The comparison below allows 4 a channel, so one written colour could match both readings
    // only if they were at most 8 apart. More than 10 on some channel rules that out, and each row
    // can tell embedding from converting.
    ASSERT_FALSE(ExporterNear(colour, srgb, 10)) << "the two readings of the colour differ";
    // The picture is made from an image without a colour space, so the profile reaches the
    // exporter through the metadata alone. One flat colour keeps the JPEG and WebP loss small
    // enough for the narrow tolerance.
    QImage image(16, 12, QImage::Format_ARGB32);
    image.fill(colour);
    const PicturePtr picture = Picture::FromQImage(image);
    ExportMetadata metadata;
    metadata.icc = QColorSpace(QColorSpace::AdobeRgb).iccProfile();
    const struct {
        const char* type;
        // True where the pixels stay as they are and the profile goes with them, false where the
        // pixels are converted to sRGB.
        bool embeds;
    } cases[] = {{"JPEG", true},  {"PNGf", true},  {"TIFF", true},  {"WEBP", true},  {"BMP ", false}, {"BMPf", false},
                 {"GIFf", false}, {"TPIC", false}, {".SGI", false}, {"8BPS", false}, {"PDF ", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const GraphicsExporterPtr exporter = GraphicsExporter::GetQTGraphicsExporter(QLatin1String(c.type));
        ASSERT_TRUE(exporter);
        const QByteArray bytes = exporter->Encode(*picture, metadata);
        ASSERT_FALSE(bytes.isEmpty());
        QColor written;
        if (std::string(c.type) == "PDF ") {
#ifdef TAVRA_TEST_HAS_QTPDF
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QPdfDocument pdf;
            pdf.load(&buffer);
            ASSERT_EQ(pdf.pageCount(), 1);
            written = pdf.render(0, QSize(16, 12)).pixelColor(8, 6);
#else
            continue;
#endif
        } else {
            written = ExporterMagickRead(bytes, std::string(c.type) == "TPIC" ? "TGA" : nullptr).left;
        }
        // The values compared are the stored ones, for Magick++ does not apply a profile on
        // reading. Where it is embedded they must still be (60, 170, 70), and converting them as
        // well would shift the colour twice.
        EXPECT_TRUE(ExporterNear(written, c.embeds ? colour : srgb, 4)) << written.name().toStdString();
        // Unlike the read-back test, this needs Qt to read all four embedding formats. Without a
        // plug-in for one of them fromData() gives a null image, which has no colour space, and
        // the check fails.
        if (c.embeds) EXPECT_EQ(QImage::fromData(bytes).colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
    }
}

TEST_F(GraphicsExporterTest, TypesNothingWritesHaveNoExporter) {
    // "BMP" fails because the type is "BMP " with its space: all four characters count. A full
    // settings text is not a type either; FromSettingsDescription() is the one that takes it.
    for (const char* type : {"PICT", "qtif", "PNGT", "PNTG", "EPS ", "BMP", "", "JPEG;quality=90"})
        EXPECT_FALSE(GraphicsExporter::GetQTGraphicsExporter(QString::fromLatin1(type))) << type;
    // Letter case is ignored, the table's spelling kept.
    const GraphicsExporterPtr lower = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("pngf"));
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->OutputFileType(), QStringLiteral("PNGf"));
}

TEST_F(GraphicsExporterTest, TheOptionsComeBackFromTheirTextAndDamagedTextsGiveNone) {
    struct Case {
        QString text;
        const char* type;  // nullptr: no exporter
        int quality;
    };
    // Where the text names no quality, the 90 is the default. Both ends of 0 to 100 are accepted,
    // while a value just outside, a fraction, a repeated or unknown option and an overlong text
    // each refuse the whole text instead of being corrected.
    const std::vector<Case> cases = {
        {QStringLiteral("JPEG;quality=90"), "JPEG", 90},
        {QStringLiteral("JPEG;quality=35"), "JPEG", 35},
        {QStringLiteral("JPEG"), "JPEG", 90},
        {QStringLiteral("jpeg;QUALITY=70"), "JPEG", 70},
        {QStringLiteral("JPEG;quality=0"), "JPEG", 0},
        {QStringLiteral("JPEG;quality=100"), "JPEG", 100},
        {QStringLiteral("JPEG;quality=nan"), "JPEG", 0},  // not a number reads as 0
        {QStringLiteral("PNGf"), "PNGf", 90},
        {QStringLiteral("BMP "), "BMP ", 90},
        {QStringLiteral("PDF "), "PDF ", 90},
        {QString(), nullptr, 0},
        {QStringLiteral("PICT"), nullptr, 0},
        {QStringLiteral("BMP"), nullptr, 0},
        {QStringLiteral("JPEG;quality=101"), nullptr, 0},
        {QStringLiteral("JPEG;quality=-1"), nullptr, 0},
        {QStringLiteral("JPEG;quality=90.5"), nullptr, 0},
        {QStringLiteral("JPEG;quality=1e300"), nullptr, 0},
        {QStringLiteral("JPEG;quality=inf"), nullptr, 0},
        {QStringLiteral("JPEG;quality=abc"), nullptr, 0},
        {QStringLiteral("JPEG;quality="), nullptr, 0},
        {QStringLiteral("JPEG;quality"), nullptr, 0},
        {QStringLiteral("JPEG;=90"), nullptr, 0},
        {QStringLiteral("JPEG;"), nullptr, 0},
        {QStringLiteral("JPEG;quality=90;quality=80"), nullptr, 0},
        {QStringLiteral("JPEG;size=3"), nullptr, 0},
        {QStringLiteral("PNGf;quality=90"), nullptr, 0},
        {QStringLiteral("JPEG;quality=90") + QString(300, QLatin1Char(' ')), nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const GraphicsExporterPtr exporter = GraphicsExporter::FromSettingsDescription(c.text);
        // Compares only whether there is an exporter with whether there should be one. Rows
        // without a type end at the next line, so their quality of 0 is never looked at.
        ASSERT_EQ(exporter != nullptr, c.type != nullptr);
        if (!exporter) continue;
        EXPECT_EQ(exporter->OutputFileType(), QString::fromLatin1(c.type));
        EXPECT_EQ(exporter->Quality(), c.quality);
    }
    // Every exporter's own text makes it again.
    for (const QString& type : GraphicsExporter::WritableTypes()) {
        const GraphicsExporterPtr exporter = GraphicsExporter::GetQTGraphicsExporter(type);
        // Differs from the default of 90, so a JPEG text that lost its quality would come back as
        // 90 and the two descriptions would differ.
        exporter->SetQuality(42);
        const GraphicsExporterPtr again = GraphicsExporter::FromSettingsDescription(exporter->SettingsDescription());
        ASSERT_TRUE(again) << type.toStdString();
        EXPECT_EQ(again->OutputFileType(), type);
        EXPECT_EQ(again->SettingsDescription(), exporter->SettingsDescription());
    }
    EXPECT_EQ(GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("JPEG"))->SettingsDescription(),
              QStringLiteral("JPEG;quality=90"));
    EXPECT_EQ(GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("PNGf"))->SettingsDescription(), QStringLiteral("PNGf"));
}

// A camera's Exif block: maker, model, Orientation 6, its pixel size, a date and GPS, and a
// thumbnail of the old picture in IFD1.
QByteArray ExporterCameraExif(bool bigEndian, const QByteArray& thumbnail) {
    using namespace ExifBuilder;
    Tiff tiff;
    tiff.bigEndian = bigEndian;
    // The size is stored twice, as 0x0100 and 0x0101 here and as 0xA002 and 0xA003 in the Exif
    // directory. An exporter that corrects only one pair is caught by the other.
    tiff.ifd0 = {Ascii(0x010F, "Tavra"), Ascii(0x0110, "TavraCam X100"), Short(0x0112, 6), Short(0x0100, 4000),
                 Short(0x0101, 3000)};
    tiff.exif = {Ascii(0x9003, "2024:05:01 10:20:30"), Long(0xA002, 4000), Long(0xA003, 3000)};
    // Numerator and denominator pairs: 35/1, 40/1 and 0/1, that is 35 degrees, 40 minutes, 0
    // seconds.
    tiff.gps = {Rationals(0x0002, {35, 1, 40, 1, 0, 1})};
    tiff.ifd1 = {Short(0x0103, 6)};
    tiff.thumbnail = thumbnail;
    return Build(tiff);
}

// The Exif TIFF block of a JPEG; empty when it has none. Also tells whether APP1 is the first
// segment after the start marker.
QByteArray ExporterExifOf(const QByteArray& jpeg, bool* first) {
    const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());
    const JpegMarkers::Info info = JpegMarkers::Scan(data, size_t(jpeg.size()));
    // Bytes 0 and 1 are the start marker, so the first segment's marker is in bytes 2 and 3, and
    // FF E1 is APP1. The cast matters: where char is signed, 0xFF would read as -1 and never
    // match. It is set before the early return, so callers get an answer for files without Exif
    // too.
    if (first) *first = jpeg.size() > 4 && uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE1;
    if (info.exifLength == 0) return QByteArray();
    return jpeg.mid(qsizetype(info.exifOffset), qsizetype(info.exifLength));
}

TEST_F(GraphicsExporterTest, JpegKeepsTheExifMadeTrueForTheNewPictureAndTheIccProfile) {
    QImage old(16, 12, QImage::Format_RGB32);
    old.fill(Qt::green);
    // The text after the JPEG's end can be searched for in the exported file, so left-over
    // thumbnail bytes are found even when no directory points to them any more.
    const QByteArray thumbnail = ExifBuilder::Jpeg(old) + "OLD-THUMBNAIL-MARK";
    // Display P3 and not sRGB, so a writer that put in a standard sRGB profile of its own would
    // not pass.
    const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    ASSERT_FALSE(icc.isEmpty());
    const GraphicsExporterPtr jpeg = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("JPEG"));
    ASSERT_TRUE(jpeg);
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const QByteArray exif = ExporterCameraExif(big, thumbnail);
        // Makes sure the source block really has an IFD1; otherwise its absence from the result
        // would prove nothing.
        ASSERT_TRUE(TiffReader::Parse(exif).Find(TiffReader::Directory::Ifd1));
        const QByteArray bytes = jpeg->Encode(*ExporterHalves(60, 40), ExportMetadata{exif, icc});
        ASSERT_FALSE(bytes.isEmpty());

        bool first = false;
        const QByteArray written = ExporterExifOf(bytes, &first);
        ASSERT_FALSE(written.isEmpty());
        EXPECT_TRUE(first) << "APP1 right after the start marker";
        const TiffReader::Contents contents = TiffReader::Parse(written);
        // The block keeps the byte order it came in, so the corrected numbers have to be written
        // in that order too.
        EXPECT_EQ(contents.bigEndian, big);
        const auto text = [&](TiffReader::Directory d, uint16_t tag) {
            const TiffReader::Entry* e = contents.Find(d, tag);
            return e ? e->bytes : QByteArray();
        };
        const auto number = [&](TiffReader::Directory d, uint16_t tag) {
            const TiffReader::Entry* e = contents.Find(d, tag);
            // A missing or empty entry gives -1, which equals none of the expected values, so it
            // fails the comparison without a null pointer being followed.
            return e && !e->numbers.empty() ? e->numbers.front() : -1.0;
        };
        EXPECT_EQ(text(TiffReader::Directory::Ifd0, 0x0110), QByteArray("TavraCam X100"));
        EXPECT_EQ(text(TiffReader::Directory::Ifd0, 0x010F), QByteArray("Tavra"));
        EXPECT_EQ(number(TiffReader::Directory::Ifd0, 0x0112), 1.0) << "our pictures are upright";
        EXPECT_EQ(number(TiffReader::Directory::Ifd0, 0x0100), 60.0);
        EXPECT_EQ(number(TiffReader::Directory::Ifd0, 0x0101), 40.0);
        EXPECT_EQ(number(TiffReader::Directory::Exif, 0xA002), 60.0);
        EXPECT_EQ(number(TiffReader::Directory::Exif, 0xA003), 40.0);
        EXPECT_EQ(text(TiffReader::Directory::Exif, 0x9003), QByteArray("2024:05:01 10:20:30"));
        EXPECT_TRUE(contents.Find(TiffReader::Directory::Gps, 0x0002));
        EXPECT_FALSE(contents.Find(TiffReader::Directory::Ifd1)) << "no thumbnail of the old picture";
        EXPECT_EQ(contents.thumbnailLength, 0u);
        // Searches the whole file and not just the Exif block.
        EXPECT_FALSE(bytes.contains("OLD-THUMBNAIL-MARK"));
        EXPECT_LT(written.size(), exif.size()) << "the thumbnail at the block's end is cut off";

        const QImage decoded = QImage::fromData(bytes, "JPEG");
        EXPECT_EQ(decoded.size(), QSize(60, 40));
        // Compares the profile byte for byte, so one that was rewritten or replaced by a similar
        // one fails.
        EXPECT_EQ(decoded.colorSpace().iccProfile(), icc);
        EXPECT_TRUE(ExporterNear(decoded.pixelColor(3, 20), QColor(220, 30, 30), 24));
    }

    // Without metadata: a plain JFIF file, no Exif.
    bool first = true;
    // `first` starts as true here, so the false expected below can only have been set by the
    // helper.
    const QByteArray plain = jpeg->Encode(*ExporterHalves(60, 40));
    EXPECT_TRUE(ExporterExifOf(plain, &first).isEmpty());
    EXPECT_FALSE(first);
    EXPECT_TRUE(QImage::fromData(plain, "JPEG").colorSpace().iccProfile().isEmpty());
}

// A TIFF keeps the photo's Exif as TIFF carries it: the camera's entries in its first directory,
// the Exif and GPS directories pointed at from there (in the TIFF's byte order whatever the
// photo's), made true for the new picture (Orientation 1, the new size, no old thumbnail); its
// own description of its pixels wins over the photo's; the XMP and the profile go with it.
TEST_F(GraphicsExporterTest, TiffKeepsTheExifMadeTrueForTheNewPictureInItsOwnDirectories) {
    QImage old(16, 12, QImage::Format_RGB32);
    old.fill(Qt::green);
    const QByteArray thumbnail = ExifBuilder::Jpeg(old) + "OLD-THUMBNAIL-MARK";
    const QByteArray icc = QColorSpace(QColorSpace::DisplayP3).iccProfile();
    const QByteArray xmp("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    const GraphicsExporterPtr tiff = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("TIFF"));
    ASSERT_TRUE(tiff);
    for (const bool big : {false, true}) {
        SCOPED_TRACE(big ? "a big-endian Exif" : "a little-endian Exif");
        const QByteArray exif = ExporterCameraExif(big, thumbnail);
        ExportMetadata metadata{exif, icc, xmp};
        const QByteArray bytes = tiff->Encode(*ExporterHalves(60, 40), metadata);
        ASSERT_FALSE(bytes.isEmpty());
        ASSERT_TRUE(bytes.startsWith("II")) << "Qt's writer writes the machine's order";

        const TiffReader::Contents contents = TiffReader::Parse(bytes);
        const auto text = [&](TiffReader::Directory d, uint16_t tag) {
            const TiffReader::Entry* e = contents.Find(d, tag);
            return e ? e->bytes : QByteArray();
        };
        const auto numbers = [&](TiffReader::Directory d, uint16_t tag) {
            const TiffReader::Entry* e = contents.Find(d, tag);
            return e ? e->numbers : std::vector<double>();
        };
        EXPECT_EQ(text(TiffReader::Directory::Ifd0, 0x0110), QByteArray("TavraCam X100"));
        EXPECT_EQ(text(TiffReader::Directory::Ifd0, 0x010F), QByteArray("Tavra"));
        EXPECT_EQ(numbers(TiffReader::Directory::Ifd0, 0x0112), std::vector<double>{1.0}) << "our pictures are upright";
        EXPECT_EQ(numbers(TiffReader::Directory::Ifd0, 0x0100), std::vector<double>{60.0}) << "the TIFF's own size";
        EXPECT_EQ(numbers(TiffReader::Directory::Ifd0, 0x0101), std::vector<double>{40.0});
        EXPECT_EQ(numbers(TiffReader::Directory::Exif, 0xA002), std::vector<double>{60.0});
        EXPECT_EQ(numbers(TiffReader::Directory::Exif, 0xA003), std::vector<double>{40.0});
        EXPECT_EQ(text(TiffReader::Directory::Exif, 0x9003), QByteArray("2024:05:01 10:20:30"));
        EXPECT_EQ(numbers(TiffReader::Directory::Gps, 0x0002), (std::vector<double>{35.0, 40.0, 0.0}));
        EXPECT_FALSE(contents.Find(TiffReader::Directory::Ifd1)) << "one picture, no thumbnail of the old one";
        EXPECT_FALSE(bytes.contains("OLD-THUMBNAIL-MARK"));
        EXPECT_EQ(ContainerMetadata::TiffXmp(bytes), xmp);

        const QImage decoded = QImage::fromData(bytes, "TIFF");
        ASSERT_EQ(decoded.size(), QSize(60, 40));
        EXPECT_EQ(decoded.colorSpace().iccProfile(), icc);
        EXPECT_EQ(decoded.pixel(3, 20) | 0xFF000000u, qRgb(220, 30, 30));
        EXPECT_EQ(decoded.pixel(56, 20) | 0xFF000000u, qRgb(30, 30, 220));
        // Read back as a block of its own, for the next file made from this one.
        const TiffReader::Contents back = TiffReader::Parse(ContainerMetadata::TiffExif(bytes));
        EXPECT_FALSE(back.bigEndian);
        ASSERT_TRUE(back.Find(TiffReader::Directory::Ifd0, 0x0110));
        EXPECT_EQ(back.Find(TiffReader::Directory::Ifd0, 0x0110)->bytes, QByteArray("TavraCam X100"));
        EXPECT_FALSE(back.Find(TiffReader::Directory::Ifd0, 0x0111)) << "none of the TIFF's strips";
        EXPECT_FALSE(back.Find(TiffReader::Directory::Ifd0, 0x0100)) << "nor its size";
        ASSERT_TRUE(back.Find(TiffReader::Directory::Gps, 0x0002));
        EXPECT_EQ(back.Find(TiffReader::Directory::Gps, 0x0002)->numbers, (std::vector<double>{35.0, 40.0, 0.0}));
    }
}

TEST_F(GraphicsExporterTest, DamagedExifIsDroppedAndAFailingEncoderIsLogged) {
    const GraphicsExporterPtr jpeg = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("JPEG"));
    ASSERT_TRUE(jpeg);
    ExporterLog log;
    // An Exif pointer past the block's end: nothing of it is written.
    QByteArray damaged = ExporterCameraExif(false, QByteArray());
    // Forty bytes cannot even hold IFD0, whose five plain entries alone take 60. The damage costs
    // only the metadata: the picture is still written, with exactly one row in the log.
    const QByteArray bytes = jpeg->Encode(*ExporterHalves(20, 10), ExportMetadata{damaged.left(40), QByteArray()});
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(ExporterExifOf(bytes, nullptr).isEmpty());
    ASSERT_EQ(log.rows.size(), 1);
    EXPECT_TRUE(log.rows.front().contains(QStringLiteral("Exif情報が壊れている"))) << log.rows.front().toStdString();

    // A profile of another colour space (a grey or CMYK photo's) is not put on the RGB pixels.
    QByteArray grey = QColorSpace(QColorSpace::SRgb).iccProfile();
    // Bytes 16 to 19 of an ICC header name the colour space of the data. The new name is four
    // bytes long as well, so everything after it stays in place.
    grey.replace(16, 4, "GRAY");
    log.rows.clear();
    const QByteArray noProfile = jpeg->Encode(*ExporterHalves(20, 10), ExportMetadata{QByteArray(), grey});
    ASSERT_FALSE(noProfile.isEmpty());
    EXPECT_TRUE(QImage::fromData(noProfile, "JPEG").colorSpace().iccProfile().isEmpty());
    ASSERT_EQ(log.rows.size(), 1);
    EXPECT_TRUE(log.rows.front().contains(QStringLiteral("RGB以外"))) << log.rows.front().toStdString();

    // A side beyond what JPEG can hold: no bytes, and the reason logged.
    log.rows.clear();
    // JPEG stores each side in 16 bits, so 65535 is the most it can hold and 70000 cannot be
    // written.
    EXPECT_TRUE(jpeg->Encode(*Picture::New(70000, 1)).isEmpty());
    ASSERT_EQ(log.rows.size(), 1);
    EXPECT_TRUE(log.rows.front().startsWith(QStringLiteral("GraphicsExporter | 書き出せません(JPEG)")))
        << log.rows.front().toStdString();
    // A picture without pixels gives no bytes either. The log is not checked for this one.
    EXPECT_TRUE(jpeg->Encode(Picture(0, 0, false)).isEmpty());
}

// A format without transparency (JPEG, BMP) shows the transparent parts in the colour the picture
// views show behind transparency, what the user saw; the others keep the alpha.
TEST_F(GraphicsExporterTest, TransparentPartsShowTheViewsBackdropWhereTheFormatHasNoAlpha) {
    PicturePtr picture = ExporterHalves(20, 10);
    PicturePtr mask = picture->Mask(true);
    mask->Image().fill(0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) mask->Image().scanLine(y)[x] = 255;  // the left half transparent
    const QColor backdrop = Picture::kShownBackdrop.ToQColor();
    EXPECT_EQ(backdrop, QColor(128, 128, 128));
    struct Case {
        const char* type;
        bool alpha;
        int tolerance;
    };
    for (const Case& c : {Case{"JPEG", false, 8}, Case{"BMP ", false, 0}, Case{"BMPf", false, 0}, Case{"PNGf", true, 0},
                          Case{"TIFF", true, 0}, Case{"WEBP", true, 0}}) {
        SCOPED_TRACE(c.type);
        const GraphicsExporterPtr exporter = GraphicsExporter::GetQTGraphicsExporter(QLatin1String(c.type));
        ASSERT_TRUE(exporter);
        EXPECT_EQ(exporter->KeepsAlpha(), c.alpha);
        const QImage written = QImage::fromData(exporter->Encode(*picture));
        ASSERT_FALSE(written.isNull());
        EXPECT_EQ(qAlpha(written.pixel(17, 5)), 255);
        if (c.alpha) {
            EXPECT_EQ(qAlpha(written.pixel(2, 5)), 0);
            continue;
        }
        EXPECT_EQ(qAlpha(written.pixel(2, 5)), 255);
        EXPECT_TRUE(ExporterNear(written.pixelColor(2, 5), backdrop, c.tolerance)) << written.pixelColor(2, 5).name().toStdString();
        EXPECT_TRUE(ExporterNear(written.pixelColor(17, 5), QColor(30, 30, 220), c.tolerance ? 24 : 0));
    }
}

// The options dialog, driven as the user would: the quality changes only on OK; a type without
// options asks nothing.
TEST_F(GraphicsExporterTest, TheQualityDialogSetsTheQualityOnlyOnOk) {
    const GraphicsExporterPtr jpeg = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("JPEG"));
    ASSERT_TRUE(jpeg);
    EXPECT_TRUE(jpeg->HasSettingsDialog());
    struct Case {
        int typed;
        bool ok;
        int expected;
    };
    // All three cases use the same exporter, so the order counts: the dialog opens on 90, again on
    // 90 because the first was cancelled, then on 35, and leaves 100.
    for (const Case& c : {Case{35, false, 90}, Case{35, true, 35}, Case{100, true, 100}}) {
        SCOPED_TRACE(c.ok ? "OK" : "キャンセル");
        bool seen = false;
        // The dialog runs its own event loop: a timer inside it plays the user.
        QTimer user;
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout, [&] {
            // The timer may fire before the dialog is up; the cast then gives null and the next
            // tick tries again.
            auto* dialog = qobject_cast<JpegQualityDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            // Stopped before anything is typed, so that events handled meanwhile cannot start this
            // a second time.
            user.stop();
            seen = true;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("JPEG オプション"));
            EXPECT_EQ(dialog->NumberBox()->value(), jpeg->Quality()) << "opens on the current quality";
            // The typed digits have to replace the old number; without the selection they would be
            // added to it.
            dialog->NumberBox()->selectAll();
            QTest::keyClicks(dialog->NumberBox(), QString::number(c.typed));
            EXPECT_EQ(dialog->Slider()->value(), c.typed) << "the slider follows the number";
            // The button is found by its text, which has to match the dialog's exactly: the timer
            // is already stopped, so nothing else here would close the dialog.
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == (c.ok ? QStringLiteral("OK") : QStringLiteral("キャンセル"))) button->click();
        });
        // Has to be running before the call below, which does not return until the dialog is
        // closed.
        user.start();
        EXPECT_EQ(jpeg->RequestSettings(), c.ok);
        // Without this a RequestSettings() that answered without showing a dialog could pass, as
        // the checks inside the timer would never have run.
        EXPECT_TRUE(seen);
        EXPECT_EQ(jpeg->Quality(), c.expected);
    }
    EXPECT_EQ(jpeg->SettingsDescription(), QStringLiteral("JPEG;quality=100"));

    // The slider moves the number too.
    JpegQualityDialog dialog(90);
    // The dialog is never shown here: number and slider follow each other without an event loop.
    dialog.Slider()->setValue(12);
    EXPECT_EQ(dialog.Quality(), 12);

    // No dialog for the others: the answer is OK at once.
    const GraphicsExporterPtr png = GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("PNGf"));
    EXPECT_FALSE(png->HasSettingsDialog());
    // No timer plays the user this time, so a dialog opened here would block the test.
    EXPECT_TRUE(png->RequestSettings());
}

// Grab for a look by eye: build/screens/jpeg_quality_dialog.png.
TEST_F(GraphicsExporterTest, ScreenGrabOfTheQualityDialog) {
    JpegQualityDialog dialog(90);
    dialog.show();
    // Runs the event loop briefly, so the dialog is laid out and painted before it is grabbed.
    QTest::qWait(20);
    const QImage shot = dialog.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QString path = QDir(QStringLiteral(TAVRA_SCREENS_DIR)).filePath(QStringLiteral("jpeg_quality_dialog.png"));
    // save() does not create folders, so the screens folder has to exist already.
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
}

}  // namespace
