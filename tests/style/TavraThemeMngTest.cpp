// Themes: which folders count, their order and tags in the menu, start-up choice, switching and
// its failure messages.
#include <gtest/gtest.h>

#include <QAction>

#include "foundation/AppBase.h"
#include "foundation/ModMessage.h"
#include "settings/AppPref.h"
#include "style/MITheme.h"
#include "style/TavraStyleMng.h"
#include "style/TavraThemeMng.h"
#include "support/MessageRecorder.h"
#include "ThemeSandbox.h"

namespace {


// Counts the window rebuilds a theme change asks for.
class CountingApp : public AppBase {
public:
    // Registers itself as the application for as long as it lives. The destructor has to withdraw
    // it, because tests keep it on the stack and a pointer left behind would dangle.
    CountingApp() { SetApp(this); }
    ~CountingApp() override { SetApp(nullptr); }
    void RefreshAll() override { ++Refreshes; }
    int Refreshes = 0;
};

// A copy of what a menu item shows and carries. The tag is an index into the theme list, or -1 for
// the standard item when there is no theme behind it, which leaves -2 free to mark separators.
struct MenuEntry {
    QString caption;
    int tag;  // -2: a separator
};

// Flattens the menu in display order. Separators get a fixed caption and tag, so tests can compare
// positions without asking Qt about each item.
std::vector<MenuEntry> entries(const MITheme& menu) {
    std::vector<MenuEntry> list;
    for (QAction* item : menu.actions())
        list.push_back({item->isSeparator() ? QStringLiteral("-") : item->text(), item->isSeparator() ? -2 : item->data().toInt()});
    return list;
}

// Returns a list and not a single name, so that two marked items, or none, show up as a
// difference.
QStringList checked(const MITheme& menu) {
    QStringList names;
    for (QAction* item : menu.actions())
        if (item->isChecked()) names << item->text();
    return names;
}

// Writes a mix of real themes and near misses into the shipped and overlay folders, leaving the
// scan to the tests. The themes carry different text sizes (1, 2, 3 and 30), so a lookup tells
// which was loaded.
class ThemeMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Listed A, default, Z; two folders that are no themes, and one shipped theme hidden by
        // the overlay's of the same name.
        box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("A"), {QStringLiteral("app.*textSize=[1]")});
        box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("default"), {QStringLiteral("app.*textSize=[2]")});
        box.MakeTheme(QStringLiteral("overlay"), QStringLiteral("Z"), {QStringLiteral("app.*textSize=[3]")});
        // Differs from the overlay's Z in letter case alone, so hiding it needs a comparison that
        // ignores case.
        box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("z"), {QStringLiteral("app.*textSize=[30]")});
        // Has the right class but the number 101, and must still be left out of the list.
        box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("Compat"), {}, QStringLiteral("Class:TavraStyle"), 101);
        box.MakeTheme(QStringLiteral("shipped"), QStringLiteral("Other"), {}, QStringLiteral("Class:ImagePatt"));
        box.MakeFile(QStringLiteral("shipped/Theme/loose.ppref"));
        // Points at a theme that is itself listed, so a link that was followed would raise the
        // count to four.
        box.MakeLink(QStringLiteral("overlay/Theme/Linked"), box.Path(ThemeSandbox::ThemePath(QStringLiteral("shipped"), QStringLiteral("A"))));
    }

    ThemeSandbox box;
};

TEST_F(ThemeMenuTest, ListAndMenuOrderWithTags) {
    TavraThemeMng::LoadThemeFolder();
    // Eight entries lie in the two Theme folders and three of them count.
    ASSERT_EQ(TavraThemeMng::GetThemeCount(), 3);
    EXPECT_EQ(TavraThemeMng::GetThemeNameAtIndex(0), QStringLiteral("A"));
    EXPECT_EQ(TavraThemeMng::GetThemeNameAtIndex(1), QStringLiteral("default"));
    // The order ignores letter case: a plain comparison of character codes would put Z before
    // default.
    EXPECT_EQ(TavraThemeMng::GetThemeNameAtIndex(2), QStringLiteral("Z"));
    // The file is overlay/Theme/Z/style.ppref, so three steps up lead to the library it came from.
    EXPECT_EQ(TavraThemeMng::GetThemeFileAtIndex(2).Parent().Parent().Parent().Name(), QStringLiteral("overlay"));
    EXPECT_EQ(TavraThemeMng::GetThemeIndexForName(QStringLiteral("DEFAULT")), 1);
    EXPECT_EQ(TavraThemeMng::GetThemeIndexForName(QStringLiteral("Compat")), -1);
    // An index outside the list is answered with a null file or an empty name, on either side of
    // the range.
    EXPECT_TRUE(TavraThemeMng::GetThemeFileAtIndex(3).IsNull());
    EXPECT_EQ(TavraThemeMng::GetThemeNameAtIndex(-1), QString());

    MITheme menu;
    menu.Update();
    const std::vector<MenuEntry> list = entries(menu);
    // The menu does not follow the list: default moves to the top under its own caption, a
    // separator follows, and the others keep their order. The tags still hold list positions,
    // hence 1, then 0 and 2.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].caption, QStringLiteral("標準"));
    EXPECT_EQ(list[0].tag, 1);
    EXPECT_EQ(list[1].tag, -2);
    EXPECT_EQ(list[2].caption, QStringLiteral("A"));
    EXPECT_EQ(list[2].tag, 0);
    EXPECT_EQ(list[3].caption, QStringLiteral("Z"));
    EXPECT_EQ(list[3].tag, 2);
    // Nothing applied yet: nothing checked.
    EXPECT_EQ(TavraThemeMng::GetCrThemeIndex(), -1);
    EXPECT_TRUE(checked(menu).isEmpty());

    // Choosing "標準" applies the theme at index 1 and rebuilds the windows.
    CountingApp app;
    EXPECT_EQ(menu.Event_Action(menu.actions()[0]), 0);
    EXPECT_EQ(app.Refreshes, 1);
    EXPECT_EQ(TavraThemeMng::GetCrThemeIndex(), 1);
    EXPECT_EQ(TavraStyleMng::GetStyleName(), QStringLiteral("default"));
    // Emitted by hand in place of opening the menu; by then the mark has to match the theme in
    // use.
    emit menu.aboutToShow();
    EXPECT_EQ(checked(menu), QStringList{QStringLiteral("標準")});
}

