// The viewer controller with a recording window: opening, tabs, history, selection and focus.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>

#include "framework/InputState.h"
#include "model/TavraFolder.h"
#include "style/ViewerCommands.h"
#include "tasks/FunctionTask.h"
#include "tasks/TaskMng.h"
#include "ViewersTestSupport.h"
#include "support/MessageRecorder.h"
#include "support/QtWaits.h"

namespace {

// Drives a viewer over sandbox folders, with recording windows in place of real ones, so that a
// test can compare the viewer's answers with its status stacks and the counters its window kept.
// The status holds a table of tabs, a tab is a stack of pages, and opening, going back and closing
// move through them. A test that wants the page shown after such a step has to ask for the current
// status again. The viewer count and the new-window setting are reached through static functions,
// so they are not bound to a single viewer.
class ViewerInterfaceTest : public ::testing::Test {
protected:
    ViewerSandbox box;
    ScopedRecordingWindows windows;
};

// The tab's page count tells filling from pushing: a goes into the empty page (1), b is pushed
// (2), and c, opened after going back to a, takes the place of b, so the count is 2 again and not
// 3.
TEST_F(ViewerInterfaceTest, FirstOpenFillsThePageThenPagesArePushed) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    RecordingViewerWindow* window = ScopedRecordingWindows::Of(viewer);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->opened, 1);
    const TavraFolderPtr a = box.FolderOf(QStringLiteral("a"), 2);
    const TavraFolderPtr b = box.FolderOf(QStringLiteral("b"), 2);
    const TavraFolderPtr c = box.FolderOf(QStringLiteral("c"), 2);

    // Both start as true so that a History_Enable that wrote nothing would fail the first two
    // checks.
    bool back = true, forward = true;
    ASSERT_TRUE(viewer->Open(a));
    const ViewerStatusStackPtr tab = viewer->Status()->StatusTable()->CrStack();
    EXPECT_EQ(tab->Count(), 1);
    EXPECT_EQ(viewer->Folder(), a);
    ASSERT_TRUE(tab->CrStatus()->Icon());
    EXPECT_EQ(tab->CrStatus()->Icon()->Width(), 16);
    // The page opened in place keeps its folder icon's white (a new tab's is transparent).
    EXPECT_FALSE(tab->CrStatus()->Icon()->HasMask());
    EXPECT_EQ(tab->CrStatus()->Icon(), tab->CrStatus()->Icon()) << "drawn once, then kept";
    viewer->History_Enable(back, forward);
    EXPECT_FALSE(back);
    EXPECT_FALSE(forward);
    EXPECT_EQ(window->statusChanges, 1);
    EXPECT_EQ(window->redraws, 0);
    EXPECT_TRUE(window->isVisible());

    // A marker on the page of a. The check after b is opened reads the current status anew, so it
    // proves that a pushed page takes the icon size over from the page before it.
    tab->CrStatus()->IconSize = 222;
    ASSERT_TRUE(viewer->Open(b));
    viewer->History_Enable(back, forward);
    EXPECT_TRUE(back);
    EXPECT_FALSE(forward);
    EXPECT_EQ(tab->CrStatus()->IconSize, 222);
    // The false answer does not mean that nothing moved: the flags and the folder below show the
    // viewer back at a. A caller can't read it as "went back".
    EXPECT_FALSE(viewer->History_Back());
    EXPECT_EQ(window->redraws, 1);
    viewer->History_Enable(back, forward);
    EXPECT_FALSE(back);
    EXPECT_TRUE(forward);
    EXPECT_EQ(viewer->Folder(), a);
    viewer->History_Back();  // redraws even where it stays
    EXPECT_EQ(window->redraws, 2);
    // The viewer stands at a with b ahead of it, and opening c drops that forward page.
    ASSERT_TRUE(viewer->Open(c));
    EXPECT_EQ(tab->Count(), 2);
    viewer->History_Enable(back, forward);
    EXPECT_FALSE(forward);
    viewer->History_Back();
    // History_Prev is the step forward, whatever its name suggests: from a it leads to c again.
    viewer->History_Prev();
    EXPECT_EQ(viewer->Folder(), c);
    // Nothing of this listed a folder.
    EXPECT_FALSE(a->IsPreviewLoaded());
}

