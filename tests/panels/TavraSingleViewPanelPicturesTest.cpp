// The single-picture panel's two stages and its neighbours: a JPEG shows its reduced picture as a
// stand-in for the full one before the load ends; once the shown picture is whole the previous and
// next items are prefetched (within the picture budget) and a step onto one shows its full picture
// at once, with no load; items that leave the neighbourhood let their sources go.
#include <QImage>
#include <QImageWriter>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

#include "SingleViewPanelFixture.h"
#include "controls/KiriImgViewScaledCache.h"
#include "tasks/CPicMng.h"

namespace {

constexpr QSize kJpegSize(2000, 1500);

class TavraSingleViewPanelPicturesTest : public TavraSingleViewPanelTest {
protected:
    ~TavraSingleViewPanelPicturesTest() override { CPicMng::SetMaxMemSizeByte(m_budget); }

    // "jpgs" with count JPEG photos j01.jpg ... of one colour each, large enough to have a reduced stage.
    void OpenJpegs(int count) {
        box.MakeFolder(QStringLiteral("jpgs"));
        for (int i = 1; i <= count; ++i) {
            QImage image(kJpegSize, QImage::Format_RGB32);
            image.fill(singleColourOf(i));
            QImageWriter writer(box.Path(QStringLiteral("jpgs/j%1.jpg").arg(i, 2, 10, QLatin1Char('0'))), "jpeg");
            ASSERT_TRUE(writer.write(image));
        }
        viewer = ViewerInterface::New();
        ASSERT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("jpgs")))));
        window = ScopedRecordingWindows::Of(viewer);
        window->viewCount = Coodinates::sSize{1, 1};
        panel.SetViewerSelfInterface(viewer);
        panel.resize(480, 320);
    }
    // The centre of the shown picture is item n's colour (as near as JPEG keeps it).
    bool CentreIsColourOf(int n) {
        const QRgb centre = CentreOfPicture(), want = singleColourOf(n);
        return std::abs(qRed(centre) - qRed(want)) <= 4 && std::abs(qGreen(centre) - qGreen(want)) <= 4 &&
               std::abs(qBlue(centre) - qBlue(want)) <= 4;
    }
    FolderItem FileOf(int32_t n) { return viewer->Folder()->GetContentsAtNum(n)->GetFolderItem(); }
    bool ShowsWholePicture() {
        return panel.Image() && !panel.IsStandIn() && panel.Image()->Image().size() == kJpegSize;
    }
    // Waits until both neighbours of n (those in the folder) are prefetched.
    bool WaitPrefetched(int32_t n) {
        return QTest::qWaitFor(
            [&] {
                for (const int32_t m : {n - 1, n + 1})
                    if (m >= 1 && m <= viewer->Folder()->Count() && !panel.IsPrefetched(FileOf(m))) return false;
                return true;
            },
            10000);
    }

private:
    const int64_t m_budget = CPicMng::GetMaxMemSizeByte();
};

TEST_F(TavraSingleViewPanelPicturesTest, AJpegShowsItsReducedPictureInPlaceOfTheFullOneUntilTheLoadEnds) {
    OpenJpegs(3);
    panel.gated = true;  // the full picture waits at the gate
    ShowItem(2, {2});
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.ReducedShown() == 1; }, 5000));
    // The view works in the full picture's pixels while it draws the reduced one.
    EXPECT_TRUE(panel.IsStandIn());
    EXPECT_EQ(panel.ImageSize(), kJpegSize);
    EXPECT_LT(panel.Image()->Width(), kJpegSize.width());
    EXPECT_TRUE(CentreIsColourOf(2));
    EXPECT_EQ(panel.LoadsShown(), 0);
    // Nothing is prefetched while the shown picture is not whole.
    EXPECT_EQ(panel.PrefetchesStarted(), 0);
    *panel.gate = true;
    ASSERT_TRUE(WaitShown(1));
    EXPECT_FALSE(panel.IsStandIn());
}

TEST_F(TavraSingleViewPanelPicturesTest, AnItemPreparedWhileHiddenShowsItsReducedPictureFittedByTheWorkerAtOnce) {
    OpenJpegs(3);
    panel.gated = true;  // the full picture waits at the gate
    ASSERT_TRUE(panel.isHidden());
    panel.PrepareAhead(viewer->Folder(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.IsReducedReady(FileOf(2)); }, 5000));
    // Prepared, not shown: no item, no load, nothing of the neighbours.
    EXPECT_FALSE(panel.ShownItem());
    EXPECT_EQ(panel.LoadsStarted(), 0);
    EXPECT_EQ(panel.ReducedShown(), 0);
    EXPECT_FALSE(panel.HasSourceFor(FileOf(1)));
    EXPECT_FALSE(panel.HasSourceFor(FileOf(3)));

    // The redraw that shows it stands the reduced picture in at once, without a placeholder, and
    // gives the view the copy the worker fitted to the panel: its paint scales nothing.
    ShowItem(2, {2});
    EXPECT_TRUE(panel.IsStandIn());
    EXPECT_NE(panel.Image(), panel.PlaceholderPicture());
    EXPECT_EQ(panel.ImageSize(), kJpegSize);
    EXPECT_TRUE(CentreIsColourOf(2));
    EXPECT_EQ(panel.ReducedShown(), 1);
    EXPECT_EQ(panel.LoadsStarted(), 1);
    const QSize fitted = KiriImgView::FittedSize(kJpegSize, panel.size(), 1.0);
    EXPECT_EQ(panel.Prescaled().size(), fitted);
    const int64_t remakes = panel.ScaledCache().Remakes();
    const QImage shown = Shown();
    EXPECT_EQ(panel.ScaledCache().Remakes(), remakes);
    const QRgb middle = shown.pixel(panel.width() / 2, panel.height() / 2) & 0xFFFFFF, want = singleColourOf(2);
    EXPECT_LE(std::abs(qRed(middle) - qRed(want)) + std::abs(qGreen(middle) - qGreen(want)) +
                  std::abs(qBlue(middle) - qBlue(want)),
              12);
    // The full picture still replaces it.
    *panel.gate = true;
    ASSERT_TRUE(WaitShown(1));
    EXPECT_FALSE(panel.IsStandIn());
}

