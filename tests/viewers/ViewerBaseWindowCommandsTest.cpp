// The folder window's file, edit, view, moving and sorting commands, run as the menu runs them:
// through the window's handlers, on a viewer with a recording window.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

#include "settings/AppPref.h"
#include "framework/Volumes.h"
#include "framework/MenuItem.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "viewers/PicBatchGroup.h"
#include "viewers/ViewerContentsUpdater.h"
#include "ViewerOFIBatchSupport.h"
#include "support/ExporterOptionsScript.h"
#include "support/QtWaits.h"
#include "support/ScopedReset.h"

using namespace ofitest;

namespace {

// Items are numbered from 1, so the loop runs up to and including Count(). The names come in the
// folder's current order, which is what the sorting tests compare.
QStringList CommandsNamesOf(const TavraFolderPtr& folder) {
    QStringList names;
    for (int32_t n = 1; n <= folder->Count(); ++n) names << folder->GetContentsAtNum(n)->GetFolderItem().Name();
    return names;
}

class ViewerBaseWindowCommandsTest : public ::testing::Test {
protected:
    // The files are made out of alphabetical order. The recording windows are installed as a
    // member before this body runs, so the viewer made here gets a recording window. The Open
    // check is an EXPECT because a googletest ASSERT cannot be used in a constructor.
    ViewerBaseWindowCommandsTest() {
        box.MakeFolder(QStringLiteral("s"));
        for (const char* name : {"b.txt", "a.txt", "d.txt", "c.txt"})
            box.MakeFile(QStringLiteral("s/") + QLatin1String(name), "x");
        viewer = ViewerInterface::New();
        window = ScopedRecordingWindows::Of(viewer);
        folder = TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("s")));
        EXPECT_TRUE(viewer->Open(folder));
    }

    // The result of Find is used unchecked, so the name must be that of an existing menu command.
    static bool Checked(const char* name) { return MenuAccessors::Find(QString::fromLatin1(name))->isChecked(); }

    ViewerXdgSandbox box;
    ScopedRecordingWindows windows;
    ViewerInterfacePtr viewer;
    // A plain pointer that does not keep the window alive; a test that closes the viewer must
    // watch it through a QPointer instead.
    RecordingViewerWindow* window = nullptr;
    TavraFolderPtr folder;
    // Declared last, so it is destroyed first, while the viewer and its window still exist.
    ScopedReset<&Menu::ResetForTesting> freshMenus;
};

