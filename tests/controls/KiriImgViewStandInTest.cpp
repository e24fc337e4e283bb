// The picture view showing a reduced copy in place of the full picture: it must work in the full
// picture's pixels throughout, draw the copy where the full picture would lie, and take the full
// picture later without moving anything, while a picture of another size starts afresh.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "controls/ImgViewerStatus.h"
#include "controls/KiriImgView.h"
#include "controls/KiriImgViewDisplayCopy.h"
#include "framework/Picture.h"
#include "support/QtWaits.h"

namespace {

using Coodinates::sRect;

class StandInProbeView : public KiriImgView {
public:
    using KiriImgView::BackgroundArea;
    using KiriImgView::ImageArea;
    using KiriImgView::ImageSourceArea;
    using KiriImgView::ImageSourceRect;
    using KiriImgView::SelSizeArea;
};

// Blocks of 40 x 40 picture pixels in four colours: a copy reduced by 4 keeps each block's colour
// at its centre, so both pictures draw the same colour there.
QRgb standInBlockColour(int bx, int by) {
    static const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(220, 220, 40)};
    return colours[(bx + 2 * by) % 4];
}

PicturePtr standInPicture(int w, int h, int block) {
    PicturePtr p = Picture::New(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p->Image().setPixel(x, y, standInBlockColour(x / block, y / block));
    return p;
}

PicturePtr fullPicture() { return standInPicture(1000, 800, 40); }
PicturePtr reducedPicture() { return standInPicture(250, 200, 10); }

std::unique_ptr<StandInProbeView> standInView(int w = 500, int h = 400) {
    auto view = std::make_unique<StandInProbeView>();
    view->resize(w, h);
    return view;
}

struct StandInCase {
    const char* name;
    double scale;  // 0: fit
    int32_t scrollX, scrollY;
    sRect selection;
};

class KiriImgViewStandIn : public ::testing::TestWithParam<StandInCase> {};

// Every geometric answer of the stand-in equals the full picture's in the same view state.
TEST_P(KiriImgViewStandIn, WorksInTheFullPicturesPixels) {
    const auto& c = GetParam();
    auto full = standInView();
    auto standIn = standInView();
    full->SetImage(fullPicture());
    standIn->SetImageStandIn(reducedPicture(), QSize(1000, 800));
    ASSERT_TRUE(standIn->IsStandIn());
    EXPECT_FALSE(full->IsStandIn());
    for (KiriImgView* v : {static_cast<KiriImgView*>(full.get()), static_cast<KiriImgView*>(standIn.get())}) {
        if (c.scale > 0)
            v->SetScale(c.scale);
        else
            v->SetScalAuto(1.0);
        v->SetScrollX(c.scrollX);
        v->SetScrollY(c.scrollY);
        v->SelectionRect = c.selection;
    }
    EXPECT_EQ(standIn->ImageSize(), QSize(1000, 800));
    EXPECT_DOUBLE_EQ(standIn->Scale(), full->Scale());
    EXPECT_EQ(standIn->ScrollX(), full->ScrollX());
    EXPECT_EQ(standIn->ScrollY(), full->ScrollY());
    EXPECT_EQ(standIn->ScrollXMaximum(), full->ScrollXMaximum());
    EXPECT_EQ(standIn->ScrollYMaximum(), full->ScrollYMaximum());
    EXPECT_EQ(standIn->ImageSourceRect(), full->ImageSourceRect());
    EXPECT_EQ(standIn->ImageArea(), full->ImageArea());
    EXPECT_EQ(standIn->ImageSourceArea(), full->ImageSourceArea());
    EXPECT_EQ(standIn->BackgroundArea(), full->BackgroundArea());
    EXPECT_EQ(standIn->ToViewRect(c.selection), full->ToViewRect(c.selection));
    EXPECT_EQ(standIn->ToSourceRect({37, 211, 50, 20}), full->ToSourceRect({37, 211, 50, 20}));
    EXPECT_EQ(standIn->SelSizeArea(true), full->SelSizeArea(true));
    EXPECT_EQ(standIn->SelSizeArea(false), full->SelSizeArea(false));
    // The view state record the window reads ("W*Hpx", slider, bars) carries the same values.
    EXPECT_EQ(standIn->Status()->Scale, full->Status()->Scale);
    EXPECT_EQ(standIn->Status()->SelectionRect, full->Status()->SelectionRect);
    standIn->SelectAll();
    EXPECT_EQ(standIn->SelectionRect, (sRect{0, 0, 1000, 800}));
}

INSTANTIATE_TEST_SUITE_P(Table, KiriImgViewStandIn,
                         ::testing::Values(StandInCase{"fit", 0, 0, 0, {100, 100, 300, 200}},
                                           StandInCase{"half", 0.5, 30, -40, {0, 0, 1000, 800}},
                                           StandInCase{"actual", 1.0, 240, -180, {700, 500, 120, 90}},
                                           StandInCase{"double", 2.0, -700, 555, {10, 20, 30, 40}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Renders the view through its own paint path.
QImage standInFrame(KiriImgView& view) {
    QImage frame(view.size(), QImage::Format_RGB32);
    frame.fill(Qt::black);
    view.render(&frame);
    return frame;
}

// The copy is drawn scaled up over the full picture's on-screen rectangle: the same block colours
// at the same view pixels, the same grey bands.
TEST(KiriImgViewStandInDrawing, DrawsTheCopyWhereTheFullPictureLies) {
    for (double scale : {0.25, 1.0, 2.0}) {
        SCOPED_TRACE(scale);
        auto full = standInView(500, 400);
        auto standIn = standInView(500, 400);
        full->SetImage(fullPicture());
        standIn->SetImageStandIn(reducedPicture(), QSize(1000, 800));
        full->SetScale(scale);
        standIn->SetScale(scale);
        full->SetScrollX(100);
        standIn->SetScrollX(100);
        const QImage a = standInFrame(*full);
        const QImage b = standInFrame(*standIn);
        const double step = 40 * scale;
        int compared = 0;
        const sRect area = full->ImageArea();
        // The centre of each whole block on screen, and one point in each background band.
        for (int by = 0; by < 20; ++by) {
            for (int bx = 0; bx < 25; ++bx) {
                const sRect block = full->ToViewRect({bx * 40, by * 40, 40, 40});
                const int x = block.Left + int(step / 2);
                const int y = block.Top + int(step / 2);
                if (x < area.Left || y < area.Top || x >= area.Left + area.Width || y >= area.Top + area.Height) continue;
                EXPECT_EQ(b.pixel(x, y), standInBlockColour(bx, by)) << x << "," << y;
                EXPECT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
                ++compared;
            }
        }
        EXPECT_GT(compared, 0);
        for (const sRect& band : full->BackgroundArea())
            EXPECT_EQ(b.pixel(band.Left + band.Width / 2, band.Top + band.Height / 2), qRgb(128, 128, 128));
    }
}

TEST(KiriImgViewStandInSwap, FullPictureOfThatSizeKeepsFactorOffsetsAndSelection) {
    auto view = standInView();
    view->SetImageStandIn(reducedPicture(), QSize(1000, 800));
    auto status = std::make_shared<ImgViewerStatus>();
    status->Scale = 1.5;
    status->ScrollX = 120;
    status->ScrollY = -90;
    status->SelectionRect = {300, 200, 400, 250};
    view->SetStatus(status);
    // A selection drawn over the stand-in is not available as pixels.
    EXPECT_EQ(view->SelectionImage(), nullptr);
    QSignalSpy selChanged(view.get(), &KiriImgView::SelChanged);
    const sRect onScreen = view->ToViewRect(view->SelectionRect);

    PicturePtr full = fullPicture();
    view->SetImage(full);
    EXPECT_FALSE(view->IsStandIn());
    EXPECT_EQ(view->Image(), full);
    EXPECT_DOUBLE_EQ(view->Scale(), 1.5);
    EXPECT_EQ(view->ScrollX(), 120);
    EXPECT_EQ(view->ScrollY(), -90);
    EXPECT_EQ(view->SelectionRect, (sRect{300, 200, 400, 250}));
    EXPECT_EQ(view->ToViewRect(view->SelectionRect), onScreen);
    EXPECT_EQ(selChanged.count(), 0);
    PicturePtr copy = view->SelectionImage();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Width(), 400);
    EXPECT_EQ(copy->Image().pixel(0, 0), full->Image().pixel(300, 200));

    // Once the full picture is in, a later picture of the same size is an ordinary change.
    view->SetImage(fullPicture());
    EXPECT_EQ(view->SelectionRect, (sRect{0, 0, 0, 0}));
    EXPECT_EQ(selChanged.count(), 1);
}

// Once the full picture replaced its stand-in, reduced views draw from the stand-in (no scaling of
// the whole picture on the main thread) and views that need more pixels from the full picture.
TEST(KiriImgViewDisplayCopy, TheStandInServesReducedViewsAfterTheSwap) {
    auto view = standInView(500, 400);
    PicturePtr reduced = reducedPicture();
    view->SetImageStandIn(reduced, QSize(1000, 800));
    view->SetScale(0.25);
    EXPECT_EQ(view->DisplaySource(), nullptr) << "a stand-in is drawn from itself";
    const QImage before = standInFrame(*view);
    PicturePtr full = fullPicture();
    view->SetImage(full);
    EXPECT_EQ(view->DisplaySource(), reduced.get());
    EXPECT_EQ(standInFrame(*view), before) << "the swap changes no pixel";

    struct FactorCase {
        double scale;
        bool fromCopy;
    };
    for (const FactorCase& c : {FactorCase{0.25, true}, FactorCase{0.2, true}, FactorCase{0.26, false}, FactorCase{1.0, false}}) {
        view->SetScale(c.scale);
        EXPECT_EQ(view->DisplaySource(), c.fromCopy ? reduced.get() : nullptr) << c.scale;
    }
    // Changed pixels (an edit in place) or another picture drop the copy.
    view->SetScale(0.25);
    full->Image().setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_EQ(view->DisplaySource(), nullptr);
    view->SetDisplayCopy(reduced);
    EXPECT_EQ(view->DisplaySource(), reduced.get());
    view->SetImage(fullPicture());
    EXPECT_EQ(view->DisplaySource(), nullptr);
}

TEST(KiriImgViewDisplayCopy, OnlyASmallerCopyOfAPlainPictureIsTaken) {
    auto view = standInView(500, 400);
    view->SetImage(fullPicture());
    view->SetScale(0.2);
    view->SetDisplayCopy(standInPicture(1000, 800, 40));
    EXPECT_EQ(view->DisplaySource(), nullptr) << "not smaller";
    view->SetDisplayCopy(standInPicture(250, 900, 10));
    EXPECT_EQ(view->DisplaySource(), nullptr) << "not smaller both ways";
    PicturePtr copy = reducedPicture();
    view->SetDisplayCopy(copy);
    EXPECT_EQ(view->DisplaySource(), copy.get());
    // Drawn from the copy: the block colours where the full picture has them.
    const QImage frame = standInFrame(*view);
    const sRect block = view->ToViewRect({440, 360, 40, 40});
    EXPECT_EQ(frame.pixel(block.Left + block.Width / 2, block.Top + block.Height / 2), standInBlockColour(11, 9));
    view->SetDisplayCopy(nullptr);
    EXPECT_EQ(view->DisplaySource(), nullptr);
    // Never while a stand-in is shown.
    view->SetImageStandIn(reducedPicture(), QSize(1000, 800));
    view->SetDisplayCopy(standInPicture(100, 80, 4));
    EXPECT_EQ(view->DisplaySource(), nullptr);
}

PicturePtr largePicture(int w, int h, QRgb colour) {
    PicturePtr p = Picture::New(w, h);
    p->Image().fill(colour);
    return p;
}

// A large picture gets a halved copy made in the background once per picture; reduced views then
// draw from it, and an answer for a picture the view no longer shows is dropped.
TEST(KiriImgViewDisplayCopy, ALargePictureGetsItsCopyInTheBackground) {
    auto view = standInView(500, 400);
    PicturePtr first = largePicture(2400, 1800, qRgb(10, 200, 30));
    PicturePtr second = largePicture(2400, 1800, qRgb(200, 10, 30));
    view->SetImage(first);
    view->SetImage(second);  // before the first copy can have come
    QTRY_VERIFY_WITH_TIMEOUT(view->MadeDisplayCopy() != nullptr, 10000);
    const PicturePtr made = view->MadeDisplayCopy();
    EXPECT_EQ(QSize(made->Width(), made->Height()), QSize(1200, 900)) << "halved while at least 1024 x 768";
    EXPECT_EQ(made->Image().pixel(600, 450), qRgb(200, 10, 30)) << "the copy of the picture shown";
    QTRY_COMPARE_WITH_TIMEOUT(KiriImgViewDisplayCopy::Pending(), 0, 10000);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->MadeDisplayCopy(), made) << "no late answer for the first picture";
    view->SetImage(second);
    EXPECT_EQ(view->MadeDisplayCopy(), made) << "made once per picture state";
    EXPECT_EQ(KiriImgViewDisplayCopy::Pending(), 0);

    view->SetScalAuto(1.0);
    EXPECT_EQ(view->DisplaySource(), made.get());
    EXPECT_EQ(standInFrame(*view).pixel(250, 200), qRgb(200, 10, 30));
    view->SetScale(0.6);
    EXPECT_EQ(view->DisplaySource(), nullptr) << "more pixels than the copy has";
    // A given copy that is smaller wins while it has enough pixels.
    PicturePtr small = largePicture(600, 450, qRgb(200, 10, 30));
    view->SetDisplayCopy(small);
    view->SetScale(0.25);
    EXPECT_EQ(view->DisplaySource(), small.get());
    view->SetScale(0.4);
    EXPECT_EQ(view->DisplaySource(), made.get());
}

TEST(KiriImgViewDisplayCopy, CopySizes) {
    struct Case {
        QSize picture, least, copy;
    };
    for (const Case& c : {Case{{6000, 4000}, {1024, 768}, {1500, 1000}}, Case{{6000, 4000}, {1920, 1080}, {3000, 2000}},
                          Case{{2046, 1534}, {1024, 768}, {}}, Case{{2048, 1536}, {1024, 768}, {1024, 768}},
                          Case{{4001, 3001}, {1000, 750}, {1001, 751}}, Case{{800, 600}, {1024, 768}, {}}})
        EXPECT_EQ(KiriImgViewDisplayCopy::CopySize(c.picture, c.least), c.copy) << c.picture.width() << "x" << c.picture.height();
}

struct MismatchCase {
    const char* name;
    int w, h;  // 0: no picture
};

class KiriImgViewStandInMismatch : public ::testing::TestWithParam<MismatchCase> {};

// Another size (an edited picture, a rotated one, none) ends the stand-in and clears the selection.
TEST_P(KiriImgViewStandInMismatch, OtherPictureClearsTheSelection) {
    const auto& c = GetParam();
    auto view = standInView();
    view->SetImageStandIn(reducedPicture(), QSize(1000, 800));
    view->SelectionRect = {10, 10, 100, 100};
    QSignalSpy selChanged(view.get(), &KiriImgView::SelChanged);
    PicturePtr other = c.w > 0 ? standInPicture(c.w, c.h, 40) : nullptr;
    view->SetImage(other);
    EXPECT_FALSE(view->IsStandIn());
    EXPECT_EQ(view->SelectionRect, (sRect{0, 0, 0, 0}));
    EXPECT_EQ(selChanged.count(), 1);
    EXPECT_EQ(view->ImageSize(), c.w > 0 ? QSize(c.w, c.h) : QSize());
    if (c.w > 0) {
        view->SelectAll();
        EXPECT_EQ(view->SelectionRect, (sRect{0, 0, c.w, c.h}));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, KiriImgViewStandInMismatch,
                         ::testing::Values(MismatchCase{"rotated", 800, 1000}, MismatchCase{"theReducedSize", 250, 200},
                                           MismatchCase{"oneWider", 1001, 800}, MismatchCase{"none", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KiriImgViewStandInSwap, WithoutFullSizeIsAPlainPicture) {
    auto view = standInView();
    PicturePtr reduced = reducedPicture();
    view->SetImageStandIn(reduced, QSize());
    EXPECT_FALSE(view->IsStandIn());
    EXPECT_EQ(view->ImageSize(), QSize(250, 200));
    view->SetImageStandIn(nullptr, QSize(1000, 800));
    EXPECT_FALSE(view->IsStandIn());
    EXPECT_EQ(view->ImageSize(), QSize());
    EXPECT_EQ(view->ScrollXMaximum(), 0);
}

}  // namespace