// One row of the decision where a folder opens: three inputs and the expected outcome. All eight
// input combinations are listed, and they follow one rule: a new window when a folder is already
// shown and exactly one of option and setting is on.
struct NewWindowCase {
    bool option;
    bool setting;
    bool currentExists;
    bool newWindow;
};

// Going back or forward to a folder deleted meanwhile shows no remembered items and tells why.
TEST_F(ViewerInterfaceTest, GoingBackToADeletedFolderTellsAndShowsNothingOld) {
    MessageRecorder messages;
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    const TavraFolderPtr a = box.FolderOf(QStringLiteral("a"), 2);
    const TavraFolderPtr b = box.FolderOf(QStringLiteral("b"), 2);
    const TavraFolderPtr c = box.FolderOf(QStringLiteral("c"), 2);
    ASSERT_TRUE(viewer->Open(a));
    ASSERT_TRUE(viewer->Open(b));
    ASSERT_TRUE(viewer->Open(c));
    // Opening a folder does not list it, so the counts are asked for here. They make a and c hold
    // two remembered items each; without that, the zero counts further down would prove nothing.
    ASSERT_EQ(a->Count(), 2);
    ASSERT_EQ(c->Count(), 2);
    // With a and c deleted and b kept, the history has a missing folder at each end, one to reach
    // by going back and one by going forward.
    ASSERT_TRUE(QDir(box.Item(QStringLiteral("a")).NativePath()).removeRecursively());
    ASSERT_TRUE(QDir(box.Item(QStringLiteral("c")).NativePath()).removeRecursively());

    viewer->History_Back();
    EXPECT_EQ(viewer->Folder(), b) << "a folder still there is kept";
    EXPECT_TRUE(messages.Requests().empty());
    viewer->History_Back();
    // The page gets another folder object for the same path, so the old object with its two items
    // is out of use.
    EXPECT_NE(viewer->Folder(), a);
    EXPECT_EQ(viewer->Folder()->GetFolderItem().NativePath(), box.Item(QStringLiteral("a")).NativePath());
    EXPECT_EQ(viewer->Folder()->Count(), 0);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].message, QStringLiteral("フォルダが見つかりません"));
    EXPECT_TRUE(messages.Requests()[0].explanation.contains(QStringLiteral("「a」")));

    // Two steps forward, a to b to c. The folder b still exists and adds no message, so the second
    // request comes from c.
    viewer->History_Prev();
    viewer->History_Prev();
    EXPECT_EQ(viewer->Folder()->Count(), 0) << "forward too";
    EXPECT_EQ(messages.Requests().size(), 2u);
}

