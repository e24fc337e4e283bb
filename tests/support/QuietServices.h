#pragma once
// Service implementations that do nothing, for tests: each method answers the neutral result (no
// window, no picture, no printer, no cancel, no pending work). A test's own fake derives from one
// and overrides what it records; QuietServices installs one of each while it lives (the previous
// ones come back after), for tests that open windows without caring what they ask upward. The
// application installs the real ones at start-up; with none installed, asking for an interface
// without its own object is a fault (commands/Service.h). Main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "commands/DevToolsService.h"
#include "commands/FeedbackService.h"
#include "commands/ItemOpeningService.h"
#include "commands/OutputService.h"
#include "commands/PicEditMenuService.h"
#include "commands/PictureWindowService.h"
#include "commands/PreferencesService.h"
#include "commands/PrinterGraphics.h"
#include "commands/RenamerService.h"
#include "commands/ScriptService.h"
#include "commands/SlideShowService.h"

struct QuietPictureWindows : PictureWindowService {
    void OpenPictures(const std::vector<FolderItem>&) override {}
    OpenedPictures Opened() const override { return {}; }
    bool CancelCloseForQuit() override { return false; }
    std::vector<std::shared_ptr<TaskMng>> PendingWork() const override { return {}; }
};

struct QuietItemOpening : ItemOpeningService {
    void OpenFromMenu(const FolderItem&) override {}
};

struct QuietOutput : OutputService {
    void ExportPictures(const std::vector<FolderItem>&, QWidget*) override {}
    void CreateWebGallery(const TavraFolderPtr&) override {}
    void PrintTavraFolder(const TavraFolderPtr&) override {}
    void PrintImgFiles(const FList&) override {}
    void OpenPrinterSetup() override {}
    void ShowClipboard() override {}
    std::unique_ptr<PrinterGraphics> GetPrinter(QWidget*) override { return nullptr; }
};

struct QuietSlideShow : SlideShowService {
    void OpenSlideshowWithTavraFolder(const TavraFolderPtr&) override {}
    void OpenPrefEditor() override {}
};

struct QuietRenamer : RenamerService {
    void OpenFileListWindow(const std::vector<FolderItem>&) override {}
};

struct QuietScripts : ScriptService {
    void ShowScriptWindow() override {}
    void RunToolBarScript(const FolderItem&) override {}
};

struct QuietPicEditMenus : PicEditMenuService {
    void UpdateMenus() override {}
    void CreateNewPlugin() override {}
    void OpenPlugInToEdit() override {}
};

struct QuietPreferences : PreferencesService {
    void ShowAppPref() override {}
};

struct QuietFeedback : FeedbackService {
    void ShowAbout() override {}
    void ShowFirstRun(int32_t) override {}
    void PrepareFirstRun() override {}
    void FirstRunAppInited() override {}
    void HoldFirstRun() override {}
    void ReleaseFirstRun() override {}
    void OpenCommentWindow() override {}
    void CheckVersionNow() override {}
    void InitVerCheck() override {}
    void SaveVerCheck() override {}
};

struct QuietDevTools : DevToolsService {
    void ShowDebugSandBox() override {}
    void ShowMemChecker() override {}
};

// One quiet implementation of each interface above, installed while it lives.
class QuietServices {
public:
    QuietServices() = default;
    QuietServices(const QuietServices&) = delete;
    QuietServices& operator=(const QuietServices&) = delete;

private:
    PictureWindowService::Scoped m_pictures{std::make_shared<QuietPictureWindows>()};
    ItemOpeningService::Scoped m_opening{std::make_shared<QuietItemOpening>()};
    OutputService::Scoped m_output{std::make_shared<QuietOutput>()};
    SlideShowService::Scoped m_slides{std::make_shared<QuietSlideShow>()};
    RenamerService::Scoped m_renamer{std::make_shared<QuietRenamer>()};
    ScriptService::Scoped m_scripts{std::make_shared<QuietScripts>()};
    PicEditMenuService::Scoped m_menus{std::make_shared<QuietPicEditMenus>()};
    PreferencesService::Scoped m_prefs{std::make_shared<QuietPreferences>()};
    FeedbackService::Scoped m_feedback{std::make_shared<QuietFeedback>()};
    DevToolsService::Scoped m_devTools{std::make_shared<QuietDevTools>()};
};
