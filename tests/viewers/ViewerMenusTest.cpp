// The dynamic menus: the Window menu's window list, the Favourites submenu and its rebuild test,
// the path submenu (ancestors, siblings, trash) and the Recent Folders submenu.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <functional>

#include "framework/Volumes.h"
#include "model/TavraPickUpFolder.h"
#include "model/TavraTrashFolder.h"
#include "commands/ItemOpeningService.h"
#include "platform/WindowOrder.h"
#include "viewers/ViewerServices.h"
#include "support/LogRows.h"
#include "commands/FileMenuItem.h"
#include "framework/MenuItem.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuEnabling.h"
#include "viewers/ViewerMenus.h"
#include "commands/WindowMenuItem.h"
#include "OpenImgJournal.h"
#include "support/QuietServices.h"
#include "support/RecordingServices.h"
#include "ViewersTestSupport.h"
#include "support/ScopedReset.h"

namespace {

// Captions in menu order; a separator reads "-".
QStringList MenusCaptions(const QMenu* menu) {
    QStringList out;
    // Goes through all actions, hidden ones too, so an entry that is merely invisible still shows
    // up in a compared list.
    for (const QAction* item : menu->actions()) out << (item->isSeparator() ? QStringLiteral("-") : item->text());
    return out;
}

// The found item is used at once, so the name must be that of an item in the menu bar that has a
// submenu.
QMenu* MenusNamed(const char* name) { return MenuAccessors::Find(QString::fromLatin1(name))->SubMenu(); }

// Each test starts with new menus and its own sandbox. The members are destroyed in reverse order,
// so freshMenus goes first, while the services and the sandbox are still there.
class ViewerMenusTest : public ::testing::Test {
protected:
    // Shows the menu before taking the picture, so that it has been laid out, and hides it again
    // before the checks. A width of 40 or less would mean that no captions were drawn.
    static void Grab(QMenu* menu, const char* file) {
        menu->popup(QPoint(0, 0));
        const QImage shot = menu->grab().toImage();
        menu->hide();
        EXPECT_GT(shot.width(), 40);
        // Saving an image does not create missing folders, so the folder is made first; one that
        // exists already does no harm.
        QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
        EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/") + QLatin1String(file)));
    }
    ViewerXdgSandbox box;
    // The Window menu asks the picture windows (an OpenImgJournal where a test cares).
    QuietServices quiet;
    // Its historyEntries are the source of the Recent Folders menu, so a test sets them before it
    // builds that menu.
    RecordingServices services;
    ScopedReset<&Menu::ResetForTesting, &TavraViewersMng::ResetMenusForTesting> freshMenus;
};

// Looks at the menus before any of the Create functions has run, so these are the entries the
// rebuilds have to keep or replace.
TEST_F(ViewerMenusTest, TheBarStartsWithTheFixedItemsOfTheDynamicMenus) {
    EXPECT_EQ(MenusCaptions(MenusNamed("WindowMenu")),
              QStringList({QStringLiteral("全てを前面に移動"), QStringLiteral("全画面表示"), QStringLiteral("-")}));
    EXPECT_EQ(MenusCaptions(MenusNamed("ViewFavorite")), QStringList({QStringLiteral("-"), QStringLiteral("お気に入りを開く")}));
    // Asserted and not just expected, because the next line takes the entry at index 0.
    ASSERT_EQ(MenusNamed("ViewPlace")->actions().size(), 1);
    auto* place = qobject_cast<FileMenuItem*>(MenusNamed("ViewPlace")->actions().at(0));
    ASSERT_TRUE(place);  // the template "(Place)", holding no item: off after a pass
    EXPECT_TRUE(place->Item().IsNull());
    MenuEnabling::ResetItems(*Menu::Install());
    EXPECT_FALSE(place->isEnabled());
    EXPECT_TRUE(MenusNamed("ViewRecentFolder")->actions().isEmpty());
}

TEST_F(ViewerMenusTest, WindowMenuListsFolderWindowsThenExistingPictures) {
    QMenu* menu = MenusNamed("WindowMenu");
    TavraViewersMng::CreateWindowMenu();
    // With no windows to list, the separator goes as well, which turns the three starting entries
    // into two.
    EXPECT_EQ(MenusCaptions(menu), QStringList({QStringLiteral("全てを前面に移動"), QStringLiteral("全画面表示")}));

    ScopedRecordingWindows windows;
    const ViewerInterfacePtr a = ViewerInterface::New();
    const ViewerInterfacePtr b = ViewerInterface::New();
    a->ViewerWindow()->setWindowTitle(QStringLiteral("A"));
    b->ViewerWindow()->setWindowTitle(QStringLiteral("B"));
    const FolderItem p1 = box.MakeFile(QStringLiteral("pics/p1.jpg"), "x");
    const FolderItem p2 = box.MakeFile(QStringLiteral("pics/p2.jpg"), "x");
    // Two picture windows; the pictures were opened before some of their files went.
    OpenImgJournal pictureWindows;
    pictureWindows.opened.anyWindow = true;
    // Two of the four paths were never made on disk. They must be missing from the list, while p1
    // and p2 keep their order.
    pictureWindows.opened.files = {p1, box.Item(QStringLiteral("pics/gone.jpg")), p2, box.Item(QStringLiteral("pics/gone2.jpg"))};
    TavraViewersMng::CreateWindowMenu();
    TavraViewersMng::CreateWindowMenu();  // a second pass leaves no trace of the first
    const QStringList expected{QStringLiteral("全てを前面に移動"), QStringLiteral("全画面表示"), QStringLiteral("フォルダ"),
                               QStringLiteral("    A"), QStringLiteral("    B"), QStringLiteral("画像"),
                               QStringLiteral("    p1.jpg"), QStringLiteral("    p2.jpg")};
    EXPECT_EQ(MenusCaptions(menu), expected);
    // Positions in the expected list: 0 and 1 are the fixed items, 2 and 5 the disabled headers, 3
    // and 4 the folder windows, 6 and 7 the pictures.
    const QList<QAction*> items = menu->actions();
    EXPECT_FALSE(items.at(2)->isEnabled());
    EXPECT_FALSE(items.at(5)->isEnabled());
    auto* windowB = qobject_cast<WindowMenuItem*>(items.at(4));
    ASSERT_TRUE(windowB);
    EXPECT_EQ(windowB->Window(), b->ViewerWindow());
    // Hidden first, so that the visible state checked below can only come from choosing the entry.
    b->ViewerWindow()->hide();
    windowB->trigger();
    EXPECT_TRUE(b->ViewerWindow()->isVisible());
    auto* picture = qobject_cast<FileMenuItem*>(items.at(7));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Item(), p2);
    EXPECT_TRUE(picture->isVisible() && picture->isEnabled());
    Grab(menu, "viewer_window_menu.png");

