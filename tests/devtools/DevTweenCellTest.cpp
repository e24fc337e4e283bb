// The tween windows on the fake clock, the file cell window and the Core Image window.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>

#include <cmath>

#include "DevToolsTestSupport.h"
#include "devtools/DevCanvas.h"
#include "devtools/DevTestWindows.h"
#include "foundation/KiriTweenContainer.h"
#include "framework/Clock.h"
#include "framework/Hook.h"
#include "model/ProjectPictures.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"

namespace {
// Both bounds are inclusive, since QRect's right() and bottom() name the last column and row
// inside it; the area must lie within the image. The alpha test keeps fully transparent pixels,
// whose grey value can be 0, from counting as dark.
bool DarkPixelIn(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100 && qAlpha(image.pixel(x, y)) > 0) return true;
    return false;
}
// QRect::center() rounds down for even sides, so one pixel is added. A button 160 wide at x 320
// spans 320 to 479; center() gives 399, and the click was at 400.
QPoint Centre(const QWidget* w) { return w->geometry().center() + QPoint(1, 1); }

// A file that records the side of every preview the cell asks it for.
class SideRecordingFile : public TavraFile {
public:
    // The vector stays the caller's and must be alive whenever Preview runs.
    explicit SideRecordingFile(const FolderItem& item, std::vector<int32_t>* sides) : TavraFile(item), m_sides(sides) {}
    // Only the width is noted, before the base class does the real work, so a request counts even
    // if no picture comes back.
    PicturePtr Preview(int32_t width, int32_t height, bool fixedSize) override {
        m_sides->push_back(width);
        return TavraFile::Preview(width, height, fixedSize);
    }
    using TavraFile::Preview;

private:
    std::vector<int32_t>* m_sides;
};
}  // namespace

TEST(DevTween, TheButtonsCentreRestsOnTheClickAfterTheDuration) {
    DevToolsSandbox box;
    ScopedFakeClock clock;
    WinDebugSandBox_Tween* w = WinDebugSandBox_Tween::Instance();
    DevTweenButton* button = w->Button1();
    EXPECT_FALSE(w->TwC);
    // The tween container doesn't exist until the first click makes it. From then on the test
    // moves the fake clock and calls Tick itself, so no real time has to pass.
    EXPECT_FALSE(w->Event_MouseDown(400, 300));
    ASSERT_TRUE(w->TwC);
    EXPECT_TRUE(w->TwC->IsRunning());
    EXPECT_EQ(w->TwC->Period(), 50);
    clock.AdvanceMs(500);
    w->TwC->Tick();
    // The click at (400, 300) puts the button's corner at (320, 289), half its size up and left.
    // Half way from (238, 189) is (279, 239), and the tolerance of 1 allows for whole-pixel
    // positions.
    EXPECT_NEAR(button->x(), 238 + (320 - 238) / 2, 1);  // linear: half way at half time
    EXPECT_NEAR(button->y(), 189 + (289 - 189) / 2, 1);
    // A click during the movement starts from where the button stands, for the full duration.
    const QPoint from = button->pos();
    w->Event_MouseDown(100, 100);
    clock.AdvanceMs(500);
    w->TwC->Tick();
    // The new target corner is (100 - 80, 100 - 11) = (20, 89), so from (279, 239) the middle is
    // about (149.5, 164).
    EXPECT_NEAR(button->x(), (from.x() + 20) / 2.0, 1);
    EXPECT_NEAR(button->y(), (from.y() + 89) / 2.0, 1);
    clock.AdvanceMs(500);
    w->TwC->Tick();
    EXPECT_EQ(Centre(button), QPoint(100, 100));
    EXPECT_FALSE(w->TwC->IsRunning());

    // 20 ms ends at the first tick; ease-in lags behind linear half way.
    w->SlDuration()->setValue(20);
    w->Event_MouseDown(500, 60);
    clock.AdvanceMs(50);
    w->TwC->Tick();
    EXPECT_EQ(Centre(button), QPoint(500, 60));
    EXPECT_FALSE(w->TwC->IsRunning());
    w->SlDuration()->setValue(1000);
    w->PMEase()->setCurrentIndex(1);
    w->Event_MouseDown(100, 60);
    clock.AdvanceMs(500);
    w->TwC->Tick();
    // The last click left the corner at x = 420 and this one aims at 20. A quarter of the way at
    // half time gives 320, where linear would give 220.
    EXPECT_NEAR(button->x(), 420 + (20 - 420) * 0.25, 1);
}

TEST(DevTween2, ClicksGatherAndScatterThePoints) {
    DevToolsSandbox box;
    ScopedFakeClock clock;
    WinDebugSandBox_Tween2* w = WinDebugSandBox_Tween2::Instance();
    EXPECT_TRUE(w->PArr.empty());
    EXPECT_TRUE(w->IsOut);
    EXPECT_FALSE(w->CanStage_MouseDown(200, 150));
    EXPECT_FALSE(w->IsOut);
    ASSERT_EQ(w->PArr.size(), 20u);
    clock.AdvanceMs(1000);
    w->TwC->Tick();
    for (const auto& p : w->PArr) {
        EXPECT_DOUBLE_EQ(p->X, 200);
        EXPECT_DOUBLE_EQ(p->Y, 150);
    }
    EXPECT_TRUE(DarkPixelIn(w->CanStage()->Backing(), QRect(193, 143, 15, 15)));  // the gathered circles
    // A patch away from the gathering point must be blank, so a stage filled with dark pixels
    // can't pass the check above.
    EXPECT_FALSE(DarkPixelIn(w->CanStage()->Backing(), QRect(300, 250, 40, 40)));

    w->SlCount()->setValue(30);
    w->Run(10, 10);  // scatter over the stage
    EXPECT_TRUE(w->IsOut);
    ASSERT_EQ(w->PArr.size(), 30u);
    clock.AdvanceMs(1000);
    w->TwC->Tick();
    int apart = 0;
    for (const auto& p : w->PArr) {
        EXPECT_GE(p->X, 0);
        EXPECT_LE(p->X, w->CanStage()->width());
        EXPECT_GE(p->Y, 0);
        EXPECT_LE(p->Y, w->CanStage()->height());
        // The comparison adds 1 for a point more than one pixel from (200, 150) on either axis.
        // The limit below is 20 of 30, so a few points may land near the old centre.
        apart += std::abs(p->X - 200) > 1 || std::abs(p->Y - 150) > 1;
    }
    EXPECT_GT(apart, 20);

    w->SlCount()->setValue(3);
    // The points are out again, so this run gathers them. The list shrinks to 3 at once, before
    // the clock moves.
    w->Run(50, 60);
    EXPECT_EQ(w->PArr.size(), 3u);
    clock.AdvanceMs(1000);
    w->TwC->Tick();  // the dropped points' tweens move nothing and raise nothing
    for (const auto& p : w->PArr) EXPECT_DOUBLE_EQ(p->X, 50);
}

