/*
 * Writes small picture files into a temporary folder, reads them back through OSLib and compares
 * sizes, corner colours and metadata with what was written. The fixture turns bytes into a
 * FolderItem; a test then asks for a picture, a properties dictionary or both. Inputs are whole,
 * cut short, damaged or nothing but a header, and the expected values follow from the bytes that
 * were built. The pixel budget belongs to the whole process, so the test that changes it has to
 * put the old value back.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <sys/resource.h>

#include "ExifBuilder.h"
#include "support/CutShortPictures.h"
#include "imaging/Imaging.h"
#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "platform/CFType.h"
#include "imaging/OSLibImages.h"
#include "imaging/ImageProperties.h"

namespace {

using namespace ExifBuilder;

const QColor kA(230, 20, 20);   // stored top-left
const QColor kB(20, 200, 20);   // stored top-right
const QColor kC(20, 20, 230);   // stored bottom-left
const QColor kD(240, 240, 20);  // stored bottom-right

class OpenPicture : public ::testing::Test {
protected:
    // Writing a name again replaces the earlier file. The bytes are flushed when f is destroyed on
    // return, so the file is complete once the caller holds the item.
    FolderItem write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return FolderItem(path);
    }
    // A 64 x 32 JPEG of four quadrants; orientation < 0 writes no Exif at all.
    FolderItem orientedJpeg(int orientation) {
        const QImage image = Quadrants(64, 32, kA, kB, kC, kD);
        if (orientation < 0) return write(QStringLiteral("plain.jpg"), Jpeg(image));
        Tiff t;
        t.bigEndian = orientation % 2 == 0;  // both byte orders get exercised
        // The tag takes a 16-bit value, so 65535 still fits, while -1 must have left the method on
        // the line that tests for it.
        t.ifd0 = {Short(0x0112, uint32_t(orientation))};
        return write(QStringLiteral("o%1.jpg").arg(orientation), JpegWithExif(image, Build(t)));
    }
    // Every test gets a fixture of its own and so a folder of its own, which is deleted with its
    // files at the end; names need to be unique only within one test.
    QTemporaryDir dir;
};

// Compares channel by channel with room for JPEG loss: a difference of 39 passes and 40 fails. For
// the red of kA, 230, that accepts 191 to 255, which still keeps the four quadrant colours apart.
bool near(QRgb got, const QColor& want) {
    return std::abs(qRed(got) - want.red()) < 40 && std::abs(qGreen(got) - want.green()) < 40 &&
           std::abs(qBlue(got) - want.blue()) < 40;
}

// The size and corners are those of the upright picture, after the orientation has been applied to
// the stored 64 x 32 one.
struct OrientationCase {
    int orientation;  // -1: no Exif
    int width, height;
    QColor tl, tr, bl, br;
};

// Joins the file-writing fixture with the parameter interface, so that a parameterised test can
// still call orientedJpeg.
class OpenOriented : public OpenPicture, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(OpenOriented, UprightSizeAndCorners) {
    const OrientationCase& c = GetParam();
    PicturePtr picture = OSLib::OpenAsPictureByCoreGraphics(orientedJpeg(c.orientation));
    ASSERT_NE(picture, nullptr);
    // The size is asserted, not just expected, because the pixel reads below use coordinates
    // derived from it and would fall outside a picture of another size.
    ASSERT_EQ(picture->Width(), c.width);
    ASSERT_EQ(picture->Height(), c.height);
    EXPECT_FALSE(picture->HasMask());
    const QImage& img = picture->Image();
    EXPECT_EQ(img.format(), QImage::Format_ARGB32);
    // Mirrors the 4 used at the near edges: in a 64 x 32 picture r is 59 and b is 27, each 4
    // pixels in from the last one and well away from where the quadrants meet.
    const int r = c.width - 5, b = c.height - 5;
    EXPECT_TRUE(near(img.pixel(4, 4), c.tl)) << "top-left " << std::hex << img.pixel(4, 4);
    EXPECT_TRUE(near(img.pixel(r, 4), c.tr)) << "top-right " << std::hex << img.pixel(r, 4);
    EXPECT_TRUE(near(img.pixel(4, b), c.bl)) << "bottom-left " << std::hex << img.pixel(4, b);
    EXPECT_TRUE(near(img.pixel(r, b), c.br)) << "bottom-right " << std::hex << img.pixel(r, b);
}

// Orientations 5 to 8 exchange width and height. For 6 the stored rows A B over C D are turned a
// quarter clockwise and become C A over D B, hence the order kC, kA, kD, kB and the size 32 x 64.
INSTANTIATE_TEST_SUITE_P(
    Orientations, OpenOriented,
    ::testing::Values(OrientationCase{1, 64, 32, kA, kB, kC, kD}, OrientationCase{2, 64, 32, kB, kA, kD, kC},
                      OrientationCase{3, 64, 32, kD, kC, kB, kA}, OrientationCase{4, 64, 32, kC, kD, kA, kB},
                      OrientationCase{5, 32, 64, kA, kC, kB, kD}, OrientationCase{6, 32, 64, kC, kA, kD, kB},
                      OrientationCase{7, 32, 64, kD, kB, kC, kA}, OrientationCase{8, 32, 64, kB, kD, kA, kC},
                      // Outside 1..8 and missing: unrotated.
                      OrientationCase{0, 64, 32, kA, kB, kC, kD}, OrientationCase{9, 64, 32, kA, kB, kC, kD},
                      OrientationCase{65535, 64, 32, kA, kB, kC, kD}, OrientationCase{-1, 64, 32, kA, kB, kC, kD}),
    [](const auto& info) {
        // A test name may hold only letters, digits and underscores, so the minus sign of -1
        // cannot appear in it.
        return info.param.orientation < 0 ? std::string("NoExif") : "O" + std::to_string(info.param.orientation);
    });

// On Linux this is the process's highest resident size so far, in KiB. It never falls, so the
// difference of two calls shows only growth beyond the earlier peak.
long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(OpenPicture, HugeDeclaredSizeIsRefusedWithoutAllocating) {
    // 60000 x 60000 is 3.6 billion pixels, more than a signed 32-bit count can hold, while the
    // file itself is tiny since it has no pixel data.
    const FolderItem huge = write(QStringLiteral("huge.png"), PngHeaderOnly(60000, 60000));
    const long before = peakRssKb();
    EXPECT_EQ(OSLib::OpenAsPictureByCoreGraphics(huge), nullptr);
    EXPECT_LT(peakRssKb() - before, 64 * 1024);  // 60000 x 60000 x 4 would be 14 GB
    // The header is still readable as properties.
    DictionaryPtr p = OSLib::GetImageSourceCopyProperties(huge, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Value("PixelWidth").DoubleValue(), 60000.0);
}

// An orientation beyond the 32-bit range (a damaged file, found by fuzzing) keeps its value as a
// real number instead of overflowing the whole-number conversion.
TEST_F(OpenPicture, AnOrientationOutOfRangeKeepsItsValue) {
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);
    Tiff t;
    // 3520190000 fits the unsigned 32-bit field of the file but lies above 2147483647, the largest
    // signed 32-bit number.
    t.ifd0 = {Long(0x0112, 3520190000u)};
    const FolderItem file = write(QStringLiteral("odd.jpg"), JpegWithExif(image, Build(t)));
    DictionaryPtr p = OSLib::GetImageSourceCopyProperties(file, true);
    ASSERT_NE(p, nullptr);
    // The tolerance leaves room for a value that passed through single precision, where
    // neighbouring numbers of this size are 256 apart.
    EXPECT_NEAR(p->Value("Orientation").DoubleValue(), 3520190000.0, 1000.0);
    EXPECT_EQ(p->Value("PixelWidth").DoubleValue(), 16.0);
}

TEST_F(OpenPicture, PixelBudgetDecidesByDeclaredSize) {
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const FolderItem file = write(QStringLiteral("gray.jpg"), Jpeg(image));
    // The tests run in one process and share the budget. Up to the line that restores it there are
    // only EXPECT checks, which go on after a failure; an ASSERT would return early and leave the
    // small budget to later tests.
    const int64_t saved = OSLib::PixelBudget();
    EXPECT_EQ(saved, OSLib::kDefaultPixelBudget);
    // The limit is inclusive: a picture of 20000 pixels is refused at a budget of 19999 and opened
    // at exactly 20000.
    OSLib::SetPixelBudget(200 * 100 - 1);
    EXPECT_EQ(OSLib::OpenAsPictureByCoreGraphics(file), nullptr);
    OSLib::SetPixelBudget(200 * 100);
    EXPECT_NE(OSLib::OpenAsPictureByCoreGraphics(file), nullptr);
    OSLib::SetPixelBudget(saved);
}

TEST_F(OpenPicture, FailuresAnswerNil) {
    EXPECT_EQ(OSLib::OpenAsPictureByCoreGraphics(FolderItem()), nullptr);
    EXPECT_EQ(OSLib::OpenAsPictureByCoreGraphics(FolderItem(dir.filePath(QStringLiteral("missing.jpg")))), nullptr);
    // The name claims a JPEG while the content is text, so the refusal has to come from reading
    // the file and not from its extension.
    const FolderItem text = write(QStringLiteral("notes.jpg"), "just some words, not a picture");
    EXPECT_EQ(OSLib::OpenAsPictureByCoreGraphics(text), nullptr);
    EXPECT_EQ(OSLib::GetImageSourceCopyProperties(text, true), nullptr);
    EXPECT_EQ(OSLib::GetImageSourceCopyProperties(FolderItem(), true), nullptr);
    EXPECT_EQ(OSLib::OpenAsPictureByCoreGraphics(FolderItem(dir.path())), nullptr);  // a folder
}

TEST_F(OpenPicture, TruncatedJpegDoesNotCrash) {
    QImage image(256, 256, QImage::Format_RGB32);
    // A pattern that changes at every pixel compresses badly, so half and a quarter of the file
    // still contain a good stretch of picture data.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) image.setPixel(x, y, qRgb(x, y, (x * y) & 255));
    const QByteArray jpeg = Jpeg(image);
    for (qsizetype cut : {jpeg.size() / 2, jpeg.size() / 4, qsizetype(200), qsizetype(20)}) {
        PicturePtr p = OSLib::OpenAsPictureByCoreGraphics(write(QStringLiteral("cut%1.jpg").arg(cut), jpeg.left(cut)));
        // Either answer is allowed, no picture or one of the full declared width; what is ruled
        // out is a crash or a picture shrunk to the part that was read.
        if (p) {
            EXPECT_EQ(p->Width(), 256);
        }
    }
}

// A file cut short is never a whole picture, whichever reader reads it; where the reader still
// answers what it decoded (libjpeg's grey rest, Qt's GIF reader's blank one), viewing keeps it and
// only a caller that refuses cut-short files gets nothing.
TEST_F(OpenPicture, AFileCutShortIsNeverWholeAndOnlyTheRefusingFormDropsIt) {
    for (const cutshort::Picture& c : cutshort::Pictures()) {
        SCOPED_TRACE(c.name);
        const FolderItem whole = write(QStringLiteral("whole_") + QString::fromLatin1(c.name), c.whole);
        const FolderItem cut = write(QStringLiteral("cut_") + QString::fromLatin1(c.name), c.cut);

        const Imaging::Decoded wholeDecode = Imaging::Full(whole, Imaging::Request{}, DecodeLimits{});
        // The uncut twin is checked first, so that a failure of the cut file below can be put down
        // to the cut and not to a format the reader cannot read.
        EXPECT_TRUE(wholeDecode.Whole());
        EXPECT_EQ(wholeDecode.image.size(), QSize(cutshort::kWidth, cutshort::kHeight));
        const Imaging::Decoded cutDecode = Imaging::Full(cut, Imaging::Request{}, DecodeLimits{});
        EXPECT_FALSE(cutDecode.Whole());
        // Both sides are truth values, so the check works in both directions: a format listed as
        // still showing must decode, and one not listed must not. Status Ok alone therefore does
        // not mean a complete picture; Whole and partial carry that.
        EXPECT_EQ(cutDecode.status == Imaging::Status::Ok, c.cutStillShows) << Imaging::StatusText(cutDecode.status);
        if (c.cutStillShows) {
            EXPECT_TRUE(cutDecode.partial);
            // What was decoded: the top rows are the picture's.
            EXPECT_TRUE(near(cutDecode.image.pixel(4, 2), QColor(cutshort::kLeft)));
            EXPECT_TRUE(near(cutDecode.image.pixel(cutshort::kWidth - 4, 2), QColor(cutshort::kRight)));
        }

        // Refusing cut-short files must cost a complete file nothing, so the whole one has to open
        // in both forms.
        for (const Imaging::CutShort form : {Imaging::CutShort::Show, Imaging::CutShort::Refuse})
            EXPECT_NE(OSLib::OpenAsPictureByCoreGraphics(whole, form), nullptr);
        // Called without a form, the function behaves as Show does: the cut file opens exactly
        // where its reader still gives rows.
        EXPECT_EQ(OSLib::OpenAsPictureByCoreGraphics(cut) != nullptr, c.cutStillShows);
        EXPECT_EQ(OSLib::OpenAsPictureByCoreGraphics(cut, Imaging::CutShort::Refuse), nullptr);
    }
}

TEST_F(OpenPicture, PictureWithAlphaComesOutOnWhite) {
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Only this pixel is opaque. PNG keeps pixels exactly, so both colours can be compared without
    // a tolerance. The others are black with alpha 0, so dropping the alpha without blending would
    // turn them black instead of white.
    image.setPixel(0, 0, qRgba(0, 0, 255, 255));
    const QString path = dir.filePath(QStringLiteral("alpha.png"));
    ASSERT_TRUE(image.save(path));
    PicturePtr p = OSLib::OpenAsPictureByCoreGraphics(FolderItem(path));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->HasMask());
    EXPECT_EQ(p->Image().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(p->Image().pixel(5, 5), qRgb(255, 255, 255));
}

// The Exif block used by both properties tests. The numbers are picked so that a mix-up shows: the
// horizontal resolution 300 differs from the vertical 240, and orientation 6 would turn the 64 x
// 32 picture.
Tiff propertiesTiff() {
    Tiff t;
    t.ifd0 = {Ascii(0x010F, "Maker"), Ascii(0x0110, "Model X"), Short(0x0112, 6), Rational(0x011A, 300, 1),
              Rational(0x011B, 240, 1), Short(0x0128, 2), Ascii(0x0132, "2021:05:06 07:08:09")};
    // Rationals are a numerator and a denominator: 1/125 is read back as an exposure time of 0.008
    // and 28/10 as an f-number of 2.8.
    t.exif = {Rational(0x829A, 1, 125), Rational(0x829D, 28, 10), Shorts(0x8827, {200}),
              Ascii(0x9003, "2021:05:06 07:08:09"), Undefined(0x9000, "0231"), Long(0xA002, 64),
              Long(0xA003, 32), Short(0xA001, 1), Rational(0x920A, 50, 1)};
    // The lists are flat pairs of numerator and denominator. The latitude is 35 degrees, 40
    // minutes and 30 seconds, so 35 + 40/60 + 30/3600 = 35.675. The altitude is 123/2 = 61.5, and
    // the time's last pair, 75/10, gives 7.5 seconds.
    t.gps = {Ascii(0x0001, "N"), Rationals(0x0002, {35, 1, 40, 1, 30, 1}), Ascii(0x0003, "E"),
             Rationals(0x0004, {139, 1, 45, 1, 0, 1}), Rational(0x0006, 123, 2),
             Rationals(0x0007, {13, 1, 5, 1, 75, 10})};
    return t;
}

TEST_F(OpenPicture, PropertiesDictionary) {
    const FolderItem file = write(QStringLiteral("props.jpg"),
                                  JpegWithExif(Quadrants(64, 32, kA, kB, kC, kD), Build(propertiesTiff())));

    // Without the deep flag only the top-level values are given; the nested dictionaries for Exif
    // and TIFF must be missing. Width and height are those stored, 64 x 32, even though
    // orientation 6 stands beside them.
    DictionaryPtr flat = OSLib::GetImageSourceCopyProperties(file, false);
    ASSERT_NE(flat, nullptr);
    struct Top {
        const char* key;
        double value;
    };
    for (const Top& t : {Top{"PixelWidth", 64}, Top{"PixelHeight", 32}, Top{"Orientation", 6}, Top{"DPIWidth", 300},
                         Top{"DPIHeight", 240}, Top{"Depth", 8}}) {
        ASSERT_TRUE(flat->HasKey(t.key)) << t.key;
        // The type is checked as well as the number, since a real number of equal value would pass
        // the comparison below.
        EXPECT_EQ(flat->Value(t.key).VarType(), Variant::TypeInt32) << t.key;
        EXPECT_FLOAT_EQ(float(flat->Value(t.key).DoubleValue()), float(t.value)) << t.key;
    }
    EXPECT_EQ(flat->Value("ColorModel").StringValue(), QStringLiteral("RGB"));
    EXPECT_EQ(flat->Value("HasAlpha").VarType(), Variant::TypeBoolean);
    EXPECT_FALSE(flat->HasKey("{Exif}"));
    EXPECT_FALSE(flat->HasKey("{TIFF}"));

    DictionaryPtr deep = OSLib::GetImageSourceCopyProperties(file, true);
    ASSERT_NE(deep, nullptr);
    auto tiff = deep->Value("{TIFF}").ObjectAs<Dictionary>();
    auto exif = deep->Value("{Exif}").ObjectAs<Dictionary>();
    auto gps = deep->Value("{GPS}").ObjectAs<Dictionary>();
    // All three nested dictionaries are needed by the lines that follow, so the test stops here if
    // one is missing.
    ASSERT_TRUE(tiff && exif && gps);
    EXPECT_EQ(tiff->Value("Make").StringValue(), QStringLiteral("Maker"));
    EXPECT_EQ(tiff->Value("Model").StringValue(), QStringLiteral("Model X"));
    EXPECT_EQ(tiff->Value("Orientation").DoubleValue(), 6.0);
    EXPECT_EQ(tiff->Value("DateTime").StringValue(), QStringLiteral("2021:05:06 07:08:09"));
    EXPECT_FLOAT_EQ(float(exif->Value("ExposureTime").DoubleValue()), 0.008f);
    EXPECT_FLOAT_EQ(float(exif->Value("FNumber").DoubleValue()), 2.8f);
    EXPECT_EQ(exif->Value("PixelXDimension").DoubleValue(), 64.0);
    EXPECT_EQ(exif->Value("DateTimeOriginal").StringValue(), QStringLiteral("2021:05:06 07:08:09"));
    // Arrays arrive as dictionaries keyed by their indices.
    auto isoRatings = exif->Value("ISOSpeedRatings").ObjectAs<Dictionary>();
    ASSERT_NE(isoRatings, nullptr);
    // The key is the 32-bit whole number 0, not the text "0".
    EXPECT_EQ(isoRatings->Value(Variant(int32_t(0))).Int32Value(), 200);
    auto exifVersion = exif->Value("ExifVersion").ObjectAs<Dictionary>();
    ASSERT_NE(exifVersion, nullptr);
    // The field was written as the four characters 0231 but has three elements, the second of them
    // 3 as the raw array shows further down. That fits 2, 3, 1 with the leading zero left out.
    EXPECT_EQ(exifVersion->Count(), 3);
    EXPECT_FLOAT_EQ(float(gps->Value("Latitude").DoubleValue()), 35.675f);
    EXPECT_EQ(gps->Value("LongitudeRef").StringValue(), QStringLiteral("E"));
    EXPECT_FLOAT_EQ(float(gps->Value("Altitude").DoubleValue()), 61.5f);
    // The seconds, written as 75/10, come out with two digits on each side of the point, and the
    // hour and minute are padded in the same way.
    EXPECT_EQ(gps->Value("TimeStamp").StringValue(), QStringLiteral("13:05:07.50"));

    // The tree itself keeps the arrays; strict conversion converts them too.
    CFDictionary* raw = ImageProperties::CopyProperties(file.NativePath());
    ASSERT_NE(raw, nullptr);
    auto* rawExif = dynamic_cast<CFDictionary*>(raw->Get(QStringLiteral("{Exif}")));
    ASSERT_NE(rawExif, nullptr);
    auto* iso = dynamic_cast<CFArray*>(rawExif->Get(QStringLiteral("ISOSpeedRatings")));
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(static_cast<CFNumber*>(iso->At(0))->IntValue(), 200);
    auto* version = dynamic_cast<CFArray*>(rawExif->Get(QStringLiteral("ExifVersion")));
    ASSERT_NE(version, nullptr);
    ASSERT_EQ(version->Count(), 3);
    EXPECT_EQ(static_cast<CFNumber*>(version->At(1))->IntValue(), 3);

    // The second argument decides whether nested dictionaries come along, and the third asks for
    // strict conversion. Both settings of the second are tried on the same tree.
    DictionaryPtr strictDeep = OSLib::CFType::CFDictionaryRefToDictionary(raw, true, true);
    ASSERT_NE(strictDeep, nullptr);
    EXPECT_TRUE(strictDeep->HasKey("{Exif}"));
    EXPECT_TRUE(strictDeep->HasKey("{TIFF}"));
    EXPECT_TRUE(strictDeep->HasKey("{GPS}"));
    DictionaryPtr strictFlat = OSLib::CFType::CFDictionaryRefToDictionary(raw, false, true);
    ASSERT_NE(strictFlat, nullptr);
    EXPECT_TRUE(strictFlat->HasKey("PixelWidth"));
    OSLib::CFRelease(raw);
}

TEST_F(OpenPicture, PropertiesWithoutExifAndWithDamagedExif) {
    const FolderItem plain = orientedJpeg(-1);
    DictionaryPtr p = OSLib::GetImageSourceCopyProperties(plain, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Value("PixelWidth").DoubleValue(), 64.0);
    // With no Exif block there is no orientation to report, and the key is absent instead of
    // holding a default of 1.
    EXPECT_FALSE(p->HasKey("Orientation"));
    EXPECT_FALSE(p->HasKey("{Exif}"));

    QByteArray block = Build(propertiesTiff());
    // Bytes 4 to 7 of a TIFF header hold the offset of the first directory, so changing one of
    // them makes the reader look in the wrong place.
    block[4] = char(0xF0);  // IFD0 far past the end
    const FolderItem damaged = write(QStringLiteral("damaged.jpg"), JpegWithExif(Quadrants(64, 32, kA, kB, kC, kD), block));
    DictionaryPtr d = OSLib::GetImageSourceCopyProperties(damaged, true);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Value("PixelHeight").DoubleValue(), 32.0);
    // The size comes from the JPEG itself and survives, while the orientation was known only to
    // the damaged block. The picture opened below is therefore 64 wide; with orientation 6 applied
    // it would be 32.
    EXPECT_FALSE(d->HasKey("Orientation"));
    PicturePtr picture = OSLib::OpenAsPictureByCoreGraphics(damaged);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 64);
}

TEST_F(OpenPicture, TiffFileCarriesItsOwnDirectories) {
    QImage image(10, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("plain.tif"));
    // Writing TIFF depends on an optional Qt image plugin, so the test is skipped where it is not
    // installed.
    if (!image.save(path, "TIFF")) GTEST_SKIP() << "no TIFF writer";
    DictionaryPtr p = OSLib::GetImageSourceCopyProperties(FolderItem(path), true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Value("PixelWidth").DoubleValue(), 10.0);
    EXPECT_TRUE(p->HasKey("{TIFF}"));
}

}  // namespace
