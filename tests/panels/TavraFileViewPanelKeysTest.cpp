// The grid's keys sent by QTest to a focused grid over a folder of 14 items, on a real viewer
// whose window records its redraws: arrows moving focus and selection by one or a row (clamped,
// with the shown numbers when nothing has the focus), Return renaming one selected item,
// Ctrl-arrows through the history and the folder tree, Backspace back or (Ctrl) to the Trash,
// the space bar's preview, and every other key consumed without effect.
#include "panels/TavraFileViewPanel.h"
#include "support/RenameSheetRecorder.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "model/TavraFileView.h"
#include "model/TavraPickUpFolder.h"
#include "viewers/ViewerOFIFiles.h"
#include "viewers/ViewersTestSupport.h"
#include "commands/QuickLookService.h"

namespace {

// One call of the rename sheet as the hook saw it. The hook runs while a key press is being
// handled, so the values are kept here and compared after Press returns.
struct KeysRenameRequest {
    QWidget* parent;
    TavraFilePtr file;
    QString header;
};

// Each test starts with a fresh folder of 14 items, opened in a viewer and handed to a grid that
// is shown and has the focus. Keys go in through the grid, while the results are read back from
// the viewer: its folder's selection and focus, its history count and the redraws its window
// recorded. After a change of folder, call Follow before pressing a key that depends on the grid's
// own folder.
class TavraFileViewPanelKeysTest : public ::testing::Test {
protected:
    TavraFileViewPanelKeysTest() {
        pics = box.Item(QStringLiteral("pics"));
        viewer = ViewerInterface::New();
        EXPECT_TRUE(viewer->Open(box.FolderOf(QStringLiteral("pics"), 14)));
        window = ScopedRecordingWindows::Of(viewer);
        // FocusAtNum scrolls by the window's answers: five columns, three rows from item 1.
        window->viewCount = Coodinates::sSize{5, 3};
        // A start and a length, not a first and a last number: 5 columns by 3 rows give 15 cells,
        // so all 14 items lie in view.
        window->viewRange = Coodinates::sRange{1, 15};
        grid.SetViewerSelfInterface(viewer);
        grid.resize(500, 400);
        Follow();
        // The callback writes to renames. As sheet is declared after that vector it is destroyed
        // first, so keep the two members in this order.
        sheet.Set([this](QWidget* parent, const TavraFilePtr& file, const QString& header) {
            renames.push_back(KeysRenameRequest{parent, file, header});
        });
        grid.show();
        grid.activateWindow();
        grid.setFocus();
        // A widget has keyboard focus only in an active window. Without this wait hasFocus() could
        // still be false and the check in Press would fail.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&grid));
    }
    // The preview service is reached through a static call and outlives the fixture. A test that
    // stops early with its preview open would otherwise spoil the next one that expects none.
    ~TavraFileViewPanelKeysTest() override {
        QuickLookService::Current()->Hide();
    }

    // The grid shows what the viewer shows, as the window keeps it.
    void Follow() { grid.SetFolder(viewer->Folder()); }
    // Asks the viewer anew on each call, because the Ctrl-arrows and Backspace replace the folder;
    // a stored pointer would keep naming the old one.
    TavraFolderPtr Folder() { return viewer->Folder(); }
    // Selects these items in this order, so that the last one has the focus.
    void Select(const std::vector<int32_t>& numbers) {
        Folder()->SelectNone();
        for (const int32_t n : numbers) Folder()->SetSelect(n, true);
    }
    // A failed ASSERT here leaves only this helper, not the test: the key is then not sent, and
    // the checks after it run on the unchanged state.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(grid.hasFocus());
        QTest::keyClick(&grid, key, modifiers);
    }
    // Length of the viewer's history. It tells a newly opened page from a step back to the same
    // folder, which the folder alone can't show.
    int32_t Pages() { return viewer->Status()->StatusTable()->CrStack()->Count(); }
    // Two full rows of cells and a little: ten cells shown.
    static int32_t TwoRowsHigh() {
        TavraFileView measure;
        // The image size has to be set before MinHeight is asked. If the height worked out here
        // didn't match the grid's cells, the ViewRange assertion in the test that uses it would
        // fail first.
        measure.ImgSize = 80;
        return 2 * FileViewGridGeometry::kMargin + 2 * measure.MinHeight() + 1;
    }

    // Members are destroyed in reverse order, so the sandbox with the files on disk outlasts the
    // viewer and the grid that work on them.
    ViewerXdgSandbox box;
    ScopedRecordingWindows windows{ScopedRecordingWindows::Updaters::Quiet};
    FolderItem pics;
    ViewerInterfacePtr viewer;
    RecordingViewerWindow* window = nullptr;
    TavraFileViewPanel grid;
    std::vector<KeysRenameRequest> renames;
    RenameSheetRecorder sheet;
};