    // Made on the heap so that it can be deleted while the menu item still refers to it. The item
    // must then answer null and not keep the old address.
    auto* passing = new QWidget;
    WindowMenuItem gone(passing);
    delete passing;
    EXPECT_EQ(gone.Window(), nullptr);
    EXPECT_FALSE(gone.Choose());  // the window is gone: nothing happens
}

// A path with nothing behind it and a null item end the same way: the entry holds no item and is
// hidden, so a menu can add entries without testing each path itself.
TEST_F(ViewerMenusTest, FileMenuItemHoldsOnlyExistingItems) {
    const FileMenuItem missing(box.Item(QStringLiteral("nothing")));
    EXPECT_TRUE(missing.Item().IsNull());
    EXPECT_FALSE(missing.isVisible());
    EXPECT_FALSE(missing.isEnabled());
    // The braces are needed: with round brackets this line would declare a function and not an
    // entry.
    const FileMenuItem none{FolderItem()};
    EXPECT_FALSE(none.isVisible());
    const FileMenuItem file(box.MakeFile(QStringLiteral("doc.txt"), "x"));
    EXPECT_EQ(file.text(), QStringLiteral("doc.txt"));
    EXPECT_TRUE(file.isVisible() && file.isEnabled());
}

// Starts with x, y and z as favourites and the menu built once, so that a test can change the
// pickup file and see whether the next call rebuilds. The file's size and time are set with care,
// because a change in either must be enough.
class FavoriteMenuTest : public ViewerMenusTest {
protected:
    // The preparation is done here and not in a constructor because the ASSERT macros return from
    // the function, which a constructor does not allow.
    void SetUp() override {
        favorite = SpFolders::Favorite();
        ASSERT_TRUE(favorite);
        // The folder w is made too but not added; it is kept for ReplaceLast.
        for (const char* name : {"x", "y", "z", "w"}) box.MakeFolder(QString::fromLatin1(name));
        ASSERT_EQ(favorite->MoveFInto({box.Item("x"), box.Item("y"), box.Item("z")}), 0);
        file = favorite->TrueFolderItem();
        // Comes after the favourites are added, since that writes the file, and before the menu is
        // built. The 100 ns past the full second leave room for a later time within that second.
        ASSERT_TRUE(file.SetModificationNs(kSecond + 100));
        menu = MenusNamed("ViewFavorite");
        TavraViewersMng::CreateFavoriteMenu();
    }
    // Replaces z by w (the same file size) and sets the file's time.
    void ReplaceLast(int64_t ns) {
        // Numbers start at 1 in the order of adding, so 3 is z. The names z and w are equally
        // long, which keeps the file's size.
        favorite->RemoveFromPickupByNum(3);
        ASSERT_EQ(favorite->MoveFInto({box.Item("w")}), 0);
        // Set last, because removing and adding write the file and would replace a time set
        // earlier.
        ASSERT_TRUE(file.SetModificationNs(ns));
    }
    // A whole second expressed in nanoseconds, 1.7e18, which fits a signed 64-bit number (up to
    // about 9.2e18). Offsets of 100 and 900 therefore fall within the same second.
    static constexpr int64_t kSecond = 1'700'000'000LL * 1'000'000'000LL;
    std::shared_ptr<TavraPickUpFolder> favorite;
    FolderItem file;
    QMenu* menu = nullptr;
};

