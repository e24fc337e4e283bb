/*
 * Checks the reader of TIFF blocks and the scanner that finds such a block inside a JPEG. A sample
 * description is turned into bytes by Build and parsed, either as it is or after bytes at known
 * offsets have been overwritten or cut off. Damage may end only in a RuntimeException or in a
 * normal answer, since another kind of exception would escape the tests and fail them. The JPEG
 * tests wrap the same block in a picture and compare what the scanner finds with the bytes that
 * went in.
 */
#include <gtest/gtest.h>

#include <QtEndian>
#include <random>

#include "ExifBuilder.h"
#include "framework/Exceptions.h"
#include "platform/exif/JpegMarkers.h"
#include "platform/exif/TiffReader.h"

namespace {

using namespace ExifBuilder;
using D = TiffReader::Directory;

// Fills all four directories with values of several kinds: text, short numbers, fractions and raw
// bytes. The tests that overwrite bytes rely on the Maker text being the first entry of IFD0.
Tiff sampleTiff(bool big) {
    Tiff t;
    t.bigEndian = big;
    t.ifd0 = {Ascii(0x010F, "Maker"), Ascii(0x0110, "Model X"), Short(0x0112, 6),
              Rational(0x011A, 300, 1), Rational(0x011B, 300, 1), Short(0x0128, 2)};
    t.exif = {Rational(0x829A, 1, 125), Rational(0x829D, 28, 10), Shorts(0x8827, {200, 400}),
              Ascii(0x9003, "2020:01:02 03:04:05"), Undefined(0x9000, "0231")};
    // Each pair is a numerator and a denominator, so the six numbers are read back as the three
    // values 35, 40 and 30.
    t.gps = {Ascii(0x0001, "N"), Rationals(0x0002, {35, 1, 40, 1, 30, 1})};
    t.ifd1 = {Short(0x0103, 6)};
    t.thumbnail = QByteArray("\xFF\xD8\xFF\xD9", 4);
    return t;
}

// The value must be written in the block's own byte order, or the damage would be a different
// number from the one the case names. The caller sees to it that four bytes are there from the
// offset on.
void writeU32(QByteArray& b, int at, uint32_t v, bool big) {
    if (big) qToBigEndian(v, b.data() + at); else qToLittleEndian(v, b.data() + at);
}

void writeU16(QByteArray& b, int at, uint16_t v, bool big) {
    if (big) qToBigEndian(v, b.data() + at); else qToLittleEndian(v, b.data() + at);
}

// The parameter is true for big-endian blocks and false for little-endian ones.
class TiffByteOrder : public ::testing::TestWithParam<bool> {};

TEST_P(TiffByteOrder, ReadsEveryDirectoryAndValueKind) {
    const bool big = GetParam();
    const QByteArray block = Build(sampleTiff(big));
    const TiffReader::Contents c = TiffReader::Parse(block);
    EXPECT_EQ(c.bigEndian, big);
    ASSERT_NE(c.Find(D::Ifd0), nullptr);
    ASSERT_NE(c.Find(D::Exif), nullptr);
    ASSERT_NE(c.Find(D::Gps), nullptr);
    ASSERT_NE(c.Find(D::Ifd1), nullptr);

    // Text arrives in bytes without its closing NUL, so it equals the five letters alone.
    EXPECT_EQ(c.Find(D::Ifd0, 0x010F)->bytes, QByteArray("Maker"));
    EXPECT_EQ(c.Find(D::Ifd0, 0x0112)->numbers, std::vector<double>{6});
    EXPECT_DOUBLE_EQ(c.Find(D::Ifd0, 0x011A)->numbers.at(0), 300.0);
    // Fractions are handed over already divided, here 1 / 125 = 0.008.
    EXPECT_DOUBLE_EQ(c.Find(D::Exif, 0x829A)->numbers.at(0), 1.0 / 125);
    EXPECT_EQ(c.Find(D::Exif, 0x8827)->numbers, (std::vector<double>{200, 400}));
    // Values of the undefined type are kept as raw bytes, although these happen to be digits.
    EXPECT_EQ(c.Find(D::Exif, 0x9000)->bytes, QByteArray("0231"));
    EXPECT_EQ(c.Find(D::Gps, 0x0002)->numbers, (std::vector<double>{35, 40, 30}));

    ASSERT_EQ(c.thumbnailLength, 4u);
    // The thumbnail's offset counts from the start of the TIFF block, so it can be used on the
    // block directly.
    EXPECT_EQ(block.mid(int(c.thumbnailOffset), 4), QByteArray("\xFF\xD8\xFF\xD9", 4));
}

INSTANTIATE_TEST_SUITE_P(BothOrders, TiffByteOrder, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Motorola" : "Intel"; });

// Damage that must be refused with an exception, built from the valid sample.
struct DamageCase {
    const char* name;
    std::function<void(QByteArray&, bool)> damage;
};

TEST(TiffReader, DamageRaisesInBothOrders) {
    // The offsets follow the layout of a TIFF block: byte order mark at 0, the number 42 at 2, the
    // offset of IFD0 at 4. Build puts IFD0 at 8, so its entry count is there and its first entry
    // at 10, with the value count 4 bytes and the value offset 8 bytes into the entry. The
    // wrapping offset 0xFFFFFFF0 becomes 0 once 16 is added in 32 bits, so a bounds check done in
    // that width could let it pass.
    const std::vector<DamageCase> cases = {
        {"bad byte order mark", [](QByteArray& b, bool) { b[0] = 'X'; }},
        {"not 42", [](QByteArray& b, bool big) { writeU16(b, 2, 43, big); }},
        {"IFD0 past the end", [](QByteArray& b, bool big) { writeU32(b, 4, uint32_t(b.size()) + 10, big); }},
        {"IFD0 offset wraps", [](QByteArray& b, bool big) { writeU32(b, 4, 0xFFFFFFF0u, big); }},
        {"entry count past the end", [](QByteArray& b, bool big) { writeU16(b, 8, 900, big); }},
        {"entry count over the cap", [](QByteArray& b, bool big) { writeU16(b, 8, 60000, big); }},
        {"huge value count", [](QByteArray& b, bool big) { writeU32(b, 8 + 2 + 4, 0x7FFFFFFFu, big); }},
        {"value offset past the end", [](QByteArray& b, bool big) { writeU32(b, 8 + 2 + 8, uint32_t(b.size()) - 2, big); }},
        {"IFD0 points to itself as IFD1", [](QByteArray& b, bool big) {
             const int count = big ? qFromBigEndian<uint16_t>(b.constData() + 8) : qFromLittleEndian<uint16_t>(b.constData() + 8);
             // The link to the next directory follows the last entry, so with 8 entries it would
             // be at 8 + 2 + 96 = 106. Setting it to 8 makes IFD0 its own successor, a chain that
             // would never end if it were followed blindly.
             writeU32(b, 8 + 2 + 12 * count, 8, big);
         }},
        {"Exif pointer loops back to IFD0", [](QByteArray& b, bool big) {
             const int count = big ? qFromBigEndian<uint16_t>(b.constData() + 8) : qFromLittleEndian<uint16_t>(b.constData() + 8);
             // The place of the Exif pointer depends on the other entries, so it is searched by
             // its tag 0x8769. Its value, 8 bytes into the entry, is then aimed back at IFD0.
             for (int i = 0; i < count; ++i) {
                 const int at = 8 + 2 + 12 * i;
                 const uint16_t tag = big ? qFromBigEndian<uint16_t>(b.constData() + at) : qFromLittleEndian<uint16_t>(b.constData() + at);
                 if (tag == 0x8769) writeU32(b, at + 8, 8, big);
             }
         }},
    };
    for (bool big : {false, true}) {
        for (const DamageCase& c : cases) {
            // Each case gets a new block, because the damage is done in place and would otherwise
            // add up.
            QByteArray block = Build(sampleTiff(big));
            c.damage(block, big);
            EXPECT_THROW(TiffReader::Parse(block), RuntimeException) << c.name << (big ? " (MM)" : " (II)");
        }
    }
}

TEST(TiffReader, TooManyEntriesInTotalIsRefused) {
    // Directories under the per-directory cap that together pass the total cap.
    std::vector<Entry> many;
    // The tags run from 0x1000 to 0x13E7 and so stay clear of the pointer tags, which would send
    // the reader to other directories.
    for (int i = 0; i < 1000; ++i) many.push_back(Short(uint16_t(0x1000 + i), 1));
    Tiff t;
    t.ifd0 = many;
    t.exif = many;
    // This guards the premise of the test: if the total cap fell below 2002, the first block would
    // rightly be refused and the next check would mislead.
    ASSERT_LE(1000 + 2 + 1000, TiffReader::kMaxEntriesTotal);
    EXPECT_NO_THROW(TiffReader::Parse(Build(t)));
    // A hundred more entries in a third directory take the total over the cap, while each
    // directory alone is still accepted.
    t.gps = std::vector<Entry>(many.begin(), many.begin() + 100);
    EXPECT_THROW(TiffReader::Parse(Build(t)), RuntimeException);
}

TEST(TiffReader, UnknownTypesAreSkippedAndCapsHold) {
    Tiff t;
    // Type 99 is not a TIFF type, so the size of its value cannot be worked out. The entry is
    // passed over, and its enormous count must not get the whole block refused.
    Entry unknown{0x0200, 99, 0xFFFFFFFFu, {0}, {}};
    std::vector<uint32_t> longList(2000, 7);
    t.ifd0 = {unknown, Shorts(0x0111, longList), Ascii(0x010E, QByteArray(10000, 'a'))};
    const TiffReader::Contents c = TiffReader::Parse(Build(t));
    EXPECT_EQ(c.Find(D::Ifd0, 0x0200), nullptr);
    // Long values that do lie inside the block are cut to the cap and not refused: 2000 numbers
    // and 10000 letters come back shortened.
    EXPECT_EQ(c.Find(D::Ifd0, 0x0111)->numbers.size(), TiffReader::kMaxNumbers);
    EXPECT_EQ(c.Find(D::Ifd0, 0x010E)->bytes.size(), TiffReader::kMaxBytes);
}

TEST(TiffReader, ThumbnailOutsideTheBlockIsLeftOut) {
    Tiff t = sampleTiff(false);
    QByteArray block = Build(t);
    const TiffReader::Contents good = TiffReader::Parse(block);
    ASSERT_GT(good.thumbnailLength, 0u);
    block.chop(2);  // the thumbnail's last bytes are gone
    // Unlike a value offset past the end, a thumbnail that does not fit is no reason to throw. The
    // rest is still parsed, and both thumbnail fields are zero.
    const TiffReader::Contents c = TiffReader::Parse(block);
    EXPECT_EQ(c.thumbnailOffset, 0u);
    EXPECT_EQ(c.thumbnailLength, 0u);
}

TEST(TiffReader, EveryTruncationThrowsOrParses) {
    for (bool big : {false, true}) {
        const QByteArray block = Build(sampleTiff(big));
        // The lengths run from the empty block to the full one, so a cut falls at every possible
        // place in the header, the entries and the values.
        for (int n = 0; n <= block.size(); ++n) {
            const QByteArray part = block.left(n);
            try {
                TiffReader::Parse(part);
            } catch (const RuntimeException&) {
            }
        }
        // The full block parses.
        EXPECT_NO_THROW(TiffReader::Parse(block));
        // Seven bytes are one short of the 8 byte header, so there is not even a complete offset
        // to IFD0.
        EXPECT_THROW(TiffReader::Parse(block.left(7)), RuntimeException);
    }
}

TEST(TiffReader, RandomByteDamageNeverCrashes) {
    // The fixed seed makes each run damage the same bytes, so a failure can be repeated.
    std::mt19937 random(1234);
    const QByteArray block = Build(sampleTiff(true));
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray b = block;
        const int flips = 1 + int(random() % 4);
        for (int k = 0; k < flips; ++k) b[int(random() % uint32_t(b.size()))] = char(random());
        try {
            TiffReader::Parse(b);
            ++parsed;
        } catch (const RuntimeException&) {
        }
    }
    // Without this check the test would also pass if every damaged block were refused at the first
    // glance.
    EXPECT_GT(parsed, 0);  // most single-byte damage lands in values, not structure
}

TEST(JpegMarkers, FindsExifAndFrameHeader) {
    const QByteArray tiff = Build(sampleTiff(false));
    const QByteArray jpeg = JpegWithExif(Quadrants(64, 32, Qt::red, Qt::green, Qt::blue, Qt::yellow), tiff);
    const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());
    const JpegMarkers::Info info = JpegMarkers::Scan(data, size_t(jpeg.size()));
    // The range found covers the TIFF block alone, without the segment header and the Exif
    // identifier in front of it, so it can go to the TIFF parser unchanged.
    ASSERT_EQ(info.exifLength, size_t(tiff.size()));
    EXPECT_EQ(jpeg.mid(int(info.exifOffset), int(info.exifLength)), tiff);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 32);
    EXPECT_EQ(info.components, 3);
    EXPECT_EQ(info.precision, 8);

    const QByteArray plain = Jpeg(Quadrants(16, 16, Qt::red, Qt::green, Qt::blue, Qt::yellow));
    // A JPEG without Exif data is no error: the scan succeeds and reports a length of zero.
    EXPECT_EQ(JpegMarkers::Scan(reinterpret_cast<const uint8_t*>(plain.constData()), size_t(plain.size())).exifLength, 0u);
}