// Each row sets up its own width and selection, so the cases don't depend on their order.
TEST_F(TavraFileViewPanelKeysTest, ArrowsMoveByOneOrARowWithinTheFolder) {
    struct Case {
        const char* name;
        int32_t width;
        std::vector<int32_t> selected;  // the last one focused
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<int32_t> after;
        int32_t focus;
        // True stands for exactly one redraw of the viewer's window, false for none at all.
        bool redraw;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Up and Down add or take 5 at this width and clamp to 1..14: 3 - 5 = -2 becomes 1, 12 + 5 =
    // 17 becomes 14. Shift toggles the target instead of selecting it alone, so Shift-Right on 14
    // aims at 14 again and takes it out. At width 40 the row step acts as 0: 3 - 0 = 3, so Up
    // finds its target already selected and Shift-Down deselects it.
    const Case cases[] = {
        {"up from 3 stops at 1", 500, {3}, Qt::Key_Up, none, {1}, 1, true},
        {"down from 12 of 14 stops at 14", 500, {12}, Qt::Key_Down, none, {14}, 14, true},
        {"down a row of five", 500, {2}, Qt::Key_Down, none, {7}, 7, true},
        {"up a row of five", 500, {9}, Qt::Key_Up, none, {4}, 4, true},
        {"right", 500, {5}, Qt::Key_Right, none, {6}, 6, true},
        {"left", 500, {6}, Qt::Key_Left, none, {5}, 5, true},
        {"left on the first changes nothing", 500, {1}, Qt::Key_Left, none, {1}, 1, false},
        {"right on the last changes nothing", 500, {14}, Qt::Key_Right, none, {14}, 14, false},
        {"shift-right on the last deselects it, the focus stays", 500, {14}, Qt::Key_Right, shift, {}, 14, true},
        {"shift-down adds the item a row below", 500, {2}, Qt::Key_Down, shift, {2, 7}, 7, true},
        {"ctrl-shift-right moves like shift-right", 500, {5}, Qt::Key_Right, shift | Qt::ControlModifier, {5, 6}, 6, true},
        {"onto an item of a multiple selection changes nothing", 500, {3, 2}, Qt::Key_Right, none, {2, 3}, 2, false},
        {"narrow panel: up aims at the focus itself", 40, {3}, Qt::Key_Up, none, {3}, 3, false},
        {"narrow panel: shift-down deselects the focus", 40, {3}, Qt::Key_Down, shift, {}, 3, true},
        {"narrow panel: right still steps one", 40, {3}, Qt::Key_Right, none, {4}, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.resize(c.width, 400);
        grid.Redraw();
        Select(c.selected);
        // Read after the resize, the Redraw and the selecting, so that the difference below holds
        // the key's effect alone.
        const int redraws = window->redraws;
        Press(c.key, c.modifiers);
        EXPECT_EQ(Folder()->SelectionIndex(), c.after);
        EXPECT_EQ(Folder()->GetFocusedNum(), c.focus);
        EXPECT_EQ(window->redraws - redraws, c.redraw ? 1 : 0);
        EXPECT_EQ(Folder()->GetFolderItem(), pics);
    }
}

// With no focus there is no number to count from, so the target is an end of the shown range: its
// first cell for Up and Left, its last for Down and Right.
TEST_F(TavraFileViewPanelKeysTest, WithoutAFocusArrowsGoToTheShownNumbers) {
    // No redraw since the folder change: no shown numbers, nothing happens.
    grid.resize(500, TwoRowsHigh());
    Follow();
    Press(Qt::Key_Down);
    EXPECT_TRUE(Folder()->SelectionIndex().empty());
    EXPECT_EQ(window->redraws, 0);

    struct Case {
        const char* name;
        int32_t firstNum;
        bool selectAll;  // selected, yet nothing focused
        Qt::Key key;
        std::vector<int32_t> after;
    };
    std::vector<int32_t> all;
    for (int32_t n = 1; n <= 14; ++n) all.push_back(n);
    // From item 1 the ten cells end at 10. From item 6 they end at 6 + 10 - 1 = 15, past the 14
    // items, so Down aims at an empty cell and the selection is cleared.
    const Case cases[] = {
        {"down on a full page: the last cell", 1, false, Qt::Key_Down, {10}},
        {"right on a full page: the last cell", 1, false, Qt::Key_Right, {10}},
        {"up: the first cell", 1, false, Qt::Key_Up, {1}},
        {"left on a later page: its first cell", 6, false, Qt::Key_Left, {6}},
        {"onto a selected last cell changes nothing", 1, true, Qt::Key_Down, all},
        {"down on a page with empty cells clears the selection", 6, true, Qt::Key_Down, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetFirstNum(c.firstNum);
        grid.Redraw();
        // The length counts cells, not items: it stays 10 from item 6 on, although just nine items
        // are left there.
        ASSERT_EQ(grid.ViewRange(), (Coodinates::sRange{c.firstNum, 10}));
        Folder()->SelectNone();
        if (c.selectAll) Folder()->SelectAll();
        // Guards the premise of the test: SelectAll marks all items but leaves the focus number at
        // 0, which means none.
        ASSERT_EQ(Folder()->GetFocusedNum(), 0);
        Press(c.key);
        EXPECT_EQ(Folder()->SelectionIndex(), c.after);
    }
}

TEST_F(TavraFileViewPanelKeysTest, ReturnRenamesTheOneSelectedItemWhateverTheModifiers) {
    struct Case {
        const char* name;
        std::vector<int32_t> selected;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool renames;
    };
    const Case cases[] = {
        {"return", {5}, Qt::Key_Return, Qt::NoModifier, true},
        {"keypad enter", {5}, Qt::Key_Enter, Qt::KeypadModifier, true},
        {"ctrl-return", {5}, Qt::Key_Return, Qt::ControlModifier, true},
        {"shift-return", {5}, Qt::Key_Return, Qt::ShiftModifier, true},
        {"two selected", {5, 6}, Qt::Key_Return, Qt::NoModifier, false},
        {"none selected", {}, Qt::Key_Return, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renames.clear();
        Select(c.selected);
        Press(c.key, c.modifiers);
        // Must be an ASSERT, since renames[0] is read below and would be out of bounds in an empty
        // vector.
        ASSERT_EQ(renames.size(), c.renames ? 1u : 0u);
        EXPECT_EQ(Folder()->SelectionIndex(), std::vector<int32_t>(c.selected.begin(), c.selected.end()));
        if (!c.renames) continue;
        EXPECT_EQ(renames[0].file, Folder()->GetContentsAtNum(5));
        EXPECT_EQ(renames[0].parent, viewer->ViewerWindow());
        EXPECT_TRUE(renames[0].header.isEmpty());
    }
    Select({5, 6});
    // Calls the handler directly because QTest::keyClick returns nothing, and the answer is the
    // point here: true even with two items selected, when no rename starts.
    EXPECT_TRUE(grid.PostKeyEvent(QString(QChar(char16_t(13))))) << "consumed though nothing happens";
}

TEST_F(TavraFileViewPanelKeysTest, CtrlArrowsWalkTheHistoryAndTheFolders) {
    box.MakeFolder(QStringLiteral("other/sub"));
    // The constructor opened "pics", so this makes "other" the second page, and Ctrl-Left has one
    // page to go back to.
    ASSERT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("other")))));
    Follow();
    Press(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(Folder()->GetFolderItem(), pics);
    Press(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(Folder()->GetFolderItem(), box.Item(QStringLiteral("other")));

    // Down opens the selection: the folder "sub".
    Follow();
    Select({1});
    Press(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(Folder()->GetFolderItem(), box.Item(QStringLiteral("other/sub")));

    // Up shows the enclosing folder as a new page.
    Follow();
    // The page before this one already shows "other", so a step back would end in the same folder.
    // Only the count, one higher, proves that Ctrl-Up opened a new page.
    const int32_t pages = Pages();
    Press(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(Folder()->GetFolderItem(), box.Item(QStringLiteral("other")));
    EXPECT_EQ(Pages(), pages + 1);
}

// In each case there is no enclosing folder to show, so Ctrl-Up has to leave both the folder and
// the history as they are.
TEST_F(TavraFileViewPanelKeysTest, CtrlUpStaysInAPickupAFolderGoneAndTheRoot) {
    box.MakeFolder(QStringLiteral("gone"));
    const struct {
        const char* name;
        TavraFolderPtr folder;
        QString removeAfterOpening;
    } cases[] = {
        {"pickup", TavraPickUpFolder::ForFile(box.Item(QStringLiteral("mine.pickup"))), QString()},
        {"folder gone", TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("gone"))),
         box.Path(QStringLiteral("gone"))},
        {"root", TavraFolderMng::NewTavraFolderForMainView(FolderItem(QStringLiteral("/"))), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(viewer->Open(c.folder));
        Follow();
        if (!c.removeAfterOpening.isEmpty()) {
            // The folder has to exist while the viewer opens it and be gone by the time of the key
            // press, hence the removal between the two.
            ASSERT_TRUE(QDir(c.removeAfterOpening).removeRecursively());
        }
        const int32_t pages = Pages();
        Press(Qt::Key_Up, Qt::ControlModifier);
        // Compares the objects themselves: a new folder object for the same place would fail here.
        EXPECT_EQ(Folder().get(), c.folder.get());
        EXPECT_EQ(Pages(), pages);
    }
}

TEST_F(TavraFileViewPanelKeysTest, BackspaceGoesBackAndCtrlBackspaceTrashesTheSelection) {
    box.MakeFolder(QStringLiteral("other"));
    ASSERT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("other")))));
    // "pics" is opened a second time to give the history pics, other, pics. Backspace then has to
    // land in "other", a folder that can be told from the one with the selection.
    ASSERT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(pics)));
    Follow();
    Select({3});
    Press(Qt::Key_Backspace);
    EXPECT_EQ(Folder()->GetFolderItem(), box.Item(QStringLiteral("other"))) << "back, although items are selected";
    EXPECT_TRUE(box.Item(QStringLiteral("pics/f003.txt")).Exists());

    Press(Qt::Key_Right, Qt::ControlModifier);
    Follow();
    Select({3});
    Press(Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_FALSE(box.Item(QStringLiteral("pics/f003.txt")).Exists());
    // The file is looked for under the sandbox's own data folder, in the Trash/files layout of
    // desktop Linux.
    EXPECT_TRUE(box.Item(QStringLiteral("data/Trash/files/f003.txt")).Exists());
    EXPECT_EQ(Folder()->GetFolderItem(), pics) << "no step back";
}

