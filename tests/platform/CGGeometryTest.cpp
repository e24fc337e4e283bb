/*
 * Checks the byte layout of the geometry structs and of RGB colours, and the transforms for image
 * orientations 0 to 9. Byte blocks are compared in both orders, with swappedSingles building the
 * reversed form independently of the code under test, and transforms are judged mainly by where
 * QTransform sends the image's rectangle and corner.
 */
#include <gtest/gtest.h>

#include <QTransform>
#include <cstring>

#include "framework/Exceptions.h"
#include "platform/CGGeometry.h"

// Named, not anonymous: the using-directive must not reach the files compiled after this one.
namespace CGGeometryTests {

using namespace OSLib;

QByteArray swappedSingles(std::initializer_list<float> values) {
    QByteArray out;
    for (float v : values) {
        char b[4];
        std::memcpy(b, &v, 4);
        // For example 1.0f, in memory 00 00 80 3F, comes out as 3F 80 00 00.
        for (int i = 3; i >= 0; --i) out.append(b[i]);  // this machine is little-endian
    }
    return out;
}

TEST(CGGeometry, RectStringValueInBothByteOrders) {
    const CGRect r = GetCGRect(1, 2, 3, 4);
    const QByteArray asStored = r.StringValue(true);
    ASSERT_EQ(asStored.size(), 16);
    EXPECT_EQ(asStored, GetCGRectAsMB(1, 2, 3, 4));
    EXPECT_EQ(r.StringValue(false), swappedSingles({1, 2, 3, 4}));

    CGRect back;
    back.SetStringValue(false, r.StringValue(false));
    EXPECT_EQ(back.x, 1);
    EXPECT_EQ(back.height, 4);
    EXPECT_THROW(back.SetStringValue(true, asStored.left(15)), OutOfBoundsException);

    CGPoint p;
    p.SetStringValue(false, swappedSingles({5.5f, -6}));
    EXPECT_EQ(p.x, 5.5f);
    EXPECT_EQ(p.y, -6);
    CGAffineTransform t;
    // Six singles are needed, 24 bytes; the two blocks give 32, so a longer block must be accepted
    // and its last 8 bytes ignored.
    t.SetStringValue(true, GetCGRectAsMB(1, 2, 3, 4) + GetCGRectAsMB(5, 6, 0, 0));
    EXPECT_EQ(t.d, 4);
    EXPECT_EQ(t.ty, 6);
    EXPECT_EQ(EndianSwap(EndianSwap(3.25f)), 3.25f);
}

TEST(CGGeometry, RGBColorBlock) {
    const QByteArray red = GetRGBColorAsMB(Color(255, 0, 0));
    ASSERT_EQ(red.size(), 6);
    uint16_t v[3];
    std::memcpy(v, red.constData(), 6);
    EXPECT_EQ(v[0], 65535);
    EXPECT_EQ(v[1], 0);
    EXPECT_EQ(v[2], 0);
    std::memcpy(v, GetRGBColorAsMB(Color(1, 128, 254)).constData(), 6);
    // An 8-bit channel is multiplied by 257, which maps 255 to exactly 65535.
    EXPECT_EQ(v[0], 257);
    EXPECT_EQ(v[1], 128 * 257);
    EXPECT_EQ(v[2], 254 * 257);
}

TEST(CGGeometry, OrientationTransformsMapTheImageOntoTheCanvas) {
    const float w = 30, h = 20;
    for (int o = 0; o <= 9; ++o) {
        const CGAffineTransform t = GetCGAffinTransformForOrient(o, 1, 1, w, h);
        const QTransform q(t.a, t.b, t.c, t.d, t.tx, t.ty);
        const QRectF mapped = q.mapRect(QRectF(0, 0, w, h));
        // Orientations 5 to 8 swap width and height; 0 and 9 must keep the 30 by 20 rectangle.
        const bool turned = o >= 5 && o <= 8;
        EXPECT_EQ(mapped, turned ? QRectF(0, 0, h, w) : QRectF(0, 0, w, h)) << "orientation " << o;
    }
    // Orientation 6 sends the image's top-left (0, h in y-up space) to the canvas's top-right.
    const CGAffineTransform six = GetCGAffinTransformForOrient(6, 1, 1, w, h);
    EXPECT_EQ(QTransform(six.a, six.b, six.c, six.d, six.tx, six.ty).map(QPointF(0, h)), QPointF(h, w));
    // The scales apply.
    const CGAffineTransform scaled = GetCGAffinTransformForOrient(3, 2, 0.5f, w, h);
    // Orientation 3 negates both axes, so the scales 2 and 0.5 arrive as -2 and -0.5.
    EXPECT_EQ(scaled.a, -2);
    EXPECT_EQ(scaled.d, -0.5f);
}

}  // namespace CGGeometryTests
