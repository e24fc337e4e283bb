// Window state: the layout of the five areas, the window archive and the class defaults.
#include "support/SyslogLines.h"
#include "ViewersTestSupport.h"
#include "framework/Exceptions.h"
#include "model/TavraFolder.h"
#include "settings/DictionaryServices.h"
#include "viewers/ViewerWindowStatus.h"

namespace {

// Keeps the class defaults of windows and pages as they were.
class ViewerWindowStatusTest : public ::testing::Test {
protected:
    // Passing true takes the page defaults along with those of the window, so TearDown restores
    // both. They must be read before the assignments below overwrite them. The expected numbers in
    // the tests rest on these values.
    void SetUp() override {
        m_window = ViewerWindowStatus::GetDefaults(true);
        ViewerWindowStatus::DefaultContainerWidth = 800;
        ViewerWindowStatus::DefaultContainerHeight = 600;
        ViewerWindowStatus::DefaultPreviwboxSize = 250;
        ViewerWindowStatus::DefaultSidebarVisible = true;
        ViewerWindowStatus::DefaultSidebarWidth = 200;
        ViewerWindowStatus::DefaultTabbarVisible = true;
        ViewerWindowStatus::DefaultToolbarVisible = true;
    }
    void TearDown() override { ViewerWindowStatus::SetDefaults(m_window); }
    DictionaryPtr m_window;
};

using Rect = Coodinates::sRect;

// The rectangles are given as left, top, width and height.
struct LayoutCase {
    bool tool, tab, side;
    Rect toolbar, tabbar, sidebar, panel, scroll;
};

// With all bars shown, the toolbar's 58 and the tab bar's 23 put the rest at 81, leaving 600 - 81
// = 519 in height. The panel starts 12 right of the sidebar, at 212, and ends at 783. The scroll
// bar takes the last 16 from 784 on and stops 16 short of the bottom, at a height of 503. A hidden
// sidebar keeps its height but has no width, so the panel starts at 12 and is 771 wide.
TEST_F(ViewerWindowStatusTest, LayoutOfTheSixBarCombinations) {
    const std::vector<LayoutCase> cases = {
        {true, true, true, {0, 0, 800, 58}, {0, 58, 800, 23}, {0, 81, 200, 519}, {212, 81, 571, 519}, {784, 81, 16, 503}},
        {true, true, false, {0, 0, 800, 58}, {0, 58, 800, 23}, {0, 81, 0, 519}, {12, 81, 771, 519}, {784, 81, 16, 503}},
        {false, true, true, {0, 0, 0, 0}, {0, 0, 800, 23}, {0, 23, 200, 577}, {212, 23, 571, 577}, {784, 23, 16, 561}},
        {false, true, false, {0, 0, 0, 0}, {0, 0, 800, 23}, {0, 23, 0, 577}, {12, 23, 771, 577}, {784, 23, 16, 561}},
        {false, false, true, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 200, 600}, {212, 0, 571, 600}, {784, 0, 16, 584}},
        {true, false, true, {0, 0, 800, 58}, {0, 58, 0, 0}, {0, 58, 200, 542}, {212, 58, 571, 542}, {784, 58, 16, 526}},
    };
    for (const LayoutCase& c : cases) {
        ViewerWindowStatus s;
        s.ToolbarVisible = c.tool;
        s.TabbarVisible = c.tab;
        s.SidebarVisible = c.side;
        const auto name = std::to_string(c.tool) + std::to_string(c.tab) + std::to_string(c.side);
        EXPECT_EQ(s.GetToolbarRect(), c.toolbar) << name;
        EXPECT_EQ(s.GetTabbarRect(), c.tabbar) << name;
        EXPECT_EQ(s.GetSidebarRect(), c.sidebar) << name;
        EXPECT_EQ(s.GetPanelRect(), c.panel) << name;
        EXPECT_EQ(s.GetScrollYRect(), c.scroll) << name;
        // A window that was never placed has -1 for left and top, and the bars do not change its
        // container.
        EXPECT_EQ(s.GetContainerRect(), (Rect{-1, -1, 800, 600})) << name;
    }
    ViewerWindowStatus narrow;
    // A panel starting at 790 + 12 = 802 lies past its right end at 783. The width is not raised
    // to a positive value, so code that uses these rectangles has to cope with zero or less.
    narrow.SidebarWidth = 790;
    EXPECT_LE(narrow.GetPanelRect().Width, 0);
    // Of the 90 in height, the bars take 81 and the space below the scroll bar 16, so nothing is
    // left for it.
    narrow.ContainerHeight = 90;
    EXPECT_LE(narrow.GetScrollYRect().Height, 0);
}