TEST_F(ViewerBaseWindowCommandsTest, DirectionCommandsReverseOnlyWhenTheMarkMoves) {
    ASSERT_TRUE(window->_ViewSortName_Action());
    const QStringList ascending = {"a.txt", "b.txt", "c.txt", "d.txt"};
    EXPECT_EQ(CommandsNamesOf(folder), ascending);
    EXPECT_TRUE(window->Updater()->ForceUpdateNext) << "sorting rebuilds the thumbnails";

    // "昇順" starts unchecked here; choosing it checks it and reverses what is shown.
    ViewSortSmall()->SetChecked(true);
    // The flag is cleared by hand before a command, so that its value afterwards tells what that
    // one command did.
    window->Updater()->ForceUpdateNext = false;
    // True means the command was handled, not that something changed: the order and the flag both
    // stay as they were.
    EXPECT_TRUE(window->_ViewSortSmall_Action());
    EXPECT_EQ(CommandsNamesOf(folder), ascending) << "already checked: nothing";
    EXPECT_FALSE(window->Updater()->ForceUpdateNext);

    // The mark moves from ViewSortSmall to ViewSortBig, so the shown order is turned round and a
    // rebuild is requested.
    EXPECT_TRUE(window->_ViewSortBig_Action());
    const QStringList descending = {"d.txt", "c.txt", "b.txt", "a.txt"};
    EXPECT_EQ(CommandsNamesOf(folder), descending);
    EXPECT_TRUE(Checked("ViewSortBig"));
    EXPECT_FALSE(Checked("ViewSortSmall"));
    EXPECT_TRUE(window->Updater()->ForceUpdateNext);

    window->Updater()->ForceUpdateNext = false;
    EXPECT_TRUE(window->_ViewSortBig_Action());
    EXPECT_EQ(CommandsNamesOf(folder), descending) << "ViewSortBig while checked does nothing";
    EXPECT_TRUE(Checked("ViewSortBig"));
    EXPECT_FALSE(window->Updater()->ForceUpdateNext);

    // A key command follows the checked direction.
    EXPECT_TRUE(window->_ViewSortSize_Action());
    // Sorting by name gives d, c, b, a this time, not the ascending order of the first sort,
    // because ViewSortBig is now the checked direction.
    EXPECT_TRUE(window->_ViewSortName_Action());
    EXPECT_EQ(CommandsNamesOf(folder), descending);

    // Shuffling leaves the marks; the next direction change reverses the shuffled order.
    EXPECT_TRUE(window->_ViewSortRnd_Action());
    // The shuffled order cannot be known beforehand, so it is read here and used as the base for
    // the next check.
    const QStringList shuffled = CommandsNamesOf(folder);
    EXPECT_TRUE(Checked("ViewSortBig"));
    EXPECT_FALSE(Checked("ViewSortSmall"));
    // The direction change turns round what is shown and does not sort by name again: c, a, d, b
    // would become b, d, a, c.
    EXPECT_TRUE(window->_ViewSortSmall_Action());
    QStringList reversed = shuffled;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(CommandsNamesOf(folder), reversed);
}

TEST_F(ViewerBaseWindowCommandsTest, FileCloseClosesTheTabOrTheLastTabsWindow) {
    ASSERT_TRUE(window->_FileAddTab_Action());
    ASSERT_EQ(viewer->Status()->StatusTable()->StackCount(), 2);
    EXPECT_EQ(viewer->Folder()->GetFolderItem().NativePath(), box.Home().NativePath()) << "a new tab shows home";
    // A QPointer becomes null when its object is deleted, so the end of the window can be seen
    // without touching a dangling pointer.
    QPointer<RecordingViewerWindow> shown = window;

    // With two tabs open, only the new one goes: the viewer stays open and shows the first tab's
    // folder again.
    EXPECT_TRUE(window->_FileClose_Action());
    EXPECT_EQ(viewer->Status()->StatusTable()->StackCount(), 1);
    EXPECT_FALSE(viewer->IsClosed());
    EXPECT_EQ(viewer->Folder()->GetFolderItem().NativePath(), box.Path(QStringLiteral("s")));

    // With one tab left, the same command closes the whole viewer, and the manager no longer
    // counts it.
    EXPECT_TRUE(window->_FileClose_Action());
    EXPECT_TRUE(viewer->IsClosed());
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
    // Waits instead of checking at once, since the window may be deleted only when the event loop
    // runs.
    QTRY_VERIFY(!shown);
}

