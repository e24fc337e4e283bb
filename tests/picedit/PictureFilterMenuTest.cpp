// The Filter menu's members: a member shows a file that holds a filter under the file's display
// name and hides (and stays disabled) for every file that holds none; the shipped filters each
// hold a 3 × 3 filter and fill the menu.
#include <gtest/gtest.h>

#include <QDir>
#include <QMenu>

#include "PicEditSettingsSandbox.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "framework/Hook.h"
#include "framework/MenuItem.h"
#include "picedit/PicEditMng.h"
#include "picedit/PicEditOutLink.h"
#include "picedit/PictureFilterMenu.h"
#include "support/ScopedReset.h"

namespace {

class PictureFilterMenuTest : public ::testing::Test, public PicEditSettingsSandbox {
protected:
    ScopedReset<&Menu::ResetForTesting> freshMenus;
};

TEST_F(PictureFilterMenuTest, OnlyFilesThatHoldAFilterShowTheirName) {
    const struct {
        const char* name;
        QByteArray contents;
        bool shown;
    } cases[] = {
        {"ぼかし.txt", "3,9,1,1,1,1,1,1,1,1,1,0,0.000,", true},
        {"大きいぼかし", "5,25,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0,0.000,", true},
        {"zero.txt", "0,1,1,0,0.000,", false},
        {"empty.txt", "", false},
        {"bad.txt", "3,9,1,1,1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* member = new class MPicFilterItem();
        member->SetFolderItem(MakeFile(QString::fromUtf8(c.name), c.contents));
        member->Event_EnableMenu();
        EXPECT_EQ(member->isVisible(), c.shown);
        EXPECT_FALSE(member->isEnabled()) << "enabled only by the front window's share of the pass";
        EXPECT_EQ(bool(member->GetFilter()), c.shown);
        if (c.shown) {
            EXPECT_EQ(member->text(), QString::fromUtf8(c.name));
            EXPECT_EQ(member->GetFilter()->Archive(), QString::fromLatin1(c.contents));
        }
    }
    // A file that cannot be read.
    auto* unreadable = new class MPicFilterItem();
    unreadable->SetFolderItem(FolderItem(Path(QStringLiteral("gone.txt"))));
    unreadable->Event_EnableMenu();
    EXPECT_FALSE(unreadable->isVisible());
    EXPECT_FALSE(unreadable->isEnabled());
    EXPECT_FALSE(unreadable->GetFilter());
}

// A subclass that enables its item in its own event: still off and hidden without a filter.
class EnablingMember : public PictureFilterMenu {
protected:
    void EnableMenu() override { setEnabled(true); }
};

TEST_F(PictureFilterMenuTest, AMemberWithoutAFilterStaysDisabledWhateverItsOwnEventSays) {
    EnablingMember bound;
    bound.SetFolderItem(MakeFile(QStringLiteral("edge.txt"), "3,1,-1,-1,-1,-1,8,-1,-1,-1,-1,0,0.000,"));
    bound.Event_EnableMenu();
    EXPECT_TRUE(bound.isEnabled());
    EXPECT_TRUE(bound.isVisible());
    EnablingMember unbound;
    unbound.SetFolderItem(MakeFile(QStringLiteral("nothing.txt"), "x"));
    unbound.Event_EnableMenu();
    EXPECT_FALSE(unbound.isEnabled());
    EXPECT_FALSE(unbound.isVisible());
    // Binding a bad file after a good one drops the filter.
    bound.SetFolderItem(MakeFile(QStringLiteral("later.txt"), ""));
    bound.Event_EnableMenu();
    EXPECT_FALSE(bound.GetFilter());
    EXPECT_FALSE(bound.isEnabled());
}

// The filters that ship with the program fill the menu; grabbed for a look by eye as
// build/screens/picedit_filter_menu_shipped.png.
TEST_F(PictureFilterMenuTest, TheShippedFiltersFillTheMenu) {
    const FolderItem shipped(QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary"));
    ScopedHook<&PicEditOutLink::SetShippedLibFolderForTesting> scoped(shipped);
    PictureFilterMenu::RegisterMenuClass();
    PicEditMng::InitPicEditMng();
    QStringList names;
    for (MenuItem* item : MenuAccessors::Members(QStringLiteral("MPicFilterItem"))) {
        auto* member = qobject_cast<PictureFilterMenu*>(item);
        ASSERT_TRUE(member) << "the template too is of the filter class once registered";
        member->Event_EnableMenu();
        if (member->Index() == 0) {
            EXPECT_FALSE(member->isVisible()) << "the template holds no filter";
            continue;
        }
        ASSERT_TRUE(member->GetFilter()) << member->text().toStdString();
        EXPECT_EQ(member->GetFilter()->FilterSize(), 3);
        EXPECT_TRUE(member->isVisible());
        names << member->text();
        member->setEnabled(true);  // as a window's share of the pass enables them
    }
    EXPECT_EQ(names.size(), 4);
    for (const char* name : {"ぼかし.txt", "シャープ.txt", "エッジ検出.txt", "エンボス.txt"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;

    QDir().mkpath(QStringLiteral(TAVRA_SCREENS_DIR));
    QMenu* menu = MPicFilter()->SubMenu();
    ASSERT_NE(menu, nullptr);
    menu->ensurePolished();
    menu->adjustSize();
    const QImage shot = menu->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QStringLiteral(TAVRA_SCREENS_DIR "/picedit_filter_menu_shipped.png")));
}

}  // namespace