TEST_F(ViewerWindowStatusTest, ReadingStopsAtTheFirstMissingKeyAndStillTakesTheTable) {
    ViewerSandbox box;
    ModelRegistry::RegisterArchiveClasses();
    ViewerWindowStatus source;
    // The values differ from the defaults set in SetUp, so the checks can tell a field that was
    // read from one that was left alone.
    source.ContainerLeft = 10;
    source.ContainerTop = 20;
    source.ContainerWidth = 1000;
    source.ContainerHeight = 700;
    source.SidebarVisible = false;
    source.SidebarWidth = 300;
    source.TabbarVisible = false;
    source.ToolbarVisible = false;
    source.PreviewboxSize = 120;
    source.StatusTable()->InsertNewStack(true, -1);
    source.StatusTable()->CrStatus()->Folder = box.FolderOf(QStringLiteral("t"), 1);
    // The argument decides whether the tab table goes along; it is the eleventh entry.
    EXPECT_EQ(source.ArchiveAsDict(false)->Count(), 10);
    DictionaryPtr dict = source.ArchiveAsDict(true);
    EXPECT_EQ(dict->Count(), 11);
    // Position and size are read before this key and still arrive. The sidebar, bar and preview
    // values keep their defaults, although all but the removed one are in the dictionary.
    dict->Remove(QStringLiteral("SidebarVisible"));

    ViewerWindowStatus read;
    read.InitWithArchiveDict(dict);
    EXPECT_EQ(read.GetContainerRect(), (Rect{10, 20, 1000, 700}));
    EXPECT_TRUE(read.SidebarVisible);
    EXPECT_EQ(read.SidebarWidth, 200);
    EXPECT_TRUE(read.TabbarVisible);
    EXPECT_TRUE(read.ToolbarVisible);
    EXPECT_EQ(read.PreviewboxSize, 250);
    // The table is read apart from the plain values, so the missing key does not hold it back.
    EXPECT_EQ(read.StatusTable()->StackCount(), 2);
    EXPECT_EQ(read.StatusTable()->CrIndex(), 1);

    // A table that cannot be read leaves the earlier one in place, as the same object, and raises
    // nothing. The plain values of the same dictionary are taken all the same, as the hidden
    // sidebar shows.
    const ViewerStatusTablePtr kept = read.StatusTable();
    DictionaryPtr bad = source.ArchiveAsDict(false);
    bad->SetValue(QStringLiteral("StatusTable"), QStringLiteral("not a table"));
    read.InitWithArchiveDict(bad);
    EXPECT_EQ(read.StatusTable(), kept);
    EXPECT_FALSE(read.SidebarVisible);
    // An empty and a null dictionary both change nothing; the width of 1000 is left from the
    // reading before.
    read.InitWithArchiveDict(NewDictionary());
    read.InitWithArchiveDict(nullptr);
    EXPECT_EQ(read.StatusTable(), kept);
    EXPECT_EQ(read.ContainerWidth, 1000);
}

TEST_F(ViewerWindowStatusTest, ATableWithoutTabsIsNotTaken) {
    DictionaryPtr table = NewDictionary();
    table->SetValue(QStringLiteral("class:ViewerStatusTable"), true);
    table->SetValue(QStringLiteral("Index"), 0);
    // The empty text makes a tab entry that is skipped on reading, so this well-formed table ends
    // up with no tab at all.
    table->SetValue(int32_t(0), QString());
    DictionaryPtr dict = ViewerWindowStatus().ArchiveAsDict(false);
    dict->SetValue(QStringLiteral("StatusTable"),
                   ViewerStatusTable::ArchiveText(DictionaryServices::Dictionary_Description(table)));
    ViewerWindowStatus s;
    const ViewerStatusTablePtr before = s.StatusTable();
    s.InitWithArchiveDict(dict);
    // Keeping the old table means that the window still has a current page, which a table without
    // tabs could not give.
    EXPECT_EQ(s.StatusTable(), before);
    EXPECT_TRUE(s.GetStatus());
}

