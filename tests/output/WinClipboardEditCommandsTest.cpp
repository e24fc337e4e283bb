// The clipboard window and the table of editing commands: the commands it offers have their
// handlers, each asking the installed factory for the step of its own row (an item array's for
// the chosen member); the others have none. Its share of the enabling pass turns on what it
// offers while the clipboard holds a picture and leaves the others off.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuEnabling.h"
#include "commands/PicEditCommands.h"
#include "output/WinClipboard.h"
#include "support/RecordingEditSteps.h"
#include "tasks/TaskMng.h"
#include "support/ScopedReset.h"

namespace {

MenuItem* CommandItem(const PicEditCommand& command) {
    const QString name = QString::fromLatin1(command.name);
    return command.itemArray ? MenuAccessors::Find(name, 1) : MenuAccessors::Find(name);
}

TEST(WinClipboardEditCommands, TheOfferedCommandsOfTheTableAreBoundToTheirOwnStepsAndEnabledWithAPicture) {
    ScopedReset<&Menu::ResetForTesting> freshMenus;
    FileNew();  // the bar, made now
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecordingEditSteps::MakeCommandMembers(dir.path());
    QImage picture(8, 6, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    QPointer<WinClipboard> w = WinClipboard::Instance();
    w->Timer1()->stop();
    w->UpdateContents();
    int offered = 0;
    {
        auto steps = std::make_shared<RecordingEditSteps>();
        PicEditStepFactory::Scoped scope(steps);
        for (const PicEditCommand& command : PicEditCommands::Rows()) {
            const QString name = QString::fromLatin1(command.name);
            const bool offers = command.OfferedIn(PicEditCommand::ClipboardWindow);
            offered += offers;
            EXPECT_EQ(w->MenuHandlers().Has(name), offers) << command.name;
            if (!offers) continue;
            steps->made.clear();
            w->MenuHandlers().Run(name, command.itemArray ? 1 : -1);
            EXPECT_EQ(steps->made, QStringList{QString::fromLatin1(command.stepClass)}) << command.name;
        }
    }
    EXPECT_GT(offered, 0);
    EXPECT_LT(offered, int(PicEditCommands::Rows().size())) << "the Core Image filters are not the window's";
    MenuEnabling::RunFor(w.data());
    for (const PicEditCommand& command : PicEditCommands::Rows())
        EXPECT_EQ(CommandItem(command)->isEnabled(), command.OfferedIn(PicEditCommand::ClipboardWindow)) << command.name;
    EXPECT_FALSE(w->TM() && w->TM()->WaitingCount() > 0) << "no step was made, so none was posted";
    delete w.data();
    QGuiApplication::clipboard()->clear();
}

}  // namespace
