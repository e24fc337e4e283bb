// The metadata put into a TIFF after Qt's writer and read back from one: a photo's Exif carried
// into the TIFF's own directories in either byte order, the TIFF's description of its pixels kept,
// damaged or hostile Exif never reaching past the data, and a TIFF's Exif read back as a block of
// its own (none for a TIFF that has only its structure).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstdint>
#include <functional>
#include <vector>

#include "ExifBuilder.h"
#include "framework/Exceptions.h"
#include "platform/ContainerMetadata.h"
#include "platform/exif/TiffReader.h"
#include "support/CutShortPictures.h"

namespace {

void ContainerPut16(QByteArray& out, uint32_t v, bool big) {
    const char b[2] = {char(v & 0xFF), char((v >> 8) & 0xFF)};
    big ? (out += b[1], out += b[0]) : (out += b[0], out += b[1]);
}

void ContainerPut32(QByteArray& out, uint32_t v, bool big) {
    if (big) {
        ContainerPut16(out, v >> 16, true);
        ContainerPut16(out, v & 0xFFFF, true);
    } else {
        ContainerPut16(out, v & 0xFFFF, false);
        ContainerPut16(out, v >> 16, false);
    }
}

// 4 × 2 pixels of known colours.
QImage ContainerPixels() {
    QImage image(4, 2, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(250, 0, 0), qRgb(0, 250, 0), qRgb(0, 0, 250), qRgb(250, 250, 0),
                            qRgb(0, 250, 250), qRgb(250, 0, 250), qRgb(10, 20, 30), qRgb(200, 100, 50)};
    for (int i = 0; i < 8; ++i) image.setPixel(i % 4, i / 4, colours[i]);
    return image;
}

// The pixels as an uncompressed RGB TIFF of the byte order, one strip, its directory at 8.
QByteArray ContainerTiff(bool big) {
    const QImage image = ContainerPixels();
    constexpr int kEntries = 10;
    const uint32_t bitsAt = 8 + 2 + kEntries * 12 + 4;
    const uint32_t pixelsAt = bitsAt + 6;
    QByteArray tiff(big ? "MM" : "II");
    ContainerPut16(tiff, 42, big);
    ContainerPut32(tiff, 8, big);
    ContainerPut16(tiff, kEntries, big);
    const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        ContainerPut16(tiff, tag, big);
        ContainerPut16(tiff, type, big);
        ContainerPut32(tiff, count, big);
        if (type == 3 && count == 1) {
            ContainerPut16(tiff, value, big);
            ContainerPut16(tiff, 0, big);
        } else {
            ContainerPut32(tiff, value, big);
        }
    };
    entry(256, 3, 1, 4);
    entry(257, 3, 1, 2);
    entry(258, 3, 3, bitsAt);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, pixelsAt);
    entry(277, 3, 1, 3);
    entry(278, 3, 1, 2);
    entry(279, 4, 1, 4 * 2 * 3);
    entry(284, 3, 1, 1);
    ContainerPut32(tiff, 0, big);
    for (int i = 0; i < 3; ++i) ContainerPut16(tiff, 8, big);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const QRgb p = image.pixel(x, y);
            tiff += char(qRed(p));
            tiff += char(qGreen(p));
            tiff += char(qBlue(p));
        }
    return tiff;
}

// A camera's Exif: its first directory with storage entries of a JPEG (and of no picture here),
// a maker note, and the Exif and GPS directories.
ExifBuilder::Tiff ContainerCameraTiff(bool big) {
    using namespace ExifBuilder;
    Tiff t;
    t.bigEndian = big;
    t.ifd0 = {Short(0x0100, 4000), Short(0x0103, 6), Ascii(0x010F, "Tavra"), Ascii(0x0110, "TavraCam X100"),
              Short(0x0112, 1), Rational(0x011A, 300, 1), Rational(0x011B, 300, 1), Short(0x0128, 2),
              Short(0x0152, 1), Long(0x0201, 5), Short(0x0213, 2), Ascii(0x013B, "山田"), Ascii(0x8298, "(c) Tavra")};
    t.exif = {Rational(0x829A, 1, 125), Shorts(0x8827, {400}), Ascii(0x9003, "2024:05:01 10:20:30"),
              Undefined(0x927C, "MAKERNOTE-0123456789"), Long(0xA002, 4), Long(0xA003, 2)};
    t.gps = {Ascii(0x0001, "N"), Rationals(0x0002, {35, 1, 21, 1, 30, 2})};
    return t;
}