TEST_F(ViewerWindowStatusTest, SizesAreHeldToTheirRangesAndLogged) {
    struct Case {
        const char* key;
        int32_t stored;
        // A pointer to member lets a single loop check a different field for each case.
        int32_t ViewerWindowStatus::*field;
        int32_t taken;
    };
    // A width of 20 is raised to 100 and a height of 99999 lowered to 32000, while the sidebar and
    // preview sizes may go down to 0. The last case lies inside its range and must pass unchanged
    // and without a log line.
    const std::vector<Case> cases = {
        {"ContainerWidth", 20, &ViewerWindowStatus::ContainerWidth, 100},
        {"ContainerHeight", 99999, &ViewerWindowStatus::ContainerHeight, 32000},
        {"SidebarWidth", -5, &ViewerWindowStatus::SidebarWidth, 0},
        {"PreviewboxSize", 40000, &ViewerWindowStatus::PreviewboxSize, 32000},
        {"SidebarWidth", 450, &ViewerWindowStatus::SidebarWidth, 450},
    };
    for (const Case& c : cases) {
        SyslogLines log;
        // A complete dictionary is the starting point, because a missing key would end the reading
        // before the changed one was reached.
        DictionaryPtr dict = ViewerWindowStatus().ArchiveAsDict(false);
        dict->SetValue(QString::fromLatin1(c.key), c.stored);
        ViewerWindowStatus s;
        s.InitWithArchiveDict(dict);
        EXPECT_EQ(s.*c.field, c.taken) << c.key << " " << c.stored;
        EXPECT_EQ(log.Has(QStringLiteral("ViewerWindowStatus")), c.stored != c.taken) << c.key;
    }
    // The class defaults are held in the same way: 5 becomes 100 and -1 becomes 0.
    DictionaryPtr defaults = ViewerWindowStatus::GetDefaults(false);
    defaults->SetValue(QStringLiteral("DefaultContainerWidth"), 5);
    defaults->SetValue(QStringLiteral("DefaultPreviwboxSize"), -1);
    ViewerWindowStatus::SetDefaults(defaults);
    EXPECT_EQ(ViewerWindowStatus::DefaultContainerWidth, 100);
    EXPECT_EQ(ViewerWindowStatus::DefaultPreviwboxSize, 0);
}

TEST_F(ViewerWindowStatusTest, DefaultsTravelInASignedDictionary) {
    // Seven window values and the signature make eight entries; passing true adds the page
    // defaults as a nested dictionary.
    EXPECT_EQ(ViewerWindowStatus::GetDefaults(false)->Count(), 8);
    const DictionaryPtr full = ViewerWindowStatus::GetDefaults(true);
    ASSERT_EQ(full->Count(), 9);
    EXPECT_TRUE(full->Value(QStringLiteral("ViewerStatus")).ObjectAs<Dictionary>());
    EXPECT_TRUE(full->HasKey(QStringLiteral("DefaultPreviwboxSize")));

    ViewerWindowStatus wide;
    wide.ContainerWidth = 1000;
    wide.ContainerHeight = 700;
    wide.SidebarVisible = false;
    wide.ContainerLeft = 50;
    const int32_t pageSize = ViewerStatus::DefaultIconSize();
    wide.StatusTable()->CrStatus()->IconSize = pageSize + 8;
    // With false, only the window's values become defaults. The page's icon size, raised by 8
    // above, stays out of the page default, and the left position of 50 is not handed on either:
    // the new window is back at -1.
    wide.ToDefault(false);
    ViewerWindowStatus made;
    EXPECT_EQ(made.GetContainerRect(), (Rect{-1, -1, 1000, 700}));
    EXPECT_FALSE(made.SidebarVisible);
    EXPECT_EQ(ViewerStatus::DefaultIconSize(), pageSize);

    // Without its signature the dictionary is ignored as a whole, so the width stays at the 1000
    // set by ToDefault and does not become 640.
    DictionaryPtr unsigned7 = ViewerWindowStatus::GetDefaults(false);
    unsigned7->Remove(QStringLiteral("sig:ViewerWindowStatus:Defaults"));
    unsigned7->SetValue(QStringLiteral("DefaultContainerWidth"), 640);
    ViewerWindowStatus::SetDefaults(unsigned7);
    EXPECT_EQ(ViewerWindowStatus::DefaultContainerWidth, 1000);

    // The window values are taken before the page entry is looked at. The number in its place
    // raises, but the width of 640 has already been set and is not rolled back.
    DictionaryPtr pageNotDict = ViewerWindowStatus::GetDefaults(false);
    pageNotDict->SetValue(QStringLiteral("DefaultContainerWidth"), 640);
    pageNotDict->SetValue(QStringLiteral("ViewerStatus"), 3);
    EXPECT_THROW(ViewerWindowStatus::SetDefaults(pageNotDict), IllegalCastException);
    EXPECT_EQ(ViewerWindowStatus::DefaultContainerWidth, 640);
    ViewerStatus::SetDefaultIconSize(pageSize);
}

