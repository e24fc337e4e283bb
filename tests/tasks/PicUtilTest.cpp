/*
 * Checks two ways to scale a picture: to a given long side, and into a box of fixed size. The
 * sources are of one solid colour, so the pixels of the result show where it was drawn. In a box
 * the drawing is centred, and a mask marks the margins with 255 and the drawn area with 0. A side
 * that comes out below 1, or a null source, gives no picture.
 */
#include <gtest/gtest.h>

#include <QRect>

#include "QtPoolUnderTsan.h"
#include "framework/Picture.h"
#include "tasks/MPicture.h"
#include "tasks/PicUtil.h"

namespace {

PicturePtr Solid(int w, int h, QRgb colour) {
    PicturePtr picture = Picture::New(w, h);
    picture->Image().fill(colour);
    return picture;
}

struct LongSideCase {
    int sourceW, sourceH, length;
    int w, h;  // 0: no picture
};

class PicUtilLongSideTest : public ::testing::TestWithParam<LongSideCase> {};

// The longer side becomes length and the other follows in proportion, rounded to a whole pixel.
// 400 x 300 to 256 gives 192; 3 x 1 to 2 gives 0.67, so 1; 1 x 3 to 1 gives 0.33, so 0, and then
// there is no picture. Small sources are enlarged, as 100 x 100 to 256 shows.
TEST_P(PicUtilLongSideTest, SidesRoundHalfUp) {
    SKIP_QT_IMAGE_POOL_UNDER_TSAN();
    const LongSideCase c = GetParam();
    const PicturePtr source = Solid(c.sourceW, c.sourceH, 0xFF3366CCu);
    const PicturePtr result = PicUtil::PicUtil_ResizePictureWithLongSide(source, c.length);
    if (c.w == 0) {
        EXPECT_EQ(result, nullptr);
        return;
    }
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->Width(), c.w);
    EXPECT_EQ(result->Height(), c.h);
    EXPECT_NE(dynamic_cast<MPicture*>(result.get()), nullptr) << "a managed picture";
    EXPECT_FALSE(result->HasMask());
    EXPECT_EQ(result->Image().pixel(c.w / 2, c.h / 2), 0xFF3366CCu) << "the source's pixels, scaled";
    EXPECT_EQ(source->Width(), c.sourceW) << "the source is untouched";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PicUtilLongSideTest,
                         ::testing::Values(LongSideCase{400, 300, 256, 256, 192}, LongSideCase{3, 1, 2, 2, 1},
                                           LongSideCase{1, 3, 1, 0, 0}, LongSideCase{300, 400, 256, 192, 256},
                                           LongSideCase{100, 100, 256, 256, 256}, LongSideCase{10, 10, 0, 0, 0},
                                           LongSideCase{10, 10, -4, 0, 0}));

struct BoxCase {
    int sourceW, sourceH, width, height;
    bool keepRatio;
    float maxScale;
    QRect drawn;  // empty: the whole box, no mask
};

class PicUtilBoxTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(PicUtilBoxTest, DrawsCentredWithTransparentMargins) {
    const BoxCase c = GetParam();
    const PicturePtr source = Solid(c.sourceW, c.sourceH, 0xFF000000u);  // black on a white picture
    const PicturePtr result = PicUtil::PicUtil_ResizePicture(source, c.width, c.height, c.keepRatio, c.maxScale);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->Width(), c.width);
    ASSERT_EQ(result->Height(), c.height);
    // An empty rectangle in the table stands for a drawing that fills the box, and then no mask
    // may exist.
    const QRect drawn = c.drawn.isEmpty() ? QRect(0, 0, c.width, c.height) : c.drawn;
    EXPECT_EQ(result->HasMask(), !c.drawn.isEmpty());
    const PicturePtr mask = result->HasMask() ? result->Mask(false) : nullptr;
    for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
            const bool inside = drawn.contains(x, y);
            // The limit of 128 leaves room for edge pixels that scaling does not leave fully
            // black.
            ASSERT_EQ(qGray(result->Image().pixel(x, y)) < 128, inside) << x << "," << y;
            if (mask) {
                ASSERT_EQ(mask->Image().constScanLine(y)[x], inside ? 0 : 255) << "mask " << x << "," << y;
            }
        }
    }
}

// 100 x 50 is scaled by 0.32 to 32 x 16, with (32 - 16) / 2 = 8 rows above it. A maximum of 1
// keeps 10 x 10 as it is; 2 makes it 20 x 20. The width of 11 leaves margins of 10.5, so the
// drawing runs from 10.5 to 21.5 and touches 12 columns, 10 to 21.
INSTANTIATE_TEST_SUITE_P(
    Boxes, PicUtilBoxTest,
    ::testing::Values(BoxCase{100, 50, 32, 32, true, 1.0f, QRect(0, 8, 32, 16)},
                      BoxCase{10, 10, 32, 32, true, 1.0f, QRect(11, 11, 10, 10)},
                      BoxCase{11, 10, 32, 32, true, 1.0f, QRect(10, 11, 12, 10)},
                      BoxCase{10, 10, 32, 32, true, 2.0f, QRect(6, 6, 20, 20)},
                      BoxCase{50, 100, 32, 32, true, 1.0f, QRect(8, 0, 16, 32)},
                      BoxCase{100, 50, 32, 32, false, 1.0f, QRect()}));

TEST(PicUtilBox, NoPictureForBadSidesOrSource) {
    const PicturePtr source = Solid(10, 10, 0xFF000000u);
    EXPECT_EQ(PicUtil::PicUtil_ResizePicture(source, 0, 32, true, 1.0f), nullptr);
    EXPECT_EQ(PicUtil::PicUtil_ResizePicture(source, 32, -1, false, 1.0f), nullptr);
    EXPECT_EQ(PicUtil::PicUtil_ResizePicture(nullptr, 32, 32, true, 1.0f), nullptr);
    EXPECT_EQ(PicUtil::PicUtil_ResizePictureWithLongSide(nullptr, 32), nullptr);
}

TEST(PicUtilBox, NonPositiveMaximumScaleGivesAnEmptyPicture) {
    // A scale of 0 draws nothing, but the box itself is valid, so the answer is a picture that is
    // all margin and not null.
    const PicturePtr result = PicUtil::PicUtil_ResizePicture(Solid(10, 10, 0xFF000000u), 8, 8, true, 0.0f);
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->HasMask());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(result->Mask(false)->Image().constScanLine(y)[x], 255);
}

}  // namespace
