// The edit menus' builder: which files of the library's "Filter" folder and which folders of its
// "GraphicsPlugin" folder get members, in which order, the user's overlay hiding a shipped item of
// the same name, and rebuilding (UpdateMenu) that replaces only the members it made.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMenu>

#include "picedit/PictureFilterMenu.h"
#include "commands/PicturePluginMenu.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuEnabling.h"
#include "commands/PicEditMenuService.h"
#include "framework/MenuItem.h"
#include "picedit/PicEditMng.h"
#include "PicEditSettingsSandbox.h"
#include "support/ScopedReset.h"

namespace {

// Each test writes files into the sandbox, lets PicEditMng build or rebuild the menus, then reads
// the members back as paths below the sandbox. Comparing paths rather than captions shows which of
// the two libraries, overlay or shipped, a member came from. Files have to be written before
// InitPicEditMng, or be followed by a rebuild, to show up in the menus.
class PicEditMngTest : public ::testing::Test, public PicEditSettingsSandbox {
protected:

    // A file of the library with an optional Mac type; those in a "Filter" folder hold a filter.
    FolderItem LibraryFile(const QString& path, const QString& type = QString()) {
        // OverlayPath and ShippedPath give full paths while MakeFile wants one below the sandbox,
        // so the root is cut off the front again.
        const QString root = Path(QString());
        // Filter members are later asked for their GetFilter(), which needs text that holds one.
        // Files elsewhere, such as those under "one/", stay empty.
        const QByteArray contents = path.contains(QStringLiteral("/Filter/")) ? "3,1,0,0,0,0,1,0,0,0,0,0,0.000," : "";
        FolderItem file = MakeFile(path.mid(root.size()), contents);
        if (!type.isEmpty()) {
            // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
            // function that returns one.
            EXPECT_TRUE(file.SetMacType(type)) << path.toStdString();
        }
        return file;
    }
    // Writes a library in which nearly every file stands for one rule: a name or type that just
    // qualifies, one that just fails, or a clash between overlay and shipped. expectedFilters and
    // expectedPlugins are the outcome, so a change here needs a matching change there.
    void Fixture() {
        // Overlay.
        LibraryFile(OverlayPath("Filter/b.txt"));
        // The suffix counts in upper case too; the next two files have no suffix and qualify by
        // their Mac type alone, in either case.
        LibraryFile(OverlayPath("Filter/c.TXT"));
        LibraryFile(OverlayPath("Filter/typed"), QStringLiteral("TEXT"));
        LibraryFile(OverlayPath("Filter/typed-lower"), QStringLiteral("text"));
        // The .txt suffix is enough even though the type says otherwise. The .png file after it
        // has neither the suffix nor the type and stays out.
        LibraryFile(OverlayPath("Filter/picture.txt"), QStringLiteral("PNGf"));
        LibraryFile(OverlayPath("Filter/picture.png"), QStringLiteral("PNGf"));
        // Near misses: a longer suffix, then the bare name "txt" without a dot, then a folder
        // whose name would qualify if it were a file.
        LibraryFile(OverlayPath("Filter/notes.text"));
        LibraryFile(OverlayPath("Filter/txt"));
        MakeFolder(OverlayPath("Filter/folder.txt").mid(Path(QString()).size()));
        LibraryFile(OverlayPath("GraphicsPlugin/Blur/pluginsetting.ppref"));
        LibraryFile(OverlayPath("GraphicsPlugin/Blur/blur.zus"));
        // A folder without pluginsetting.ppref gets no member, and neither does a settings file
        // lying directly in GraphicsPlugin, as the next line has it.
        LibraryFile(OverlayPath("GraphicsPlugin/NoSettings/script.zus"));
        LibraryFile(OverlayPath("GraphicsPlugin/pluginsetting.ppref"));
        // Shipped.
        LibraryFile(ShippedPath("Filter/a.txt"));
        // Hidden by the overlay's b.txt, as names are compared without regard to case; "blur"
        // below is hidden by "Blur" in the same way.
        LibraryFile(ShippedPath("Filter/B.txt"));
        // Together with z9.txt this tells number order from plain text order, which would put z10
        // first.
        LibraryFile(ShippedPath("Filter/z10.txt"));
        LibraryFile(ShippedPath("Filter/z9.txt"));
        LibraryFile(ShippedPath("GraphicsPlugin/blur/pluginsetting.ppref"));
        LibraryFile(ShippedPath("GraphicsPlugin/Sepia/pluginsetting.ppref"));
    }

