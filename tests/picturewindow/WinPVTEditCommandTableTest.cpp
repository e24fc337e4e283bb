// The picture window and the table of editing commands: every command of the table has its
// handler, which asks the installed factory for the step of its own row (an item array's for the
// chosen member), and the window's share of the enabling pass turns every one on while a picture
// is shown (of an item array, its members).
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "WinPVTFixture.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuEnabling.h"
#include "commands/PicEditCommands.h"
#include "support/RecordingEditSteps.h"
#include "support/ScopedReset.h"

namespace {

class WinPVTEditCommandTableTest : public WinPVTFixture {
protected:
    void SetUp() override {
        WinPVTFixture::SetUp();
        m_previousApp = MenuEnabling::SetApplicationEnablingHandler({});
        Menu::Install();
    }
    void TearDown() override {
        WinPVTFixture::TearDown();
        MenuEnabling::SetApplicationEnablingHandler(std::move(m_previousApp));
    }

private:
    std::function<void()> m_previousApp;
    ScopedReset<&Menu::ResetForTesting> m_freshMenus;
};

MenuItem* CommandItem(const PicEditCommand& command) {
    const QString name = QString::fromLatin1(command.name);
    return command.itemArray ? MenuAccessors::Find(name, 1) : MenuAccessors::Find(name);
}

TEST_F(WinPVTEditCommandTableTest, EveryCommandOfTheTableIsBoundToItsOwnStepAndEnabledWithAPicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecordingEditSteps::MakeCommandMembers(dir.path());
    WinPVT& w = NewWindow();
    AddPlain(w, 4, 3);
    {
        auto steps = std::make_shared<RecordingEditSteps>();
        PicEditStepFactory::Scoped scope(steps);
        for (const PicEditCommand& command : PicEditCommands::Rows()) {
            const QString name = QString::fromLatin1(command.name);
            const bool offered = command.OfferedIn(PicEditCommand::PictureWindow);
            EXPECT_EQ(w.MenuHandlers().Has(name), offered) << command.name;
            if (!offered) continue;
            steps->made.clear();
            // No step is made: nothing is posted, and the command counts as handled.
            EXPECT_TRUE(w.MenuHandlers().Run(name, command.itemArray ? 1 : -1)) << command.name;
            EXPECT_EQ(steps->made, QStringList{QString::fromLatin1(command.stepClass)}) << command.name;
        }
    }
    MenuEnabling::RunFor(&w);
    for (const PicEditCommand& command : PicEditCommands::Rows())
        EXPECT_EQ(CommandItem(command)->isEnabled(), command.OfferedIn(PicEditCommand::PictureWindow)) << command.name;
}

}  // namespace
