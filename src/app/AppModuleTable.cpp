// The program's module table: every module the application starts, in start order, with what it
// installs for the modules below it (service implementations and seams), the place of its
// settings in the save order, its quit step and its finalisation. A row leaves out the steps its
// module does not need.
#include "app/App.h"

#include "app/AppPrefsVerCheck.h"

#include "commands/FeedbackService.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/ItemOpeningService.h"
#include "commands/OutputService.h"
#include "commands/SlideShowService.h"
#include "commands/PicEditMenuService.h"
#include "commands/PicEditStepFactory.h"
#include "commands/PictureWindowService.h"
#include "commands/HistorySearchService.h"
#include "commands/RenamerService.h"
#include "commands/DevToolsService.h"
#include "coreimage/ZuCoreImageSteps.h"
#include "devtools/DevToolsServices.h"
#include "feedback/FeedbackServices.h"
#include "feedback/FeedbackSite.h"
#include "fileinfo/FileInfoMng.h"
#include "fileinfo/FileInfoServices.h"
#include "fileinfo/FileInfoViewerMng.h"
#include "fileinfo/TavraQuickLookMng.h"
#include "folderwindow/WinTabFolderView.h"
#include "foundation/ErrMng.h"
#include "model/CellStyleGraphics.h"
#include "model/ModelPictures.h"
#include "model/ModelRegistry.h"
#include "model/TavraFolderMng.h"
#include "model/TavraPickupMng.h"
#include "output/OutputServices.h"
#include "output/tavraPrintingMng.h"
#include "output/TTavraFolderHTMLPage.h"
#include "panels/FNameEditor.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PicEditMng.h"
#include "picedit/PicEditPrefCenter.h"
#include "picedit/PictureFilterMenu.h"
#include "prefswindow/PrefsVerCheck.h"
#include "prefswindow/PrefsWindowServices.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTPanel.h"  // PVTWinDragIcon.h holds QPointer<PVTPanel>
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTServices.h"
#include "picturewindow/PVTWinDragIcon.h"
#include "picturewindow/WinPVT.h"
#include "framework/FrameworkLog.h"
#include "framework/zuscript/ZuScript.h"
#include "foundation/MainThread.h"
#include "platform/FontConfigWarmUp.h"
#include "platform/PlatformLog.h"
#include "renamer/RenamerMng.h"
#include "renamer/RenamerServices.h"
#include "search/HistorySearch.h"
#include "search/HistorySearchServices.h"
#include "search/TavraSpotlightFolder.h"
#include "scripting/ScriptingServices.h"
#include "slideshow/SlideShowServices.h"
#include "platform/WindowOrder.h"
#include "settings/AppPref.h"
#include "settings/SpFolders.h"
#include "style/MITheme.h"
#include "style/TavraStyleGraphics.h"
#include "style/TavraThemeMng.h"
#include "tasks/CPicMng.h"
#include "tasks/MPicMng.h"
#include "tasks/PictureMemoryMng.h"
#include "tasks/TaskClasses.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/TavraViewersMng.h"
#include "viewers/ViewerServices.h"

namespace {
// The save order: the version check first, the preference file last.
enum SaveRank {
    SaveVerCheckMng,
    SavePVTPref,
    SaveRenamerMng,
    SavePicEditMng,
    SaveTavraPickupMng,
    SaveHistorySearch,
    SaveFolderViewerMng,
    SaveTavraFolderMng,
    SavePictureMemoryMng,
    SaveAppPref,
};

AppModuleRow Row(const char* name, QStringList log = {}) {
    AppModuleRow row;
    row.Name = QString::fromLatin1(name);
    row.StartLog = std::move(log);
    return row;
}
}  // namespace

