// Rewriting a photo's Exif for the picture written anew: Orientation 1, the new size, the old
// thumbnail gone (cut off at the block's end, else zeroed in place so every other offset holds),
// and damaged blocks refused rather than written half right.
#include <gtest/gtest.h>

#include <QtEndian>

#include <vector>

#include "ExifBuilder.h"
#include "platform/exif/ExifRewrite.h"
#include "platform/exif/TiffReader.h"

namespace {

void RewritePut16(QByteArray& out, uint16_t v) {
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}
void RewritePut32(QByteArray& out, uint32_t v) {
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}
void RewriteEntry(QByteArray& out, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    RewritePut16(out, tag);
    RewritePut16(out, type);
    RewritePut32(out, count);
    RewritePut32(out, value);
}

// A little-endian block whose thumbnail lies before a value IFD0 still uses (the camera's model,
// written last): header, IFD0 (Orientation 3, Model, link to IFD1) at 8, IFD1 at 38, the
// thumbnail at 68, the model after it.
QByteArray RewriteThumbnailInTheMiddle(const QByteArray& thumbnail, const QByteArray& model) {
    QByteArray out("II*\0", 4);
    RewritePut32(out, 8);
    const uint32_t ifd1 = 8 + 2 + 2 * 12 + 4;           // 38
    const uint32_t thumbAt = ifd1 + 2 + 2 * 12 + 4;     // 68
    const uint32_t modelAt = thumbAt + uint32_t(thumbnail.size());
    RewritePut16(out, 2);
    RewriteEntry(out, 0x0110, 2, uint32_t(model.size() + 1), modelAt);
    RewritePut16(out, 0x0112);
    RewritePut16(out, 3);
    RewritePut32(out, 1);
    RewritePut16(out, 3);
    RewritePut16(out, 0);
    RewritePut32(out, ifd1);
    RewritePut16(out, 2);
    RewriteEntry(out, 0x0201, 4, 1, thumbAt);
    RewriteEntry(out, 0x0202, 4, 1, uint32_t(thumbnail.size()));
    RewritePut32(out, 0);
    out += thumbnail;
    out += model;
    out += '\0';
    return out;
}

TEST(ExifRewriteTest, TheThumbnailGoesAndTheRestHolds) {
    const QByteArray thumbnail(64, '\x7E');
    const QByteArray block = RewriteThumbnailInTheMiddle(thumbnail, "TavraCam");
    const TiffReader::Contents before = TiffReader::Parse(block);
    ASSERT_TRUE(before.Find(TiffReader::Directory::Ifd1));
    ASSERT_EQ(before.thumbnailLength, 64u);

    const QByteArray rewritten = ExifRewrite::ForNewPicture(block, 300, 200);
    ASSERT_EQ(rewritten.size(), block.size()) << "the model after it keeps its offset";
    EXPECT_FALSE(rewritten.contains(thumbnail.left(8))) << "the thumbnail's bytes are zeroed";
    const TiffReader::Contents after = TiffReader::Parse(rewritten);
    EXPECT_FALSE(after.Find(TiffReader::Directory::Ifd1));
    ASSERT_TRUE(after.Find(TiffReader::Directory::Ifd0, 0x0110));
    EXPECT_EQ(after.Find(TiffReader::Directory::Ifd0, 0x0110)->bytes, QByteArray("TavraCam"));
    EXPECT_EQ(after.Find(TiffReader::Directory::Ifd0, 0x0112)->numbers.front(), 1.0);
}

TEST(ExifRewriteTest, SizesTakeTheirNewValuesAsLongWhenTheyOutgrowAShort) {
    using namespace ExifBuilder;
    Tiff tiff;
    tiff.ifd0 = {Short(0x0100, 640), Short(0x0101, 480)};
    tiff.exif = {Short(0xA002, 640), Short(0xA003, 480)};
    const QByteArray rewritten = ExifRewrite::ForNewPicture(Build(tiff), 70000, 9);
    const TiffReader::Contents after = TiffReader::Parse(rewritten);
    const TiffReader::Entry* width = after.Find(TiffReader::Directory::Ifd0, 0x0100);
    ASSERT_TRUE(width);
    EXPECT_EQ(width->type, TiffReader::Long);
    EXPECT_EQ(width->numbers.front(), 70000.0);
    EXPECT_EQ(after.Find(TiffReader::Directory::Ifd0, 0x0101)->type, TiffReader::Short);
    EXPECT_EQ(after.Find(TiffReader::Directory::Exif, 0xA002)->numbers.front(), 70000.0);
    EXPECT_EQ(after.Find(TiffReader::Directory::Exif, 0xA003)->numbers.front(), 9.0);
    // Without any of those tags and without a thumbnail, the block stays as it was.
    Tiff plain;
    plain.ifd0 = {Ascii(0x010F, "Tavra")};
    EXPECT_EQ(ExifRewrite::ForNewPicture(Build(plain), 10, 10), Build(plain));
}

TEST(ExifRewriteTest, DamagedBlocksAreRefused) {
    using namespace ExifBuilder;
    Tiff tiff;
    tiff.ifd0 = {Short(0x0112, 6)};
    tiff.exif = {Long(0xA002, 4000)};
    const QByteArray good = Build(tiff);
    ASSERT_FALSE(ExifRewrite::ForNewPicture(good, 1, 1).isEmpty());

    QByteArray farIfd0 = good;
    qToLittleEndian<uint32_t>(uint32_t(good.size() + 100), farIfd0.data() + 4);
    QByteArray hugeCount = good;
    qToLittleEndian<uint16_t>(0xFFFF, hugeCount.data() + 8);
    // The Exif pointer (IFD0's second entry) aimed past the end.
    QByteArray farExif = good;
    qToLittleEndian<uint32_t>(uint32_t(good.size() + 4), farExif.data() + 8 + 2 + 12 + 8);
    // The Exif pointer aimed back at IFD0: a loop.
    QByteArray loop = good;
    qToLittleEndian<uint32_t>(8, loop.data() + 8 + 2 + 12 + 8);
    struct Case {
        const char* what;
        QByteArray block;
    };
    const std::vector<Case> cases = {
        {"empty", QByteArray()},
        {"no byte order", QByteArray("XX*\0\x08\0\0\0", 8)},
        {"not 42", QByteArray("II+\0\x08\0\0\0", 8)},
        {"the header alone", good.left(8)},
        {"IFD0 past the end", farIfd0},
        {"more entries than the block holds", hugeCount},
        {"the Exif directory past the end", farExif},
        {"a loop", loop},
        {"cut inside IFD0", good.left(20)},
    };
    for (const Case& c : cases) EXPECT_TRUE(ExifRewrite::ForNewPicture(c.block, 10, 10).isEmpty()) << c.what;
}

}  // namespace
