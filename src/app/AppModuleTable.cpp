// The program's module table: every module the application starts, in start order, with the
// place of its settings in the save order, its quit step and its finalisation. Modules whose
// subsystem is not built yet keep their row (and so their place) with empty steps.
#include "app/App.h"

#include "app/standins/AppWindowOpeners.h"
#include "model/TavraFolderMng.h"
#include "model/TavraPickupMng.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTPref.h"
#include "settings/AppPref.h"
#include "settings/SpFolders.h"
#include "style/TavraThemeMng.h"
#include "tasks/CPicMng.h"
#include "tasks/PictureMemoryMng.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/standins/TavraQuickLookMng.h"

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
            AppWindowOpeners::Current().ShowFirstRun(stored);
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
    theme.Start = [this] { TavraThemeMng::InitTavraThemeMng(ThemeMenu()); };
    rows.push_back(std::move(theme));

    rows.push_back(Row("FileInfoMng"));
    rows.push_back(Row("FileInfoViewerMng"));
    // Hides the preview at quit; it starts nothing.
    AppModuleRow quickLook = Row("TavraQuickLookMng");
    quickLook.Quit = [] { TavraQuickLookMng::Hide(); };
    rows.push_back(std::move(quickLook));

    AppModuleRow picEdit = Row("PicEditMng");
    picEdit.SaveRank = SavePicEditMng;
    rows.push_back(std::move(picEdit));

    AppModuleRow renamer = Row("RenamerMng");
    renamer.SaveRank = SaveRenamerMng;
    rows.push_back(std::move(renamer));

    AppModuleRow history = Row("HistorySearch");
    history.SaveRank = SaveHistorySearch;
    rows.push_back(std::move(history));

    AppModuleRow viewers = Row("FolderViewerMng", {QStringLiteral("初期化：タヴラビューア")});
    // A launch with documents shows them instead of a home window when nothing was saved.
    viewers.Start = [this] { FolderViewerMng::InitFolderViewerMng(m_launchDocuments.empty()); };
    viewers.Save = [] { FolderViewerMng::SaveFolderViewerMng(); };
    viewers.SaveRank = SaveFolderViewerMng;
    viewers.Quit = [] { FolderViewerMng::TerminateFolderViewerMng(); };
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
    labels.Start = [this] { InitLabelMenu(); };
    rows.push_back(std::move(labels));

    AppModuleRow verCheck = Row("VerCheckMng");
    verCheck.Start = [] { AppWindowOpeners::Current().InitVerCheck(); };
    verCheck.Save = [] { AppWindowOpeners::Current().SaveVerCheck(); };
    verCheck.SaveRank = SaveVerCheckMng;
    rows.push_back(std::move(verCheck));

    return rows;
}
