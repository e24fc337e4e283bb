/*
 * Checks the nine-byte form of a point: two little-endian 32-bit floats, then one byte for the
 * relative flag. Table cases go out through Archive and come back through InitWithArchive, and
 * input of a wrong length is read into a point that already holds values. The last test carries a
 * point through a dictionary's archive, where the full class name stands before the bytes.
 */
#include <gtest/gtest.h>

#include "coreimage/PointVector.h"
#include "CoreImageTestSupport.h"
#include "framework/Dictionary.h"
#include "settings/DictionaryServices.h"

namespace {

struct BytesCase {
    float x, y;
    bool relative;
    QByteArray bytes;
};

TEST(PointVectorTest, ArchivesAsNineLittleEndianBytesAndReadsBackEqual) {
    // 1.5f is 0x3fc00000, stored as 00 00 c0 3f, and -2.0f is 0xc0000000, stored as 00 00 00 c0;
    // the closing 01 is the relative flag.
    const std::vector<BytesCase> cases = {
        {1.5f, -2.0f, true, QByteArray::fromHex("0000c03f000000c001")},
        {0.0f, 0.0f, false, QByteArray::fromHex("000000000000000000")},
        {100.25f, 0.5f, false, QByteArray::fromHex("0080c842"  "0000003f" "00")},
    };
    for (const auto& c : cases) {
        PointVector p(c.x, c.y, c.relative);
        EXPECT_EQ(p.Archive(), c.bytes) << c.x;
        PointVector back;
        back.InitWithArchive(c.bytes);
        EXPECT_EQ(back.x, c.x);
        EXPECT_EQ(back.y, c.y);
        EXPECT_EQ(back.IsRelative, c.relative);
    }
    EXPECT_EQ(PointVector().Archive(), QByteArray(9, '\0'));
}

TEST(PointVectorTest, ATextOfAnotherLengthReadsAsTheOrigin) {
    for (const QByteArray& text : {QByteArray(), QByteArray::fromHex("0000c03f000000c0"), QByteArray::fromHex("0000c03f000000c00100")}) {
        // Starts with values and the flag set, so a reader that simply returned on a wrong length
        // would fail.
        PointVector p(3, 4, true);
        p.InitWithArchive(text);
        EXPECT_EQ(p.x, 0.0f) << text.toHex().constData();
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_FALSE(p.IsRelative);
    }
}

TEST(PointVectorTest, TravelsInsideADictionaryArchiveByItsFullClassName) {
    CoreImageTest::Register();
    auto d = NewDictionary();
    d->SetValue(QStringLiteral("p"), std::make_shared<PointVector>(1.5f, -2.0f, true));
    const QByteArray archive = DictionaryServices::Dictionary_Description(d);
    EXPECT_TRUE(archive.contains("ZuCoreImage.PointVector:" + QByteArray::fromHex("0000c03f000000c001")));
    const auto back = DictionaryServices::Dictionary_InitDictWithArchive(archive)->Value(QStringLiteral("p")).ObjectAs<PointVector>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, 1.5f);
    EXPECT_EQ(back->y, -2.0f);
    EXPECT_TRUE(back->IsRelative);
}

}  // namespace
