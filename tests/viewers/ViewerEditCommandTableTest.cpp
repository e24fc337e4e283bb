// The folder window's enabling pass and the table of editing commands: while the selection holds
// a picture the batch edits write back, every command of the table the folder window offers is
// on (of an item array, its bound members), and none while it holds no picture.
#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

#include "ViewersTestSupport.h"
#include "commands/MPicMenuItems.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuEnabling.h"
#include "commands/PicEditCommands.h"
#include "framework/MenuItem.h"
#include "picedit/PictureFilterMenu.h"
#include "viewers/ViewerMenus.h"
#include "viewers/ViewerOFIMenu.h"
#include "support/ScopedReset.h"

namespace {

class ViewerEditCommandTableTest : public ::testing::Test {
protected:
    ViewerEditCommandTableTest() { QApplication::clipboard()->clear(); }
    ViewerXdgSandbox box;
    ScopedRecordingWindows windows;
    ScopedReset<&Menu::ResetForTesting, &TavraViewersMng::ResetMenusForTesting> freshMenus;
};

// Each command of the table in the state the pass left it: the item, or member 1 of an array.
bool CommandOn(const PicEditCommand& command) {
    const QString name = QString::fromLatin1(command.name);
    return (command.itemArray ? MenuAccessors::Find(name, 1) : MenuAccessors::Find(name))->isEnabled();
}

TEST_F(ViewerEditCommandTableTest, ThePassEnablesEveryCommandOfTheTableTheFolderWindowOffers) {
    (new class MPicFilterItem())->SetFolderItem(box.MakeFile(QStringLiteral("my filter"), "3,1,0,0,0,0,1,0,0,0,0,0,0.000,"));
    (new class MPicPluginItem())->SetPluginFile(box.MakeFolder(QStringLiteral("plug-in")));
    const struct {
        const char* folder;
        const char* file;
        bool editing;
    } cases[] = {{"pictures", "a.png", true}, {"texts", "a.txt", false}};
    for (const auto& c : cases) {
        box.MakeFolder(QString::fromLatin1(c.folder));
        box.MakeFile(QString::fromLatin1(c.folder) + QLatin1Char('/') + QString::fromLatin1(c.file), "x");
        const ViewerInterfacePtr viewer = ViewerInterface::New();
        ASSERT_TRUE(viewer->Open(TavraFolderMng::NewTavraFolderForMainView(box.Item(QString::fromLatin1(c.folder)))));
        viewer->SelectAtNum(1, true, false);
        MenuEnabling::ResetItems(*Menu::Install());
        ViewerOptionalFuncsInterface::ViewerOFI_SetMenu(viewer);
        int offered = 0;
        for (const PicEditCommand& command : PicEditCommands::Rows()) {
            if (!command.OfferedIn(PicEditCommand::FolderWindow)) continue;
            ++offered;
            // The custom filter's item is on by itself in every pass.
            if (QLatin1String(command.name) == QLatin1String("MPicFilterEdit")) continue;
            EXPECT_EQ(CommandOn(command), c.editing) << c.folder << " " << command.name;
        }
        EXPECT_EQ(offered, int(PicEditCommands::Rows().size())) << "the folder window offers every command";
    }
}

}  // namespace