TEST_F(FavoriteMenuTest, ListsTheItemsLastFirstAboveTheFixedItems) {
    EXPECT_EQ(MenusCaptions(menu), QStringList({QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("x"),
                                           QStringLiteral("-"), QStringLiteral("お気に入りを開く")}));
    // Compares the action objects and not the captions: a rebuild with the same names would look
    // equal by caption.
    const QList<QAction*> before = menu->actions();
    TavraViewersMng::CreateFavoriteMenu();
    EXPECT_EQ(menu->actions(), before);  // an unchanged pickup rebuilds nothing
}

// Size and second are the same as at the first build; just the nanoseconds move from 100 to 900. A
// comparison in whole seconds would keep showing z.
TEST_F(FavoriteMenuTest, RebuildsForAChangeWithinTheSameSecond) {
    const int64_t size = file.Length();
    ReplaceLast(kSecond + 900);
    ASSERT_EQ(file.Length(), size);
    TavraViewersMng::CreateFavoriteMenu();
    EXPECT_EQ(MenusCaptions(menu).first(), QStringLiteral("w"));
}

TEST_F(FavoriteMenuTest, RebuildsForAChangeOfSizeAlone) {
    box.MakeFolder(QStringLiteral("longer-name"));
    favorite->RemoveFromPickupByNum(3);
    ASSERT_EQ(favorite->MoveFInto({box.Item("longer-name")}), 0);
    // Puts back exactly the time the menu was built with, so the longer name, and with it the
    // file's size, is the one difference left.
    ASSERT_TRUE(file.SetModificationNs(kSecond + 100));
    TavraViewersMng::CreateFavoriteMenu();
    EXPECT_EQ(MenusCaptions(menu).first(), QStringLiteral("longer-name"));
    // Three favourites, the separator and the fixed item: the old entries were replaced, not added
    // to.
    EXPECT_EQ(MenusCaptions(menu).size(), 5);
}