TEST_F(ViewerWindowStatusTest, RoundTripsOfStates) {
    ViewerSandbox box;
    ModelRegistry::RegisterArchiveClasses();
    const TavraFolderPtr a = box.FolderOf(QStringLiteral("a"), 3);
    const TavraFolderPtr b = box.FolderOf(QStringLiteral("写真 b"), 3);  // bytes beyond ASCII in the archive
    struct Case {
        const char* name;
        // Changes a fresh window into the state to be stored. The folders are captured by
        // reference, so they have to outlive the loop below.
        std::function<void(ViewerWindowStatus&)> set;
    };
    const std::vector<Case> cases = {
        {"defaults", [](ViewerWindowStatus&) {}},
        {"placed", [](ViewerWindowStatus& s) { s.ContainerLeft = 0, s.ContainerTop = 33; }},
        {"bars off", [](ViewerWindowStatus& s) { s.ToolbarVisible = false, s.TabbarVisible = false, s.SidebarVisible = false; }},
        {"sizes", [](ViewerWindowStatus& s) { s.SidebarWidth = 321, s.PreviewboxSize = 0, s.ContainerWidth = 1500; }},
        {"one folder", [&](ViewerWindowStatus& s) { s.StatusTable()->CrStatus()->Folder = a; }},
        {"single view", [&](ViewerWindowStatus& s) {
             const ViewerStatusPtr p = s.StatusTable()->CrStatus();
             p->Folder = a, p->SingleView = true, p->FirstIndex = 2, p->IconSize = 256;
         }},
        {"two tabs", [&](ViewerWindowStatus& s) {
             s.StatusTable()->CrStatus()->Folder = a;
             // The new tab is added without becoming current, so it is reached by its index and
             // the first tab is the one stored as current.
             s.StatusTable()->InsertNewStack(false, -1);
             s.StatusTable()->GetAt(1)->CrStatus()->Folder = b;
         }},
        {"second tab current", [&](ViewerWindowStatus& s) {
             s.StatusTable()->CrStatus()->Folder = b;
             // Here the new tab becomes current, so the folder and the percentage below go to the
             // second tab.
             s.StatusTable()->InsertNewStack(true, -1);
             s.StatusTable()->CrStatus()->Folder = a;
             s.StatusTable()->CrStatus()->ImgSizePercent = 0.5;
         }},
    };
    for (const Case& c : cases) {
        ViewerWindowStatus source;
        c.set(source);
        ViewerWindowStatus read;
        read.InitWithArchive(source.Archive());
        // Comparing the written form covers the stored fields at once, tabs included, without
        // naming them one by one. Anything that is not archived would not be noticed here.
        EXPECT_EQ(DictionaryServices::Dictionary_Description(read.ArchiveAsDict(true)),
                  DictionaryServices::Dictionary_Description(source.ArchiveAsDict(true)))
            << c.name;
        EXPECT_EQ(read.GetFolder()->Exists(), source.GetFolder()->Exists()) << c.name;
    }
    ViewerWindowStatus s;
    // Empty bytes and an archive of another class raise, whereas the archive of a plain number
    // below is passed over and the window keeps its values.
    EXPECT_THROW(s.InitWithArchive(QByteArray()), TypeMismatchException);
    EXPECT_THROW(s.InitWithArchive(ViewerStatus().Archive()), TypeMismatchException);
    s.InitWithArchive(DictionaryServices::ArchiveAParm(5));
    EXPECT_EQ(s.ContainerWidth, 800);
    // Without a folder on the page, GetFolder makes a new one for each call, with a null item. The
    // result is not null, but it cannot be compared by object.
    EXPECT_NE(s.GetFolder(), s.GetFolder());
    EXPECT_TRUE(s.GetFolder()->GetFolderItem().IsNull());
}

}  // namespace