TEST_F(ViewerBaseWindowCommandsTest, BarTogglesSelectionAndFileInfoChangeStateAndRedraw) {
    struct Case {
        const char* what;
        std::function<bool(ViewerBaseWindow&)> run;
        std::function<bool()> changed;
        int redrawsAdded;  // panel redraws
    };
    const ViewerWindowStatusPtr state = viewer->Status();
    // Copies of the values before any command; the lambdas below compare the live state with them.
    const bool sidebar = state->SidebarVisible, toolbar = state->ToolbarVisible;
    // The order matters for the last two: "select none" proves something only because "select all"
    // has just selected the four files.
    const std::vector<Case> cases = {
        {"side bar", [](ViewerBaseWindow& w) { return w._ViewSideBar_Action(); },
         [&] { return state->SidebarVisible != sidebar; }, 0},
        {"tool bar", [](ViewerBaseWindow& w) { return w._ViewToolbar_Action(); },
         [&] { return state->ToolbarVisible != toolbar; }, 0},
        {"select all", [](ViewerBaseWindow& w) { return w._EditSelectAll_Action(); },
         [&] { return viewer->Selection().Count() == 4; }, 1},
        {"select none", [](ViewerBaseWindow& w) { return w._EditSelectNone_Action(); },
         [&] { return viewer->Selection().Count() == 0; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counters run on through all cases, so each case measures from its own starting
        // values.
        const int changes = window->statusChanges, redraws = window->redraws;
        EXPECT_TRUE(c.run(*window));
        EXPECT_TRUE(c.changed());
        // Every command in the table reports exactly one status change, while the panel is redrawn
        // only for the two that alter the selection.
        EXPECT_EQ(window->statusChanges, changes + 1);
        EXPECT_EQ(window->redraws, redraws + c.redrawsAdded);
    }

    QAction* info = FileInfo();
    // The mark starts unchecked, so the first run turns it on and the second turns it off again.
    for (const bool shown : {true, false}) {
        EXPECT_TRUE(window->_FileInfo_Action());
        EXPECT_EQ(info->isChecked(), shown);
        // The preference is stored as the text "True" or "False" and must follow the menu mark at
        // each toggle.
        EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("FInfoViewer:Visible")),
                  shown ? QStringLiteral("True") : QStringLiteral("False"));
    }
}

TEST_F(ViewerBaseWindowCommandsTest, PastingWithoutAPictureChangesNothing) {
    QApplication::clipboard()->setText(QStringLiteral("text only"));
    // One item is selected first, so that a paste which wrongly cleared or moved the selection
    // would show. The counters are read after this, so selecting does not count.
    folder->SetSelect(2, true);
    const int changes = window->statusChanges, redraws = window->redraws;
    // The command answers true even though there was nothing to paste.
    EXPECT_TRUE(window->_EditPaste_Action());
    EXPECT_EQ(window->statusChanges, changes);
    EXPECT_EQ(window->redraws, redraws);
    EXPECT_EQ(viewer->Selection().Count(), 1);
    EXPECT_EQ(folder->Count(), 4);
}

TEST_F(ViewerBaseWindowCommandsTest, PastingAPictureSelectsItAloneAsTheLastItem) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QApplication::clipboard()->setImage(image);
    // This earlier selection must be dropped by the paste; otherwise two items would be selected
    // at the end.
    folder->SetSelect(1, true);
    const int redraws = window->redraws;
    EXPECT_TRUE(window->_EditPaste_Action());
    ASSERT_EQ(folder->Count(), 5);
    ASSERT_EQ(viewer->Selection().Count(), 1);
    // The selection is indexed from 0 and the folder from 1, so this compares the only selected
    // item with the last of five.
    EXPECT_EQ(viewer->Selection().GetFileAtIndex(0), folder->GetContentsAtNum(5));
    EXPECT_EQ(window->redraws, redraws + 1);
}

TEST_F(ViewerBaseWindowCommandsTest, ExchangeMembersConvertToTheirTypes) {
    // Real BMP bytes, unlike the "x" files of the fixture, since this item is to be converted as a
    // picture.
    box.MakeFile(QStringLiteral("p/a.bmp"), PictureBytes("BMP"));
    const ViewerInterfacePtr pictures = ViewerSelecting(box, QStringLiteral("p"), {QStringLiteral("a.bmp")});
    ViewerBaseWindow* shown = pictures->ViewerWindow();
    const std::vector<QString> types = {QStringLiteral("JPEG"), QStringLiteral("TIFF"), QStringLiteral("PNGf")};
    // Lives outside the loop, so its list gathers the types asked for over all three rounds, in
    // order.
    ExporterOptionsScript options;
    for (int index = 0; index < int(types.size()); ++index) {
        SCOPED_TRACE(index);
        // Made anew in each round, so it holds just the task posted by that one command.
        KeptPosts posts;
        EXPECT_TRUE(shown->_FileExchangeTo_Action(index));
        ASSERT_EQ(posts.tasks.size(), 1u);
        const auto batch = std::dynamic_pointer_cast<PicBatchGroup>(posts.tasks.front());
        ASSERT_TRUE(batch);
        ASSERT_EQ(batch->Steps().size(), 1u);
        // The step's name shows which type the index was turned into: index 1 gives "a >> TIFF".
        EXPECT_EQ(batch->Steps().front()->TaskName(), QStringLiteral("a >> ") + types[size_t(index)]);
    }
    EXPECT_EQ(options.asked, QStringList({QStringLiteral("JPEG"), QStringLiteral("TIFF"), QStringLiteral("PNGf")}));
    KeptPosts none;
    // The valid indexes are 0 to 2, so 3 is the first one past the end: it is refused and no task
    // is posted.
    EXPECT_FALSE(shown->_FileExchangeTo_Action(3));
    EXPECT_TRUE(none.tasks.empty());
}