TEST_F(FavoriteMenuTest, MissingFavouritesAreLeftOut) {
    ASSERT_TRUE(QDir(box.Path("y")).removeRecursively());
    // Deleting the folder y does not touch the favourites file, so the file is changed as well,
    // five seconds on, to bring about a rebuild. The favourites are then x, y and w, shown from
    // the last and without y.
    ReplaceLast(kSecond + 5'000'000'000LL);
    TavraViewersMng::CreateFavoriteMenu();
    EXPECT_EQ(MenusCaptions(menu), QStringList({QStringLiteral("w"), QStringLiteral("x"), QStringLiteral("-"),
                                           QStringLiteral("お気に入りを開く")}));
}

TEST_F(ViewerMenusTest, PathMenuShowsAncestorsAndVisibleSiblingFolders) {
    // The hidden folder here and the plain file below must both be missing from the sibling list.
    for (const char* name : {"tree/home1/Pictures", "tree/home1/Music", "tree/home1/.hidden", "tree/home1/a-folder"})
        box.MakeFolder(QString::fromLatin1(name));
    box.MakeFile(QStringLiteral("tree/home1/file.txt"), "x");
    const FolderItem pictures = box.Item(QStringLiteral("tree/home1/Pictures"));
    QMenu* menu = MenusNamed("ViewPlace");
    TavraViewersMng::CreateDirMenu(pictures);

    QStringList expected{QStringLiteral("パス"), QStringLiteral("      コンピュータ")};
    std::vector<FolderItem> enclosing;
    // Walks up until there is no parent and inserts at the front, so the list runs from the
    // outermost folder to the nearest.
    for (FolderItem p = pictures.Parent(); !p.IsNull(); p = p.Parent()) enclosing.insert(enclosing.begin(), p);
    // Each level is indented by three more spaces: 10 for the outermost folder, 13 for the next,
    // 16 for the one after. The list is worked out from the real path because the sandbox's depth
    // is not fixed.
    for (size_t i = 0; i < enclosing.size(); ++i) expected << QString(int(10 + 3 * i), QLatin1Char(' ')) + enclosing[i].Name();
    // Taken before the siblings are appended, while the last row is still the nearest folder,
    // home1.
    const int parentRow = int(expected.size()) - 1;
    // The order ignores case: by character code a-folder would come after Music and Pictures.
    expected << QStringLiteral("同階層のフォルダ") << QStringLiteral("    a-folder") << QStringLiteral("    Music")
             << QStringLiteral("    Pictures");
    EXPECT_EQ(MenusCaptions(menu), expected);
    const QList<QAction*> items = menu->actions();
    // The shortcut belongs to the direct parent alone; the row above it has none.
    EXPECT_EQ(items.at(parentRow)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_AsciiCircum));
    EXPECT_TRUE(items.at(parentRow - 1)->shortcut().isEmpty());
    EXPECT_EQ(qobject_cast<FileMenuItem*>(items.at(parentRow))->Item(), box.Item(QStringLiteral("tree/home1")));
    // Among the siblings the item itself is checked, here Pictures in the last row, and Music
    // above it is not.
    EXPECT_TRUE(items.last()->isChecked());
    EXPECT_FALSE(items.at(items.size() - 2)->isChecked());
    Grab(menu, "viewer_path_menu.png");

    // A new sibling does not appear while the menu is asked for the same item, since the item is
    // compared and not the content of its folder.
    box.MakeFolder(QStringLiteral("tree/home1/Later"));
    TavraViewersMng::CreateDirMenu(pictures);
    EXPECT_EQ(menu->actions(), items);  // the same item twice rebuilds nothing

    // A missing item empties the menu, and so does a null one below. Neither leaves the old path
    // standing.
    TavraViewersMng::CreateDirMenu(box.Item(QStringLiteral("tree/none")));
    EXPECT_TRUE(menu->actions().isEmpty());
    TavraViewersMng::CreateDirMenu(FolderItem());
    EXPECT_TRUE(menu->actions().isEmpty());
    TavraViewersMng::CreateDirMenu(pictures);  // the missing item was forgotten
    EXPECT_TRUE(MenusCaptions(menu).contains(QStringLiteral("    Later")));
}

