// The delayed launcher of the rename sheet on the fake clock and a fake pointer: it fires after
// more than 0.7 s or a move of more than 3 pixels on either axis, once, through the viewer's
// rename command; with the panels' editor installed that opens the real sheet.
#include "panels/PanelNameEditorChecker.h"
#include "support/RenameSheetRecorder.h"

#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/Clock.h"
#include "framework/InputState.h"
#include "panels/FNameEditor.h"
#include "panels/WinFileNameEdit.h"
#include "viewers/ViewerOFIFiles.h"
#include "viewers/ViewersTestSupport.h"

namespace {

// Opens a viewer on a folder holding one file and puts a recorder in place of the rename sheet, so
// a test can count requests and inspect their arguments without a window opening.
class PanelNameEditorCheckerTest : public ::testing::Test {
protected:
    PanelNameEditorCheckerTest() {
        input.SetPointerPosition(kPress);
        box.MakeFolder(QStringLiteral("pics"));
        box.MakeFile(QStringLiteral("pics/photo.jpg"), "x");
        viewer = ViewerInterface::New();
        EXPECT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("pics")))));
        file = viewer->Folder()->GetContentsAtNum(1);
        sheet.Set([this](QWidget* parent, const TavraFilePtr& f, const QString& header) {
            requests.push_back(Request{parent, f, header});
        });
    }

    struct Request {
        QWidget* parent;
        TavraFilePtr file;
        QString header;
    };
    static constexpr QPoint kPress{200, 150};

    // The fake clock and pointer are declared first, so they are in place before the viewer is
    // made and outlast it on destruction.
    ScopedFakeClock clock;
    ScopedFakeInputState input;
    RenameSheetRecorder sheet;
    ViewerXdgSandbox box;
    ScopedRecordingWindows windows{ScopedRecordingWindows::Updaters::Quiet};
    ViewerInterfacePtr viewer;
    TavraFilePtr file;
    std::vector<Request> requests;
};

// No event loop runs here, so the timer never ticks by itself; the test moves the clock and calls
// Event_Action in its place.
TEST_F(PanelNameEditorCheckerTest, TicksEvery100msAndFiresOnceAfterMoreThan07Seconds) {
    PanelNameEditorChecker checker(viewer, file);
    EXPECT_TRUE(checker.isActive());
    EXPECT_FALSE(checker.isSingleShot());
    EXPECT_EQ(checker.interval(), 100);
    // Seven ticks reach 0.7 s exactly, which is not more: the eighth opens the sheet.
    for (int tick = 1; tick <= 7; ++tick) {
        clock.AdvanceMs(100);
        checker.Event_Action();
        ASSERT_TRUE(requests.empty()) << "tick " << tick;
    }
    // The smallest step beyond 0.7 s is enough, which pins the limit as "more than" and not "at
    // least".
    clock.Advance(1);
    checker.Event_Action();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].file, file);
    EXPECT_EQ(requests[0].parent, viewer->ViewerWindow());
    EXPECT_TRUE(requests[0].header.isEmpty());
    EXPECT_FALSE(checker.isActive());
    EXPECT_TRUE(checker.Fired());
    clock.AdvanceMs(1000);
    // Called directly although the timer has stopped, to show that the fired state itself blocks a
    // second request.
    checker.Event_Action();
    EXPECT_EQ(requests.size(), 1u) << "it fires once";
}

TEST_F(PanelNameEditorCheckerTest, APointerMoveOfMoreThan3PixelsOnEitherAxisFiresEarly) {
    struct Case {
        QPoint move;
        bool fires;
    };
    // Each axis is compared separately: {3, -3} is about 4.2 pixels in a straight line, yet does
    // not fire.
    const Case cases[] = {
        {{4, 0}, true},   {{-4, 0}, true},  {{0, 4}, true},   {{0, -4}, true},  {{4, 4}, true},
        {{3, 0}, false},  {{-3, 0}, false}, {{0, 3}, false},  {{3, -3}, false}, {{0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move.x() << "," << c.move.y());
        requests.clear();
        // The pointer goes back before the checker is built, because moves are measured from where
        // it stood at construction.
        input.SetPointerPosition(kPress);
        PanelNameEditorChecker checker(viewer, file);
        input.SetPointerPosition(kPress + c.move);
        // One tick of 100 ms is far below 0.7 s, so only the move can cause a request.
        clock.AdvanceMs(100);
        checker.Event_Action();
        EXPECT_EQ(requests.size(), c.fires ? 1u : 0u);
        EXPECT_EQ(checker.isActive(), !c.fires);
    }
}

TEST_F(PanelNameEditorCheckerTest, AViewerClosedMeanwhileGetsNothing) {
    PanelNameEditorChecker checker(viewer, file);
    viewer->Close();
    // Drops the fixture's own reference as well as closing the viewer. The checker must then cope
    // with having no viewer: once its time is up it counts as fired but requests nothing.
    viewer.reset();
    clock.AdvanceMs(800);
    checker.Event_Action();
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(checker.Fired());
}

TEST_F(PanelNameEditorCheckerTest, TheRunningTimerOpensTheRealSheetThroughTheViewer) {
    // Replaces the recorder set by the fixture, so the viewer's rename command now leads to the
    // real sheet.
    FNameEditor::Install();
    PanelNameEditorChecker checker(viewer, file);
    // Already past the limit before the event loop starts, so the first real tick fires. The wait
    // of 2000 ms leaves ample room for the 100 ms interval.
    clock.AdvanceMs(701);
    QSignalSpy ticks(&checker, &QTimer::timeout);
    ASSERT_TRUE(ticks.wait(2000));
    // This local name hides the fixture's recorder, which is no longer in use here.
    auto* sheet = viewer->ViewerWindow()->findChild<WinFileNameEdit*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->TvF(), file);
    // Only the name before the extension is selected, so typing replaces "photo" and keeps ".jpg".
    EXPECT_EQ(sheet->EFName()->selectedText(), QStringLiteral("photo"));
    EXPECT_FALSE(checker.isActive());
    sheet->PushButton2_Action();
}

}  // namespace