// Alt and the setting cancel each other: with a folder shown, true and true open in place, while
// true and false open a second window. With no folder shown the empty page is filled, whatever the
// other two say.
TEST_F(ViewerInterfaceTest, NewWindowTableOfOptionSettingAndCurrentFolder) {
    const std::vector<NewWindowCase> cases = {
        {false, false, true, false}, {true, false, true, true},   {false, true, true, true},
        {true, true, true, false},   {true, false, false, false}, {false, true, false, false},
        {false, false, false, false}, {true, true, false, false},
    };
    const TavraFolderPtr first = box.FolderOf(QStringLiteral("first"), 1);
    for (const NewWindowCase& c : cases) {
        const auto name = std::to_string(c.option) + std::to_string(c.setting) + std::to_string(c.currentExists);
        // Starts each case from no viewers, which the expected counts of 1 or 2 and the lookup at
        // index 1 rely on.
        ViewerSandbox::CloseAll();
        const ViewerInterfacePtr viewer = ViewerInterface::New();
        if (c.currentExists) {
            ASSERT_TRUE(viewer->Open(first));
        }
        // Made after the first folder is opened, so the faked Alt key applies to the second
        // opening alone. It ends with the loop body.
        ScopedFakeInputState keys;
        keys.SetModifiers(c.option ? Qt::AltModifier : Qt::NoModifier);
        FolderViewerMng::SetViewerMng_ShouldOpenInNewWindow(c.setting);
        const TavraFolderPtr second = box.FolderOf(QStringLiteral("second"), 1);
        const bool shownHere = viewer->Open(second);
        EXPECT_EQ(shownHere, !c.newWindow) << name;
        EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), c.newWindow ? 2 : 1) << name;
        // The tab reaches 2 pages only when second is pushed onto first. For option, setting and
        // current folder as 1, 0, 1 the old tab stays at 1 page, and for 1, 0, 0 the empty page is
        // filled, which is 1 as well.
        EXPECT_EQ(viewer->Status()->StatusTable()->CrStack()->Count(), c.currentExists && !c.newWindow ? 2 : 1) << name;
        if (c.newWindow) {
            EXPECT_EQ(viewer->Folder(), first) << name;
            const ViewerInterfacePtr other = FolderViewerMng::ViewerMng_GetViewerAtIndex(1);
            EXPECT_EQ(other->Folder()->GetFolderItem().NativePathBytes(), box.PathBytes(QStringLiteral("second")))
                << name;
        }
        // The setting does not belong to the viewer of this case, so it is put back here for
        // whatever runs next.
        FolderViewerMng::SetViewerMng_ShouldOpenInNewWindow(false);
    }
}

// Tab indexes start at 0, and -1 stands for the current tab.
TEST_F(ViewerInterfaceTest, TabsOpenAtTheEndAndCloseWhileMoreThanOneIsLeft) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    RecordingViewerWindow* window = ScopedRecordingWindows::Of(viewer);
    const ViewerStatusTablePtr table = viewer->Status()->StatusTable();
    EXPECT_FALSE(viewer->CloseTab(-1));
    EXPECT_FALSE(viewer->CloseTab(0));
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("t0"), 1)));
    ASSERT_TRUE(viewer->OpenTab(box.FolderOf(QStringLiteral("t1"), 1)));
    FolderViewerMng::SetHomeFolder(box.MakeFolder(QStringLiteral("home")));
    // A null folder opens the home folder, which is why the home folder is set just before.
    ASSERT_TRUE(viewer->OpenTab(nullptr));
    EXPECT_EQ(table->StackCount(), 3);
    EXPECT_EQ(table->CrIndex(), 2);
    EXPECT_EQ(viewer->Folder()->GetFolderItem().NativePathBytes(), box.PathBytes(QStringLiteral("home")));
    EXPECT_TRUE(table->CrStatus()->Icon()->HasMask());

    // Taken after the openings, so the check below counts the refused close, the change of tab and
    // the close together: one redraw in all.
    const int redraws = window->redraws;
    // Three tabs have the indexes 0 to 2, so 3 is just past the end and is refused without a
    // change.
    EXPECT_FALSE(viewer->CloseTab(3));
    EXPECT_EQ(table->StackCount(), 3);
    // Makes the middle tab of t0, t1 and home current. Closing it moves home from index 2 to 1, so
    // the current index stays 1 but now means another folder.
    table->ChangeStack(1);
    EXPECT_TRUE(viewer->CloseTab(-1));
    EXPECT_EQ(table->StackCount(), 2);
    EXPECT_EQ(table->CrIndex(), 1);
    EXPECT_EQ(viewer->Folder()->GetFolderItem().NativePathBytes(), box.PathBytes(QStringLiteral("home")));
    EXPECT_EQ(window->redraws, redraws + 1);
    EXPECT_TRUE(viewer->CloseTab(0));
    EXPECT_EQ(table->StackCount(), 1);
    EXPECT_FALSE(viewer->CloseTab(-1));
}

