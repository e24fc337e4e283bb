// The application-level menu commands: they work whatever window is in front (a folder window
// takes eight of the names itself and shows the place in itself). Opening a folder window on a
// place means a new viewer (FolderViewerMng::OpenNewFolderViewer); nothing opens, and nothing
// is said, for a place no viewer can show. The windows of other subsystems are reached through
// their service interfaces (commands/), which the module table fills at start-up.
#include "app/App.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#include <memory>

#include "framework/Hook.h"
#include "settings/AppSettings.h"
#include "commands/DevToolsService.h"
#include "commands/FeedbackService.h"
#include "commands/HistorySearchService.h"
#include "commands/OutputService.h"
#include "commands/PicEditMenuService.h"
#include "commands/PreferencesService.h"
#include "commands/ScriptService.h"
#include "commands/SlideShowService.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/ModMessage.h"
#include "framework/Volumes.h"
#include "model/FileAction.h"
#include "model/TavraComputerFolder.h"
#include "model/TavraDesktopFolder.h"
#include "model/TavraPickUpFolder.h"
#include "platform/WindowOrder.h"
#include "settings/SpFolders.h"
#include "tasks/WinCPicViewer.h"
#include "viewers/FolderViewerMng.h"
#include "commands/MenuDispatch.h"
#include "commands/MenuHandlerTable.h"
#include "viewers/TavraViewersMng.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace {
// The one opener shared by OpenUrl and SetUrlOpener. As a function-local static it is made on
// first use, so setting it does not depend on the order in which static objects are initialised.
Hook<App::UrlOpener>& InstalledUrlOpener() {
    static Hook<App::UrlOpener> opener;
    return opener;
}

// A null item is an ordinary answer here, such as a special folder that was not found or a
// selector that chose nothing. Commands can therefore pass their lookup result straight in without
// testing it.
void OpenFolderWindow(const FolderItem& item) {
    if (!item.IsNull()) FolderViewerMng::OpenNewFolderViewer(item);
}

// A new viewer on a folder kind of its own (the Desktop, the computer); closed again when the
// folder cannot be shown.
void OpenFolderWindowOn(const TavraFolderPtr& folder) {
    // The viewer has to exist before Open can tell whether the folder is showable, so a failed
    // Open must close it or an empty viewer would be left behind.
    const std::shared_ptr<ViewerInterface> viewer = ViewerInterface::New();
    if (!viewer->Open(folder)) viewer->Close();
}

// Brings a window forward: shown, raised, activated and first in the activation order.
void BringForward(QWidget* window) {
    // Callers pass the result of a window lookup unchecked, so null simply means there is nothing
    // to bring forward.
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
    WindowOrder::BringToFront(window);
}
}  // namespace

namespace {
using Handler = bool (App::*)();
// The single list of command names and their methods. AddMenuHandlers and RemoveMenuHandlers both
// walk it, so a row added here is registered and cleared without further changes. Names are read
// as Latin-1 and must stay within it.
const std::pair<const char*, Handler> kHandlerRows[] = {
    {"FileNew", &App::_FileNew_Action},
    {"FileNewPick", &App::_FileNewPick_Action},
    {"ViewGoHome", &App::_ViewGoHome_Action},
    {"ViewPickupFolder", &App::_ViewPickupFolder_Action},
    {"ViewGoFolder", &App::_ViewGoFolder_Action},
    {"ViewDesktop", &App::_ViewDesktop_Action},
    {"SlidePrefe", &App::_SlidePrefe_Action},
    {"WindowShowAll", &App::_WindowShowAll_Action},
    {"ShowLog", &App::_ShowLog_Action},
    {"ShowMemWin", &App::_ShowMemWin_Action},
    {"ViewComputer", &App::_ViewComputer_Action},
    {"MAppPref", &App::_MAppPref_Action},
    {"ShowCashView", &App::_ShowCashView_Action},
    {"FilePaper", &App::_FilePaper_Action},
    {"ViewFavoriteFolder", &App::_ViewFavoriteFolder_Action},
    {"EditClipBoard", &App::_EditClipBoard_Action},
    {"AppleAbout", &App::_AppleAbout_Action},
    {"OptionTavraScript", &App::_OptionTavraScript_Action},
    {"ViewCustomiseToolBar", &App::_ViewCustomiseToolBar_Action},
    {"MPicPluginCreate", &App::_MPicPluginCreate_Action},
    {"MPicPluginEdit", &App::_MPicPluginEdit_Action},
    {"MPicPluginFolder", &App::_MPicPluginFolder_Action},
    {"OptionOpenTavraLib", &App::_OptionOpenTavraLib_Action},
    {"OptionOpenSandbox", &App::_OptionOpenSandbox_Action},
    {"AppleVerCheck", &App::_AppleVerCheck_Action},
    {"HelpSendComment", &App::_HelpSendComment_Action},
    {"HelpShowWeb", &App::_HelpShowWeb_Action},
    {"ViewGoTrash", &App::_ViewGoTrash_Action},
};
}  // namespace

