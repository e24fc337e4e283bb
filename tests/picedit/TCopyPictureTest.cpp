// The copy step of an edit chain: a copy the next step may change freely, its texts and codes.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "framework/Picture.h"
#include "picedit/PicEditServices.h"
#include "picedit/TCopyPicture.h"

namespace {

QImage CopyTestPattern(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 40 % 256, y * 60 % 256, (x + y) * 25 % 256));
    return image;
}

TEST(TCopyPictureTest, TheCopyIsAnEqualPictureThatCanChangeAlone) {
    const QImage pattern = CopyTestPattern(7, 5);
    const PicturePtr input = Picture::FromQImage(pattern);
    auto step = std::make_shared<TCopyPicture>();
    EXPECT_EQ(step->TaskName(), QStringLiteral("画像の複製"));

    const PicturePtr copy = step->Run(Variant(input)).ObjectAs<Picture>();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, input);
    EXPECT_EQ(copy->Image(), pattern);
    EXPECT_EQ(step->ErrorCode(), 0);
    EXPECT_EQ(step->GetStates(), QStringLiteral("完了"));
    EXPECT_EQ(step->GetProgress(), 100);

    // What the edit after it does to the copy never reaches the input.
    copy->Image().fill(Qt::black);
    EXPECT_EQ(input->Image(), pattern);
}

// A masked picture keeps its alpha: the copy has the same colours and a mask of its own equal to
// the source's, and the source keeps its own.
TEST(TCopyPictureTest, AMaskedPictureIsCopiedWithItsMask) {
    QImage withAlpha(4, 1, QImage::Format_ARGB32);
    withAlpha.setPixel(0, 0, qRgba(200, 10, 10, 255));
    withAlpha.setPixel(1, 0, qRgba(200, 10, 10, 0));
    withAlpha.setPixel(2, 0, qRgba(10, 10, 200, 128));
    withAlpha.setPixel(3, 0, qRgba(10, 10, 200, 0));
    const PicturePtr input = Picture::FromQImage(withAlpha);
    ASSERT_TRUE(input->HasMask());

    for (const PicturePtr& copy : {PicEditServices::CopyPicture(input),
                                   std::make_shared<TCopyPicture>()->Run(Variant(input)).ObjectAs<Picture>()}) {
        ASSERT_TRUE(copy);
        ASSERT_TRUE(copy->HasMask());
        EXPECT_NE(copy->Mask(), input->Mask());
        EXPECT_EQ(copy->ToQImageWithAlpha(), withAlpha);
        copy->Mask()->Image().fill(0);
        EXPECT_EQ(input->ToQImageWithAlpha(), withAlpha);
    }
    EXPECT_EQ(PicEditServices::CopyPicture(nullptr), nullptr);
}

// No picture in the value: no result and no code, so the next step receives no picture; the
// state text stays at its working text.
TEST(TCopyPictureTest, NoPictureGivesNoResultAndNoCode) {
    for (const Variant& value : {Variant(), Variant(int32_t(3)), Variant(QStringLiteral("絵"))}) {
        auto step = std::make_shared<TCopyPicture>();
        EXPECT_TRUE(step->Run(value).IsNull());
        EXPECT_EQ(step->ErrorCode(), 0);
        EXPECT_FALSE(step->HasError());
        EXPECT_EQ(step->GetStates(), QStringLiteral("処理中"));
    }
}

}  // namespace