// Item numbers start at 1. The second argument extends the selection, toggling the item, and the
// result is compared with the step's changed flag.
TEST_F(ViewerInterfaceTest, SelectAtNumClearsKeepsAndToggles) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    const TavraFolderPtr folder = box.FolderOf(QStringLiteral("s"), 8);
    ASSERT_TRUE(viewer->Open(folder));
    struct Step {
        int32_t number;
        bool extend;
        bool changed;
        std::vector<int32_t> selection;
    };
    // The steps build on each other, so their order matters: 5 is added to the 3 selected before
    // it, and the second 7 takes out the 7 just chosen. The last row answers true although the
    // selection was empty before and after, so true does not promise a different selection.
    const std::vector<Step> steps = {
        {3, false, true, {3}},
        {5, true, true, {3, 5}},
        {5, false, false, {3, 5}},  // a plain click on a selected item keeps the selection
        {-1, true, false, {3, 5}},
        {-1, false, true, {}},
        {2, false, true, {2}},
        {7, false, true, {7}},
        {7, true, true, {}},
        {99, false, true, {}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(viewer->SelectAtNum(s.number, s.extend, true), s.changed) << s.number << " " << s.extend;
        EXPECT_EQ(folder->SelectionIndex(), s.selection) << s.number << " " << s.extend;
    }
    // Starts from the empty selection the last step left. The focus follows the chosen item even
    // with both flags off.
    viewer->SelectAtNum(4, false, false);
    EXPECT_EQ(folder->GetFocusedNum(), 4);
    EXPECT_EQ(viewer->Selection().Count(), 1);
}

// The item to focus, whether the call answers that it scrolled, and the first index the page must
// have afterwards.
struct FocusCase {
    int32_t number;
    bool moved;
    int32_t firstIndex;
};

TEST_F(ViewerInterfaceTest, FocusAtNumScrollsTheItemIntoView) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    RecordingViewerWindow* window = ScopedRecordingWindows::Of(viewer);
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("f"), 30)));
    window->viewCount = {4, 3};
    window->viewRange = {9, 12};  // items 9 to 20
    const ViewerStatusPtr page = viewer->Status()->GetStatus();
    const int changes = window->statusChanges;
    // The view has 4 columns and 3 rows. For item 25 the new index 16 is a multiple of 4, and 25
    // lies in the 12 places after it, 17 to 28. Item 3 leads to 0. Item 12 is already within 9 to
    // 20, so the 5 set before the call stays.
    for (const FocusCase c : {FocusCase{25, true, 16}, FocusCase{3, true, 0}, FocusCase{12, false, 5}}) {
        page->FirstIndex = 5;
        EXPECT_EQ(viewer->FocusAtNum(c.number), c.moved) << c.number;
        EXPECT_EQ(page->FirstIndex, c.firstIndex) << c.number;
    }
    EXPECT_EQ(window->statusChanges, changes);
    EXPECT_EQ(viewer->GetRange().EndPos, 20);

    // With no columns there is no row to work out, so the call answers false and leaves the index
    // alone.
    window->viewCount = {0, 0};
    page->FirstIndex = 5;
    EXPECT_FALSE(viewer->FocusAtNum(25));
    EXPECT_EQ(page->FirstIndex, 5);
    // When the window gives no answer, the range is 0 to -1, which is empty: a loop from start to
    // end runs zero times.
    window->answers = false;
    EXPECT_EQ(viewer->GetViewCount().Width, 0);
    EXPECT_EQ(viewer->GetRange().StartPos, 0);
    EXPECT_EQ(viewer->GetRange().EndPos, -1);
    EXPECT_FALSE(viewer->FocusAtNum(3));

    window->answers = true;
    window->viewCount = {4, 3};
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("empty"), 0)));
    // True is answered even though the folder has no item 25; the index ends at 0, not at the 16
    // of the full folder.
    EXPECT_TRUE(viewer->FocusAtNum(25));
    EXPECT_EQ(viewer->Status()->GetStatus()->FirstIndex, 0);
}