void App::AddMenuHandlers() {
    MenuHandlerTable& table = MenuDispatch::ApplicationHandlers();
    for (const auto& [name, handler] : kHandlerRows) {
        // Copied into a plain local because a lambda cannot capture a structured binding before
        // C++20.
        const Handler method = handler;
        // The lambda holds a bare pointer to this object, so the handlers must be removed before
        // the object is destroyed.
        table.Add(QString::fromLatin1(name), [this, method] { return (this->*method)(); });
    }
}

// Passes a null handler under every name that AddMenuHandlers used, so that no entry is left
// calling into this object.
void App::RemoveMenuHandlers() {
    MenuHandlerTable& table = MenuDispatch::ApplicationHandlers();
    for (const auto& row : kHandlerRows) table.Add(QString::fromLatin1(row.first), nullptr);
}

bool App::_FileNew_Action() {
    const FolderItem home = FolderViewerMng::ViewerMng_HomeFolder();
    if (!home.IsNull()) TavraViewersMng::OpenFolderItem(home);
    return false;
}

// Opens a viewer on a pickup under an unused name, then starts editing that name in the viewer.
// Each step depends on the one before, and the command ends quietly at the first that yields
// nothing.
bool App::_FileNewPick_Action() {
    const FolderItem pickups = SpFolders::Pickups();
    if (pickups.IsNull()) return false;
    // The name is settled before any viewer is made, so an empty answer leaves nothing to undo.
    const QString name = FileAction::FindName(pickups, QStringLiteral("新規ピックアップ"), QStringLiteral("pickup"));
    if (name.isEmpty()) return false;
    // The pickup does not exist yet: a viewer opens a missing ".pickup" as a new, empty one.
    const FolderViewerMng::ViewerPtr viewer = FolderViewerMng::OpenNewFolderViewer(pickups.Child(name));
    if (!viewer) return false;
    const TavraFolderPtr folder = viewer->Folder();
    // Name editing starts only if the viewer really ended up on a pickup folder. The cast also
    // gives null for a null folder, so that case needs no test of its own.
    if (std::dynamic_pointer_cast<TavraPickUpFolder>(folder))
        ViewerOptionalFuncsInterface::ViewerOFI_EditName(viewer, folder, QStringLiteral("新規ピックアップの名前："));
    return false;
}

bool App::_ViewGoHome_Action() {
    OpenFolderWindow(FolderViewerMng::ViewerMng_HomeFolder());
    return true;
}

bool App::_ViewPickupFolder_Action() {
    OpenFolderWindow(SpFolders::Pickups());
    return true;
}

bool App::_ViewGoFolder_Action() {
    // The selector may answer a null item; OpenFolderWindow then opens nothing.
    const FolderItem chosen = HistorySearchService::Current()->OpenSelector(QString(), nullptr);
    OpenFolderWindow(chosen);
    return true;
}

bool App::_ViewDesktop_Action() {
    // The folder object is made directly, not from a FolderItem, which is why this goes through
    // OpenFolderWindowOn and its closing of a viewer that fails.
    OpenFolderWindowOn(std::make_shared<TavraDesktopFolder>());
    return true;
}

bool App::_SlidePrefe_Action() {
    SlideShowService::Current()->OpenPrefEditor();
    return false;
}

bool App::_WindowShowAll_Action() {
    try {
        // Back to front, so that every window comes forward and the front one ends in front.
        const std::vector<QWidget*> windows = WindowOrder::Windows();
        // With windows A, B, C listed front to back, C is raised first, then B, then A, which ends
        // in front; a forward walk would leave C there. The loop runs over its own copy of the
        // list because BringForward changes the activation order as it goes.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) BringForward(*it);
    } catch (...) {
        // An exception ends the pass at the window that raised it. Windows already brought forward
        // stay so, and the exception goes no further than this log entry.
        ErrMng::LogError(QStringLiteral("App:Menu"), QStringLiteral("ERROR@WindowShowAll"));
    }
    return false;
}

bool App::_ShowLog_Action() {
    LogMng::SetLogMng_ShouldShowLog(true);
    return false;
}

bool App::_ShowMemWin_Action() {
    DevToolsService::Current()->ShowMemChecker();
    return false;
}

bool App::_ViewComputer_Action() {
    OpenFolderWindowOn(std::make_shared<TavraComputerFolder>());
    return true;
}

bool App::_MAppPref_Action() {
    PreferencesService::Current()->ShowAppPref();
    return false;
}