TEST_F(ViewerMenusTest, PathMenuOfAFileNamesItsFolderAsTheSibling) {
    box.MakeFolder(QStringLiteral("t/sub"));
    // For a file the last rows are its folder as the nearest ancestor, the header, and the folders
    // beside the file. The file itself is not listed.
    TavraViewersMng::CreateDirMenu(box.MakeFile(QStringLiteral("t/pic.jpg"), "x"));
    const QStringList captions = MenusCaptions(MenusNamed("ViewPlace"));
    ASSERT_GE(captions.size(), 3);
    // Trimmed because the indent depends on how deep the sandbox lies.
    EXPECT_EQ(captions.at(captions.size() - 3).trimmed(), QStringLiteral("t"));
    EXPECT_EQ(captions.mid(captions.size() - 2), QStringList({QStringLiteral("同階層のフォルダ"), QStringLiteral("    sub")}));
}

// The trash has the computer as its parent, so the computer's row comes first, above the path
// header, and carries the shortcut that otherwise marks the parent folder.
TEST_F(ViewerMenusTest, PathMenuOfTheTrashStartsWithTheComputer) {
    box.MakeFolder(QStringLiteral("data/Trash/files"));
    box.MakeFolder(QStringLiteral("data/Trash/info"));
    const FolderItem trash = SpecialFolder::Trash();
    ASSERT_FALSE(trash.IsNull());
    TavraViewersMng::CreateDirMenu(trash);
    const QList<QAction*> items = MenusNamed("ViewPlace")->actions();
    ASSERT_GE(items.size(), 4);
    auto* computer = qobject_cast<FileMenuItem*>(items.at(0));
    ASSERT_TRUE(computer);
    EXPECT_TRUE(computer->text().startsWith(QStringLiteral("      ")));
    // Together with the line above this fixes the indent at exactly six spaces.
    EXPECT_FALSE(computer->text().startsWith(QStringLiteral("       ")));
    EXPECT_EQ(computer->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_AsciiCircum));
    EXPECT_EQ(items.at(1)->text(), QStringLiteral("パス"));
    EXPECT_TRUE(items.at(2)->text().startsWith(QStringLiteral("    ")));
    EXPECT_EQ(qobject_cast<FileMenuItem*>(items.at(2))->Item(), trash);
    EXPECT_EQ(items.at(3)->text(), QStringLiteral("同階層のフォルダ"));
    QStringList rootFolders;
    // The siblings are the top folders of the machine the test runs on, so the expected names are
    // read from there. A link to a folder counts as a folder, since QFileInfo follows it.
    for (const FolderItem& child : computer->Item().Children())
        if (QFileInfo(child.NativePath()).isDir() && child.Visible()) rootFolders << QStringLiteral("    ") + child.Name();
    // Skips the four rows checked above: the computer, the path header, the trash and the sibling
    // header.
    EXPECT_EQ(MenusCaptions(MenusNamed("ViewPlace")).mid(4), rootFolders);
}

// The limit applies to the history before unusable entries are dropped. The first 15 entries are
// r01 to r14 and the program's path; without that path, r03 and r05, twelve remain, and r15 is not
// moved up to fill the gap.
TEST_F(ViewerMenusTest, RecentMenuShowsAtMostFifteenExistingEntries) {
    QStringList paths;
    for (int i = 1; i <= 20; ++i) {
        const QString name = QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0'));
        if (i != 3 && i != 5) box.MakeFolder(name);
        paths << box.Path(name);
    }
    paths.insert(1, QCoreApplication::applicationFilePath());  // inside the program's folder
    services.historyEntries = QStringList(paths);
    TavraViewersMng::CreateRecentMenu();
    QStringList expected;
    for (int i : {1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14}) expected << QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(MenusCaptions(MenusNamed("ViewRecentFolder")), expected);

    TavraViewersMng::SetMaxRecentMenuCount(2);
    TavraViewersMng::CreateRecentMenu();
    // The first two entries are r01 and the program's path, and the second is dropped, so one is
    // left.
    EXPECT_EQ(MenusCaptions(MenusNamed("ViewRecentFolder")), QStringList({QStringLiteral("r01")}));
    services.historyEntries = QStringList({});
    TavraViewersMng::CreateRecentMenu();
    EXPECT_TRUE(MenusNamed("ViewRecentFolder")->actions().isEmpty());
}