TEST_F(ViewerBaseWindowCommandsTest, WithoutAViewerOnlyGoFolderLetsTheApplicationHandleIt) {
    // Built directly and never given to a viewer, so the handlers must cope without one.
    ViewerBaseWindow unbound;
    using Handler = bool (ViewerBaseWindow::*)();
    const std::vector<std::pair<const char*, Handler>> alwaysHandled = {
        {"ViewGoHome", &ViewerBaseWindow::_ViewGoHome_Action},
        {"ViewPickupFolder", &ViewerBaseWindow::_ViewPickupFolder_Action},
        {"ViewDesktop", &ViewerBaseWindow::_ViewDesktop_Action},
        {"ViewComputer", &ViewerBaseWindow::_ViewComputer_Action},
        {"ViewCustomiseToolBar", &ViewerBaseWindow::_ViewCustomiseToolBar_Action},
        {"ViewGoTrash", &ViewerBaseWindow::_ViewGoTrash_Action},
    };
    // These answer true even with no viewer, so the command counts as handled by the window.
    for (const auto& [name, handler] : alwaysHandled) EXPECT_TRUE((unbound.*handler)()) << name;
    // False passes the command on, which lets the application deal with it when no viewer can.
    EXPECT_FALSE(unbound._ViewGoFolder_Action());
    // The others do nothing and say so.
    for (Handler handler : {&ViewerBaseWindow::_FileOpen_Action, &ViewerBaseWindow::_ViewSortBig_Action,
                            &ViewerBaseWindow::_EditSelectAll_Action, &ViewerBaseWindow::_FileClose_Action,
                            &ViewerBaseWindow::_MPicRefH_Action, &ViewerBaseWindow::_MPicCIBloom_Action})
        EXPECT_FALSE((unbound.*handler)());
    // ViewSortBig was among the refused commands, so its menu mark must not have moved either.
    EXPECT_FALSE(ViewSortBig()->isChecked());
}

TEST_F(ViewerBaseWindowCommandsTest, MovingCommandsOpenTheirFolderAsANewPage) {
    struct Case {
        const char* what;
        bool (ViewerBaseWindow::*handler)();
        FolderItem expected;
    };
    // The expected folders come from the program's own lookups, so no path of the machine is
    // written into the test.
    const std::vector<Case> cases = {
        {"home", &ViewerBaseWindow::_ViewGoHome_Action, FolderViewerMng::ViewerMng_HomeFolder()},
        {"desktop", &ViewerBaseWindow::_ViewDesktop_Action, SpecialFolder::Desktop()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The handler is called through a member pointer on the fixture's window, so both moves
        // happen one after the other in the same viewer.
        ASSERT_TRUE((window->*c.handler)());
        EXPECT_EQ(viewer->Folder()->GetFolderItem().NativePath(), c.expected.NativePath());
        EXPECT_TRUE(viewer->Status()->StatusTable()->CrStack()->IsEnableBack()) << "a new history page";
    }
}

}  // namespace