bool App::_ShowCashView_Action() {
    BringForward(WinCPicViewer::Instance());
    return false;
}

bool App::_FilePaper_Action() {
    OutputService::Current()->OpenPrinterSetup();
    return false;
}

bool App::_ViewFavoriteFolder_Action() {
    FolderViewerMng::ViewerPtr shown;
    // FavoriteToOpen has two ways to answer: a returned folder is opened in a new viewer, while a
    // null return with shown filled in means an existing viewer's window is brought forward
    // instead. If both are null, nothing happens.
    if (const std::shared_ptr<TavraPickUpFolder> favorite = FolderViewerMng::FavoriteToOpen(&shown))
        ViewerInterface::New()->Open(favorite);
    else if (shown)
        BringForward(shown->ViewerWindow());
    return true;
}

bool App::_EditClipBoard_Action() {
    OutputService::Current()->ShowClipboard();
    return false;
}

bool App::_AppleAbout_Action() {
    FeedbackService::Current()->ShowAbout();
    return false;
}

bool App::_OptionTavraScript_Action() {
    ScriptService::Current()->ShowScriptWindow();
    return false;
}

bool App::_ViewCustomiseToolBar_Action() {
    OpenFolderWindow(SpFolders::ToolBarScripts());
    return true;
}

bool App::_MPicPluginCreate_Action() {
    PicEditMenuService::Current()->CreateNewPlugin();
    return false;
}

bool App::_MPicPluginEdit_Action() {
    PicEditMenuService::Current()->OpenPlugInToEdit();
    return false;
}

bool App::_MPicPluginFolder_Action() {
    const FolderItem library = SpFolders::AppDataFolder();
    // The null test is needed here as well as in OpenFolderWindow, because Child is called on the
    // item before that function sees it.
    if (!library.IsNull()) OpenFolderWindow(library.Child(QStringLiteral("GraphicsPlugin")));
    return true;
}

// Asks for confirmation first, since careless edits in this folder can stop the program working
// properly, then opens the folder as FileAction-free plain browsing through OpenFolderWindow.
bool App::_OptionOpenTavraLib_Action() {
    const bool open = ModMessage::Msg_ShowMessage(
        QStringLiteral("タヴラライブラリフォルダを開きますか？"),
        QStringLiteral("ライブラリフォルダにはタヴラのプラグインやテーマ等重要なファイルが入っています。"
                       "ライブラリはカスタマイズのために編集することができますが、誤って編集するとタヴラが正常に"
                       "動作しなくなる可能性があります。"),
        QStringLiteral("開く"), QStringLiteral("キャンセル"), 2);
    if (!open) return true;
    const FolderItem library = SpFolders::AppDataFolder();
    if (library.IsNull()) return true;
    // A library without write access is still opened, as it can be viewed; the message only warns
    // that changes are not possible, and its answer is ignored. QChar(13) is a carriage return
    // that separates the headline from the explanation.
    if (!library.IsWriteable()) {
        ModMessage::Msg_ShowMessage(QStringLiteral("ライブラリを編集する権限がありません") + QChar(13) +
                                        QStringLiteral("タヴラのインストールされているフォルダが書き込み禁止か、更新のための"
                                                       "アクセス権がありません。ライブラリは表示できますが変更はできません。"),
                                    QString(), QStringLiteral("OK"), QString(), -1);
    }
    OpenFolderWindow(library);
    return true;
}

bool App::_OptionOpenSandbox_Action() {
    DevToolsService::Current()->ShowDebugSandBox();
    return true;
}

bool App::_AppleVerCheck_Action() {
    FeedbackService::Current()->CheckVersionNow();
    return true;
}

bool App::_HelpSendComment_Action() {
    FeedbackService::Current()->OpenCommentWindow();
    return true;
}

// An installed opener replaces the desktop's handler completely: its answer is returned as it is,
// and a false from it does not lead to a second try through QDesktopServices. The feedback
// windows' links and the web page command both come through here.
bool App::OpenUrl(const QUrl& url) {
    if (const UrlOpener& opener = InstalledUrlOpener().Get()) return opener(url);
    return QDesktopServices::openUrl(url);
}

App::UrlOpener App::SetUrlOpener(UrlOpener opener) { return InstalledUrlOpener().Set(std::move(opener)); }

bool App::_HelpShowWeb_Action() {
    const QUrl home = AppSettings::MakerHomePage();
    // The address is opened only if it passes the maker check; otherwise the command does nothing
    // and still answers true.
    if (AppSettings::IsMakerUrl(home)) OpenUrl(home);
    return true;
}

bool App::_ViewGoTrash_Action() {
    // A null trash folder opens no window, through the test in OpenFolderWindow.
    OpenFolderWindow(SpecialFolder::Trash());
    return true;
}