TEST_F(ViewerInterfaceTest, OneManagerForItsTasksUntilClose) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    // The last task may still run on its thread when the test ends: it holds the counter.
    const auto counter = std::make_shared<std::atomic<int>>(0);
    std::atomic<int>& ran = *counter;
    const auto task = [counter] {
        return std::make_shared<FunctionTask>([counter](FunctionTask&, const Variant&) {
            counter->fetch_add(1);
            return Variant();
        });
    };
    // The manager does not exist until the first task is posted, and later tasks share it.
    EXPECT_FALSE(viewer->Background());
    EXPECT_EQ(viewer->PostTask(task()), 0);
    const std::shared_ptr<TaskMng> first = viewer->Background();
    ASSERT_TRUE(first);
    viewer->PostTask(task());
    EXPECT_EQ(viewer->Background(), first);
    EXPECT_EQ(first->PoolSize(), 1);
    // Waits at most 500 times 5 ms, about 2.5 seconds, and handles events meanwhile.
    for (int i = 0; i < 500 && ran.load() < 2; ++i) QTest::qWait(5);
    EXPECT_EQ(ran.load(), 2);

    EXPECT_TRUE(viewer->Close());
    EXPECT_FALSE(viewer->Background());
    EXPECT_TRUE(viewer->IsClosed());
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
    EXPECT_TRUE(viewer->Close());
    viewer->PostTask(task());
    const std::shared_ptr<TaskMng> second = viewer->Background();
    // The comparison is meaningful because first still holds the old manager, so the new one can't
    // have been given the same address.
    EXPECT_NE(second, first);
    // Both managers go idle, so they end with their threads once the last reference goes.
    second->CancelAllTask();
    QTRY_VERIFY_WITH_TIMEOUT(!second->IsActive(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!first->IsActive(), 5000);
}

TEST_F(ViewerInterfaceTest, RefleshSwapsTheWindowAndKeepsTheViewer) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("r"), 1)));
    // A QPointer becomes null when its window is deleted, so the check below can accept either a
    // deleted window or one that is merely closed.
    QPointer<ViewerBaseWindow> old = viewer->ViewerWindow();
    viewer->Reflesh();
    EXPECT_NE(viewer->ViewerWindow(), old.data());
    EXPECT_TRUE(!old || old->IsClosed());
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    RecordingViewerWindow* now = ScopedRecordingWindows::Of(viewer);
    ASSERT_TRUE(now);
    EXPECT_EQ(now->redraws, 1);
    EXPECT_FALSE(viewer->IsClosed());

    // Restoring a state whose page has no folder shows the home folder.
    FolderViewerMng::SetHomeFolder(box.MakeFolder(QStringLiteral("home")));
    // The saved state carries no status table, so the restored viewer gets a page without a
    // folder.
    DictionaryPtr layout = viewer->GetArchiveViewer(false);
    EXPECT_FALSE(layout->HasKey(QStringLiteral("StatusTable")));
    const ViewerInterfacePtr restored = ViewerInterface::New();
    EXPECT_TRUE(restored->SetArchiveViewer(layout));
    EXPECT_EQ(restored->Folder()->GetFolderItem().NativePathBytes(), box.PathBytes(QStringLiteral("home")));
    // A closed viewer refuses the same state that it accepted while open.
    restored->Close();
    EXPECT_FALSE(restored->SetArchiveViewer(layout));
}

}  // namespace

// The tool bar strip and the items' menu reach the viewer through the style's interface only.
TEST_F(ViewerInterfaceTest, TheStyleInterfaceRunsTheCommandsOnThisViewer) {
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    ASSERT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("here"), 2)));
    const std::shared_ptr<ViewerCommands> commands = viewer;

    EXPECT_TRUE(commands->ViewerOFI_CreateFolder(QStringLiteral("made")));
    EXPECT_TRUE(QFileInfo(box.Path(QStringLiteral("here/made"))).isDir());
    // The folder just made becomes the whole selection, although here has two items of its own.
    const TvFList selected = commands->Selection();
    ASSERT_EQ(selected.Count(), 1);
    EXPECT_EQ(selected.GetFileAtIndex(0)->GetFolderItem().Name(), QStringLiteral("made"));
    EXPECT_EQ(commands->Folder()->GetFolderItem().NativePathBytes(), box.PathBytes(QStringLiteral("here")));
    EXPECT_FALSE(commands->ViewerOFI_DelFromPickup());
    viewer->Close();
}
