// The whole-picture scaling made on the calling thread alone: reductions are the cache's own
// averages, anything else the painter's bilinear samples; drawn a band at a time, it must equal
// one drawing of the whole, come out opaque in a picture's ARGB32 pixels, and stay close to Qt's
// own smooth scaling, which the cells use.
#include "controls/KiriImgViewScaledCache.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "framework/Picture.h"
#include "support/ImageCompare.h"

namespace {

// Smooth ramps with a soft check: close under any good filter, yet a shifted or mirrored copy
// differs widely.
PicturePtr oneThreadPhoto(int w, int h) {
    const PicturePtr picture = Picture::New(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture->Image().setPixel(
                x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), ((x / 8 + y / 8) % 2) ? 200 : 170));
    return picture;
}


TEST(KiriImgViewScaledCacheOneThread, ScalesEveryWayAsOneDrawingWould) {
    struct Case {
        const char* name;
        QSize picture;
        QSize scaled;
        bool reduced;  // both ways: the cache's averages
    };
    const std::vector<Case> cases = {
        {"enlarged, more rows than a band", QSize(64, 48), QSize(300, 225), false},
        {"reduced both ways", QSize(900, 600), QSize(301, 200), true},
        {"reduced one way only", QSize(200, 90), QSize(150, 135), false},
        {"the same size", QSize(120, 80), QSize(120, 80), false},
        {"one row high", QSize(40, 1), QSize(160, 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PicturePtr picture = oneThreadPhoto(c.picture.width(), c.picture.height());
        // Into a picture's own pixels, as the single view uses it.
        const PicturePtr out = Picture::New(c.scaled.width(), c.scaled.height());
        ASSERT_TRUE(KiriImgViewScaledCache::ScaleOnThisThread(*picture, out->Image()));
        const QImage got = out->Image();
        bool opaque = true;
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x) opaque = opaque && qAlpha(got.pixel(x, y)) == 255;
        EXPECT_TRUE(opaque);

        QImage whole;
        if (c.reduced) {
            whole = KiriImgViewScaledCache::Fitted(*picture, c.scaled);
        } else {
            whole = QImage(c.scaled, QImage::Format_RGB32);
            QPainter p(&whole);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setRenderHint(QPainter::SmoothPixmapTransform, c.scaled != c.picture);
            p.drawImage(QRectF(QPointF(0, 0), QSizeF(c.scaled)), picture->Image().convertToFormat(QImage::Format_RGB32));
        }
        EXPECT_EQ(LargestChannelDifference(got, whole), 0);
        const QImage qtSmooth = picture->Image().scaled(c.scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(LargestChannelDifference(got, qtSmooth), 12);
    }
}

// A copy somebody waits for shares its rows out over the pool; it must be the very copy made on
// one thread, and be refused where that one is.
TEST(KiriImgViewScaledCacheOneThread, AFittedCopySharedOutIsTheOneMadeOnOneThread) {
    using Urgency = KiriImgViewScaledCache::Urgency;
    struct Case {
        const char* name;
        QSize picture;
        QSize scaled;
        bool made;
    };
    const std::vector<Case> cases = {
        {"a fit of a large picture (many jobs)", QSize(1200, 900), QSize(607, 455), true},
        {"odd factors", QSize(999, 667), QSize(350, 234), true},
        {"fewer rows than one job", QSize(900, 600), QSize(301, 60), true},
        {"reduced one way only", QSize(200, 900), QSize(150, 900), false},
        {"the same size", QSize(120, 80), QSize(120, 80), false},
        {"empty", QSize(120, 80), QSize(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PicturePtr picture = oneThreadPhoto(c.picture.width(), c.picture.height());
        const QImage one = KiriImgViewScaledCache::Fitted(*picture, c.scaled, Urgency::Ahead);
        const QImage shared = KiriImgViewScaledCache::Fitted(*picture, c.scaled, Urgency::Awaited);
        EXPECT_EQ(one.isNull(), !c.made);
        EXPECT_EQ(shared.isNull(), !c.made);
        if (!c.made) continue;
        EXPECT_EQ(shared.size(), c.scaled);
        EXPECT_EQ(shared.format(), QImage::Format_RGB32);
        EXPECT_EQ(LargestChannelDifference(shared, one), 0);
    }
    const PicturePtr masked = oneThreadPhoto(400, 300);
    masked->Mask(true);
    EXPECT_TRUE(KiriImgViewScaledCache::Fitted(*masked, QSize(200, 150), Urgency::Awaited).isNull());
}

TEST(KiriImgViewScaledCacheOneThread, RefusesWhatItCannotScaleAndLeavesTheTargetAlone) {
    const PicturePtr masked = oneThreadPhoto(40, 30);
    masked->Mask(true);
    const PicturePtr plain = oneThreadPhoto(40, 30);
    struct Case {
        const char* name;
        const Picture* picture;
        QImage target;
    };
    const std::vector<Case> cases = {
        {"masked picture", masked.get(), QImage(20, 15, QImage::Format_ARGB32)},
        {"null target", plain.get(), QImage()},
        {"8-bit target", plain.get(), QImage(20, 15, QImage::Format_Grayscale8)},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.target.isNull()) c.target.fill(0);
        const QImage before = c.target.copy();
        EXPECT_FALSE(KiriImgViewScaledCache::ScaleOnThisThread(*c.picture, c.target));
        EXPECT_EQ(c.target, before);
    }
}

}  // namespace
