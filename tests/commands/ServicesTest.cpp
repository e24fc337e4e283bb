// The service interfaces the windows call upward: the registry answers the default until an
// implementation is installed and puts the default back; every default shows nothing (no window,
// no message box) and logs that its subsystem is not built; the user-scripts default refuses a
// tool-bar script with its message, which an installed runner replaces.
#include <QApplication>
#include <QWidget>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "commands/DevToolsService.h"
#include "framework/MenuItem.h"
#include "commands/FeedbackService.h"
#include "commands/FileInfoService.h"
#include "commands/HistorySearchService.h"
#include "commands/ItemOpeningService.h"
#include "commands/OutputService.h"
#include "commands/PrinterGraphics.h"
#include "commands/PicEditMenuService.h"
#include "commands/PicEditStepFactory.h"
#include "commands/PictureWindowService.h"
#include "commands/PreferencesService.h"
#include "commands/QuickLookService.h"
#include "commands/RenamerService.h"
#include "commands/ScriptService.h"
#include "commands/SlideShowService.h"
#include "foundation/WinTavraLog.h"
#include "model/TavraFolder.h"
#include "style/ToolBarScript.h"
#include "support/LogRows.h"
#include "support/MessageRecorder.h"
#include "support/Sandbox.h"

namespace {

class ServicesTest : public ::testing::Test, public Sandbox {};

// The top-level windows shown, the debug log's aside.
int ServicesShownWindows() {
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) shown += w->isVisible() && !qobject_cast<WinTavraLog*>(w);
    return shown;
}

class RecordingRenamer : public RenamerService {
public:
    std::vector<FolderItem> files;
    void OpenFileListWindow(const std::vector<FolderItem>& given) override { files = given; }
};

TEST_F(ServicesTest, TheRegistryAnswersTheDefaultUntilOneIsInstalledAndPutsItBack) {
    ASSERT_FALSE(RenamerService::IsInstalled());
    const std::shared_ptr<RenamerService> first = RenamerService::Current();
    EXPECT_EQ(RenamerService::Current(), first) << "the default is made once";

    auto recorder = std::make_shared<RecordingRenamer>();
    {
        RenamerService::Scoped scoped(recorder);
        EXPECT_TRUE(RenamerService::IsInstalled());
        EXPECT_EQ(RenamerService::Current(), recorder);
        RenamerService::Current()->OpenFileListWindow({Item(QStringLiteral("a.jpg"))});
        EXPECT_EQ(recorder->files, std::vector<FolderItem>({Item(QStringLiteral("a.jpg"))}));
        // A nested install hands back the one before it.
        auto second = std::make_shared<RecordingRenamer>();
        EXPECT_EQ(RenamerService::Install(second), recorder);
        EXPECT_EQ(RenamerService::Install(recorder), second);
    }
    EXPECT_FALSE(RenamerService::IsInstalled());
    EXPECT_NE(RenamerService::Current(), recorder);

    // Null puts the default back; the answer is the implementation it replaced.
    RenamerService::Install(recorder);
    EXPECT_EQ(RenamerService::Install(nullptr), recorder);
    EXPECT_FALSE(RenamerService::IsInstalled());
}

