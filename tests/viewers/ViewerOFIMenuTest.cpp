// The menu pass of a folder viewer: a table of folder and selection cases against the items it
// enables, the sort direction's check marks, the bar captions and the open-with refill.
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QMenu>

#include <sys/mount.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "picedit/PicEditLastAction.h"
#include "model/TavraPickUpFolder.h"
#include "support/MessageRecorder.h"
#include "support/LogRows.h"
#include "picedit/PicEditFlip.h"
#include "framework/MenuItem.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/MPicMenuItems.h"
#include "picedit/PictureFilterMenu.h"
#include "commands/MenuEnabling.h"
#include "viewers/ViewerMenus.h"
#include "viewers/ViewerOFIMenu.h"
#include "framework/Volumes.h"
#include "viewers/ViewerWindowStatus.h"
#include "ViewersTestSupport.h"
#include "support/ScopedReset.h"

namespace {

namespace MenuOFI = ViewerOptionalFuncsInterface;

// The item is looked up by name on each call and no pointer is kept, so the answer stays right
// after a test has reset and rebuilt the menus.
bool MenuOn(const char* name) { return MenuAccessors::Find(QString::fromLatin1(name))->isEnabled(); }
bool MenuOnAt(const char* array, int index) { return MenuAccessors::Find(QString::fromLatin1(array), index)->isEnabled(); }

// Each test gets its own sandbox, and the open-with filler is swapped for one that only records
// its arguments. Tests build a folder, open a viewer with a selection, run a pass and then read
// the global menu items, which hold the state of the latest pass whichever viewer it was for.
class ViewerOFIMenuTest : public ::testing::Test {
protected:
    ViewerOFIMenuTest() {
        // The setter hands back the filler it replaces, which is kept for the destructor. The
        // lambda captures this fixture, so it must not stay installed once the fixture is gone.
        m_previous = MenuOFI::SetOpenWithMenuFiller([this](QAction* item, const std::vector<FolderItem>& files, bool clear) {
            ++fills;
            lastFiles = files;
            lastClear = clear;
            lastItem = item;
        });
        // The clipboard belongs to the whole process. A picture left there by an earlier test
        // could switch EditPaste on, which is expected to be off until a test puts something
        // there.
        QApplication::clipboard()->clear();
    }
    ~ViewerOFIMenuTest() override {
        // The destructor body runs before the members are destroyed, so the recording filler is
        // out of use before the fields it writes to disappear.
        MenuOFI::SetOpenWithMenuFiller(std::move(m_previous));
    }
    // A viewer on the folder, with the first `selected` items selected; then one menu pass.
    ViewerInterfacePtr ViewerOn(const TavraFolderPtr& folder, int selected) {
        ViewerInterfacePtr viewer = ViewerInterface::New();
        // ASSERT_TRUE returns without a value and so cannot be used in a function that returns
        // one. A failed open is recorded here and the helper goes on.
        EXPECT_TRUE(viewer->Open(folder));
        // Item numbers start at 1. With true as the second argument the selection grows: for
        // selected = 2, item 1 is chosen and then item 2 joins it. With 0 the loop does not run
        // and nothing is selected.
        for (int i = 1; i <= selected; ++i) viewer->SelectAtNum(i, true, false);
        Pass(viewer);
        return viewer;
    }
    static void Pass(const ViewerInterfacePtr& viewer) {
        // The reset comes first so that a pass starts from the items' base state and not from what
        // the last pass switched on. In the other order it would wipe out the result the tests
        // want to read.
        MenuEnabling::ResetItems(*Menu::Install());
        MenuOFI::ViewerOFI_SetMenu(viewer);
    }
    TavraFolderPtr FolderWith(const QString& name, const QStringList& files) {
        // The files are on disk before the folder object is made. A test that adds something
        // afterwards has to call Update() on the folder, as the alias test does.
        box.MakeFolder(name);
        for (const QString& file : files) box.MakeFile(name + QLatin1Char('/') + file, "x");
        return TavraFolderMng::NewTavraFolderForMainView(box.Item(name));
    }