TEST(JpegMarkers, DamageRaises) {
    const QByteArray jpeg = JpegWithExif(Quadrants(16, 16, Qt::red, Qt::green, Qt::blue, Qt::yellow),
                                         Build(sampleTiff(false)));
    auto scan = [](const QByteArray& b) {
        return JpegMarkers::Scan(reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size()));
    };
    // A JPEG has to begin with the bytes FF D8, which this text does not.
    EXPECT_THROW(scan(QByteArray("GIF89a")), RuntimeException);
    QByteArray badLength = jpeg;
    badLength[4] = char(0xFF);  // APP1 length far beyond the data
    badLength[5] = char(0xFF);
    EXPECT_THROW(scan(badLength), RuntimeException);
    QByteArray tooShort = jpeg;
    // A segment's length includes its own two bytes, so 1 is impossible. Accepting it would move
    // the scan back into the length field.
    tooShort[4] = 0;
    tooShort[5] = 1;
    EXPECT_THROW(scan(tooShort), RuntimeException);
    // A cut before the scan: every prefix throws or answers, never reads past it.
    for (int n = 0; n < 400 && n <= jpeg.size(); ++n) {
        try {
            scan(jpeg.left(n));
        } catch (const RuntimeException&) {
        }
    }
    // Endless fill bytes or restart markers stop at the end or at the segment cap.
    EXPECT_THROW(scan(QByteArray("\xFF\xD8") + QByteArray(5000, char(0xFF))), RuntimeException);
    QByteArray restarts("\xFF\xD8", 2);
    // Restart markers stand alone without a length, so each moves the scan on by only two bytes
    // and the list could go on as long as the data does.
    for (int i = 0; i < 3000; ++i) restarts += QByteArray("\xFF\xD0", 2);
    EXPECT_THROW(scan(restarts), RuntimeException);
}

}  // namespace