    // The bound files of the submenu's members, in menu order, as paths below the sandbox.
    QStringList FilterMembers() {
        QStringList files;
        for (MenuItem* child : MPicFilter()->Children()) {
            auto* member = qobject_cast<PictureFilterMenu*>(child);
            // The cast drops items of other classes, such as the plain ones a test appends, and
            // the index check drops the template "(Filter)".
            if (member && member->Index() > 0) files << member->File().AbsolutePath().mid(Path(QString()).size());
        }
        return files;
    }
    QStringList PluginMembers() {
        QStringList folders;
        for (MenuItem* child : MPicPlugin()->Children()) {
            auto* member = qobject_cast<PicturePluginMenu*>(child);
            // The member holds a file inside the plug-in's folder, so the folder itself is that
            // file's parent.
            if (member && member->Index() > 0) folders << member->PluginFile().Parent().AbsolutePath().mid(Path(QString()).size());
        }
        return folders;
    }
    // Takes every child, so the template, the separator ("-") and the fixed items show up here
    // although the two lists above leave them out.
    static QStringList Captions(MenuItem* submenu) {
        QStringList captions;
        for (MenuItem* child : submenu->Children()) captions << child->Text();
        return captions;
    }

    // Both libraries are merged into one order by name: the shipped a.txt comes before the
    // overlay's b.txt, and the shipped z files come last.
    const QStringList expectedFilters = {
        "shipped/TavraLibrary/Filter/a.txt", "data/tavra/TavraLibrary/Filter/b.txt",
        "data/tavra/TavraLibrary/Filter/c.TXT", "data/tavra/TavraLibrary/Filter/picture.txt",
        "data/tavra/TavraLibrary/Filter/typed", "data/tavra/TavraLibrary/Filter/typed-lower",
        "shipped/TavraLibrary/Filter/z9.txt", "shipped/TavraLibrary/Filter/z10.txt"};
    const QStringList expectedPlugins = {"data/tavra/TavraLibrary/GraphicsPlugin/Blur",
                                         "shipped/TavraLibrary/GraphicsPlugin/Sepia"};
    // The menus are reached through free functions, so one test's items could otherwise carry over
    // into the next. As the last member this is destroyed first, while the sandbox base still
    // exists.
    ScopedReset<&Menu::ResetForTesting> freshMenus;
};

TEST_F(PicEditMngTest, QualifyingFilesAndPluginFoldersBecomeMembersInNameOrder) {
    Fixture();
    PicEditMng::InitPicEditMng();
    EXPECT_EQ(FilterMembers(), expectedFilters);
    EXPECT_EQ(PluginMembers(), expectedPlugins);
    EXPECT_EQ(Captions(MPicFilter()),
              QStringList({"(Filter)", "a.txt", "b.txt", "c.TXT", "picture.txt", "typed", "typed-lower", "z9.txt",
                           "z10.txt", "-", "カスタムフィルタ..."}));
    EXPECT_EQ(Captions(MPicPlugin()).mid(0, 3), QStringList({"(Plugin)", "Blur", "Sepia"}));
    // The members take the indexes from 1 in the order made, with their array's settings.
    for (int i = 1; i <= expectedFilters.size(); ++i) {
        // Indexes start at 1 and the list at 0, hence the i - 1 below: item 1 is a.txt, item 8 is
        // z10.txt.
        auto* member = qobject_cast<PictureFilterMenu*>(MPicFilterItem(i));
        ASSERT_TRUE(member);
        EXPECT_EQ(member->File().AbsolutePath(), Path(expectedFilters[i - 1]));
        EXPECT_TRUE(member->GetFilter());
        EXPECT_FALSE(member->AutoEnable());
    }
    // Plug-in members differ from the filter members above in having AutoEnable on. Index 2 is
    // Sepia, the second expected folder.
    EXPECT_TRUE(MPicPluginItem(2)->AutoEnable());
    EXPECT_EQ(MPicPluginItem(2)->PluginFile().Parent().AbsolutePath(), Path(expectedPlugins[1]));
}

// Asks the two predicates directly, without building a menu. The files under "one/" are empty, so
// the answers rest on name and type, not on contents.
TEST_F(PicEditMngTest, TheFilterAndPluginTestsOneItemAtATime) {
    struct Case {
        const char* path;
        const char* type;
        bool filter;
    };
    // An empty type means none is set. In "x.png.txt" the last suffix decides, and ".txt"
    // qualifies with nothing before the dot.
    const Case cases[] = {
        {"one/x.txt", "", true},          {"one/x.TxT", "", true},      {"one/plain", "TEXT", true},
        {"one/plain-lower", "text", true}, {"one/x.png", "PNGf", false}, {"one/x.png.txt", "PNGf", true},
        {"one/x.text", "", false},        {"one/xtxt", "", false},      {"one/.txt", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FolderItem file = LibraryFile(Path(QString::fromUtf8(c.path)), QString::fromLatin1(c.type));
        EXPECT_EQ(PicEditMng::IsFilterFile(file), c.filter);
    }
    EXPECT_FALSE(PicEditMng::IsFilterFile(MakeFolder(QStringLiteral("one/folder.txt"))));
    // An item that stands for no file is answered with false.
    EXPECT_FALSE(PicEditMng::IsFilterFile(FolderItem()));

    MakeFile(QStringLiteral("plugins/Good/pluginsetting.ppref"));
    MakeFile(QStringLiteral("plugins/Other/setting.ppref"));
    // The settings file itself is no plug-in folder, even though it has the right name.
    const FolderItem plain = MakeFile(QStringLiteral("plugins/pluginsetting.ppref"));
    EXPECT_TRUE(PicEditMng::IsPluginFolder(Item(QStringLiteral("plugins/Good"))));
    EXPECT_FALSE(PicEditMng::IsPluginFolder(Item(QStringLiteral("plugins/Other"))));
    EXPECT_FALSE(PicEditMng::IsPluginFolder(plain));
}

TEST_F(PicEditMngTest, UpdateMenuTwiceReplacesOnlyTheMembersItMade) {
    Fixture();
    PicEditMng::InitPicEditMng();
    // Items it did not make stay: a plain item and a member beyond its range.
    auto* plain = new MenuItem();
    plain->SetName(QStringLiteral("Extra"));
    plain->SetText(QStringLiteral("extra"));
    MPicFilter()->Append(plain);
    auto* far = new MenuItem();
    far->SetName(QStringLiteral("MPicFilterItem"));
    // Shares the array name of the built members, so a rebuild that removed items by name alone
    // would take this one too.
    far->SetIndex(256);
    far->SetText(QStringLiteral("far"));
    MPicFilter()->Append(far);

    PicEditMng::UpdateMenu();
    // The second run has to clear what the first one made; leftovers would show up as extra
    // entries in FilterMembers().
    PicEditMng::UpdateMenu();
    EXPECT_EQ(FilterMembers(), expectedFilters);
    EXPECT_EQ(PluginMembers(), expectedPlugins);
    EXPECT_EQ(MPicFilter()->Lookup(QStringLiteral("Extra")), plain);
    EXPECT_EQ(MPicFilter()->Lookup(QStringLiteral("MPicFilterItem"), 256), far);
    // The eight filters plus two: the template and the item with index 256.
    EXPECT_EQ(MenuAccessors::Members(QStringLiteral("MPicFilterItem")).size(), size_t(expectedFilters.size() + 2));

    // A new file and a removed plug-in show after the next rebuild (through the menus' service).
    LibraryFile(OverlayPath("Filter/new.txt"));
    QDir(OverlayPath("GraphicsPlugin/Blur")).removeRecursively();
    PicEditMngMenus menus;
    menus.UpdateMenus();
    QStringList withNew = expectedFilters;
    // "new.txt" sorts after a, b and c and before picture.txt, hence position 3.
    withNew.insert(3, QStringLiteral("data/tavra/TavraLibrary/Filter/new.txt"));
    EXPECT_EQ(FilterMembers().mid(0, withNew.size()), withNew);
    EXPECT_EQ(PluginMembers(), QStringList({"shipped/TavraLibrary/GraphicsPlugin/blur", "shipped/TavraLibrary/GraphicsPlugin/Sepia"}))
        << "the shipped plug-in of that name shows once the overlay's is gone";
}

TEST_F(PicEditMngTest, TheOverlayHidesAShippedItemOfTheSameName) {
    LibraryFile(ShippedPath("Filter/Edge.txt"));
    LibraryFile(ShippedPath("Filter/Soft.txt"));
    // Differs from the shipped Edge.txt in the case of both name and suffix, yet only this one is
    // listed, in its own spelling.
    LibraryFile(OverlayPath("Filter/edge.TXT"));
    LibraryFile(ShippedPath("GraphicsPlugin/Sepia/pluginsetting.ppref"));
    LibraryFile(OverlayPath("GraphicsPlugin/Sepia/pluginsetting.ppref"));
    PicEditMng::InitPicEditMng();
    EXPECT_EQ(FilterMembers(), QStringList({"data/tavra/TavraLibrary/Filter/edge.TXT", "shipped/TavraLibrary/Filter/Soft.txt"}));
    EXPECT_EQ(PluginMembers(), QStringList({"data/tavra/TavraLibrary/GraphicsPlugin/Sepia"}));

    // Without a shipped library, only the overlay's.
    PicEditOutLink::SetShippedLibFolderForTesting(Item(QStringLiteral("nowhere")));
    // "nowhere" was never created in the sandbox. The rebuild drops the shipped Soft.txt and keeps
    // the overlay's file.
    PicEditMng::UpdateMenu();
    EXPECT_EQ(FilterMembers(), QStringList({"data/tavra/TavraLibrary/Filter/edge.TXT"}));
}

// Fixture() is not called, so neither library has a Filter or GraphicsPlugin folder when the menus
// are first built.
TEST_F(PicEditMngTest, ALibraryWithoutItsFoldersLeavesOnlyTheTemplates) {
    PicEditMng::InitPicEditMng();
    EXPECT_TRUE(FilterMembers().isEmpty());
    EXPECT_TRUE(PluginMembers().isEmpty());
    MakeFile(OverlayPath("Filter").mid(Path(QString()).size()));  // a file where the folder would be
    PicEditMng::UpdateMenu();
    EXPECT_TRUE(FilterMembers().isEmpty());
}

// Grabs for a look by eye: build/screens/picedit_filter_menu.png and picedit_plugin_menu.png, the
// two submenus filled from a small library (the program itself never shows the Filter submenu).
TEST_F(PicEditMngTest, ScreenGrabOfTheSubmenus) {
    for (const char* name : {"ぼかし.txt", "シャープ.txt", "輪郭抽出.TXT", "README.md"}) LibraryFile(OverlayPath(QStringLiteral("Filter/") + QString::fromUtf8(name)));
    LibraryFile(OverlayPath(QStringLiteral("Filter/エンボス")), QStringLiteral("TEXT"));
    for (const char* name : {"セピア", "モザイク", "フィルムグレイン"})
        LibraryFile(OverlayPath(QStringLiteral("GraphicsPlugin/") + QString::fromUtf8(name) + QStringLiteral("/pluginsetting.ppref")));
    MakeFolder(OverlayPath(QStringLiteral("GraphicsPlugin/設定なし")).mid(Path(QString()).size()));
    PicEditMng::InitPicEditMng();
    MenuBar* bar = ApplicationMenuBar();
    ASSERT_NE(bar, nullptr);
    // Comes before the enabling below, so that the members' enabled state is the last one set.
    MenuEnabling::ResetItems(*bar);
    // As a folder window's share of the pass enables them.
    for (const char* array : {"MPicFilterItem", "MPicPluginItem"})
        for (MenuItem* member : MenuAccessors::Members(QString::fromLatin1(array))) member->setEnabled(true);
    // Three names with the suffix in either case plus the one typed TEXT; README.md does not
    // qualify. Of the four plug-in folders, the one without settings is left out.
    EXPECT_EQ(FilterMembers().size(), 4);
    EXPECT_EQ(PluginMembers().size(), 3);
    // QImage::save does not create missing folders.
    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    const struct {
        MenuItem* submenu;
        const char* file;
    } grabs[] = {{MPicFilter(), "/picedit_filter_menu.png"}, {MPicPlugin(), "/picedit_plugin_menu.png"}};
    for (const auto& g : grabs) {
        QMenu* menu = g.submenu->SubMenu();
        ASSERT_NE(menu, nullptr);
        // The menu is never shown, so its style and size are settled by hand before the grab.
        menu->ensurePolished();
        menu->adjustSize();
        const QImage shot = menu->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR) + QString::fromLatin1(g.file)));
    }
}

}  // namespace
