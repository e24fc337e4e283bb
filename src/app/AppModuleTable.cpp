// The program's module table: every module the application starts, in start order, with the place
// of its settings in the save order, its quit step and its finalisation. A row leaves out the steps
// its module does not need. The modules' services and seams are installed before, in layer order,
// by their own install functions (AppInstall.h); no row of the program's table has an Install step.
#include "app/App.h"

#include "commands/FeedbackService.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "fileinfo/FileInfoMng.h"
#include "fileinfo/FileInfoViewerMng.h"
#include "fileinfo/TavraQuickLookMng.h"
#include "model/TavraFolderMng.h"
#include "model/TavraPickupMng.h"
#include "output/tavraPrintingMng.h"
#include "picedit/PicEditMng.h"
#include "picedit/PicEditPrefCenter.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTPref.h"
#include "platform/FontConfigWarmUp.h"
#include "renamer/RenamerMng.h"
#include "search/HistorySearch.h"
#include "settings/AppPref.h"
#include "settings/SpFolders.h"
#include "style/MITheme.h"
#include "style/TavraThemeMng.h"
#include "tasks/CPicMng.h"
#include "tasks/PictureMemoryMng.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/TavraViewersMng.h"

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
    folders.Start = [] { TavraFolderMng::InitTavraFolderMng(); };
    folders.Save = [] { TavraFolderMng::SaveTavraFolderMng(); };
    folders.SaveRank = SaveTavraFolderMng;
    folders.Finalise = [] { SpFolders::ReleaseKeptFolders(); };
    rows.push_back(std::move(folders));

    AppModuleRow pickups = Row("TavraPickupMng");
    pickups.Start = [] { TavraPickupMng::InitTavraPickupMng(); };
    pickups.Save = [] { TavraPickupMng::SaveTavraPickupMng(); };
    pickups.SaveRank = SaveTavraPickupMng;
    rows.push_back(std::move(pickups));

    AppModuleRow theme = Row("TavraThemeMng", {QStringLiteral("初期化：タヴラサブシステム")});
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
    fileInfoViewer.Start = [] { FileInfoViewerMng::InitFInfoViewer(); };
    fileInfoViewer.Finalise = [] { FileInfoViewerMng::ReleaseFInfoViewer(); };
    rows.push_back(std::move(fileInfoViewer));
    // Starts lazily, at the first preview; hides the preview at quit.
    AppModuleRow quickLook = Row("TavraQuickLookMng");
    quickLook.Quit = [] { TavraQuickLookMng::TerminateTavraQuickLookMng(); };
    rows.push_back(std::move(quickLook));

    AppModuleRow picEdit = Row("PicEditMng");
    picEdit.Start = [] { PicEditMng::InitPicEditMng(); };
    picEdit.Save = [] { PicEditMng::SavePicEditMng(); };
    picEdit.SaveRank = SavePicEditMng;
    picEdit.Finalise = [] { PicEditPrefCenter::ReleasePicEditPrefCenter(); };
    rows.push_back(std::move(picEdit));

    AppModuleRow renamer = Row("RenamerMng");
    renamer.Start = [] { RenamerMng::InitRenamerMng(); };
    renamer.Save = [] { RenamerMng::SaveRenamerMng(); };
    renamer.SaveRank = SaveRenamerMng;
    renamer.Finalise = [] { RenamerMng::ReleaseRenamerMng(); };
    rows.push_back(std::move(renamer));


    AppModuleRow history = Row("HistorySearch");
    // The history loads itself on first use; nothing starts here.
    history.Save = [] { HistorySearch::SaveHistorySearch(); };
    history.SaveRank = SaveHistorySearch;
    history.Finalise = [] { HistorySearch::ReleaseHistorySearch(); };
    rows.push_back(std::move(history));

    AppModuleRow viewers = Row("FolderViewerMng", {QStringLiteral("初期化：タヴラビューア")});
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
    pvtdb.Start = [] { PVTDB::InitPVTDB(); };
    pvtdb.Finalise = [] { PVTDB::ReleasePVTDB(); };
    rows.push_back(std::move(pvtdb));

    AppModuleRow labels = Row("LabelMenu", {QStringLiteral("初期化：タヴラアプリケーション")});
    labels.Start = [] { Menu::WhenFilled([] { InitLabelMenu(); }); };
    rows.push_back(std::move(labels));

    AppModuleRow verCheck = Row("VerCheckMng");
    verCheck.Start = [] { FeedbackService::Current()->InitVerCheck(); };
    verCheck.Save = [] { FeedbackService::Current()->SaveVerCheck(); };
    verCheck.SaveRank = SaveVerCheckMng;
    rows.push_back(std::move(verCheck));

    return rows;
}