TEST(DevTvFView, TheCellIsSizedToTheCanvasAtTheTypedResolution) {
    DevToolsSandbox box;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cell.png"));
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(path));
    std::vector<int32_t> sides;
    // The hook goes in before the window is used, so the files made for the clicks below are
    // recording ones.
    ScopedHook<&WinDebugSandBox_TvFView::SetFileMakerForTesting> scoped(
        [&](const FolderItem& item) { return std::make_shared<SideRecordingFile>(item, &sides); });

    WinDebugSandBox_TvFView* w = WinDebugSandBox_TvFView::Instance();
    ASSERT_EQ(w->Canvas1()->size(), QSize(308, 266));
    struct Row {
        const char* typed;
        int32_t side;  // 0: no preview asked, the icon drawn
        int32_t resolution;
    };
    // The side asked for is 186 * resolution / 72: 144 gives 372, and 5000 is held to 1200, giving
    // 3100. Zero and text that is no number both end as resolution 0.
    const std::vector<Row> rows = {{"72", 186, 72}, {"144", 372, 144}, {"0", 0, 0}, {"abc", 0, 0}, {"5000", 3100, 1200}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        sides.clear();
        w->EFRes()->setText(QString::fromLatin1(row.typed));
        // The answer must be queued before the click, which opens the chooser and takes it.
        box.files.push_back(FolderItem(path));
        w->PushButton1()->click();
        EXPECT_EQ(w->LastImgSize, 186);
        EXPECT_EQ(w->LastResolution, row.resolution);
        EXPECT_EQ(sides, row.side ? std::vector<int32_t>{row.side} : std::vector<int32_t>{});
    }
    // The picture was drawn into the canvas, and a repaint shows it.
    const QImage shown = w->Canvas1()->Rendered();
    // PNG is lossless, so the fill colour can be compared exactly.
    int green = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) green += QColor(shown.pixel(x, y)) == QColor(Qt::darkGreen);
    EXPECT_GT(green, 100 * 100);

    // The window is 175 wider and 45 taller than its canvas. The expected sizes fit 0.7 of the
    // smaller side, rounded down: 266 gives 186, 69 gives 48 and 70 gives 49.
    w->resize(175 + 69, 45 + 200);  // smaller side 69: 48, the small layout
    w->EFRes()->setText(QStringLiteral("72"));
    w->PushButton1()->click();  // cancelled dialog: a cell for no item
    EXPECT_EQ(w->LastImgSize, 48);
    w->resize(175 + 70, 45 + 200);
    w->PushButton1()->click();
    EXPECT_EQ(w->LastImgSize, 49);
}

TEST(DevCoreImage, TheCanvasShowsTheBlurredAboutPicture) {
    DevToolsSandbox box;
    ASSERT_TRUE(ProjectPictures::PicAbout());
    WinDebugSandBox_CoreImage* w = WinDebugSandBox_CoreImage::Instance();
    const PicturePtr shown = w->Canvas1()->Backdrop();
    ASSERT_TRUE(shown);
    const PicturePtr about = ProjectPictures::PicAbout();
    EXPECT_GE(shown->Width(), about->Width());
    // The crop and the common format matter: images of different size or format compare unequal
    // anyway, which would let an unblurred picture pass.
    EXPECT_NE(shown->Image().copy(0, 0, about->Width(), about->Height()).convertToFormat(QImage::Format_RGB32),
              about->Image().convertToFormat(QImage::Format_RGB32));
    w->resize(500, 600);  // no second filtering: the same picture
    EXPECT_EQ(w->Canvas1()->Backdrop(), shown);
}

TEST(DevCoreImage, WithoutTheAboutPictureTheCanvasStaysEmpty) {
    DevToolsSandbox box;
    QTemporaryDir empty;
    ProjectPictures::SetResourcesFolderForTesting(empty.path());
    // A picture loaded earlier in the process is kept, so changing the folder can't remove it.
    // GTEST_SKIP leaves the test at once, hence the folder is reset before it as well as at the
    // end.
    if (ProjectPictures::PicAbout()) {
        ProjectPictures::SetResourcesFolderForTesting(QString());
        GTEST_SKIP() << "the about picture is already kept in this process (the whole suite in one run)";
    }
    WinDebugSandBox_CoreImage* w = WinDebugSandBox_CoreImage::Instance();
    EXPECT_FALSE(w->Canvas1()->Backdrop());
    EXPECT_TRUE(box.messages.isEmpty());
    ProjectPictures::SetResourcesFolderForTesting(QString());
}