TEST_F(TavraFileViewPanelKeysTest, SpaceTogglesThePreviewAndHidesItAlsoWithoutAViewer) {
    Select({4});
    Press(Qt::Key_Space);
    ASSERT_TRUE(QuickLookService::Current()->IsShown());
    EXPECT_EQ(QuickLookService::Current()->ShownItem(), Folder()->GetContentsAtNum(4)->GetFolderItem());
    Press(Qt::Key_Space);
    EXPECT_FALSE(QuickLookService::Current()->IsShown());
    // The ideographic space of an input method does the same.
    EXPECT_TRUE(grid.PostKeyEvent(QStringLiteral("\u3000")));
    EXPECT_TRUE(QuickLookService::Current()->IsShown());

    TavraFileViewPanel lone;
    lone.SetFolder(Folder());
    // The preview is shared: this grid has no viewer, yet it closes the preview that the other
    // grid opened. The next space finds none to close and can't open one.
    EXPECT_TRUE(lone.PostKeyEvent(QStringLiteral(" ")));
    EXPECT_FALSE(QuickLookService::Current()->IsShown());
    EXPECT_TRUE(lone.PostKeyEvent(QStringLiteral(" ")));
    EXPECT_FALSE(QuickLookService::Current()->IsShown()) << "nothing to show it for";
}

