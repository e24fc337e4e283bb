// The folder window and the service interfaces: a script item of its tool bar runs through the
// user-scripts service; in the window's whole menu pass every picture command is offered for a
// selected picture, whatever kinds of step the installed factory makes.
#include <QCoreApplication>

#include <memory>
#include <vector>

#include "WinTabFolderViewFixture.h"
#include "commands/MPicMenuItems.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuEnabling.h"
#include "commands/PicEditStepFactory.h"
#include "commands/ScriptService.h"
#include "framework/MenuItem.h"
#include "picedit/PicEditStandardSteps.h"
#include "style/FolderViewerToolBar.h"
#include "support/QuietServices.h"
#include "support/ScopedReset.h"

namespace {

class WinTabFolderViewServices : public WinTabFolderViewFixture {};

TEST_F(WinTabFolderViewServices, AToolBarScriptItemRunsThroughTheScriptService) {
    struct Runner : QuietScripts {
        std::vector<FolderItem> ran;
        void RunToolBarScript(const FolderItem& document) override { ran.push_back(document); }
    };
    auto runner = std::make_shared<Runner>();
    ScriptService::Scoped scoped(runner);
    const FolderItem document = sandbox.MakeFile(QStringLiteral("tool/Run.ppref"), "!Format=[PlanePrefs]\n");
    ASSERT_NE(window->MToolbar(), nullptr);
    emit window->MToolbar()->ScriptSelected(document);
    EXPECT_EQ(runner->ran, std::vector<FolderItem>({document}));
}

TEST_F(WinTabFolderViewServices, EveryPictureCommandIsOfferedForASelectedPicture) {
    ScopedReset<&Menu::ResetForTesting> freshMenus;
    Menu::Install();
    // The editing module's factory alone: the kinds of step it makes do not decide what is offered.
    PicEditStepFactory::Scoped program(std::make_shared<PicEditStandardSteps>());
    (new class MPicPluginItem())->SetPluginFile(sandbox.MakeFolder(QStringLiteral("plugins/Sepia")));
    const TavraFolderPtr folder = MakePictureFolder(QStringLiteral("pics"), 2);
    ASSERT_TRUE(viewer->Open(folder));
    viewer->Folder()->SetSelect(1, true);
    MenuEnabling::RunFor(window);
    const MenuBar* bar = Menu::Install();
    ASSERT_TRUE(bar);
    const auto enabled = [](const char* name) { return MenuAccessors::Find(QString::fromLatin1(name))->isEnabled(); };
    for (const char* offered :
         {"MPicRefH", "MPicRefV", "MPicTurnL", "MPicTurnR", "MPicRotateWithAngle", "MPicResize", "MPicColorHSV",
          "MPicFilterEdit", "MPicCustomCIHSVAdjust", "MPicCIColorControls", "MPicCIExposureAdjust", "MPicCIGammaAdjust",
          "MPicCIGaussianBlur", "MPicCIUnsharpMask", "MPicCINoiseReduction", "MPicCIMotionBlur", "MPicCIZoomBlur",
          "MPicCICrystallize", "MPicCIBloom", "MPicCIGloom", "MPicCIEdgeWork", "MPicCIEdges", "MPicCIPixellate",
          "MPicCIPointillize", "MPicCIKaleidoscope", "MPicCITriangleTitle"})
        EXPECT_TRUE(enabled(offered)) << offered;
    ASSERT_TRUE(MenuAccessors::Find(QStringLiteral("MPicPluginItem"), 1));
    EXPECT_TRUE(MenuAccessors::Find(QStringLiteral("MPicPluginItem"), 1)->isEnabled()) << "the plug-in member";
}

}  // namespace