// The trash is recorded by the folder that keeps its items ("Trash/files"): its entry reads as
// the trash and opens the trash, in the window in front or, with none, in a new one.
TEST_F(ViewerMenusTest, RecentMenuNamesAndOpensTheTrashAsTheTrash) {
    box.MakeFolder(QStringLiteral("data/Trash/files"));
    box.MakeFolder(QStringLiteral("data/Trash/info"));
    box.MakeFolder(QStringLiteral("plain"));
    const FolderItem trash = SpecialFolder::Trash();
    ASSERT_TRUE(trash.Exists());
    services.historyEntries = QStringList({trash.AbsolutePath(), box.Path(QStringLiteral("plain"))});
    TavraViewersMng::CreateRecentMenu();
    EXPECT_EQ(MenusCaptions(MenusNamed("ViewRecentFolder")), QStringList({QStringLiteral("ゴミ箱"), QStringLiteral("plain")}));

    ItemOpeningService::Scoped opening(std::make_shared<ViewerItemOpening>());
    ScopedRecordingWindows windows;
    WindowOrder::Install();
    ScopedReset<&WindowOrder::ResetForTesting> freshOrder;
    // Looks the entry up again for each choice and keeps no pointer, as the menu may have been
    // rebuilt in between.
    const auto chooseTrash = [] {
        auto* entry = qobject_cast<FileMenuItem*>(MenusNamed("ViewRecentFolder")->actions().at(0));
        ASSERT_TRUE(entry);
        EXPECT_TRUE(entry->Event_Action());
    };
    const auto showsTheTrash = [](const ViewerInterfacePtr& viewer) {
        // Asks for the folder's class as well as its name, so that an ordinary folder on the same
        // path would not pass.
        return viewer && std::dynamic_pointer_cast<TavraTrashFolder>(viewer->Folder()) != nullptr &&
               viewer->Folder()->DisplayName() == QStringLiteral("ゴミ箱");
    };
    chooseTrash();  // no window in front: a new one
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    EXPECT_TRUE(showsTheTrash(FolderViewerMng::ViewerMng_GetViewerAtIndex(0)));

    const ViewerInterfacePtr front = FolderViewerMng::OpenNewFolderViewer(box.Item(QStringLiteral("plain")));
    ASSERT_TRUE(front);
    // Puts the plain window in front on purpose, so that the second choice has a window to reuse.
    // The count of 2 then consists of this one and the one the first choice opened.
    WindowOrder::BringToFront(front->ViewerWindow());
    chooseTrash();
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 2) << "the window in front shows it";
    EXPECT_TRUE(showsTheTrash(front));
}

