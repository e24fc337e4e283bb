// The slide list: slides and their lengths, the current index and the end mark, and a slide's
// picture composed at a size.
#include <gtest/gtest.h>

#include "slideshow/SlideData.h"
#include "SlideshowTestSupport.h"

namespace {
// Each test builds its own SlideData and makes its files through the fixture's helpers, so the
// tests do not depend on one another's lists or on their order.
class SlideDataTest : public SlideSandbox {};
}

// A picture keeps its proportions, is shrunk to fit, and is enlarged to at most twice its size.
// The margins on opposite sides are always equal here, which can cost a pixel: 300 x 200 doubled
// is 600 x 400, but in 1001 x 601 it is drawn 601 x 401, since 200 + 601 + 200 = 1001 and 100 +
// 401 + 100 = 601.
TEST_F(SlideDataTest, ThePlacementFollowsTheWorkedExamples) {
    struct Case {
        int sw, sh, w, h;
        QRect drawn;
    };
    // For 1920 x 1080 in 1440 x 900 the width decides: the scale is 0.75, the height becomes 810,
    // and the 90 rows left over are split into 45 above and 45 below.
    for (const Case& c : {Case{4000, 3000, 800, 600, QRect(0, 0, 800, 600)},
                          Case{1000, 500, 800, 600, QRect(0, 99, 800, 402)},
                          Case{1920, 1080, 1440, 900, QRect(0, 45, 1440, 810)},
                          Case{300, 200, 1001, 601, QRect(200, 100, 601, 401)},
                          Case{100, 100, 1000, 1000, QRect(400, 400, 200, 200)},
                          Case{640, 480, 640, 480, QRect(0, 0, 640, 480)}})
        EXPECT_EQ(SlideData::Placement(c.sw, c.sh, c.w, c.h), c.drawn) << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h;
}

