// The service interfaces the windows call upward: the registry answers what is installed; an
// interface with answers of its own (the history, the quick preview, the file information, the
// step factory) gives them while none is, one without ends the process when asked for while none
// is; the tests' quiet services answer neutrally; a tool-bar script runs the item the tool bar's
// factory makes, which an installed runner replaces.
#include <QApplication>
#include <QStringList>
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
#include "support/LogRows.h"
#include "support/MessageRecorder.h"
#include "support/QuietServices.h"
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

class RecordingHistory : public HistorySearchService {
public:
    QStringList added;
    void Add(const FolderItem& folder) override { added << folder.NativePath(); }
};

TEST_F(ServicesTest, AnInterfaceWithItsOwnAnswersGivesThemUntilOneIsInstalledAndAfterwards) {
    ASSERT_FALSE(HistorySearchService::IsInstalled());
    const std::shared_ptr<HistorySearchService> own = HistorySearchService::Current();
    ASSERT_TRUE(own);
    EXPECT_EQ(HistorySearchService::Current(), own) << "its own object is made once";

    auto recorder = std::make_shared<RecordingHistory>();
    {
        HistorySearchService::Scoped scoped(recorder);
        EXPECT_TRUE(HistorySearchService::IsInstalled());
        EXPECT_EQ(HistorySearchService::Current(), recorder);
        HistorySearchService::Current()->Add(MakeFolder(QStringLiteral("a")));
        EXPECT_EQ(recorder->added, QStringList({Item(QStringLiteral("a")).NativePath()}));
        // A nested install hands back the one before it.
        auto second = std::make_shared<RecordingHistory>();
        EXPECT_EQ(HistorySearchService::Install(second), recorder);
        EXPECT_EQ(HistorySearchService::Install(recorder), second);
    }
    EXPECT_FALSE(HistorySearchService::IsInstalled());
    EXPECT_NE(HistorySearchService::Current(), recorder);

    // Null takes the implementation out (the answer is the one it replaced): the own answers again.
    HistorySearchService::Install(recorder);
    EXPECT_EQ(HistorySearchService::Install(nullptr), recorder);
    EXPECT_FALSE(HistorySearchService::IsInstalled());
    ASSERT_TRUE(HistorySearchService::Current());
    EXPECT_NE(HistorySearchService::Current(), recorder);
}

TEST_F(ServicesTest, AnInterfaceWithoutItsOwnAnswersIsOnlyEverWhatWasInstalled) {
    ASSERT_FALSE(RenamerService::IsInstalled());
    auto recorder = std::make_shared<RecordingRenamer>();
    {
        RenamerService::Scoped scoped(recorder);
        EXPECT_TRUE(RenamerService::IsInstalled());
        EXPECT_EQ(RenamerService::Current(), recorder);
        RenamerService::Current()->OpenFileListWindow({Item(QStringLiteral("a.jpg"))});
        EXPECT_EQ(recorder->files, std::vector<FolderItem>({Item(QStringLiteral("a.jpg"))}));
        auto second = std::make_shared<RecordingRenamer>();
        EXPECT_EQ(RenamerService::Install(second), recorder);
        EXPECT_EQ(RenamerService::Install(recorder), second);
    }
    EXPECT_FALSE(RenamerService::IsInstalled()) << "the scope put nothing back";
    EXPECT_EQ(RenamerService::Install(recorder), nullptr) << "nothing was installed before";
    EXPECT_EQ(RenamerService::Install(nullptr), recorder);
    EXPECT_FALSE(RenamerService::IsInstalled());
}

// Asking for an interface that has no answers of its own while none is installed is a fault of
// the caller: the process ends naming the interface, rather than anything running in its place.
TEST_F(ServicesTest, AskingForAnUninstalledInterfaceWithoutItsOwnAnswersEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_FALSE(RenamerService::IsInstalled());
    EXPECT_DEATH(RenamerService::Current(), "RenamerService: no implementation installed");
    EXPECT_DEATH(OutputService::Current(), "OutputService: no implementation installed");
    EXPECT_DEATH(PictureWindowService::Current(), "PictureWindowService: no implementation installed");
}

// The quiet implementations of the tests, installed together, answer every call neutrally: no
// window, no message box, no printer, no cancel, no pending work.
TEST_F(ServicesTest, TheQuietServicesShowNothingAndAnswerNeutrally) {
    const FolderItem picture = MakeFile(QStringLiteral("p.jpg"), "x");
    const TavraFolderPtr folder = std::make_shared<TavraFolder>(Root());
    MessageRecorder messages;
    {
        QuietServices quiet;
        PictureWindowService::Current()->OpenPictures({picture});
        SlideShowService::Current()->OpenSlideshowWithTavraFolder(folder);
        OutputService::Current()->ExportPictures({picture}, nullptr);
        OutputService::Current()->PrintImgFiles(FList(picture));
        EXPECT_EQ(OutputService::Current()->GetPrinter(nullptr), nullptr);
        RenamerService::Current()->OpenFileListWindow({picture});
        ScriptService::Current()->ShowScriptWindow();
        PreferencesService::Current()->ShowAppPref();
        FeedbackService::Current()->ShowAbout();
        DevToolsService::Current()->ShowDebugSandBox();
        PicEditMenuService::Current()->CreateNewPlugin();
        ItemOpeningService::Current()->OpenFromMenu(picture);
        EXPECT_FALSE(PictureWindowService::Current()->CancelCloseForQuit());
        EXPECT_TRUE(PictureWindowService::Current()->PendingWork().empty());
        EXPECT_TRUE(PictureWindowService::Current()->Opened().files.empty());
        EXPECT_FALSE(PictureWindowService::Current()->Opened().anyWindow);
        EXPECT_EQ(ServicesShownWindows(), 0) << "no window";
    }
    EXPECT_TRUE(messages.Requests().empty()) << "no message box";
    for (bool installed : {PictureWindowService::IsInstalled(), OutputService::IsInstalled(), FeedbackService::IsInstalled(),
                           ScriptService::IsInstalled(), PicEditMenuService::IsInstalled()})
        EXPECT_FALSE(installed) << "the scope takes them out again";
}

TEST_F(ServicesTest, TheStepFactoryItselfMakesNoStep) {
    const std::shared_ptr<PicEditStepFactory> factory = PicEditStepFactory::Current();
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

TEST_F(ServicesTest, AToolBarScriptRunsThroughTheInstalledScriptService) {
    const FolderItem document = MakeFile(
        QStringLiteral("s.ppref"), "!Format=[PlanePrefs]\n!DocumentName=[Class:ToolBarScript]\n!DocumentVersion=[100]\n%\n%\n%\n");
    MessageRecorder messages;
    ScriptService::Scoped quiet(std::make_shared<QuietScripts>());
    struct Runner : QuietScripts {
        std::vector<FolderItem> ran;
        void RunToolBarScript(const FolderItem& given) override { ran.push_back(given); }
    };
    auto runner = std::make_shared<Runner>();
    {
        ScriptService::Scoped scoped(runner);
        ScriptService::Current()->RunToolBarScript(document);
    }
    EXPECT_EQ(runner->ran, std::vector<FolderItem>({document}));
    ScriptService::Current()->RunToolBarScript(document);
    EXPECT_EQ(runner->ran.size(), 1u) << "the previous service is back after the scope";
    EXPECT_TRUE(messages.Requests().empty());
}

}  // namespace
