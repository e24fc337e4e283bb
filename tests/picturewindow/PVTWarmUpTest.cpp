// The picture window's warm-up: its steps run once, through the event loop, and leave no widget
// behind; a reset drops a start still on its way; the tab it composes is the tab the strip draws;
// the JPEG it decodes goes the parallel reduced decoder's way (split among the pool's threads).
#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PVTTestFiles.h"
#include "model/ProjectPictures.h"
#include "framework/ParallelJobs.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTTabDrawer.h"
#include "imaging/JpegParallel.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTWarmUp.h"
#include "support/Sandbox.h"
#include "tasks/CPicMng.h"
#include "commands/Menu.h"
#include "support/QtWaits.h"
#include "support/ScopedReset.h"

namespace {

class PVTWarmUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        CPicMng::InitCPicMngAt(box.Root());
        ProjectPictures::SetResourcesFolderForTesting(QStringLiteral(TAVRA_SOURCE_DIR "/resources"));
    }
    void TearDown() override {
        // The worker's step must not outlive the folder the pictures come from.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        CPicMng::InitCPicMngAt(FolderItem());
    }

    Sandbox box;
    ScopedReset<&PVTPref::ResetPVTPref, &PVTWarmUp::ResetForTesting> fresh;
};

TEST_F(PVTWarmUpTest, RunsEveryStepOnceThroughTheEventLoopAndLeavesNoWidget) {
    // The program builds its menus (their QMenu widgets) before; the warm-up adds none.
    Menu::Install();
    const QWidgetList before = QApplication::allWidgets();
    PVTWarmUp::Start();
    PVTWarmUp::Start();  // already on its way: nothing more
    // Queued, not run inside the call: the caller's own work comes first.
    EXPECT_EQ(PVTWarmUp::StepsRun(), 0);
    EXPECT_FALSE(PVTWarmUp::Done());
    QTRY_VERIFY_WITH_TIMEOUT(PVTWarmUp::Done(), 20000);
    EXPECT_EQ(PVTWarmUp::StepsRun(), PVTWarmUp::StepCount());
    EXPECT_GT(PVTWarmUp::StepCount(), 1);

    // Nothing of it stays on screen or in memory as a widget.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::allWidgets().size(), before.size());
    // The pictures the first strip needs are loaded.
    EXPECT_TRUE(ProjectPictures::PVTPicTabNormal());
    EXPECT_TRUE(ProjectPictures::PVTPicShadow());

    // Done: a later start (another window, a second start-up call) does nothing.
    PVTWarmUp::Start();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(PVTWarmUp::StepsRun(), PVTWarmUp::StepCount());
}

TEST_F(PVTWarmUpTest, AResetDropsTheStartStillOnItsWay) {
    PVTWarmUp::Start();
    PVTWarmUp::ResetForTesting();
    // The worker's step ends and posts its hand-over; the hand-over belongs to the dropped start.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(PVTWarmUp::StepsRun(), 0);
    EXPECT_FALSE(PVTWarmUp::Done());

    // A new start runs all the steps.
    PVTWarmUp::Start();
    QTRY_VERIFY_WITH_TIMEOUT(PVTWarmUp::Done(), 20000);
}

TEST_F(PVTWarmUpTest, TheComposedTabIsTheTabTheStripDraws) {
    const auto item = std::make_shared<PVTItem>(MakePictureFile(box, "tab.png", 30, 30, QColor(10, 120, 230)), nullptr);
    item->SetItemInfo(QStringLiteral("30*30px"));
    PVTTabDrawer drawer;
    for (const int32_t tabSize : {0, 1}) {
        SCOPED_TRACE(tabSize);
        PVTPref::SetTabSize(tabSize);
        for (const bool selected : {false, true}) {
            const PicturePtr drawn = drawer.Draw(item, selected);
            ASSERT_TRUE(drawn);
            const PicturePtr composed =
                PVTTabDrawer::ComposeTab(selected, drawn->Height(), item->Name(), item->ItemInfo(), drawer.Icon(item));
            ASSERT_TRUE(composed);
            EXPECT_EQ(composed->Image(), drawn->Image());
            ASSERT_TRUE(composed->HasMask());
            EXPECT_EQ(composed->Mask(false)->Image(), drawn->Mask(false)->Image());
        }
    }
    // Without an icon the icon square keeps the background.
    PVTPref::SetTabSize(0);
    const PicturePtr bare = PVTTabDrawer::ComposeTab(false, PVTTabDrawer::kTabHeightLarge, item->Name(), QString(), nullptr);
    ASSERT_TRUE(bare);
    EXPECT_NE(bare->Image().pixelColor(21 + 16, 2 + 16), QColor(10, 120, 230));
}

TEST_F(PVTWarmUpTest, TheSampleJpegTakesTheParallelReducedDecode) {
    const QByteArray jpeg = PVTWarmUp::SampleJpeg();
    ASSERT_FALSE(jpeg.isEmpty());
    const auto* data = reinterpret_cast<const uint8_t*>(jpeg.constData());
    ASSERT_TRUE(JpegParallel::Supported(data, size_t(jpeg.size())));
    JpegParallel::Options options;
    options.run = [](std::vector<std::function<void()>>& jobs) { ParallelJobs::RunAll(jobs); };
    options.workers = 4;
    options.minChunkBytes = 256;
    std::vector<uint8_t> pixels;
    JpegParallel::Output out;
    ASSERT_TRUE(JpegParallel::Decode(data, size_t(jpeg.size()), 8, 1 << 20, options, pixels, &out));
    EXPECT_EQ(QSize(out.width, out.height), QSize(32, 24));
    EXPECT_GE(out.chunks, options.workers) << "every worker has a chunk to decode";
}

}  // namespace
