// The editing view: the preview area (selection or picture, clipped to the visible part), the
// preview source and output, what a redraw repaints, the preview above the owner's overlay, and
// what a new picture or a second preview leaves.
#include <QApplication>
#include <QPaintEvent>
#include <gtest/gtest.h>

#include "controls/KiriImgViewEdit.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"

namespace {

using Coodinates::sRect;

PicturePtr Gradient(int w, int h) {
    PicturePtr p = Picture::New(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p->Image().setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return p;
}

// Records the rectangles of its paint events.
class PaintProbe : public KiriImgViewEdit {
public:
    QList<QRect> painted;

protected:
    void paintEvent(QPaintEvent* e) override {
        painted << e->rect();
        KiriImgViewEdit::paintEvent(e);
    }
};

struct AreaCase {
    const char* name;
    double scale;
    sRect selection;
    sRect area;      // the preview source area; width 0 for none
    QSize outSize;   // the preview picture's size
};

class KiriImgViewEditTest : public ::testing::TestWithParam<AreaCase> {};

// An 800 × 600 picture in a 400 × 300 view, centred: at scale 1 the visible part is
// (200, 150, 400, 300); at 0.5 the whole picture shows.
TEST_P(KiriImgViewEditTest, PreviewAreaSourceAndOutput) {
    const AreaCase& c = GetParam();
    KiriImgViewEdit view;
    view.resize(400, 300);
    const PicturePtr picture = Gradient(800, 600);
    view.SetImage(picture);
    view.SetScale(c.scale);
    view.SelectionRect = c.selection;
    const PicturePtr source = view.GetPreviewSource();
    const PicturePtr out = view.GetPreviewOut();
    if (c.area.Width <= 0) {
        EXPECT_FALSE(source);
        EXPECT_FALSE(out);
        EXPECT_FALSE(view.InPreview());
        return;
    }
    EXPECT_EQ(view.PreviewSourceArea(), c.area);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Image().convertToFormat(QImage::Format_RGB32),
              picture->Image().copy(c.area.Left, c.area.Top, c.area.Width, c.area.Height).convertToFormat(QImage::Format_RGB32));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Image().size(), c.outSize);
    EXPECT_EQ(view.PreviewImg(), out);
    EXPECT_EQ(view.GetSelectionRect(), c.selection);  // unchanged
}

INSTANTIATE_TEST_SUITE_P(
    All, KiriImgViewEditTest,
    ::testing::Values(AreaCase{"ZeroWideSelectionIsTheVisiblePart", 1, {10, 10, 0, 50}, {200, 150, 400, 300}, {400, 300}},
                      AreaCase{"NoSelectionAtHalfScaleIsThePicture", 0.5, {}, {0, 0, 800, 600}, {400, 300}},
                      AreaCase{"PartlyOutsideIsClipped", 1, {100, 100, 200, 200}, {200, 150, 100, 150}, {100, 150}},
                      AreaCase{"WhollyOutsideGivesNone", 1, {0, 0, 100, 100}, {0, 0, 0, 0}, {}},
                      AreaCase{"HalfScaleRoundsHalfUp", 0.5, {10, 10, 201, 101}, {10, 10, 201, 101}, {101, 51}},
                      AreaCase{"ZoomedInIsLarger", 2, {390, 290, 20, 10}, {390, 290, 20, 10}, {40, 20}}),
    [](const ::testing::TestParamInfo<AreaCase>& i) { return std::string(i.param.name); });

// The preview source of an unmasked picture shares its pixels rather than copying them: writes on
// either side after the fact must not reach the other. A masked picture's source is a copy with
// its part of the mask (a filter previews its alpha).
TEST(KiriImgViewEditSourceTest, TheSourceAndThePictureStayApartAfterWrites) {
    struct Case {
        const char* name;
        double scale;
        sRect selection;
        bool masked;
    };
    for (const Case& c : {Case{"whole picture", 0.5, {}, false}, Case{"part", 1, {250, 200, 100, 50}, false},
                          Case{"masked part", 1, {250, 200, 100, 50}, true}}) {
        KiriImgViewEdit view;
        view.resize(400, 300);
        const PicturePtr picture = Gradient(800, 600);
        if (c.masked) picture->Mask()->Image().fill(128);
        view.SetImage(picture);
        view.SetScale(c.scale);
        view.SelectionRect = c.selection;
        const sRect area = view.PreviewSourceArea();
        const PicturePtr source = view.GetPreviewSource();
        ASSERT_TRUE(source) << c.name;
        EXPECT_EQ(source->HasMask(), c.masked) << c.name;
        const QImage expected = source->Image().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(expected, picture->Image().copy(area.Left, area.Top, area.Width, area.Height).convertToFormat(QImage::Format_RGB32))
            << c.name;
        if (c.masked) {
            EXPECT_EQ(source->Mask()->Image(), picture->Mask()->Image().copy(area.Left, area.Top, area.Width, area.Height))
                << c.name;
        }
        picture->Image().fill(Qt::blue);  // a writer of the picture
        EXPECT_EQ(source->Image().convertToFormat(QImage::Format_RGB32), expected) << c.name;
        const PicturePtr again = view.GetPreviewSource();
        ASSERT_TRUE(again) << c.name;
        again->Image().fill(Qt::red);  // a writer of the source
        EXPECT_EQ(QColor(picture->Image().pixel(area.Left, area.Top)), QColor(Qt::blue)) << c.name;
        EXPECT_EQ(QColor(picture->Image().pixel(area.Left + area.Width - 1, area.Top + area.Height - 1)), QColor(Qt::blue)) << c.name;
    }
}