std::vector<AppModuleRow> App::DefaultModuleTable() {
    std::vector<AppModuleRow> rows;

    AppModuleRow cpic = Row("CPicMng", {QStringLiteral("起動処理を開始します"), QStringLiteral("初期化：Zu拡張機能")});
    cpic.Install = [] {
        PlatformLog::SetErrorLogger([](const QString& sender, const QString& message) { ErrMng::LogError(sender, message); });
        FrameworkLog::SetErrorLogger([](const QString& sender, const QString& message) { ErrMng::LogError(sender, message); });
        // Script members that need the main thread reach it from a script running on a worker.
        ZuScript::MainThreadHook().Set([](const std::function<void()>& work) { MainThread::RunBlocking(work); });
        TaskClasses::RegisterArchiveClasses();
        ModelPictures::SetPictureFactory([](int32_t width, int32_t height, int32_t depth) -> PicturePtr {
            return MPicMng::NewMPicture(width, height, depth);
        });
    };
    cpic.Start = [] { CPicMng::InitCPicMng(); };
    cpic.Finalise = [] { CPicMng::TerminateCPicMng(); };
    rows.push_back(std::move(cpic));

    AppModuleRow pref = Row("AppPref", {QStringLiteral("初期化：タヴラ基本サービス")});
    pref.Start = [] { AppPref::InitAppPref(); };
    pref.Save = [] { AppPref::SaveAppPref(); };
    pref.SaveRank = SaveAppPref;
    pref.SaveLog = QStringLiteral("設定をファイルに保存します");
    pref.Finalise = [] { AppPref::ReleaseAppPref(); };
    rows.push_back(std::move(pref));

    // A first run, or the first run of a newer version, shows the first-run window now.
    AppModuleRow firstRun = Row("WinAboutFirst");
    firstRun.Start = [this] {
        const int32_t stored = AppPref::LastOpenVer();
        if (stored < VersionNum()) {
            m_firstRunShown = true;
            FeedbackService::Current()->ShowFirstRun(stored);
        }
    };
    rows.push_back(std::move(firstRun));

    AppModuleRow memory = Row("PictureMemoryMng");
    memory.Start = [] { PictureMemoryMng::InitPictureMemoryMng(); };
    memory.Save = [] { PictureMemoryMng::SavePictureMemoryMng(); };
    memory.SaveRank = SavePictureMemoryMng;
    rows.push_back(std::move(memory));

    AppModuleRow folders = Row("TavraFolderMng");
    folders.Install = [] {
        ModelRegistry::RegisterArchiveClasses();
        ModelRegistry::InstallFolderFactory();
    };
    folders.Start = [] { TavraFolderMng::InitTavraFolderMng(); };
    folders.Save = [] { TavraFolderMng::SaveTavraFolderMng(); };
    folders.SaveRank = SaveTavraFolderMng;
    folders.Finalise = [] { SpFolders::ReleaseKeptFolders(); };
    rows.push_back(std::move(folders));

    AppModuleRow pickups = Row("TavraPickupMng");
    pickups.Install = [] { TavraPickupMng::SetFolderOpener(TavraViewersMng::OpenFolderItem); };
    pickups.Start = [] { TavraPickupMng::InitTavraPickupMng(); };
    pickups.Save = [] { TavraPickupMng::SaveTavraPickupMng(); };
    pickups.SaveRank = SaveTavraPickupMng;
    rows.push_back(std::move(pickups));

    AppModuleRow theme = Row("TavraThemeMng", {QStringLiteral("初期化：タヴラサブシステム")});
    theme.Install = [] { TavraStyleGraphics::InstallAsCellDrawers(); };
    // The theme is set now; its menu lists the themes once the menus' items are made.
    theme.Start = [] {
        TavraThemeMng::InitTavraThemeMng(nullptr);
        Menu::WhenFilled([] { ViewTheme()->Update(); });
    };
    rows.push_back(std::move(theme));

    AppModuleRow fileInfo = Row("FileInfoMng");
    fileInfo.Start = [] { FileInfoMng::InitFileInfoMng(); };
    fileInfo.Finalise = [] { FileInfoMng::ReleaseFileInfoMng(); };
    rows.push_back(std::move(fileInfo));
    AppModuleRow fileInfoViewer = Row("FileInfoViewerMng");
    fileInfoViewer.Install = [] { FileInfoService::Install(std::make_shared<FileInfoViewerServices>()); };
    fileInfoViewer.Start = [] { FileInfoViewerMng::InitFInfoViewer(); };
    fileInfoViewer.Finalise = [] { FileInfoViewerMng::ReleaseFInfoViewer(); };
    rows.push_back(std::move(fileInfoViewer));
    // Starts lazily, at the first preview; hides the preview at quit.
    AppModuleRow quickLook = Row("TavraQuickLookMng");
    quickLook.Install = [] { QuickLookService::Install(std::make_shared<QuickLookServices>()); };
    quickLook.Quit = [] { TavraQuickLookMng::TerminateTavraQuickLookMng(); };
    rows.push_back(std::move(quickLook));

    AppModuleRow picEdit = Row("PicEditMng");
    picEdit.Install = [] {
        PicEditClasses::RegisterArchiveClasses();
        PictureFilterMenu::RegisterMenuClass();
        // The Core Image maker derives from the standard steps; it registers the filter classes.
        PicEditStepFactory::Install(std::make_shared<ZuCoreImageSteps>());
        PicEditMenuService::Install(std::make_shared<PicEditMngMenus>());
    };
    picEdit.Start = [] { PicEditMng::InitPicEditMng(); };
    picEdit.Save = [] { PicEditMng::SavePicEditMng(); };
    picEdit.SaveRank = SavePicEditMng;
    picEdit.Finalise = [] { PicEditPrefCenter::ReleasePicEditPrefCenter(); };
    rows.push_back(std::move(picEdit));

    AppModuleRow renamer = Row("RenamerMng");
    renamer.Install = [] { RenamerService::Install(std::make_shared<RenamerServices>()); };
    renamer.Start = [] { RenamerMng::InitRenamerMng(); };
    renamer.Save = [] { RenamerMng::SaveRenamerMng(); };
    renamer.SaveRank = SaveRenamerMng;
    renamer.Finalise = [] { RenamerMng::ReleaseRenamerMng(); };
    rows.push_back(std::move(renamer));


    AppModuleRow history = Row("HistorySearch");
    // The history loads itself on first use; nothing starts here.
    history.Install = [] {
        HistorySearchService::Install(std::make_shared<HistorySearchServices>());
        TavraSpotlightFolder::RegisterArchiveClass();
    };
    history.Save = [] { HistorySearch::SaveHistorySearch(); };
    history.SaveRank = SaveHistorySearch;
    history.Finalise = [] { HistorySearch::ReleaseHistorySearch(); };
    rows.push_back(std::move(history));

    AppModuleRow viewers = Row("FolderViewerMng", {QStringLiteral("初期化：タヴラビューア")});
    viewers.Install = [] {
        FNameEditor::Install();
        WinTabFolderView::InstallFactory();
        WindowOrder::Install();
        ItemOpeningService::Install(std::make_shared<ViewerItemOpening>());
        // The folder windows' export and web gallery; a finished gallery opens in a folder window.
        OutputService::Install(std::make_shared<OutputServices>());
        // Slide shows and their settings window.
        SlideShowService::Install(std::make_shared<SlideShowServices>());
        TTavraFolderHTMLPage::SetSiteOpener([](const FolderItem& site) { TavraViewersMng::OpenFolderItem(site); });
        // The pictures that failed to print, picked up, open in a folder window.
        tavraPrintingMng::SetPickupOpener([](const FolderItem& pickup) { TavraViewersMng::OpenFolderItem(pickup); });
        // User scripts: the script test window and the tool bar's script items.
        ScriptingServices::Install();
    };
    // A launch with documents shows them instead of a home window when nothing was saved.
    // The first window has text: the font configuration main began reading is awaited here, as
    // fontconfig would otherwise read it a second time on this thread beside the reading under way.
    viewers.Start = [this] {
        FontConfigWarmUp::Wait();
        FolderViewerMng::InitFolderViewerMng(m_launchDocuments.empty());
    };
    viewers.Save = [] { FolderViewerMng::SaveFolderViewerMng(); };
    viewers.SaveRank = SaveFolderViewerMng;
    viewers.Quit = [] {
        FolderViewerMng::TerminateFolderViewerMng();
        tavraPrintingMng::ReleasePrinterSetup();
    };
    rows.push_back(std::move(viewers));

    // Read once the folder windows are back.
    AppModuleRow pvtPref = Row("PVTPref");
    pvtPref.Start = [] { PVTPref::InitPVTPref(); };
    pvtPref.Save = [] { PVTPref::SavePVTPref(); };
    pvtPref.SaveRank = SavePVTPref;
    rows.push_back(std::move(pvtPref));

    // The open-picture registry: empty from here on; its pictures are let go after the loop.
    AppModuleRow pvtdb = Row("PVTDB");
    pvtdb.Install = [] {
        WinPVT::InstallFactory();
        PVTWinDragIcon::Install();
        PictureWindowService::Install(std::make_shared<PVTServices>());
    };
    pvtdb.Start = [] { PVTDB::InitPVTDB(); };
    pvtdb.Finalise = [] { PVTDB::ReleasePVTDB(); };
    rows.push_back(std::move(pvtdb));

    AppModuleRow labels = Row("LabelMenu", {QStringLiteral("初期化：タヴラアプリケーション")});
    labels.Start = [] { Menu::WhenFilled([] { InitLabelMenu(); }); };
    rows.push_back(std::move(labels));

    AppModuleRow verCheck = Row("VerCheckMng");
    // The about, first-run, comment and version-check windows, and the error-report window of
    // the unhandled-exception path; their links open through the application. The preferences
    // window, below the version check, reaches its settings and its check at once through
    // PrefsVerCheck. The developer hub and the object monitor, which only the developer menu
    // items reach, are installed beside them.
    verCheck.Install = [] {
        FeedbackServices::Install();
        FeedbackSite::SetUrlOpener(&App::OpenUrl);
        PrefsWindowServices::Install();
        PrefsVerCheck::Install(std::make_shared<AppPrefsVerCheck>());
        DevToolsService::Install(std::make_shared<DevToolsServices>());
    };
    verCheck.Start = [] { FeedbackService::Current()->InitVerCheck(); };
    verCheck.Save = [] { FeedbackService::Current()->SaveVerCheck(); };
    verCheck.SaveRank = SaveVerCheckMng;
    rows.push_back(std::move(verCheck));

    return rows;
}