TEST_F(TavraFileViewPanelKeysTest, OtherKeysAreConsumedAndChangeNothing) {
    grid.Redraw();
    Select({7});
    // Both counts are taken after the Redraw and the selection, so that all keys below together
    // must add nothing.
    const int redraws = window->redraws;
    const int32_t pages = Pages();
    for (const auto& [key, modifiers] : std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{
             {Qt::Key_A, Qt::NoModifier}, {Qt::Key_Z, Qt::ShiftModifier}, {Qt::Key_Q, Qt::ControlModifier},
             {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Delete, Qt::NoModifier}}) {
        SCOPED_TRACE(key);
        Press(key, modifiers);
        EXPECT_EQ(Folder()->SelectionIndex(), std::vector<int32_t>{7});
        EXPECT_EQ(Folder()->GetFocusedNum(), 7);
    }
    EXPECT_TRUE(grid.PostKeyEvent(QStringLiteral("x")));
    // Empty text holds no key to consume, so this is the one call here that answers false.
    EXPECT_FALSE(grid.PostKeyEvent(QString()));
    EXPECT_EQ(window->redraws, redraws);
    EXPECT_EQ(Pages(), pages);
    EXPECT_TRUE(renames.empty());
    EXPECT_FALSE(QuickLookService::Current()->IsShown());

    // Without a viewer the keys still answer true and move nothing.
    TavraFileViewPanel lone;
    lone.resize(500, 400);
    lone.SetFolder(Folder());
    lone.Redraw();
    // The codes go straight to the handler as one-character strings, since this grid is never
    // shown and so can't take the focus.
    for (const int code : {28, 29, 30, 31, 13, 8}) EXPECT_TRUE(lone.PostKeyEvent(QString(QChar(char16_t(code)))));
    EXPECT_EQ(Folder()->SelectionIndex(), std::vector<int32_t>{7});
    EXPECT_EQ(Pages(), pages);
}

}  // namespace