TEST(KiriImgViewEditDrawTest, ARedrawWithoutGraphicsRepaintsOnlyThePreview) {
    PaintProbe view;
    view.resize(400, 300);
    view.SetImage(Gradient(800, 600));
    view.SetScale(0.5);
    view.SelectionRect = sRect{100, 80, 200, 120};
    view.show();
    QApplication::processEvents();
    ASSERT_TRUE(view.GetPreviewOut());
    const sRect v = view.ToViewRect(view.PreviewSourceArea());
    struct Case {
        bool background;
        QRect expected;
    };
    for (const Case& c : {Case{false, QRect(v.Left, v.Top, 100, 60)}, Case{true, view.rect()}}) {
        view.painted.clear();
        view.OnPreviewUpdate(c.background);
        QApplication::processEvents();
        ASSERT_FALSE(view.painted.isEmpty());
        EXPECT_EQ(view.painted.back(), c.expected) << c.background;
    }
    view.OnPreviewEnd();  // the plain picture again, everywhere
    view.painted.clear();
    QApplication::processEvents();
    ASSERT_FALSE(view.painted.isEmpty());
    EXPECT_EQ(view.painted.back(), view.rect());
}

TEST(KiriImgViewEditDrawTest, ThePreviewLiesOnTopOfTheOwnersOverlay) {
    KiriImgViewEdit view;
    view.resize(200, 150);
    view.SetImage(Gradient(200, 150));
    view.SelectionRect = sRect{50, 40, 60, 30};
    int overlays = 0;
    QObject::connect(&view, &KiriImgView::Paint, &view, [&](Graphics& g) {
        ++overlays;
        g.SetForeColor(Color::FromUInt32(0xFF0000));
        g.FillRect(0, 0, g.Width(), g.Height());
    });
    const PicturePtr out = view.GetPreviewOut();
    ASSERT_TRUE(out);
    out->Image().fill(QColor(0, 255, 0));
    const PicturePtr target = Picture::New(200, 150);
    view.Redraw(&target->Graphics());
    EXPECT_EQ(overlays, 1);
    const QImage got = target->Image();
    EXPECT_EQ(QColor(got.pixel(55, 45)), QColor(0, 255, 0));    // the preview
    EXPECT_EQ(QColor(got.pixel(10, 10)), QColor(255, 0, 0));    // the overlay elsewhere
    EXPECT_EQ(QColor(got.pixel(115, 75)), QColor(255, 0, 0));
}

TEST(KiriImgViewEditDrawTest, ImageUpdateDropsPreviewAndSelectionAndASecondOutputReplacesTheFirst) {
    KiriImgViewEdit view;
    view.resize(200, 150);
    view.SetImage(Gradient(200, 150));
    view.SelectionRect = sRect{20, 20, 40, 40};
    const PicturePtr first = view.GetPreviewOut();
    first->Image().fill(Qt::red);
    const PicturePtr second = view.GetPreviewOut();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(view.PreviewImg(), second);
    EXPECT_NE(QColor(second->Image().pixel(0, 0)), QColor(Qt::red));  // new and empty

    const PicturePtr next = Gradient(120, 90);
    view.OnImageUpdate(next);
    EXPECT_FALSE(view.InPreview());
    EXPECT_EQ(view.GetImage(), next);
    EXPECT_LT(view.GetSelectionRect().Width, 1);
}

// A preview with a mask shows as the result will: its transparent part over the view's background
// colour, not over the picture it replaces; its opaque part as it is, its half-transparent part
// mixed with the background.
TEST(KiriImgViewEditDrawTest, ATransparentPreviewShowsOverTheBackground) {
    KiriImgViewEdit view;
    view.resize(200, 150);
    view.SetImage(Gradient(200, 150));
    view.BackgroundColor = Color::FromUInt32(0x204060);
    const PicturePtr out = view.GetPreviewOut();
    ASSERT_TRUE(out);
    out->Image().fill(QColor(255, 0, 0));
    QImage& mask = out->Mask()->Image();
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x) mask.scanLine(y)[x] = uchar(x < 60 ? 255 : (x < 120 ? 127 : 0));
    const PicturePtr target = Picture::New(200, 150);
    view.Redraw(&target->Graphics());
    const QImage got = target->Image();
    EXPECT_EQ(QColor(got.pixel(30, 75)), QColor(0x20, 0x40, 0x60));  // clear: the background
    const QColor half(got.pixel(90, 75));
    EXPECT_NEAR(half.red(), (255 + 0x20) / 2, 2);
    EXPECT_NEAR(half.green(), 0x40 / 2, 2);
    EXPECT_NEAR(half.blue(), 0x60 / 2, 2);
    EXPECT_EQ(QColor(got.pixel(150, 75)), QColor(255, 0, 0));  // opaque
}

}  // namespace