QByteArray ContainerText(const TiffReader::Contents& c, TiffReader::Directory d, uint16_t tag) {
    const TiffReader::Entry* e = c.Find(d, tag);
    return e ? e->bytes : QByteArray("(none)");
}

std::vector<double> ContainerNumbers(const TiffReader::Contents& c, TiffReader::Directory d, uint16_t tag) {
    const TiffReader::Entry* e = c.Find(d, tag);
    return e ? e->numbers : std::vector<double>();
}

// Whether the TIFF's pixels are those it was made of.
bool ContainerSamePixels(const QByteArray& tiff) {
    const QImage image = QImage::fromData(tiff, "TIFF");
    return !image.isNull() && image.convertToFormat(QImage::Format_RGB32) == ContainerPixels();
}

}  // namespace

TEST(ContainerMetadataTest, ThePhotosExifGoesIntoATiffOfEitherByteOrder) {
    using D = TiffReader::Directory;
    for (const bool tiffBig : {false, true}) {
        for (const bool exifBig : {false, true}) {
            SCOPED_TRACE(std::string(tiffBig ? "big-endian TIFF" : "little-endian TIFF") +
                         (exifBig ? ", big-endian Exif" : ", little-endian Exif"));
            const QByteArray tiff = ContainerTiff(tiffBig);
            ASSERT_TRUE(ContainerSamePixels(tiff));
            const QByteArray exif = ExifBuilder::Build(ContainerCameraTiff(exifBig));
            const QByteArray xmp("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
            const QByteArray out = ContainerMetadata::TiffWithMetadata(tiff, exif, xmp);
            ASSERT_NE(out, tiff);
            EXPECT_EQ(out.mid(8, tiff.size() - 8), tiff.mid(8)) << "the TIFF's own bytes stay where they are";
            EXPECT_TRUE(ContainerSamePixels(out));
            EXPECT_EQ(ContainerMetadata::TiffXmp(out), xmp);

            const TiffReader::Contents c = TiffReader::Parse(out);
            EXPECT_EQ(c.bigEndian, tiffBig);
            EXPECT_EQ(ContainerText(c, D::Ifd0, 0x010F), QByteArray("Tavra"));
            EXPECT_EQ(ContainerText(c, D::Ifd0, 0x0110), QByteArray("TavraCam X100"));
            EXPECT_EQ(ContainerText(c, D::Ifd0, 0x013B), QByteArray("山田"));
            EXPECT_EQ(ContainerText(c, D::Ifd0, 0x8298), QByteArray("(c) Tavra"));
            EXPECT_EQ(ContainerNumbers(c, D::Ifd0, 0x0112), std::vector<double>{1.0});
            EXPECT_EQ(ContainerNumbers(c, D::Ifd0, 0x011A), std::vector<double>{300.0});
            // The TIFF's description of its pixels wins; a JPEG's storage entries stay behind.
            EXPECT_EQ(ContainerNumbers(c, D::Ifd0, 0x0100), std::vector<double>{4.0});
            EXPECT_EQ(ContainerNumbers(c, D::Ifd0, 0x0103), std::vector<double>{1.0});
            for (const uint16_t tag : {0x0152, 0x0201, 0x0213}) EXPECT_FALSE(c.Find(D::Ifd0, tag)) << tag;
            EXPECT_EQ(ContainerNumbers(c, D::Exif, 0x829A), std::vector<double>{1.0 / 125});
            EXPECT_EQ(ContainerNumbers(c, D::Exif, 0x8827), std::vector<double>{400.0});
            EXPECT_EQ(ContainerText(c, D::Exif, 0x9003), QByteArray("2024:05:01 10:20:30"));
            EXPECT_EQ(ContainerText(c, D::Exif, 0x927C), QByteArray("MAKERNOTE-0123456789"));
            EXPECT_EQ(ContainerNumbers(c, D::Exif, 0xA002), std::vector<double>{4.0});
            EXPECT_EQ(ContainerText(c, D::Gps, 0x0001), QByteArray("N"));
            EXPECT_EQ(ContainerNumbers(c, D::Gps, 0x0002), (std::vector<double>{35.0, 21.0, 15.0}));
            EXPECT_FALSE(c.Find(D::Ifd1));

            // Read back: the same Exif as a block of its own, without the TIFF's structure.
            const QByteArray block = ContainerMetadata::TiffExif(out);
            ASSERT_FALSE(block.isEmpty());
            const TiffReader::Contents b = TiffReader::Parse(block);
            EXPECT_EQ(b.bigEndian, tiffBig);
            EXPECT_EQ(ContainerText(b, D::Ifd0, 0x0110), QByteArray("TavraCam X100"));
            EXPECT_EQ(ContainerNumbers(b, D::Ifd0, 0x0112), std::vector<double>{1.0});
            for (const uint16_t tag : {0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x0111, 0x0115, 0x0117, 0x02BC})
                EXPECT_FALSE(b.Find(D::Ifd0, tag)) << tag;
            EXPECT_EQ(ContainerText(b, D::Exif, 0x927C), QByteArray("MAKERNOTE-0123456789"));
            EXPECT_EQ(ContainerNumbers(b, D::Gps, 0x0002), (std::vector<double>{35.0, 21.0, 15.0}));
            // And carried once more, it comes out the same.
            const TiffReader::Contents again =
                TiffReader::Parse(ContainerMetadata::TiffWithMetadata(ContainerTiff(!tiffBig), block, QByteArray()));
            EXPECT_EQ(ContainerText(again, D::Exif, 0x9003), QByteArray("2024:05:01 10:20:30"));
            EXPECT_EQ(ContainerNumbers(again, D::Gps, 0x0002), (std::vector<double>{35.0, 21.0, 15.0}));
        }
    }
}

// An Exif block from outside may be damaged anywhere: what does not read is left out, the rest
// goes in, and nothing in the TIFF points past its data (our reader, which checks every offset,
// reads it whole; the pixels are the TIFF's).
TEST(ContainerMetadataTest, DamagedOrHostileExifNeverReachesPastTheData) {
    using namespace ExifBuilder;
    using D = TiffReader::Directory;
    const QByteArray whole = Build(ContainerCameraTiff(false));
    // The Exif pointer of the camera block, and the place of its value.
    const TiffReader::Contents parsed = TiffReader::Parse(whole);
    const uint32_t exifAt = parsed.Find(D::Exif)->offset;
    const auto patched = [](QByteArray bytes, qsizetype at, const QByteArray& with) {
        bytes.replace(at, with.size(), with);
        return bytes;
    };
    const auto le32 = [](uint32_t v) {
        QByteArray b;
        ContainerPut32(b, v, false);
        return b;
    };
    const auto le16 = [](uint32_t v) {
        QByteArray b;
        ContainerPut16(b, v, false);
        return b;
    };
    // The block with the value of its first directory's entry of the tag replaced.
    const auto pointing = [&](QByteArray bytes, uint16_t tag, uint32_t value) {
        const int count = uchar(bytes[8]) | uchar(bytes[9]) << 8;
        for (int i = 0; i < count; ++i) {
            const qsizetype at = 10 + qsizetype(i) * 12;
            if ((uchar(bytes[at]) | uchar(bytes[at + 1]) << 8) == tag) bytes.replace(at + 8, 4, le32(value));
        }
        return bytes;
    };
    // A block whose first directory holds a long text at its end, cut short inside the text.
    Tiff longText;
    longText.ifd0 = {Ascii(0x010F, "Tavra"), Ascii(0x010E, QByteArray(200, 'x'))};
    const QByteArray cutText = Build(longText).chopped(100);
    struct Case {
        const char* what;
        QByteArray exif;
        bool make;  // the maker still goes in
        bool exifDirectory;
    };
    const Case cases[] = {
        {"cut off in the first directory", whole.left(30), false, false},
        {"cut off after the first directory", whole.left(qsizetype(exifAt) + 6), true, false},
        {"the Exif directory past the end", pointing(whole, 0x8769, 0x00FFFFF0), true, false},
        {"a text whose value lies past the end", cutText, true, false},
        {"an Exif directory of 65535 entries", patched(whole, exifAt, le16(0xFFFF)), true, false},
        {"the first directory pointing at itself as its Exif",
         Build(Tiff{false, {Ascii(0x010F, "Tavra"), Long(0x8769, 8)}, {}, {}, {}, {}}), true, false},
        {"the Exif directory pointing back at the first as interoperability",
         Build(Tiff{false, {Ascii(0x010F, "Tavra")}, {Long(0xA005, 8), Ascii(0x9003, "2024:05:01 10:20:30")}, {}, {}, {}}),
         true, true},
        {"a value of a billion LONGs", Build(Tiff{false, {Ascii(0x010F, "Tavra"), Entry{0x010E, 4, 1u << 30, {16}, {}}}, {}, {}, {}, {}}),
         true, false},
        {"an entry of an unknown type", Build(Tiff{false, {Ascii(0x010F, "Tavra"), Entry{0x010E, 99, 4, {}, "abcd"}}, {}, {}, {}, {}}),
         true, false},
        {"the first directory past the end", patched(whole, 4, le32(0x7FFFFFF0)), false, false},
        {"no TIFF at all", QByteArray("Exif\0\0MM", 8), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool big : {false, true}) {
            const QByteArray tiff = ContainerTiff(big);
            const QByteArray out = ContainerMetadata::TiffWithMetadata(tiff, c.exif, QByteArray());
            EXPECT_TRUE(ContainerSamePixels(out));
            TiffReader::Contents read;
            ASSERT_NO_THROW(read = TiffReader::Parse(out));
            EXPECT_EQ(read.Find(D::Ifd0, 0x010F) != nullptr, c.make);
            EXPECT_EQ(read.Find(D::Exif) != nullptr, c.exifDirectory);
            EXPECT_FALSE(read.Find(D::Interop)) << "a directory met before is left out";
            EXPECT_FALSE(read.Find(D::Ifd0, 0x010E)) << "an entry that does not read is left out";
            if (!c.make && !c.exifDirectory) EXPECT_EQ(out, tiff);
            // The block taken as a TIFF file of its own reads the same way.
            const QByteArray block = ContainerMetadata::TiffExif(c.exif);
            if (!block.isEmpty()) EXPECT_NO_THROW(TiffReader::Parse(block));
        }
    }
    // A TIFF that is not of the form Qt writes is left as it is.
    const QByteArray exif = Build(ContainerCameraTiff(false));
    for (const QByteArray& notTiff : {QByteArray(), QByteArray("II*\0", 4), patched(ContainerTiff(false), 4, le32(9999)),
                                      patched(ContainerTiff(false), 8, le16(0x4000)), QByteArray("PNG not TIFF")})
        EXPECT_EQ(ContainerMetadata::TiffWithMetadata(notTiff, exif, QByteArray("<x/>")), notTiff);
}

// A TIFF of nothing but its structure (and the resolution and orientation every writer puts) has
// no Exif to hand on.
TEST(ContainerMetadataTest, ATiffWithOnlyItsStructureHasNoExif) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    QByteArray byQt;
    QBuffer buffer(&byQt);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "TIFF"));
    EXPECT_TRUE(ContainerMetadata::TiffExif(byQt).isEmpty());
    EXPECT_TRUE(ContainerMetadata::TiffExif(cutshort::Tiff()).isEmpty());
    EXPECT_TRUE(ContainerMetadata::TiffExif(ContainerTiff(true)).isEmpty());
    EXPECT_TRUE(ContainerMetadata::TiffExif(QByteArray()).isEmpty());
    // An artist's name alone is Exif.
    using namespace ExifBuilder;
    const QByteArray artist = ContainerMetadata::TiffWithMetadata(byQt, Build(Tiff{false, {Ascii(0x013B, "Tavra")}, {}, {}, {}, {}}), QByteArray());
    const QByteArray block = ContainerMetadata::TiffExif(artist);
    ASSERT_FALSE(block.isEmpty());
    EXPECT_EQ(ContainerText(TiffReader::Parse(block), TiffReader::Directory::Ifd0, 0x013B), QByteArray("Tavra"));
}