TEST_F(ServicesTest, EveryDefaultShowsNothingAndLogsThatItsSubsystemIsNotBuilt) {
    const FolderItem picture = MakeFile(QStringLiteral("p.jpg"), "x");
    const TavraFolderPtr folder = std::make_shared<TavraFolder>(Root());
    struct Case {
        const char* what;
        const char* sender;
        const char* row;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"open pictures", "TavraViewersMng", "PVT_TOpenImgOnDef は未実装です",
         [&] { PictureWindowService::Current()->OpenPictures({picture}); }},
        {"slide show", "SlideShowMng", "SlideMng_OpenSlideshowWithTavraFolder は未実装です",
         [&] { SlideShowService::Current()->OpenSlideshowWithTavraFolder(folder); }},
        {"slide settings", "App:Menu", "SlideShowMng.SlideMng_OpenPrefEditor は未実装です",
         [] { SlideShowService::Current()->OpenPrefEditor(); }},
        {"export", "App:Menu", "ImgFormatExchanger は未実装です",
         [&] { OutputService::Current()->ExportPictures({picture}, nullptr); }},
        {"web gallery", "App:Menu", "TTavraFolderHTMLPage は未実装です",
         [&] { OutputService::Current()->CreateWebGallery(folder); }},
        {"print folder", "App:Menu", "tavraPrintingMng.PrintTavraFolder は未実装です",
         [&] { OutputService::Current()->PrintTavraFolder(folder); }},
        {"print files", "App:Menu", "tavraPrintingMng.PrintImgFiles は未実装です",
         [&] { OutputService::Current()->PrintImgFiles(FList(picture)); }},
        {"page setup", "App:Menu", "tavraPrintingMng.OpenPrinterSetup は未実装です",
         [] { OutputService::Current()->OpenPrinterSetup(); }},
        {"clipboard", "App:Menu", "WinClipboard は未実装です", [] { OutputService::Current()->ShowClipboard(); }},
        {"print dialog", "App:Menu", "tavraPrintingMng.GetPrinter は未実装です",
         [] { EXPECT_EQ(OutputService::Current()->GetPrinter(nullptr), nullptr); }},
        {"search folder", "HistorySearch", "TavraSpotlightFolder は未実装です",
         [] { EXPECT_FALSE(HistorySearchService::Current()->NewSearchFolder(QStringLiteral("cat"))); }},
        {"renamer", "Renamer", "WinRenamerFileList は未実装です",
         [&] { RenamerService::Current()->OpenFileListWindow({picture}); }},
        {"script window", "App:Menu", "TavraScriptWindow は未実装です", [] { ScriptService::Current()->ShowScriptWindow(); }},
        {"preferences", "App:Menu", "WinAppPref は未実装です", [] { PreferencesService::Current()->ShowAppPref(); }},
        {"about", "App:Menu", "WinAboutTavra は未実装です", [] { FeedbackService::Current()->ShowAbout(); }},
        {"first run", "App:Menu", "WinAboutFirst は未実装です", [] { FeedbackService::Current()->ShowFirstRun(400); }},
        {"comment", "App:Menu", "TavraSystemReport.OpenCommentWindow は未実装です",
         [] { FeedbackService::Current()->OpenCommentWindow(); }},
        {"version check", "App:Menu", "VerCheckMng.CheckNow は未実装です", [] { FeedbackService::Current()->CheckVersionNow(); }},
        {"developer hub", "App:Menu", "WinDebugSandBox は未実装です", [] { DevToolsService::Current()->ShowDebugSandBox(); }},
        {"object monitor", "App:Menu", "WinMemChecker は未実装です", [] { DevToolsService::Current()->ShowMemChecker(); }},
        {"new plug-in", "App:Menu", "TSGraphicsPluginMng.CreateNewPlugin は未実装です",
         [] { PicEditMenuService::Current()->CreateNewPlugin(); }},
        {"edit plug-in", "App:Menu", "TSGraphicsPluginMng.OpenPlugInToEdit は未実装です",
         [] { PicEditMenuService::Current()->OpenPlugInToEdit(); }},
        {"menu entry", "App:Menu", "TavraViewersMng.OpenFolderItem は未実装です",
         [&] { ItemOpeningService::Current()->OpenFromMenu(picture); }},
    };
    MessageRecorder messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogRows log;
        c.call();
        EXPECT_TRUE(log.Rows(QString::fromLatin1(c.sender)).contains(QString::fromUtf8(c.row)))
            << log.Rows(QString::fromLatin1(c.sender)).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ServicesShownWindows(), 0) << "no window";
    }
    EXPECT_TRUE(messages.Requests().empty()) << "no message box";
    EXPECT_FALSE(PictureWindowService::Current()->CancelCloseForQuit());
    EXPECT_TRUE(PictureWindowService::Current()->Opened().files.empty());
    EXPECT_FALSE(PictureWindowService::Current()->Opened().anyWindow);
}

TEST_F(ServicesTest, TheDefaultEditingStepsOfferAndMakeNothing) {
    const std::shared_ptr<PicEditStepFactory> factory = PicEditStepFactory::Current();
    using Kind = PicEditStepFactory::Kind;
    for (Kind kind : {Kind::Reflect, Kind::Turn, Kind::Rotate, Kind::Resize, Kind::ChangeColor, Kind::Filter, Kind::Plugin,
                      Kind::CoreImage})
        EXPECT_FALSE(factory->Offers(kind)) << int(kind);
    EXPECT_FALSE(factory->MakeReflect(true, false));
    EXPECT_FALSE(factory->MakeTurn(true));
    EXPECT_FALSE(factory->MakeRotate());
    EXPECT_FALSE(factory->MakeResizer());
    EXPECT_FALSE(factory->MakeChangeColor());
    EXPECT_FALSE(factory->MakeFilter(nullptr));
    MenuItem member;
    EXPECT_FALSE(factory->MakeFilter(&member));
    EXPECT_FALSE(factory->MakeExecuteImgPlugin(nullptr));
    EXPECT_FALSE(factory->MakeCoreImageStep(QStringLiteral("ZuCIGaussianBlur"), nullptr));
}