// Every enabling pass asks for the Window and Recent Folders lists: while their sources and the
// menus stay as built, the entries stay; every change of a source, or of the menu, rebuilds.
TEST_F(ViewerMenusTest, ListsKeepTheirEntriesUntilASourceOrTheMenuChanges) {
    QMenu* windows = MenusNamed("WindowMenu");
    QMenu* recent = MenusNamed("ViewRecentFolder");
    ScopedRecordingWindows made;
    const ViewerInterfacePtr a = ViewerInterface::New();
    a->ViewerWindow()->setWindowTitle(QStringLiteral("A"));
    // Declared out here because one change opens this window and the next one closes it.
    ViewerInterfacePtr b;
    const QString r1 = box.MakeFolder(QStringLiteral("r1")).NativePath();
    const QString r2 = box.MakeFolder(QStringLiteral("r2")).NativePath();
    const QString r3 = box.MakeFolder(QStringLiteral("r3")).NativePath();
    services.historyEntries = QStringList({r1, r2});
    const auto build = [] {
        TavraViewersMng::CreateWindowMenu();
        TavraViewersMng::CreateRecentMenu();
    };
    build();
    // Keeps the action objects themselves, so that an unneeded rebuild shows even when the
    // captions come out the same.
    const QList<QAction*> windowEntries = windows->actions();
    const QList<QAction*> recentEntries = recent->actions();
    build();
    EXPECT_EQ(windows->actions(), windowEntries) << "nothing changed";
    EXPECT_EQ(recent->actions(), recentEntries) << "nothing changed";

    const QStringList fixed{QStringLiteral("全てを前面に移動"), QStringLiteral("全画面表示"), QStringLiteral("フォルダ")};
    // A step that alters one source or a menu, with the captions both lists must have after the
    // next build.
    struct Change {
        const char* name;
        std::function<void()> make;
        QStringList windowEntries;  // after the fixed items and the header
        QStringList recentEntries;
    };
    // The rows run in order on the same state, so each expects what the earlier ones left: the
    // title stays A2 once changed, and r2 stays gone after its folder is deleted.
    const Change changes[] = {
        {"a window's title", [&] { a->ViewerWindow()->setWindowTitle(QStringLiteral("A2")); },
         {QStringLiteral("    A2")}, {QStringLiteral("r1"), QStringLiteral("r2")}},
        {"a window opened",
         [&] {
             b = ViewerInterface::New();
             b->ViewerWindow()->setWindowTitle(QStringLiteral("B"));
         },
         {QStringLiteral("    A2"), QStringLiteral("    B")}, {QStringLiteral("r1"), QStringLiteral("r2")}},
        {"a window closed", [&] { b->Close(); }, {QStringLiteral("    A2")}, {QStringLiteral("r1"), QStringLiteral("r2")}},
        {"a recent folder gone", [&] { QDir(r2).removeRecursively(); }, {QStringLiteral("    A2")}, {QStringLiteral("r1")}},
        {"the history", [&] { services.historyEntries = QStringList({r1, r3}); }, {QStringLiteral("    A2")},
         {QStringLiteral("r1"), QStringLiteral("r3")}},
        {"entries taken out of the menus",
         [&] {
             // Takes entries away behind the builder's back while the windows and the history stay
             // the same. Both lists must come back complete, so comparing the sources alone would
             // not be enough.
             windows->removeAction(windows->actions().constLast());
             recent->removeAction(recent->actions().constFirst());
         },
         {QStringLiteral("    A2")}, {QStringLiteral("r1"), QStringLiteral("r3")}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        build();
        EXPECT_EQ(MenusCaptions(windows), fixed + change.windowEntries);
        EXPECT_EQ(MenusCaptions(recent), change.recentEntries);
    }
    // After all the rebuilds the last entry must still lead to the window of a, not just carry its
    // caption.
    auto* entry = qobject_cast<WindowMenuItem*>(windows->actions().constLast());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Window(), a->ViewerWindow());
}

TEST_F(ViewerMenusTest, MenusRebuildWhenAboutToShowAndRefreshLogs) {
    services.historyEntries = QStringList({box.MakeFolder(QStringLiteral("recent")).NativePath()});
    // The registry wires the rebuilds at start-up; wiring again adds no second rebuild.
    TavraViewersMng::InstallMenuRebuilds();
    TavraViewersMng::InstallMenuRebuilds();
    // Emitting the signal runs the connected rebuild without putting a menu on the screen.
    emit MenusNamed("ViewRecentFolder")->aboutToShow();
    EXPECT_EQ(MenusCaptions(MenusNamed("ViewRecentFolder")), QStringList({QStringLiteral("recent")}));
    emit MenusNamed("WindowMenu")->aboutToShow();
    // No viewers are open here, so the two fixed items are left and the separator is gone.
    EXPECT_EQ(MenusNamed("WindowMenu")->actions().size(), 2);

    LogRows log;
    TavraViewersMng::RefreshAllViewers();
    // Asking with value(0) gives an empty string when nothing was logged, so the check fails in
    // the normal way and does not read past the end of the list.
    EXPECT_EQ(log.Rows(QStringLiteral("TavraViewersMng")).value(0), QStringLiteral("全てのビューアを強制的に再描画します"));
}

}  // namespace