TEST_F(SlideDataTest, ASmallPictureIsDrawnAtTwiceItsSizeInTheMiddleOfTheBackground) {
    SlideData data;
    // AddSlideObj returns true when it refuses a file, so success is asserted with FALSE.
    ASSERT_FALSE(data.AddSlideObj(MakePicture("files/small.png", 100, 100, Qt::red), 0, 120, RGB(0, 0, 255)));
    const QImage pic = data.OpenSObjListPicAtIndex(0, 1000, 1000);
    ASSERT_EQ(pic.size(), QSize(1000, 1000));
    // The doubled picture covers pixels 400 to 599 both ways, so 399 and 600 are the nearest
    // background pixels and an offset of one would show up here.
    EXPECT_EQ(QColor(pic.pixel(399, 500)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(pic.pixel(400, 500)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(pic.pixel(599, 599)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(pic.pixel(600, 600)), QColor(0, 0, 255));
    // A size of 0 x 0 gives the picture as decoded.
    EXPECT_EQ(data.OpenSObjListPicAtIndex(0, 0, 0).size(), QSize(100, 100));
}

TEST_F(SlideDataTest, ATransparentPictureShowsTheShowsBackgroundNotWhite) {
    // Left half clear, right half red at half opacity: the clear part shows the background, the
    // half-clear part is red blended over it.
    const QString path = Path("files/clear.png");
    // QImage::save does not create directories, so the folder has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // This format is not premultiplied, so setPixel can store full red with alpha 128 as it is.
    QImage source(100, 100, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 100; ++x) source.setPixel(x, y, qRgba(255, 0, 0, 128));
    ASSERT_TRUE(source.save(path, "PNG"));
    SlideData data;
    ASSERT_FALSE(data.AddSlideObj(FolderItem(path), 0, 120, RGB(0, 0, 255)));
    struct Case {
        // At 400 x 400 the doubled picture covers 100 to 299, so x = 120 falls on source column
        // (120 - 100) / 2 = 10 and x = 280 on column 90. Both cases therefore look at the same
        // source pixels.
        QSize size;
        QPoint clear, half;
    };
    // At a show size (composed at twice the size, centred) and at the picture's own size.
    for (const Case& c : {Case{QSize(400, 400), QPoint(120, 200), QPoint(280, 200)},
                          Case{QSize(0, 0), QPoint(10, 50), QPoint(90, 50)}}) {
        const QImage pic = data.OpenSObjListPicAtIndex(0, c.size.width(), c.size.height());
        ASSERT_FALSE(pic.isNull()) << c.size.width();
        const QColor clear(pic.pixel(c.clear));
        const QColor half(pic.pixel(c.half));
        EXPECT_EQ(clear, QColor(0, 0, 255)) << c.size.width();
        // Alpha 128 of 255 leaves 128 of the red and 127 of the blue background. The tolerance of
        // 2 absorbs rounding, and the alpha check below shows that the result is fully opaque.
        EXPECT_NEAR(half.red(), 128, 2) << c.size.width();
        EXPECT_EQ(half.green(), 0) << c.size.width();
        EXPECT_NEAR(half.blue(), 127, 2) << c.size.width();
        EXPECT_EQ(half.alpha(), 255) << c.size.width();
    }
}

TEST_F(SlideDataTest, TheEndMarkAndTheCurrentIndexFollowEveryRequest) {
    SlideData data;
    EXPECT_EQ(data.GetSObjCount(), 0);
    // The failed request on an empty list is what sets the end mark tested next; the fresh list
    // below, which has had no request, reports false.
    EXPECT_EQ(data.GetSObjAtIndex(0), nullptr);
    EXPECT_TRUE(data.EOL());
    EXPECT_TRUE(data.SOL());
    EXPECT_EQ(data.NowSObjIndex(), 0);

    SlideData list;
    EXPECT_FALSE(list.EOL());
    for (int i = 0; i < 5; ++i) list.AddSlideObj(MakeFile(QStringLiteral("files/%1.txt").arg(i)), 1000, 120, Color());
    EXPECT_FALSE(list.EOL());
    // The steps run in order on one list, and each starts from the state the last one left. A
    // failed request, -1 or 5, keeps the current index at 2 but sets the end mark; the next
    // successful one sets the mark only if it reached the last slide, so index 0 clears it again.
    struct Step {
        int index;
        bool found;
        int now;
        bool eol, sol;
    };
    for (const Step& s : {Step{3, true, 3, false, false}, Step{4, true, 4, true, false}, Step{2, true, 2, false, false},
                          Step{-1, false, 2, true, false}, Step{5, false, 2, true, false}, Step{0, true, 0, false, true}}) {
        EXPECT_EQ(list.GetSObjAtIndex(s.index) != nullptr, s.found) << s.index;
        EXPECT_EQ(list.NowSObjIndex(), s.now) << s.index;
        EXPECT_EQ(list.EOL(), s.eol) << s.index;
        EXPECT_EQ(list.SOL(), s.sol) << s.index;
    }
    // In a list of one, index 0 is also the last slide, so a successful request sets the end mark
    // at once.
    SlideData one;
    one.AddSlideObj(MakeFile("files/one.txt"), 0, 5, Color());
    ASSERT_NE(one.GetSObjAtIndex(0), nullptr);
    EXPECT_TRUE(one.EOL());
}

TEST_F(SlideDataTest, LengthsBelowFiveTicksBecomeFiveAndMissingFilesAreRefused) {
    SlideData data;
    const FolderItem file = MakeFile("files/a.txt");
    for (auto [given, kept] : std::vector<std::pair<int, int>>{{0, 5}, {3, 5}, {-10, 5}, {120, 120}}) {
        // The same file goes in four times: duplicates are accepted, and each entry keeps its own
        // length.
        ASSERT_FALSE(data.AddSlideObj(file, 7, given, RGB(1, 2, 3)));
        const SlideObjPtr s = data.SObjList.back();
        EXPECT_EQ(s->EffectLengthMillSec, kept) << given;
        EXPECT_EQ(s->EffectID, 7);
        EXPECT_EQ(s->BackColor, RGB(1, 2, 3));
        EXPECT_EQ(s->PicF.NativePath(), file.NativePath());
    }
    const int32_t count = data.GetSObjCount();
    EXPECT_TRUE(data.AddSlideObj(Item("files/none.jpg"), 0, 5, Color()));
    EXPECT_TRUE(data.AddSlideObj(FolderItem(), 0, 5, Color()));
    EXPECT_EQ(data.GetSObjCount(), count);
    // Built directly from a missing file, a slide drops its other arguments too: the effect 9
    // becomes 0, and the length 50 becomes 0 rather than the minimum of 5.
    const SlideObj empty(Item("files/none.jpg"), 9, 50, RGB(9, 9, 9));
    EXPECT_TRUE(empty.PicF.IsNull());
    EXPECT_EQ(empty.EffectID, 0);
    EXPECT_EQ(empty.EffectLengthMillSec, 0);
}

TEST_F(SlideDataTest, ADeletedDamagedOrHugeFileGivesNoPictureButBecomesCurrent) {
    SlideData data;
    data.AddSlideObj(MakePicture("files/a.png", 40, 30, Qt::green), 0, 5, Color());
    data.AddSlideObj(MakePicture("files/gone.png", 40, 30, Qt::green), 0, 5, Color());
    data.AddSlideObj(MakeFile("files/text.jpg", "not a picture"), 0, 5, Color());
    // At the claimed size, four bytes a pixel would come to 40 GB, while the whole file is 33
    // bytes long.
    QByteArray huge = QByteArray::fromHex("89504E470D0A1A0A0000000D49484452");  // a PNG header claiming 100000 x 100000
    huge += QByteArray::fromHex("000186A0000186A00806000000");
    huge += QByteArray(4, '\0');
    data.AddSlideObj(MakeFile("files/huge.png", huge), 0, 5, Color());
    // The file is removed only after it was added, because AddSlideObj refuses a file that is
    // already missing.
    QFile::remove(Path("files/gone.png"));
    EXPECT_FALSE(data.OpenSObjListPicAtIndex(0, 80, 60).isNull());
    // The index moves even though no picture comes back, so a caller stepping on from the current
    // slide gets past a bad file instead of asking for it again.
    for (int i : {1, 2, 3}) {
        EXPECT_TRUE(data.OpenSObjListPicAtIndex(i, 80, 60).isNull()) << i;
        EXPECT_EQ(data.NowSObjIndex(), i);
    }
}