TEST_F(ServicesTest, TheDefaultsKeepTheirStateAsTheWindowsExpectIt) {
    // The history: newest first, one entry per exact path; the Go window chooses nothing.
    HistorySearchService history;
    history.Add(MakeFolder(QStringLiteral("a")));
    history.Add(MakeFolder(QStringLiteral("b")));
    history.Add(MakeFolder(QStringLiteral("a")));
    history.Add(FolderItem());
    ASSERT_EQ(history.Count(), 2);
    EXPECT_EQ(history.GetPathAtIndex(0), Item(QStringLiteral("a")).NativePath());
    EXPECT_EQ(history.GetPathAtIndex(1), Item(QStringLiteral("b")).NativePath());
    EXPECT_TRUE(history.GetPathAtIndex(2).isEmpty());
    EXPECT_TRUE(history.OpenSelector(QStringLiteral("a"), nullptr).IsNull());
    EXPECT_FALSE(history.SetSearchKeyword(std::make_shared<TavraFolder>(Root()), QStringLiteral("x")));

    // The quick preview: shows an existing file only, one at a time.
    QuickLookService quickLook;
    quickLook.Show(Item(QStringLiteral("gone.jpg")));
    EXPECT_FALSE(quickLook.IsShown());
    const FolderItem shown = MakeFile(QStringLiteral("s.jpg"), "x");
    quickLook.Show(shown);
    EXPECT_TRUE(quickLook.IsShown());
    EXPECT_EQ(quickLook.ShownItem(), shown);
    quickLook.Hide();
    EXPECT_FALSE(quickLook.IsShown());
    EXPECT_TRUE(quickLook.ShownItem().IsNull());

    // The file information window's target is kept.
    FileInfoService fileInfo;
    EXPECT_FALSE(fileInfo.Target());
    const TavraFilePtr target = std::make_shared<TavraFile>(shown);
    fileInfo.SetTarget(target);
    EXPECT_EQ(fileInfo.Target(), target);
}

TEST_F(ServicesTest, AToolBarScriptRunsTheItemTheToolBarFactoryMakes) {
    const FolderItem document = MakeFile(
        QStringLiteral("s.ppref"), "!Format=[PlanePrefs]\n!DocumentName=[Class:ToolBarScript]\n!DocumentVersion=[100]\n%\n%\n%\n");
    MessageRecorder messages;
    // No factory: nothing runs and nothing is shown.
    const ToolBarScriptIF::Factory previous = ToolBarScriptIF::SetFactory({});
    ScriptService::Current()->RunToolBarScript(document);
    EXPECT_TRUE(messages.Requests().empty());

    struct Item : ToolBarScriptIF {
        std::vector<FolderItem>* executed;
        FolderItem document;
        void Execute() override { executed->push_back(document); }
        bool IsExecutable() const override { return true; }
    };
    std::vector<FolderItem> executed;
    ToolBarScriptIF::SetFactory([&executed](const FolderItem& given) {
        auto item = std::make_unique<Item>();
        item->executed = &executed;
        item->document = given;
        return item;
    });
    ScriptService::Current()->RunToolBarScript(document);
    EXPECT_EQ(executed, std::vector<FolderItem>({document}));

    struct Runner : ScriptService {
        std::vector<FolderItem> ran;
        void RunToolBarScript(const FolderItem& given) override { ran.push_back(given); }
    };
    auto runner = std::make_shared<Runner>();
    {
        ScriptService::Scoped scoped(runner);
        ScriptService::Current()->RunToolBarScript(document);
    }
    EXPECT_EQ(runner->ran, std::vector<FolderItem>({document}));
    EXPECT_EQ(executed.size(), 1u) << "an installed service replaces the default";
    ToolBarScriptIF::SetFactory(previous);
}

}  // namespace