TEST_F(TavraSingleViewPanelPicturesTest, PreparingFollowsOnlyAHiddenPanelsLastRequest) {
    OpenJpegs(4);
    // Each request replaces the one before while its delay runs: only the last item is read.
    panel.PrepareAhead(viewer->Folder(), 1);
    panel.PrepareAhead(viewer->Folder(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.IsReducedReady(FileOf(3)); }, 5000));
    EXPECT_FALSE(panel.HasSourceFor(FileOf(1)));
    // Another focus: the sources of items that are neither it nor beside it go.
    panel.PrepareAhead(viewer->Folder(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.IsReducedReady(FileOf(1)); }, 5000));
    EXPECT_FALSE(panel.HasSourceFor(FileOf(3)));
    // A shown panel prepares nothing: the single view reads its own items.
    panel.show();
    panel.PrepareAhead(viewer->Folder(), 4);
    panel.PrepareAheadNow();
    EXPECT_FALSE(panel.HasSourceFor(FileOf(4)));
    panel.hide();
}

TEST_F(TavraSingleViewPanelPicturesTest, AStepOntoAPrefetchedNeighbourShowsItsFullPictureAtOnce) {
    OpenJpegs(5);
    ShowItem(3, {3});
    ASSERT_TRUE(WaitShown(1));
    EXPECT_TRUE(ShowsWholePicture());
    ASSERT_TRUE(WaitPrefetched(3));
    EXPECT_EQ(panel.PrefetchesStarted(), 2);

    // Next: shown whole in the redraw itself, no load started, no placeholder.
    const int64_t loads = panel.LoadsStarted();
    ShowItem(4, {4});
    EXPECT_TRUE(ShowsWholePicture());
    EXPECT_NE(panel.Image(), panel.PlaceholderPicture());
    EXPECT_TRUE(CentreIsColourOf(4));
    EXPECT_EQ(panel.LoadsStarted(), loads);
    EXPECT_EQ(panel.PrefetchesShown(), 1);
    EXPECT_FALSE(panel.CurrentLoader());

    // Back: the picture left is kept by its source, so the step back needs no load either; item 1
    // left the neighbourhood of 4 and of 3, and its source went.
    ASSERT_TRUE(WaitPrefetched(4));
    ShowItem(3, {3});
    EXPECT_TRUE(ShowsWholePicture());
    EXPECT_TRUE(CentreIsColourOf(3));
    EXPECT_EQ(panel.LoadsStarted(), loads);
    EXPECT_EQ(panel.PrefetchesShown(), 2);
    ShowItem(5, {5});
    EXPECT_FALSE(panel.HasSourceFor(FileOf(1)));
    EXPECT_FALSE(panel.HasSourceFor(FileOf(2)));
    EXPECT_FALSE(panel.HasSourceFor(FileOf(3)));
    EXPECT_LE(panel.SourceCount(), 2);
}

TEST_F(TavraSingleViewPanelPicturesTest, NeighboursArePrefetchedOnlyWithinThePictureBudget) {
    struct Case {
        int64_t budget;
        bool prefetched;
    };
    // The least budget holds no picture of 2000 x 1500 (12 MB); the default one holds both
    // neighbours.
    OpenJpegs(3);
    for (const Case c : {Case{CPicMng::kLeastMaxMemSize, false}, Case{CPicMng::kDefaultMaxMemSize, true}}) {
        SCOPED_TRACE(c.budget);
        CPicMng::SetMaxMemSizeByte(c.budget);
        // Another folder object forgets every source: the item is read anew.
        panel.SetFolder(nullptr);
        const int64_t started = panel.PrefetchesStarted();
        ShowItem(2, {2});
        ASSERT_TRUE(WaitShown(panel.LoadsShown() + 1));
        // The neighbours' reduced stages tell the size the rule weighs; then their prefetches end.
        if (c.prefetched) {
            ASSERT_TRUE(WaitPrefetched(2));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->TaskManager()->IsRunning(); }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(panel.PrefetchesStarted() - started, c.prefetched ? 2 : 0);
        EXPECT_EQ(panel.IsPrefetched(FileOf(1)), c.prefetched);
        EXPECT_EQ(panel.IsPrefetched(FileOf(3)), c.prefetched);
    }
}

}  // namespace
