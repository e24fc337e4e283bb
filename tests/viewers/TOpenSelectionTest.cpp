// The spring-loaded folder's delayed task: run from a TaskWaitRun without a task manager, it
// opens what the viewer has selected when the delay ends (not when it was made), then redraws
// the window and its main panel; stopped first, or without a viewer, it does nothing.
#include "viewers/TOpenSelection.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/Clock.h"
#include "model/TavraFolder.h"
#include "tasks/TaskWaitRun.h"
#include "ViewersTestSupport.h"

namespace {

class TOpenSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.MakeFolder(QStringLiteral("root/a"));
        box.MakeFolder(QStringLiteral("root/b"));
        box.MakeFile(QStringLiteral("root/c.txt"), "x");
        folder = TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("root")));
        viewer = ViewerInterface::New();
        ASSERT_TRUE(viewer->Open(folder));
        ASSERT_EQ(folder->Count(), 3);
    }
    QString ShownPath() const { return viewer->Folder()->GetFolderItem().NativePath(); }
    RecordingViewerWindow& Window() const { return *ScopedRecordingWindows::Of(viewer); }

    ViewerSandbox box;
    ScopedRecordingWindows windows;
    ScopedFakeClock clock;
    TavraFolderPtr folder;
    ViewerInterfacePtr viewer;
};

TEST_F(TOpenSelectionTest, AfterItsDelayOpensTheSelectionOfThatMomentThenRedrawsThePanel) {
    folder->SetSelect(1, true);  // "a" while the drag rests on it...
    const auto waiter = TaskWaitRun::Create(1.0, std::make_shared<TOpenSelection>(viewer));
    folder->SelectNone();
    folder->SetSelect(2, true);  // ...then "b" before the second is up
    const int redrawsBefore = Window().redraws;

    clock.AdvanceMs(999);
    waiter->Event_Action();
    EXPECT_TRUE(waiter->IsArmed());
    EXPECT_EQ(ShownPath(), box.Path(QStringLiteral("root")));

    clock.AdvanceMs(1);
    waiter->Event_Action();
    EXPECT_FALSE(waiter->IsArmed());
    EXPECT_EQ(ShownPath(), box.Path(QStringLiteral("root/b")));
    EXPECT_EQ(Window().redraws, redrawsBefore + 1);
}

TEST_F(TOpenSelectionTest, StoppedOrWithoutViewerNothingOpens) {
    int opened = 0;
    auto count = [&opened](const TOpenSelection::ViewerPtr&) { ++opened; };
    folder->SetSelect(1, true);
    const auto stopped = TaskWaitRun::Create(1.0, std::make_shared<TOpenSelection>(viewer, count));
    stopped->Stop();
    clock.AdvanceMs(1000);
    stopped->Event_Action();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(ShownPath(), box.Path(QStringLiteral("root")));

    const auto orphan = std::make_shared<TOpenSelection>(nullptr, count);
    EXPECT_TRUE(orphan->Run(Variant()).IsNull());
    EXPECT_TRUE(orphan->IsFinished());
    EXPECT_EQ(opened, 0);

    const auto task = std::make_shared<TOpenSelection>(viewer, count);
    EXPECT_TRUE(task->Run(Variant()).IsNull());
    EXPECT_EQ(opened, 1);
}

}  // namespace
