// The application's share of the menu-enabling pass (the developer items with Option held, the
// items it switches on and hides, the file-information check) and the File menu's label items.
#include <QIcon>
#include <QImage>
#include <QWidget>

#include "AppTestSupport.h"
#include "foundation/MacSysInfoMng.h"
#include "framework/InputState.h"
#include "framework/MenuItem.h"
#include "platform/WindowOrder.h"
#include "settings/AppPref.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuEnabling.h"
#include "viewers/ViewersTestSupport.h"
#include "commands/FileInfoService.h"
#include "support/ScopedReset.h"

namespace {

// Runs the menu-enabling pass against a real application object and reads the results back from
// the shared menu items, then does the same for the File menu's label items. Each test first sets
// the state the pass depends on (modifier keys, the file-information flag, the window order),
// calls the pass, and only then checks the items, since a state change alone is not expected to
// show in them. The fixture's members are built in the order declared and torn down in reverse, so
// the sandbox is in place before the application starts and outlives it.
class AppMenuEnablingTest : public ::testing::Test {
protected:
    ViewerXdgSandbox box;
    ScopedApp app;
    ScopedFakeInputState keys;
    ScopedReset<&WindowOrder::ResetForTesting> freshOrder;
};

TEST_F(AppMenuEnablingTest, DeveloperItemsShowOnlyWhileOptionIsDown) {
    // The third round, with Option down again, proves that hiding is reversible: items hidden by
    // the second pass must come back both visible and enabled.
    for (const bool option : {true, false, true}) {
        SCOPED_TRACE(option ? "Option down" : "Option up");
        keys.SetModifiers(option ? Qt::AltModifier : Qt::NoModifier);
        MenuEnabling::RunFor(nullptr);
        for (MenuItem* item : {OptionDebugMenutitle(), OptionOpenSandbox(), ShowMemWin(), ShowLog(), ShowCashView(),
                               OptionTavraScript()})
            EXPECT_EQ(item->isVisible(), option) << item->Name().toStdString();
        // A hidden action reads as disabled; shown, the pass has switched them on.
        for (MenuItem* item : {OptionOpenSandbox(), ShowMemWin(), ShowLog(), ShowCashView(), OptionTavraScript()})
            EXPECT_EQ(item->isEnabled(), option) << item->Name().toStdString();
    }
}

TEST_F(AppMenuEnablingTest, ThePassEnablesHidesAndChecksItsItems) {
    FileInfoService::Current()->SetVisible(true);
    MenuEnabling::RunFor(nullptr);
    // A braced list in a range-for needs one element type, so accessors that return a more
    // specific pointer are cast to MenuItem*.
    for (MenuItem* item : {static_cast<MenuItem*>(FileNew()), static_cast<MenuItem*>(MAppPref()), FileNewPick(),
                           static_cast<MenuItem*>(FileQuit()), FilePaper(), EditClipBoard(), ViewGoHome(),
                           ViewGoFolder(), ViewPickupFolder(), ViewFavoriteFolder(), ViewDesktop(), ViewComputer(),
                           ViewGoTrash(), SlidePrefe(), OptionOpenTavraLib()})
        EXPECT_TRUE(item->isEnabled()) << item->Name().toStdString();
    for (MenuItem* item : {ViewCustomiseToolBar(), static_cast<MenuItem*>(MPicColorHSV()), MPicFilter(),
                           MPicCITriangleTitle(), MPicCIMotionBlur()})
        EXPECT_FALSE(item->isVisible()) << item->Name().toStdString();
    EXPECT_TRUE(FileInfo()->isChecked());
    EXPECT_FALSE(WindowShowAll()->isEnabled()) << "no window open";

    FileInfoService::Current()->SetVisible(false);
    QWidget window;
    // The window is never shown; its entry in the window order is enough to enable the item.
    WindowOrder::BringToFront(&window);
    MenuEnabling::RunFor(nullptr);
    EXPECT_FALSE(FileInfo()->isChecked());
    EXPECT_TRUE(WindowShowAll()->isEnabled());
    // The window is a local and is destroyed before the fixture's reset runs, so it leaves the
    // order here.
    WindowOrder::Remove(&window);
}

TEST_F(AppMenuEnablingTest, LabelItemsTakeTheLabelNamesAndColourCircles) {
    // Index 0 is read before the labels are filled in, because InitLabelMenu must leave its text
    // alone.
    const QString none = FileLabelItem(0)->text();
    app->InitLabelMenu();
    EXPECT_EQ(FileLabelItem(0)->text(), none);
    for (int32_t i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(FileLabelItem(i)->text(), MacSysInfoMng::MacSys_GetLabelStrAtIndex(i));
        // ARGB32 keeps alpha separate from unpremultiplied colour, so the pixel checks below can
        // compare each directly.
        const QImage icon = FileLabelItem(i)->icon().pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(icon.isNull());
        // The centre has the label's colour; the corners are transparent.
        EXPECT_EQ(QColor(icon.pixel(8, 8)).rgb(), MacSysInfoMng::MacSys_GetLabelColorAtIndex(i).ToQColor().rgb());
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    }
}

}  // namespace
