// The contents updater driven by hand: what makes it rebuild the thumbnail queue, its periods,
// its log rows, which task carries the viewer, the skip setting, and its stop.
#include <functional>
#include <string>

#include "ViewerContentsUpdaterSupport.h"
#include "viewers/ViewerStatus.h"
#include "viewers/ViewerStatusTable.h"

namespace {

class ViewerContentsUpdaterTest : public ContentsUpdaterFixture {};

using BatchEntry = ViewerContentsUpdater::BatchEntry;

// Puts one space after each entry, so a batch of 2, 3 and 4 with the viewer on 4 reads "2 3 4V "
// and an empty batch reads "". Expected strings need that trailing space.
std::string BatchText(const std::vector<BatchEntry>& batch) {
    std::string text;
    for (const BatchEntry& e : batch) text += std::to_string(e.number) + (e.carriesViewer ? "V " : " ");
    return text;
}

TEST_F(ViewerContentsUpdaterTest, RebuildsOnPathSizeRangeTimeAndForceOnly) {
    struct Case {
        const char* name;
        std::function<void(ViewerContentsUpdaterTest&)> change;
        bool rebuilds;
    };
    // Each change runs on a settled updater, so a rebuild at the next firing can only come from
    // it. An ASSERT failing inside one of these lambdas leaves the lambda alone; the loop body
    // goes on.
    const std::vector<Case> cases = {
        {"nothing", [](ViewerContentsUpdaterTest&) {}, false},
        {"path", [](ViewerContentsUpdaterTest& t) { ASSERT_TRUE(t.viewer->Open(t.box.FolderOf("other", 2))); }, true},
        // Folder paths compare exactly: another letter case is another folder.
        {"path case", [](ViewerContentsUpdaterTest& t) { ASSERT_TRUE(t.viewer->Open(t.box.FolderOf("Pics", 2))); },
         true},
        {"size", [](ViewerContentsUpdaterTest& t) { t.viewer->Status()->StatusTable()->CrStatus()->IconSize = 200; },
         true},
        {"range", [](ViewerContentsUpdaterTest& t) { t.window->viewRange = {2, 3}; }, true},
        {"time", [](ViewerContentsUpdaterTest& t) { t.box.SetModifiedNs("pics", 1'500'000'000'123'000'000); }, true},
        {"force", [](ViewerContentsUpdaterTest& t) { t.updater->ForceUpdateNext = true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenOn(box.FolderOf("pics", 5), 1, 4);
        Settle();
        c.change(*this);
        updater->Fire();
        if (c.rebuilds) {
            // value(0) gives an empty string when nothing was logged, so a missing rebuild fails
            // the comparison instead of reading past the list.
            EXPECT_EQ(VcuRows().value(0), QStringLiteral("StartUpdate"));
            EXPECT_TRUE(updater->IsRunning());
        } else {
            EXPECT_TRUE(VcuRows().isEmpty()) << VcuRows().join(',').toStdString();
        }
        EXPECT_FALSE(updater->ForceUpdateNext);
        // Each change causes exactly one rebuild: the next firing finds nothing new.
        WaitForLoader();
        // Drops the rebuild's own rows, so that what is read below comes from the second firing.
        // That firing may still log its end row, which VcuRows does not pick up.
        log.Clear();
        updater->Fire();
        EXPECT_TRUE(VcuRows().isEmpty()) << VcuRows().join(',').toStdString();
        WaitForLoader();
        // WaitForLoader goes through the updater, so it has to come before this reset. The updater
        // then goes before its viewer, the same order as in the fixture's destructor.
        updater.reset();
        viewer->Close();
        viewer.reset();
    }
}

TEST_F(ViewerContentsUpdaterTest, PeriodsFollowConstructionRebuildLoadingAndIdle) {
    OpenOn(box.FolderOf("pics", 3), 1, 3);
    EXPECT_EQ(updater->Period(), 50);
    // The window's state change asks for 1 ms; a firing that rebuilds leaves it so.
    updater->SetPeriod(1);
    updater->Fire();
    EXPECT_EQ(updater->Period(), 1);
    WaitForLoader();

    // A task still running: the firing redraws and looks again in 100 ms, without an end row.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // The rebuild's own tasks have ended by now, so this one alone keeps the loader running. The
    // lambda holds its own share of the flag, which therefore lives as long as the task does.
    updater->LoaderTM()->AddTask(std::make_shared<FunctionTask>(
        [release](FunctionTask&, const Variant&) {
            while (!release->load()) QThread::msleep(1);
            return Variant();
        },
        QStringLiteral("hold")));
    const int redrawsBefore = window->redraws;
    updater->Fire();
    EXPECT_EQ(updater->Period(), 100);
    EXPECT_TRUE(updater->IsRunning());
    EXPECT_TRUE(EndRows().isEmpty());
    EXPECT_EQ(window->redraws, redrawsBefore + 1);

    // Nothing between adding the task and this line may return early: with the flag unset the task
    // would spin on, and the fixture's destructor would wait kUpdaterWaitMs for it and then fail.
    release->store(true);
    WaitForLoader();
    updater->Fire();
    EXPECT_EQ(updater->Period(), 500);
    EXPECT_FALSE(updater->IsRunning());
    EXPECT_EQ(EndRows(), QStringList{QStringLiteral("EndUpdate")});
    // One redraw from the firing during loading and one from the firing that found the loader
    // done.
    EXPECT_EQ(window->redraws, redrawsBefore + 2);

    // Idle: no redraw, no second end row.
    updater->Fire();
    EXPECT_EQ(updater->Period(), 500);
    EXPECT_EQ(window->redraws, redrawsBefore + 2);
    EXPECT_EQ(EndRows().size(), 1);

    // A period of 0 set from outside does not count as stopped; after a closed viewer the same 0
    // comes together with IsStopped.
    updater->SetPeriod(0);
    EXPECT_EQ(updater->Period(), 0);
    EXPECT_FALSE(updater->IsStopped());
}

// The end position is start + length - 1, whether or not such an item exists. Range {3, 4} ends at
// 6, so in a folder of 4 items 3 and 4 get tasks and neither carries the viewer; range {0, 2} ends
// at 1, which gives "1V ".
TEST_F(ViewerContentsUpdaterTest, OnlyTheTaskOfItemEndPosCarriesTheViewer) {
    struct Case {
        const char* name;
        // -1 selects the picture folder; 0 and up is the number of files in a generated folder.
        int files;
        int start;
        int length;
        bool skipNonImages;
        std::string batch;
    };
    // Folder "f": f001.txt ...; the picture folder: a.png b.txt c.jpg d.txt.
    const std::vector<Case> cases = {
        {"inside", 10, 2, 3, false, "2 3 4V "},
        {"end past the last item", 4, 3, 4, false, "3 4 "},
        {"start before the first", 3, 0, 2, false, "1V "},
        {"empty folder", 0, 1, 6, false, ""},
        {"empty range", 5, 0, 0, false, ""},
        {"skip, end item is a picture", -1, 1, 3, true, "1 3V "},
        {"skip, end item is skipped", -1, 1, 4, true, "1 3 "},
        {"no skip", -1, 1, 4, false, "1 2 3 4V "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TavraFolderPtr folder;
        if (c.files >= 0) {
            folder = box.FolderOf(QStringLiteral("f%1").arg(c.files), c.files);
        } else {
            for (const char* name : {"a.png", "b.txt", "c.jpg", "d.txt"}) box.MakeFile(QStringLiteral("pic/") + name, "x");
            folder = TavraFolderMng::NewTavraFolderForMainView(box.Item("pic"));
        }
        // The setting is static and outlives the case, so it is set before the firing that builds
        // the batch and switched off again below for whatever runs next.
        FolderViewerMng::SetShouldSkipViewNonImgThumb(c.skipNonImages);
        OpenOn(folder, c.start, c.length);
        updater->Fire();
        EXPECT_EQ(BatchText(updater->LastBatch()), c.batch);
        const int count = int(updater->LastBatch().size());
        EXPECT_EQ(VcuRows(), QStringList({QStringLiteral("StartUpdate"), QStringLiteral("AddTasks : %1").arg(count)}));
        // Holds for an empty batch too: the update counts as running until a later firing finds
        // the loader done and logs the end row.
        EXPECT_TRUE(updater->IsRunning());
        WaitForLoader();
        updater->Fire();
        EXPECT_EQ(EndRows(), QStringList{QStringLiteral("EndUpdate")});
        FolderViewerMng::SetShouldSkipViewNonImgThumb(false);
        updater.reset();
        viewer->Close();
        viewer.reset();
        // The row lists are compared whole, and this test does not call Settle, so rows left over
        // would fail the next case.
        log.Clear();
    }
}

TEST_F(ViewerContentsUpdaterTest, AForcedRebuildWithoutFolderItemIsSkipped) {
    // A fresh viewer's page has a folder on no item.
    viewer = ViewerInterface::New();
    window = ScopedRecordingWindows::Of(viewer);
    ASSERT_TRUE(window);
    window->viewRange = {1, 5};
    // OpenOn would open a folder, so the window and the updater are set up by hand here.
    TakeOver();
    updater->ForceUpdateNext = true;
    updater->Fire();
    // Calling Update directly must start nothing either, and the force flag must be used up
    // although no rebuild took place.
    updater->Update();
    EXPECT_TRUE(VcuRows().isEmpty());
    EXPECT_TRUE(log.Rows(QStringLiteral("ViewerContentsUpdater")).isEmpty());
    EXPECT_FALSE(updater->ForceUpdateNext);
    EXPECT_FALSE(updater->IsRunning());
    EXPECT_EQ(updater->Period(), 500);
}

TEST_F(ViewerContentsUpdaterTest, AClosedViewerStopsTheUpdaterForGood) {
    OpenOn(box.FolderOf("pics", 4), 1, 4);
    updater->Fire();
    // A weak pointer, so that the test does not keep the loader alive itself. If the loader is
    // already gone at the end, lock gives null and there is nothing left to wait for.
    const std::weak_ptr<TaskMng> loader = updater->LoaderTM();
    viewer->Close();
    updater->Fire();
    EXPECT_TRUE(updater->IsStopped());
    EXPECT_EQ(updater->Period(), 0);
    EXPECT_EQ(updater->LoaderTM(), nullptr);
    // The window's state changes no longer start it.
    updater->SetPeriod(1);
    EXPECT_EQ(updater->Period(), 0);
    updater->ForceUpdateNext = true;
    log.Clear();
    updater->Fire();
    EXPECT_TRUE(VcuRows().isEmpty());
    EXPECT_TRUE(EndRows().isEmpty());
    // The loader's workers were told to stop; they end without the updater.
    if (const std::shared_ptr<TaskMng> held = loader.lock()) {
        // The fixture's destructor cannot do this wait: its WaitForLoader returns at once when the
        // updater has no loader any more.
        EXPECT_TRUE(held->WaitUntilThreadsEnded(kUpdaterWaitMs));
    }
}

}  // namespace