    // Declared first, so it is destroyed last: the windows and the menu reset below go while the
    // sandbox's files are still there.
    ViewerXdgSandbox box;
    ScopedRecordingWindows windows;
    // Grows by one for each call of the filler; the other fields hold only the arguments of the
    // latest call.
    int fills = 0;
    std::vector<FolderItem> lastFiles;
    bool lastClear = false;
    QAction* lastItem = nullptr;

private:
    MenuOFI::OpenWithMenuFiller m_previous;
    ScopedReset<&Menu::ResetForTesting, &TavraViewersMng::ResetMenusForTesting> m_freshMenus;
};

TEST_F(ViewerOFIMenuTest, DeletedFolderKeepsListCommandsAndBuildsNoPathMenu) {
    const ViewerInterfacePtr viewer = ViewerOn(FolderWith(QStringLiteral("gone"), {"a.jpg", "b.jpg"}), 0);
    // The files go only after the viewer has opened the folder and run a pass, so the viewer
    // outlives the folder it shows.
    ASSERT_TRUE(QDir(box.Path(QStringLiteral("gone"))).removeRecursively());
    // The pass inside ViewerOn ran while the folder still existed. Without these two resets, the
    // place menu read below could be the one built then, not the result of a pass on the deleted
    // folder.
    TavraViewersMng::ResetMenusForTesting();
    Menu::ResetForTesting();
    Pass(viewer);
    EXPECT_FALSE(MenuOn("FileNewFolder"));
    EXPECT_FALSE(MenuOn("FileTrash"));
    EXPECT_TRUE(MenuOn("EditSelectAll"));
    EXPECT_TRUE(MenuOn("ViewSort"));
    EXPECT_TRUE(MenuOn("ViewSortName"));
    EXPECT_TRUE(MenuOn("FileExportHTML"));
    EXPECT_TRUE(MenuOn("SlideStart"));
    EXPECT_FALSE(MenuOn("MPicRefH"));
    EXPECT_FALSE(MenuOnAt("FileExchangeTo", 0));
    EXPECT_FALSE(MenuOn("FilePrintPic"));
    EXPECT_FALSE(MenuOn("FileRoot"));
    const QList<QAction*> place = ViewPlace()->SubMenu()->actions();
    ASSERT_EQ(place.size(), 1);  // still the menu bar's placeholder "(Place)", holding no item
    EXPECT_EQ(place.at(0), MenuAccessors::Find(QStringLiteral("MPlaceDir"), 0));
    EXPECT_FALSE(place.at(0)->isEnabled());
}

// A new folder is offered only where this user may make it. As root (who writes any folder) the
// folder that refuses is a read-only mount; as an ordinary user it is a root-owned 755 folder.
// Where the attempt fails all the same, the user is told why.
TEST_F(ViewerOFIMenuTest, NewFolderOnlyWhereTheFolderCanBeWrittenAndAFailureSaysWhy) {
    box.MakeFolder(QStringLiteral("readonly"));
    // Unmounted however the test ends.
    struct ReadOnlyMount {
        // Only the path is given at construction, so mounted stays false and the destructor does
        // nothing unless the mount below succeeds. The object is local to the test and goes before
        // the fixture's sandbox, so the mount is gone before the folder under it.
        QByteArray at;
        bool mounted = false;
        ~ReadOnlyMount() {
            if (mounted) {
                // MNT_DETACH takes the mount out of the tree at once even if something still has
                // it open, where a plain unmount would fail as busy.
                EXPECT_EQ(::umount2(at.constData(), MNT_DETACH), 0);
            }
        }
    } readOnly{box.PathBytes(QStringLiteral("readonly"))};
    FolderItem refusing;
    if (::geteuid() == 0) {
        // Permission bits do not hold root back, but a read-only mount refuses writes from root
        // too. The mount covers the sandbox folder of the same path.
        readOnly.mounted = ::mount("tavra-test", readOnly.at.constData(), "tmpfs", MS_RDONLY, "size=64k,mode=0755") == 0;
        // Being root is not always enough to mount, for example in a container with reduced
        // rights; the test is then skipped, not failed.
        if (!readOnly.mounted) GTEST_SKIP() << "no read-only tmpfs can be mounted here";
        refusing = box.Item(QStringLiteral("readonly"));
    } else {
        refusing = FolderItem(QStringLiteral("/"));
    }
    struct Case {
        const char* what;
        TavraFolderPtr folder;
        bool offered;
    };
    const std::vector<Case> cases = {
        {"a folder of the user's", FolderWith(QStringLiteral("mine"), {"a.jpg"}), true},
        {"a folder this user may not write", TavraFolderMng::NewTavraFolderForMainView(refusing), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ViewerInterfacePtr viewer = ViewerOn(c.folder, 0);
        EXPECT_EQ(MenuOn("FileNewFolder"), c.offered);
        viewer->Close();
    }
    // The creation is tried for real only against the mount. In the other branch the refusing
    // folder is the system's root directory, where the menu check alone is made.
    if (readOnly.mounted) {
        const ViewerInterfacePtr viewer = ViewerOn(cases[1].folder, 0);
        // Made after the viewer's pass, so that what it holds comes from the attempt to create the
        // folder.
        MessageRecorder messages;
        EXPECT_FALSE(MenuOFI::ViewerOFI_CreateFolder(viewer));
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_EQ(messages.asked[0].message, QStringLiteral("新規フォルダを作成できません"));
        // Only the words for "read-only" are looked for, which is the reason a read-only mount
        // gives. The full text is printed if they are absent.
        EXPECT_TRUE(messages.asked[0].explanation.contains(QStringLiteral("読み取り専用"))) << messages.asked[0].explanation.toStdString();
        viewer->Close();
    }
}

// With no items, the commands that work on the list go off, while those for the folder and the
// window stay on. The deleted folder above gives the opposite picture: list commands on, new
// folder off.
TEST_F(ViewerOFIMenuTest, EmptyFolderDisablesListCommandsAndBuildsThePathMenu) {
    const ViewerInterfacePtr viewer = ViewerOn(FolderWith(QStringLiteral("empty"), {}), 0);
    EXPECT_FALSE(MenuOn("EditSelectAll"));
    EXPECT_FALSE(MenuOn("FileExportHTML"));
    EXPECT_FALSE(MenuOn("SlideStart"));
    EXPECT_FALSE(MenuOn("ViewSort"));
    EXPECT_FALSE(MenuOn("ViewSortName"));
    EXPECT_TRUE(MenuOn("FileNewFolder"));
    EXPECT_FALSE(MenuOn("FileOpen"));
    EXPECT_FALSE(MenuOn("MOptionOpenWith"));
    EXPECT_TRUE(MenuOn("FileClose") && MenuOn("FileInfo") && MenuOn("FilePrintWin") && MenuOn("ViewGoHome") && MenuOn("WindowSetDef"));
    EXPECT_EQ(ViewPlace()->SubMenu()->actions().value(0)->text(), QStringLiteral("パス"));
}

TEST_F(ViewerOFIMenuTest, PickupEnablesPlaceSortAndFollowsTheSelectionForOriginal) {
    box.MakeFile(QStringLiteral("src/a.txt"), "x");
    box.MakeFile(QStringLiteral("src/b.txt"), "x");
    const FolderItem file = box.Item(QStringLiteral("p.pickup"));
    {
        // The block ends this pointer's life before the main view's folder is made from the same
        // file.
        const TavraPickUpFolderPtr pickup = TavraPickUpFolder::ForFile(file);
        ASSERT_EQ(pickup->MoveFInto({box.Item("src/a.txt"), box.Item("src/b.txt")}), 0);
    }
    const TavraFolderPtr folder = TavraFolderMng::NewTavraFolderForMainView(file);
    // The factory is asked for a general folder and must choose the pickup class from the file
    // itself; the expectations below mean nothing for another kind.
    ASSERT_TRUE(std::dynamic_pointer_cast<TavraPickUpFolder>(folder));
    const ViewerInterfacePtr viewer = ViewerOn(folder, 0);
    EXPECT_TRUE(MenuOn("ViewSortDir"));
    EXPECT_FALSE(MenuOn("FileRoot"));
    EXPECT_FALSE(MenuOn("FileDelPick"));
    // A selected plain file is enough for FileRoot in a pickup. In an ordinary folder the same
    // command needs a link, as the next test shows.
    viewer->SelectAtNum(1, false, false);
    Pass(viewer);
    EXPECT_TRUE(MenuOn("FileRoot"));
    EXPECT_TRUE(MenuOn("FileDelPick"));
}

TEST_F(ViewerOFIMenuTest, PlainFolderNeedsASelectedAliasForOriginal) {
    const TavraFolderPtr folder = FolderWith(QStringLiteral("plain"), {"a.txt"});
    box.MakeLink(QStringLiteral("plain/b-link.txt"), box.Path(QStringLiteral("plain/a.txt")));
    // The link was made after the folder object, so the list is read again before the viewer opens
    // it; the count of 2 below confirms that it was seen.
    folder->Update();
    const ViewerInterfacePtr viewer = ViewerOn(folder, 1);
    ASSERT_EQ(folder->Count(), 2);
    EXPECT_FALSE(MenuOn("ViewSortDir"));
    EXPECT_FALSE(MenuOn("FileRoot"));
    EXPECT_FALSE(MenuOn("FileDelPick"));
    // Item 1 is a.txt and item 2 is b-link.txt. The text file stays selected, so one alias among
    // the selected items is enough to switch FileRoot on.
    viewer->SelectAtNum(2, true, false);
    Pass(viewer);
    EXPECT_TRUE(MenuOn("FileRoot"));
}

// What the trash holds is not put there again: the command is off while every selected item
// lies in the trash, and on for anything from elsewhere.
TEST_F(ViewerOFIMenuTest, TrashIsOffWhileEverySelectedItemIsInTheTrash) {
    // The files are written straight into the sandbox's trash folder. Only old.jpg has an info
    // record, yet both files are listed and selected.
    box.MakeFile(QStringLiteral("data/Trash/files/old.jpg"), "x");
    box.MakeFile(QStringLiteral("data/Trash/files/older.txt"), "x");
    box.MakeFile(QStringLiteral("data/Trash/info/old.jpg.trashinfo"), "[Trash Info]\nPath=/somewhere/old.jpg\n");
    const ViewerInterfacePtr trash = ViewerOn(TavraFolderMng::NewTavraFolderForMainView(SpecialFolder::Trash()), 2);
    ASSERT_EQ(trash->Selection().Count(), 2);
    EXPECT_FALSE(MenuOn("FileTrash"));
    EXPECT_TRUE(MenuOn("FileOpen") && MenuOn("EditCopy")) << "the rest follows the selection as ever";

    const ViewerInterfacePtr plain = ViewerOn(FolderWith(QStringLiteral("pics"), {"a.jpg"}), 1);
    EXPECT_TRUE(MenuOn("FileTrash"));
    // A selection reaching into the trash through a link to it is still in the trash.
    box.MakeLink(QStringLiteral("pics/bin"), SpecialFolder::Trash().AbsolutePath());
    // The folder is opened by the link's path under pics, which does not itself show that it leads
    // to the trash. The command is off only if the link is followed.
    const ViewerInterfacePtr throughLink = ViewerOn(TavraFolderMng::NewTavraFolderForMainView(box.Item(QStringLiteral("pics/bin"))), 1);
    ASSERT_EQ(throughLink->Selection().Count(), 1);
    EXPECT_FALSE(MenuOn("FileTrash"));
}

// One row of the picture table. The two flags differ because a PDF or PICT counts as a picture for
// exchanging and printing but not for editing: notwritten expects true and false.
struct MenuPictureCase {
    const char* name;
    QStringList files;
    bool anyPicture;
    bool editing;
    // Links made in the folder beside the files (name, target), selected too.
    std::vector<std::pair<QString, QString>> links = {};
};

class ViewerOFIMenuPictureTest : public ViewerOFIMenuTest, public ::testing::WithParamInterface<MenuPictureCase> {};

TEST_P(ViewerOFIMenuPictureTest, PictureMenusFollowTheSelection) {
    const MenuPictureCase& c = GetParam();
    // Bound members show; the templates (index 0) hold nothing and stay hidden, and so off.
    (new class MPicFilterItem())
        ->SetFolderItem(box.MakeFile(QStringLiteral("my filter"), "3,1,0,0,0,0,1,0,0,0,0,0,0.000,"));
    (new class MPicPluginItem())->SetPluginFile(box.MakeFolder(QStringLiteral("plug-in")));
    // The row's name serves as the folder name and as the test's suffix, so it must be unique and
    // hold only characters allowed in a test name.
    const QString folderName = QString::fromLatin1(c.name);
    box.MakeFolder(folderName);
    // The links go in before FolderWith makes the folder object, so it lists them without an
    // Update(). FolderWith then asks for the same folder again, which must be harmless.
    for (const auto& [link, target] : c.links) box.MakeLink(folderName + QLatin1Char('/') + link, target);
    const ViewerInterfacePtr viewer = ViewerOn(FolderWith(folderName, c.files), int(c.files.size() + c.links.size()));
    // Every file and link has to be selected: goodlink has 2 files and 1 link, so 3. A dangling
    // link must be listed too, or its row would prove nothing.
    ASSERT_EQ(viewer->Selection().Count(), int(c.files.size() + c.links.size()));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(MenuOnAt("FileExchangeTo", i), c.anyPicture) << i;
    EXPECT_EQ(MenuOn("FilePrintPic"), c.anyPicture);
    for (const char* item : {"MPicColorHSV", "MPicRefH", "MPicTurnR", "MPicCIZoomBlur", "MPicCustomCIHSVAdjust"})
        EXPECT_EQ(MenuOn(item), c.editing) << item;
    EXPECT_TRUE(MenuOn("MPicFilterEdit")) << "on by itself";
    // Index 0 is the template, so the first bound member is at index 1.
    EXPECT_EQ(MenuOnAt("MPicFilterItem", 1), c.editing);
    // A plug-in member starts each pass off, like a filter member: only the window's editing
    // menus switch it on.
    EXPECT_EQ(MenuOnAt("MPicPluginItem", 1), c.editing);
    EXPECT_FALSE(MenuOnAt("MPicFilterItem", 0) || MenuOnAt("MPicPluginItem", 0));
    EXPECT_FALSE(MenuOn("MPicLastAction"));  // no last edit
    EXPECT_TRUE(MenuOn("FileOpen") && MenuOn("EditCopy") && MenuOn("OptionRenamer") && MenuOn("MOptionOpenWith"));
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(MenuOnAt("FileLabelItem", i));
}

// Each file holds just the letter x, so the names decide what counts as a picture, not the
// contents. In goodlink neither a.txt nor z.data is one; the link good.jpg alone makes both flags
// true. In loopinglink, loop.jpg points at itself and both stay false.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerOFIMenuPictureTest,
    ::testing::Values(MenuPictureCase{"nopics", {"a.txt", "b.doc"}, false, false},
                      // Editing: a picture the batch edits write back (GIF and TGA too, never a
                      // PDF or PICT).
                      MenuPictureCase{"notwritten", {"a.txt", "b.pdf", "c.pict"}, true, false},
                      MenuPictureCase{"pdfonly", {"a.pdf"}, true, false},
                      MenuPictureCase{"gifonly", {"a.gif", "b.gif"}, true, true},
                      MenuPictureCase{"tgaonly", {"c.tga"}, true, true},
                      MenuPictureCase{"strict", {"a.gif", "b.txt", "c.jpg"}, true, true},
                      MenuPictureCase{"strictonly", {"c.png"}, true, true},
                      // A link is a picture while its original is there; a dangling or looping
                      // one opens as nothing, whatever its name.
                      MenuPictureCase{"danglinglink", {"a.txt"}, false, false, {{"dangling.jpg", "/nonexistent-tavra"}}},
                      MenuPictureCase{"loopinglink", {"a.txt"}, false, false, {{"loop.jpg", "loop.jpg"}}},
                      MenuPictureCase{"goodlink", {"a.txt", "z.data"}, true, true, {{"good.jpg", "z.data"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerOFIMenuTest, LastEditEnablesRepeating) {
    PicEditLastAction::Set(std::make_shared<PicEditFlip>());
    ViewerOn(FolderWith(QStringLiteral("pics"), {"a.jpg"}), 1);
    // The last action is shared by the whole process, so it is cleared before the test ends. The
    // menu item keeps the state the pass gave it, so it can still be read afterwards.
    PicEditLastAction::Set(nullptr);
    EXPECT_TRUE(MenuOn("MPicLastAction"));
}

// The first two fields are the marks before the pass, the other two the marks expected after it.
struct MenuSortMarkCase {
    bool small, big, wantSmall, wantBig;
};

// A pass must leave exactly one direction marked. Big wins only when it alone was marked; none or
// both fall back to small, so (true, true) ends as (true, false).
TEST_F(ViewerOFIMenuTest, SortDirectionMarks) {
    const ViewerInterfacePtr viewer = ViewerOn(FolderWith(QStringLiteral("s"), {"a.txt"}), 0);
    MenuItem* small = ViewSortSmall();
    MenuItem* big = ViewSortBig();
    for (const MenuSortMarkCase& c : {MenuSortMarkCase{false, false, true, false}, MenuSortMarkCase{true, true, true, false},
                                  MenuSortMarkCase{false, true, false, true}, MenuSortMarkCase{true, false, true, false}}) {
        // The marks are the input of the pass and must survive the item reset at its start:
        // (false, true) has to come out unchanged.
        small->SetChecked(c.small);
        big->SetChecked(c.big);
        Pass(viewer);
        EXPECT_EQ(small->isChecked(), c.wantSmall) << c.small << c.big;
        EXPECT_EQ(big->isChecked(), c.wantBig) << c.small << c.big;
    }
    EXPECT_EQ(small->text(), QStringLiteral("昇順"));
}

TEST_F(ViewerOFIMenuTest, BarCaptionsHistoryPasteAndOpenWith) {
    const ViewerInterfacePtr viewer = ViewerOn(FolderWith(QStringLiteral("one"), {"a.jpg", "b.jpg", "c.jpg"}), 2);
    EXPECT_EQ(ViewSidebar()->text(), QStringLiteral("サイドバーを隠す"));
    EXPECT_FALSE(MenuOn("ViewBack"));
    EXPECT_FALSE(MenuOn("EditPaste"));
    EXPECT_EQ(fills, 1);
    EXPECT_TRUE(lastClear);
    EXPECT_EQ(lastItem, MOptionOpenWith());
    // The size is asserted before an element is read. Two of the three files are selected, so
    // index 1 is the second, b.jpg.
    ASSERT_EQ(lastFiles.size(), 2u);
    EXPECT_EQ(lastFiles[1], box.Item(QStringLiteral("one/b.jpg")));

    viewer->Status()->SidebarVisible = false;
    viewer->Status()->ToolbarVisible = false;
    // Opening a second folder in the same viewer gives it something to go back to, and leaves
    // nothing selected for the next pass.
    ASSERT_TRUE(viewer->Open(FolderWith(QStringLiteral("two"), {"x.txt"})));
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QApplication::clipboard()->setImage(picture);
    Pass(viewer);
    EXPECT_EQ(ViewSidebar()->text(), QStringLiteral("サイドバーを表示"));
    EXPECT_EQ(ViewToolbar()->text(), QStringLiteral("ツールバーを表示"));
    EXPECT_TRUE(MenuOn("ViewSidebar"));
    EXPECT_TRUE(MenuOn("ViewBack"));
    EXPECT_FALSE(MenuOn("ViewPrev"));
    EXPECT_TRUE(MenuOn("EditPaste"));
    // The first pass left two files here, so an empty list shows that the filler was called again,
    // with no files, and not skipped.
    EXPECT_TRUE(lastFiles.empty());
    EXPECT_FALSE(MenuOn("MOptionOpenWith"));
}

TEST_F(ViewerOFIMenuTest, LogsEachPassAndNothingForNoViewer) {
    const ViewerInterfacePtr viewer = ViewerOn(FolderWith(QStringLiteral("l"), {}), 0);
    // The pass inside ViewerOn is already over, so the rows counted here come from the two calls
    // below.
    LogRows log;
    // Without a viewer the call has to return before it logs anything. The second call shows that
    // a real pass adds exactly one row.
    MenuOFI::ViewerOFI_SetMenu(nullptr);
    EXPECT_TRUE(log.Rows(QStringLiteral("ViewerOFI")).isEmpty());
    MenuOFI::ViewerOFI_SetMenu(viewer);
    EXPECT_EQ(log.Rows(QStringLiteral("ViewerOFI")), QStringList({QStringLiteral("SetMenu")}));
}

}  // namespace