TEST_F(ThemeMenuTest, StartUpAppliesTheRememberedThemeElseDefault) {
    MITheme menu;
    // One call does all the start-up work: it scans the folders, fills the menu and applies a
    // theme, so this test calls neither LoadThemeFolder nor Update.
    TavraThemeMng::InitTavraThemeMng(&menu);
    // No preference store in the tests: nothing remembered, so "default".
    EXPECT_EQ(TavraThemeMng::GetCrThemeIndex(), 1);
    // 2 is the text size of default, which proves that its style was loaded and not merely its
    // index noted.
    EXPECT_EQ(TavraStyleMng::GetProp(QStringLiteral("app"), QStringLiteral("textSize"), 2).Int32Value(), 2);
    EXPECT_EQ(entries(menu).size(), 4u);
    EXPECT_EQ(checked(menu), QStringList{QStringLiteral("標準")});
}

TEST_F(ThemeMenuTest, FailuresAreReportedAndKeepTheCurrentTheme) {
    TavraThemeMng::LoadThemeFolder();
    MITheme menu;
    menu.Update();
    // Applied before the counting application exists, so this refresh is not counted and the zero
    // further down belongs to the failures alone.
    ASSERT_EQ(menu.Event_Action(menu.actions()[2]), 0);  // A
    MessageRecorder messages;
    CountingApp app;

    // Z's style file goes bad, then away.
    box.MakeTheme(QStringLiteral("overlay"), QStringLiteral("Z"), {}, QStringLiteral("Class:Other"));
    EXPECT_EQ(menu.Event_Action(menu.actions()[3]), 2);
    ASSERT_TRUE(QFile::remove(box.Path(QStringLiteral("overlay/Theme/Z/style.ppref"))));
    // Two results for two failures: 2 for a file of the wrong kind, 1 for a file that is gone. The
    // messages differ accordingly.
    EXPECT_EQ(menu.Event_Action(menu.actions()[3]), 1);
    ASSERT_EQ(messages.asked.size(), 2u);
    EXPECT_EQ(messages.asked[0].message, QStringLiteral("テーマを適用できません"));
    EXPECT_EQ(messages.asked[0].explanation,
              QStringLiteral("ファイル'Z'の形式が不適切です。ファイルが破損している可能性があります"));
    EXPECT_EQ(messages.asked[1].explanation, QStringLiteral("テーマ'Z'が見つかりません。"));
    EXPECT_EQ(messages.asked[1].action, QStringLiteral("OK"));
    EXPECT_EQ(messages.asked[1].icon, 1);
    // Index, style name and check mark are compared separately, since a failed switch could leave
    // one of them pointing at Z.
    EXPECT_EQ(TavraThemeMng::GetCrThemeIndex(), 0);
    EXPECT_EQ(TavraStyleMng::GetStyleName(), QStringLiteral("A"));
    EXPECT_EQ(checked(menu), QStringList{QStringLiteral("A")});
    EXPECT_EQ(app.Refreshes, 0);
    // The current theme chosen again is read again and refreshes.
    EXPECT_EQ(menu.Event_Action(menu.actions()[2]), 0);
    EXPECT_EQ(app.Refreshes, 1);
    // An index outside the list gives the same result as a theme whose file has vanished.
    EXPECT_EQ(TavraThemeMng::SetTheme(7), 1);
    EXPECT_EQ(TavraThemeMng::SetTheme(-1), 1);
}

TEST(ThemeMenuEmptyTest, NoThemesLeavesStandardWithoutATheme) {
    ThemeSandbox box;
    // Listening before start-up begins, so the single message counted at the end also shows that
    // starting without themes reports nothing.
    MessageRecorder messages;
    MITheme menu;
    TavraThemeMng::InitTavraThemeMng(&menu);
    EXPECT_EQ(TavraThemeMng::GetThemeCount(), 0);
    const std::vector<MenuEntry> list = entries(menu);
    // The standard item and its separator remain even with an empty list, and the tag -1 says that
    // no theme stands behind the item.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].tag, -1);
    EXPECT_EQ(TavraStyleMng::GetStyleName(), QString());
    EXPECT_EQ(menu.Event_Action(menu.actions()[0]), 1);
    ASSERT_EQ(messages.asked.size(), 1u);
    // With no theme to name, the message uses the caption of the menu item.
    EXPECT_EQ(messages.asked[0].explanation, QStringLiteral("テーマ'標準'が見つかりません。"));
}

}  // namespace
