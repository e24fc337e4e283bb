// The picture view's model: scroll limits, the mapping between view and picture pixels, the
// factor and offset setters, the shared view state record, the fit and the selection operations.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>

#include "controls/ImgViewerStatus.h"
#include "controls/KiriImgView.h"
#include "framework/Picture.h"

namespace {

using Coodinates::sRect;

// The view with its protected geometry in reach.
class GeometryProbeView : public KiriImgView {
public:
    using KiriImgView::BackgroundArea;
    using KiriImgView::ImageArea;
    using KiriImgView::ImageSourceArea;
    using KiriImgView::ImageSourceRect;
    using KiriImgView::SelSizeArea;
};

// Red and green hold x and y modulo 256, so within a cut-out smaller than 256 pixels each way no
// two pixels share a colour, and a copy taken from the wrong place fails a pixel comparison.
PicturePtr geometryPicture(int w, int h) {
    PicturePtr p = Picture::New(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p->Image().setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return p;
}

// A picture width of 0 leaves the view without a picture. The view is sized but not shown.
std::unique_ptr<GeometryProbeView> geometryView(int picW, int picH, int viewW, int viewH) {
    auto view = std::make_unique<GeometryProbeView>();
    view->resize(viewW, viewH);
    if (picW > 0) view->SetImage(geometryPicture(picW, picH));
    return view;
}

// askScrollX is what the test passes in, storedScrollX what it must read back after clamping.
// Offsets count from the centred position; imageArea is in view pixels, sourceArea in picture
// pixels.
struct GeometryCase {
    const char* name;
    int picW, picH, viewW, viewH;
    double scale;
    int32_t askScrollX, storedScrollX;
    int32_t maxX, maxY;
    sRect imageArea, sourceArea;
};

class KiriImgViewGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(KiriImgViewGeometry, LimitsStoredOffsetAndAreas) {
    const auto& c = GetParam();
    auto view = geometryView(c.picW, c.picH, c.viewW, c.viewH);
    // The factor goes in before the offset because the limits depend on it. A limit is half of
    // what overhangs the view: 1000 pixels at factor 2 in a 500 wide view give (2000 - 500) / 2 =
    // 750 to either side.
    view->SetScale(c.scale);
    EXPECT_EQ(view->ScrollXMaximum(), c.maxX);
    EXPECT_EQ(view->ScrollXMinimum(), -c.maxX);
    EXPECT_EQ(view->ScrollYMaximum(), c.maxY);
    EXPECT_EQ(view->ScrollYMinimum(), -c.maxY);
    view->SetScrollX(c.askScrollX);
    EXPECT_EQ(view->ScrollX(), c.storedScrollX);
    EXPECT_EQ(view->ImageArea(), c.imageArea);
    EXPECT_EQ(view->ImageSourceArea(), c.sourceArea);
}

// In largeAtTwo the view shows 500 / 2 = 250 picture pixels, starting at (750 + 100) / 2 = 425. In
// smallStaysCentred the free space is halved, (500 - 200) / 2 = 150. In largeAtHalf the picture
// fits exactly, so no offset is left.
INSTANTIATE_TEST_SUITE_P(
    Table, KiriImgViewGeometry,
    ::testing::Values(
        GeometryCase{"largeScrolledRight", 1000, 800, 500, 400, 1.0, 1000, 250, 250, 200, {0, 0, 500, 400}, {500, 200, 500, 400}},
        GeometryCase{"largeScrolledLeft", 1000, 800, 500, 400, 1.0, -1000, -250, 250, 200, {0, 0, 500, 400}, {0, 200, 500, 400}},
        GeometryCase{"smallStaysCentred", 200, 100, 500, 400, 1.0, 1000, 0, 0, 0, {150, 150, 200, 100}, {0, 0, 200, 100}},
        GeometryCase{"largeAtTwo", 1000, 800, 500, 400, 2.0, 100, 100, 750, 600, {0, 0, 500, 400}, {425, 300, 250, 200}},
        GeometryCase{"largeAtHalf", 1000, 800, 500, 400, 0.5, 1000, 0, 0, 0, {0, 0, 500, 400}, {0, 0, 1000, 800}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KiriImgViewMapping, ViewAndPictureRectanglesAndBands) {
    auto large = geometryView(1000, 800, 500, 400);
    large->SetScrollX(1000);
    EXPECT_EQ(large->ToViewRect({500, 200, 0, 0}), (sRect{0, 0, 0, 0}));
    EXPECT_EQ(large->ToSourceRect({0, 0, 0, 0}), (sRect{500, 200, 0, 0}));
    EXPECT_EQ(large->ToSourceRect({10, 20, 31, 41}), (sRect{510, 220, 31, 41}));

    auto small = geometryView(200, 100, 500, 400);
    // The picture covers (150, 150) to (350, 250). The four bands run round it without
    // overlapping, each taking one corner of the view, and the vector comparison fixes their order
    // too.
    const std::vector<sRect> bands{{0, 150, 150, 250}, {0, 0, 350, 150}, {350, 0, 150, 250}, {150, 250, 350, 150}};
    EXPECT_EQ(small->BackgroundArea(), bands);

    auto none = geometryView(0, 0, 500, 400);
    const sRect r{3, 4, 5, 6};
    EXPECT_EQ(none->ToViewRect(r), r);
    EXPECT_EQ(none->ToSourceRect(r), r);
    EXPECT_EQ(none->ImageArea(), sRect{});
    EXPECT_EQ(none->ImageSourceRect(), sRect{});
    EXPECT_EQ(none->BackgroundArea(), (std::vector<sRect>{{0, 0, 500, 400}}));
    EXPECT_EQ(none->ScrollXMaximum(), 0);
}

struct GeometryScaleCase {
    const char* name;
    double from;
    int32_t scrollX;
    double to;
    double expectScale;
    int32_t expectScrollX;
};

class KiriImgViewScaleSetter : public ::testing::TestWithParam<GeometryScaleCase> {};

TEST_P(KiriImgViewScaleSetter, RescalesAndClampsOffsets) {
    const auto& c = GetParam();
    auto view = geometryView(1000, 800, 500, 400);
    // The starting factor comes first: 700 is within the limit of 750 at factor 2, but at factor 1
    // it would be cut to 250 at once.
    view->SetScale(c.from);
    view->SetScrollX(c.scrollX);
    // The offset is scaled with the factor and then clamped: 100 becomes 200 from 1 to 2, while
    // 700 from 2 to 1 becomes 350 and is cut to 250.
    view->SetScale(c.to);
    EXPECT_DOUBLE_EQ(view->Scale(), c.expectScale);
    EXPECT_EQ(view->ScrollX(), c.expectScrollX);
}

// NaN compares false with every number, so a check for a factor of 0 or below does not catch it by
// itself.
INSTANTIATE_TEST_SUITE_P(
    Table, KiriImgViewScaleSetter,
    ::testing::Values(GeometryScaleCase{"oneToTwo", 1.0, 100, 2.0, 2.0, 200}, GeometryScaleCase{"twoToOneClamped", 2.0, 700, 1.0, 1.0, 250},
                      GeometryScaleCase{"sameFactor", 2.0, 700, 2.0, 2.0, 700},
                      // A factor of 0 or below would leave the picture without a size.
                      GeometryScaleCase{"zeroIgnored", 2.0, 700, 0.0, 2.0, 700}, GeometryScaleCase{"negativeIgnored", 2.0, 700, -0.2, 2.0, 700},
                      GeometryScaleCase{"nanIgnored", 2.0, 700, std::numeric_limits<double>::quiet_NaN(), 2.0, 700}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KiriImgViewFit, FitsNeverAboveMaximumAndKeepsAFactorItCannotMake) {
    auto wide = geometryView(2000, 1000, 500, 400);
    wide->SetScrollX(300);
    // The tighter direction decides: min(500 / 2000, 400 / 1000) = 0.25. At that factor nothing
    // overhangs, so the offset of 300 has to go.
    wide->SetScalAuto(1.0);
    EXPECT_DOUBLE_EQ(wide->Scale(), 0.25);
    EXPECT_EQ(wide->ScrollX(), 0);
    EXPECT_EQ(wide->ScrollY(), 0);

    auto tiny = geometryView(100, 100, 500, 400);
    tiny->SetScalAuto(1.0);
    EXPECT_DOUBLE_EQ(tiny->Scale(), 1.0);  // not 4

    auto collapsed = geometryView(100, 100, 0, 0);
    collapsed->SetScale(1.5);
    collapsed->SetScalAuto(1.0);
    EXPECT_DOUBLE_EQ(collapsed->Scale(), 1.5);

    auto none = geometryView(0, 0, 500, 400);
    none->SetScale(3.0);
    none->SetScalAuto(1.0);
    EXPECT_DOUBLE_EQ(none->Scale(), 3.0);
}

TEST(KiriImgViewStatus, SharedRecordFitsOnZeroAndKeepsOffsetsUntilTheNextSetter) {
    auto view = geometryView(2000, 1000, 500, 400);
    auto fresh = std::make_shared<ImgViewerStatus>();
    fresh->SelectionRect = {1, 2, 3, 4};
    view->SetStatus(fresh);
    EXPECT_DOUBLE_EQ(view->Scale(), 0.25);
    EXPECT_EQ(view->SelectionRect, (sRect{1, 2, 3, 4}));

    auto far = std::make_shared<ImgViewerStatus>();
    far->Scale = 2.0;
    // 5000 is far past the limit of (2000 * 2 - 500) / 2 = 1750, yet SetStatus takes it as it is;
    // clamping waits for the next setter, even one that passes the current value back.
    far->ScrollX = 5000;
    view->SetStatus(far);
    EXPECT_EQ(view->ScrollX(), 5000);
    EXPECT_DOUBLE_EQ(view->Scale(), 2.0);
    view->SelectAll();
    const auto read = view->Status();
    EXPECT_EQ(read.get(), far.get());
    EXPECT_EQ(far->ScrollX, 5000);
    EXPECT_EQ(far->SelectionRect, (sRect{0, 0, 2000, 1000}));
    view->SetScrollX(view->ScrollX());
    EXPECT_EQ(view->ScrollX(), 1750);
    // far is read after this call, since the test counts on the record being current once Status
    // has returned, not straight after a setter.
    view->Status();
    EXPECT_EQ(far->ScrollX, 1750);

    view->SetStatus(nullptr);
    EXPECT_EQ(view->Status().get(), far.get());

    // A record without a factor in a view that cannot fit keeps the old factor, never 0.
    auto collapsed = geometryView(100, 100, 0, 0);
    collapsed->SetScale(1.5);
    collapsed->SetStatus(std::make_shared<ImgViewerStatus>());
    EXPECT_DOUBLE_EQ(collapsed->Scale(), 1.5);

    auto made = geometryView(10, 10, 10, 10);
    // No record was set here, so Status supplies one and has to return the same one on the next
    // call.
    const auto first = made->Status();
    EXPECT_EQ(made->Status().get(), first.get());
    EXPECT_DOUBLE_EQ(first->Scale, 1.0);
}

TEST(KiriImgViewSelection, EventsLabelsAndCopy) {
    auto view = geometryView(0, 0, 500, 400);
    QSignalSpy spy(view.get(), &KiriImgView::SelChanged);
    // With no picture there is nothing to select, so no signal is sent; SelectNone signals even
    // though nothing was selected.
    view->SelectAll();
    EXPECT_EQ(spy.count(), 0);
    view->SelectNone();
    EXPECT_EQ(spy.count(), 1);

    PicturePtr picture = geometryPicture(500, 400);
    view->SetImage(picture);
    view->SetImage(picture);
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(view->SelSizeArea(true), sRect{});

    // The picture fills the view at factor 1, so both coordinate systems agree. The 60 by 20
    // labels sit 5 pixels off the selection, centred on its sides: 100 + 25 - 30 = 95 for the
    // width label's left, 100 + 15 - 10 = 105 for the height label's top.
    view->SelectionRect = {100, 100, 50, 30};
    EXPECT_EQ(view->SelSizeArea(true), (sRect{95, 75, 60, 20}));
    EXPECT_EQ(view->SelSizeArea(false), (sRect{35, 105, 60, 20}));
    EXPECT_EQ(view->Selection(), (sRect{100, 100, 50, 30}));

    view->SelectionRect = {10, 20, 0, 40};
    EXPECT_EQ(view->SelectionImage(), nullptr);
    view->SelectionRect = {10, 20, 30, 40};
    PicturePtr copy = view->SelectionImage();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Width(), 30);
    EXPECT_EQ(copy->Height(), 40);
    // The mask drops the alpha byte, so just the colours are compared. The copy's last pixel (29,
    // 39) comes from (10 + 29, 20 + 39).
    EXPECT_EQ(copy->Image().pixel(0, 0) & 0xFFFFFF, picture->Image().pixel(10, 20) & 0xFFFFFF);
    EXPECT_EQ(copy->Image().pixel(29, 39) & 0xFFFFFF, picture->Image().pixel(39, 59) & 0xFFFFFF);

    view->SetShowGuideAlways(true);
    view->GuideX = 5;
    view->SetShowGuideAlways(false);
    EXPECT_EQ(view->GuideX, -1);
    EXPECT_EQ(view->GuideY, -1);
}

}  // namespace
