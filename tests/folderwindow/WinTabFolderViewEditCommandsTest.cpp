// The folder window binds every command of the table of editing commands: each has its handler,
// and the handler asks the installed factory for the step of its own row (an item array's for the
// chosen member).
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/PicEditCommands.h"
#include "commands/PicEditStepFactory.h"
#include "folderwindow/WinTabFolderView.h"
#include "support/RecordingEditSteps.h"
#include "support/ScopedReset.h"

TEST(WinTabFolderViewEditCommands, EveryCommandOfTheTableIsBoundToItsOwnStep) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A fresh program bar for the members, taken out again after the test.
    ScopedReset<&Menu::ResetForTesting> freshMenus;
    FileNew();  // the bar, made now
    RecordingEditSteps::MakeCommandMembers(dir.path());
    auto steps = std::make_shared<RecordingEditSteps>();
    PicEditStepFactory::Scoped scope(steps);
    WinTabFolderView window;
    window.Build();
    for (const PicEditCommand& command : PicEditCommands::Rows()) {
        const QString name = QString::fromLatin1(command.name);
        const bool offered = command.OfferedIn(PicEditCommand::FolderWindow);
        EXPECT_EQ(window.MenuHandlers().Has(name), offered) << command.name;
        if (!offered) continue;
        steps->made.clear();
        // No viewer: the step is asked for, and nothing is posted.
        EXPECT_FALSE(window.MenuHandlers().Run(name, command.itemArray ? 1 : -1)) << command.name;
        EXPECT_EQ(steps->made, QStringList{QString::fromLatin1(command.stepClass)}) << command.name;
    }
}
