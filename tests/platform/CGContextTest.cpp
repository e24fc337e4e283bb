#include <gtest/gtest.h>

#include "framework/Exceptions.h"
#include "framework/Picture.h"
#include "platform/CGContext.h"
#include "platform/CGImage.h"
#include "platform/CGImageRef.h"

// Named, not anonymous: the using-directive must not reach the files compiled after this one.
namespace CGContextTests {

using namespace OSLib;

QImage solid(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// The bounding box of pixels that are not white, in the picture's own top-down rows.
QRect inkBox(const QImage& image) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(CGContext, FillRectCases) {
    struct Case {
        int iw, ih, gw, gh;
        CGRect expected;
    };
    const std::vector<Case> cases = {
        {50, 25, 200, 200, {0, 50, 200, 100}},     // enlarged to touch the sides
        {400, 100, 200, 200, {-100, 50, 400, 100}},  // larger: actual size, centred, cut off
        {200, 200, 200, 200, {0, 0, 200, 200}},
        {3, 7, 10, 10, {2, 0, 4.285714f, 10}},      // fractions of the origin dropped
        {0, 10, 10, 10, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const CGRect r = CGContext::FillRect(c.iw, c.ih, c.gw, c.gh);
        EXPECT_EQ(r.x, c.expected.x) << c.iw << "x" << c.ih;
        EXPECT_EQ(r.y, c.expected.y) << c.iw << "x" << c.ih;
        EXPECT_FLOAT_EQ(r.width, c.expected.width) << c.iw << "x" << c.ih;
        EXPECT_FLOAT_EQ(r.height, c.expected.height) << c.iw << "x" << c.ih;
    }
}

TEST(CGContext, DrawImageFillsCentred) {
    struct Case {
        int iw, ih;
        QRect topDown;  // where the ink lands in the picture's rows
    };
    for (const Case& c : std::vector<Case>{{50, 25, QRect(0, 50, 200, 100)}, {400, 100, QRect(0, 50, 200, 100)}}) {
        PicturePtr canvas = Picture::New(200, 200);
        {
            CGContext context(canvas);
            CGImageRef image(CGImageCreateWithQImage(solid(c.iw, c.ih, Qt::blue)));
            context.DrawImage(image);
        }
        EXPECT_EQ(inkBox(canvas->Image()), c.topDown) << c.iw << "x" << c.ih;
    }
}

TEST(CGContext, YPointsUpAndImagesStayUpright) {
    PicturePtr canvas = Picture::New(100, 100);
    QImage twoRows(10, 10, QImage::Format_RGB32);
    twoRows.fill(Qt::green);
    for (int x = 0; x < 10; ++x) twoRows.setPixel(x, 0, qRgb(255, 0, 0));  // red top row
    {
        CGContext context(canvas);
        context.DrawImage(CGImageRef(CGImageCreateWithQImage(twoRows)), GetCGRect(0, 0, 10, 10));
    }
    // The rectangle at y-up (0, 0) is the picture's bottom-left; the image's top row on top.
    EXPECT_EQ(inkBox(canvas->Image()), QRect(0, 90, 10, 10));
    EXPECT_EQ(canvas->Image().pixel(5, 90) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(canvas->Image().pixel(5, 99) & 0xFFFFFF, 0x00FF00u);
}

TEST(CGContext, ConcatCTMComposesLaterTransformsFirst) {
    PicturePtr canvas = Picture::New(100, 100);
    {
        CGContext context(canvas);
        context.ConcatCTM(GetCGAffinTransform(1, 0, 0, 1, 50, 0));  // then move right
        context.ConcatCTM(GetCGAffinTransform(2, 0, 0, 2, 0, 0));   // first scale
        const CGAffineTransform ctm = context.GetCTM();
        EXPECT_EQ(ctm.a, 2);
        EXPECT_EQ(ctm.tx, 50);
        context.DrawImage(CGImageRef(CGImageCreateWithQImage(solid(4, 4, Qt::black))), GetCGRect(5, 5, 10, 10));
    }
    EXPECT_EQ(inkBox(canvas->Image()), QRect(60, 70, 20, 20));
}

TEST(CGContext, GraphicsTargetGetsTheDrawingWhenFlushed) {
    PicturePtr target = Picture::New(40, 40);
    CGContext context(target->Graphics());
    ASSERT_NE(context.GetHandle(), nullptr);
    EXPECT_EQ(CGContext::FromRef(context.Ref()), &context);
    context.DrawQImage(solid(2, 2, Qt::red), GetCGRect(0, 30, 10, 10));
    EXPECT_TRUE(inkBox(target->Image()).isEmpty());  // still in the layer
    context.Flush();
    EXPECT_EQ(inkBox(target->Image()), QRect(0, 0, 10, 10));
    EXPECT_EQ(target->Image().pixel(5, 5) & 0xFFFFFF, 0xFF0000u);
}

TEST(CGContext, NilAndEmptyTargets) {
    EXPECT_THROW(CGContext{PicturePtr()}, NilObjectException);
    CGImageRef none(nullptr);
    EXPECT_EQ(none.GetWidth(), 0);
    EXPECT_EQ(none.GetBitsPerPixel(), 0);
    CGImageRef image(CGImageCreateWithQImage(solid(3, 2, Qt::red)));
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetBitsPerPixel(), 32);
}

}  // namespace CGContextTests
