#pragma once
// The application object: the one object of the program that answers the application's events
// (open, activate, deactivate, documents handed over, the quit request, close, exceptions no
// handler caught), starts the modules in a fixed order, saves their settings in a fixed order at
// quit and shuts the viewers down. It offers the rest of the program the shared background task
// manager, the version number, the front document window's files and a forced redraw. The
// modules below reach it through the foundation's AppBase accessor App().
//
// The Qt application itself (AppQApplication) is a separate, thin object: it only routes
// exceptions that an event handler let through to Event_UnhandledException. App attaches to
// whatever QApplication runs (the tests' as well): it takes the Quit event of the application
// (Ctrl+Q, the last window's close, the platform asking) and lets it through only when the quit
// request was accepted, so the quit sequence runs exactly once.
//
// The foundation's accessor App() shares the class's name: code
// outside the class names the type as `class App` (or takes `auto` from App::Create/Instance).
//
// Ownership: one App at a time (made with Create; registered as the application object until it
// is destroyed). Threads: main thread only, except VersionNum. Failures: see each operation.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "app/AppModuleRow.h"
#include "foundation/AppBase.h"
#include "framework/Exceptions.h"
#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "model/FList.h"

class QObject;
class QTimer;
class QUrl;
class QWidget;
class QuitDrain;
class TaskMng;

class App : public AppBase {
public:
    // Makes the application object and registers it (AppBase's App() answers it from now on).
    // Follow: the Qt application's quit, activation, session and about-to-quit signals reach it
    // (the program); Ignore: they do not, the caller raises the events itself (tests).
    enum class QtEvents { Follow, Ignore };
    static std::unique_ptr<App> Create(QtEvents events = QtEvents::Follow);
    // The registered application object, or nullptr.
    static App* Instance();
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // ---- Application events.
    // Runs InitTavra.
    void Event_Open();
    // IsActive on; once started, a folder window on the home folder when the program shows no
    // window at all (no folder window and no picture window).
    void Event_Activate();
    void Event_Deactivate();
    // Hands the item to TavraViewersMng::OpenFolderItem (its result is not used).
    void Event_OpenDocument(const FolderItem& item);
    // True cancels quitting: before start-up finished false at once; otherwise the picture
    // windows are asked to close (a refusing one cancels and nothing is saved), the quit waits
    // for the background manager's pending work (answering true while it waits; the quit goes
    // on by itself once the work has ended, and stops when the user cancels that work), then
    // SaveTavra runs and the answer is false.
    bool Event_CancelClose();
    // Runs QuitTavra.
    void Event_Close();
    // The error-report window for the exception (ErrMng::Error); true: handled.
    bool Event_UnhandledException(const RuntimeException& exception);
    // The application's share of every menu-enabling pass (AppMenuEnabling.cpp).
    void Event_EnableMenuItems();

    // ---- The module life cycle.
    // The start-up sequence over the module table. A step that raises ends it there: the later
    // modules are not started, PrIsInited is set all the same and the exception reaches the
    // caller (through the event loop: Event_UnhandledException).
    void InitTavra();
    // Every started module's save step in save order, the preference file last. A failing step
    // is logged ("App", "ERROR@SaveTavra:<module>") and the rest still run.
    void SaveTavra();
    // Only once start-up finished and only once: the quit steps of the table.
    void QuitTavra();
    // Module finalisation after the event loop (the picture cache folder, the preference store).
    void FinaliseModules();

    // ---- Services.
    std::shared_ptr<TaskMng> BackGround();
    bool States_IsApplicationActive() const { return IsActive; }
    // The front document window: the walk over the activation order from the front passes over
    // floating (tool) windows and stops with nullptr at a dialog, sheet or other kind.
    QWidget* GetActiveDocumentWindow() const;
    // The files the front document window stands for (a folder window's selection, else its
    // folder); empty without one; nullopt (logged "ERROR@GetActiveFiles") on a failure.
    std::optional<FList> GetActiveFiles() const;
    // Always null.
    PicturePtr GetActiveImg() const { return nullptr; }

    // ---- AppBase.
    int32_t VersionNum() const override;
    // Logs "アプリケーションを強制的に再描画します" ("TavraApp"), then rebuilds every folder viewer.
    void RefreshAll() override;
    void OpenDocument(const FolderItem& item) override { Event_OpenDocument(item); }
    // A quit chosen after an error ("終了" in the error report): the ordinary quit (pictures asked
    // about, settings and window states saved), after which the process ends with the code. Before
    // start-up has finished, or once a quit is under way, the plain quit of the base.
    void Quit(int32_t exitCode) override;
    // The code a quit chosen after an error asked for; 0 for an ordinary quit.
    int32_t ExitCode() const { return m_exitCode; }

    // ---- Quitting.
    // The framework's quit (the "FileQuit" item): asks the Qt application to quit, which comes
    // back through the quit request below.
    void RequestQuit();
    // The decision on a Quit event of the application: true lets the quit go on (it was
    // accepted now or earlier); false keeps the program running (cancelled, or waiting for
    // pending work). Runs Event_CancelClose once per accepted quit.
    bool QuitRequested();
    // What resumes a quit once the pending work has ended (QCoreApplication::quit by default;
    // tests record it). An empty function puts the default back.
    void SetQuitResumer(std::function<void()> resumer);
    // The end of the desktop session: the same quit request; when it is accepted the event loop
    // is asked to end. True when quitting goes on.
    bool QuitFromSession();

    // ---- Start-up inputs.
    // Documents given at launch (absolute items). Opened once start-up has finished, as
    // OpenOutsideDocuments opens them; when nothing was restored they take the place of the home
    // window. Set before Event_Open.
    void SetLaunchDocuments(std::vector<FolderItem> documents);
    // Documents from outside the program (the command line at launch, a later launch's): a
    // folder or pickup that a tab shows already brings that window and tab to the front, anything
    // else goes to Event_OpenDocument. A picture that gives nothing opens the folder window of its
    // folder with it selected, and the user is told which file and why. Paths that do not exist
    // are told once, each with its reason. When none of the documents exists and no folder
    // window is open, the home folder opens. Answers whether any of them exists.
    bool OpenOutsideDocuments(const std::vector<FolderItem>& documents);
    // The program's arguments as given (the start-up options switch is read from them).
    void SetArguments(const QStringList& arguments);

    // ---- The module table: in start order, with the save and quit steps of each module.
    const std::vector<AppModuleRow>& ModuleTable() const { return m_rows; }
    // Replaces the table (tests install recording rows); resets the started marks.
    void SetModuleTable(std::vector<AppModuleRow> rows);
    // Runs the modules' install functions in layer order (AppInstall.h; a fault there ends the
    // program with qFatal), then the Install steps rows still have. Create does it once.
    void InstallSeams();
    // Whether the row's module was started (its start step ran, or start-up passed a row
    // without one).
    bool IsStarted(const QString& moduleName) const;

    // The 28 application-level menu handlers (AppMenuCommands.cpp), in registration order,
    // and the framework's quit, registered into MenuDispatch::ApplicationHandlers().
    void AddMenuHandlers();
    // Takes the handlers out of the table again (the destructor does).
    void RemoveMenuHandlers();
    // The File menu's seven label items: names and colour circles (AppMenuEnabling.cpp).
    static void InitLabelMenu();

    bool _FileNew_Action();
    bool _FileNewPick_Action();
    bool _ViewGoHome_Action();
    bool _ViewPickupFolder_Action();
    bool _ViewGoFolder_Action();
    bool _ViewDesktop_Action();
    bool _SlidePrefe_Action();
    bool _WindowShowAll_Action();
    bool _ShowLog_Action();
    bool _ShowMemWin_Action();
    bool _ViewComputer_Action();
    bool _MAppPref_Action();
    bool _ShowCashView_Action();
    bool _FilePaper_Action();
    bool _ViewFavoriteFolder_Action();
    bool _EditClipBoard_Action();
    bool _AppleAbout_Action();
    bool _OptionTavraScript_Action();
    bool _ViewCustomiseToolBar_Action();
    bool _MPicPluginCreate_Action();
    bool _MPicPluginEdit_Action();
    bool _MPicPluginFolder_Action();
    bool _OptionOpenTavraLib_Action();
    bool _OptionOpenSandbox_Action();
    bool _AppleVerCheck_Action();
    bool _HelpSendComment_Action();
    bool _HelpShowWeb_Action();
    bool _ViewGoTrash_Action();

    // Opens an address in the desktop's web browser (QDesktopServices); true when it was handed
    // over. Tests put in an opener of their own (an empty one puts the browser back) and get the
    // previous one.
    static bool OpenUrl(const QUrl& url);
    using UrlOpener = std::function<bool(const QUrl& url)>;
    static UrlOpener SetUrlOpener(UrlOpener opener);

    // A picture-opening task opened nothing of the file (main thread): told once the event loop
    // turns, with the others of the turn (app::InstallServices hands it to PVT_TOpenImgOnDef).
    void PictureOpenFailed(const FolderItem& file, const QString& reason);

    // State, for the shell's own tests.
    bool PrIsInitedState() const { return PrIsInited; }
    bool PrIsQuittingState() const { return PrIsQuitting; }
    bool IsWaitingForPendingWork() const { return m_drain != nullptr; }

private:
    App();
    // The module table of the program (AppModuleTable.cpp).
    std::vector<AppModuleRow> DefaultModuleTable();
    void AttachToQtApplication();
    // The quit accepted after the pending work ended, or stopped by a cancel.
    void PendingWorkEnded(bool canceled);
    void OpenLaunchDocuments();
    // Shows the first-run window start-up held, after the front folder window's first frame, and
    // starts then what that frame does not need (AfterFirstFrame).
    void ReleaseFirstRunAfterFirstFrame();
    // What the first frame does not need, started after it (or when start-up fails): the
    // decoders' workspace trimmer, and Qt's image plug-ins loaded on a helper thread of the Qt
    // application (when it is ours). Its steps run once, whoever calls again.
    static void AfterFirstFrame();
    // The messages gathered since the last turn of the event loop, shown as one.
    void QueueMessage(const QString& message, const QString& explanation);
    void ShowQueuedMessages();

    bool PrIsQuitting = false;
    bool IsActive = false;
    bool PrIsInited = false;
    bool m_firstRunShown = false;
    bool m_quitAccepted = false;
    bool m_resumingQuit = false;
    int32_t m_exitCode = 0;  // asked by Quit; dropped when the user cancels that quit
    bool m_nothingRestored = false;
    std::vector<AppModuleRow> m_rows;
    std::vector<bool> m_started;
    std::vector<FolderItem> m_launchDocuments;
    QStringList m_arguments;
    QuitDrain* m_drain = nullptr;  // owned while a quit waits for pending work
    std::function<void()> m_quitResumer;
    QObject* m_eventHook = nullptr;  // owned; filters the application's Quit event
    QObject* m_messageContext = nullptr;  // owned; the queued messages' timer context
    // Pictures handed over from outside whose opening has not failed (paths).
    std::set<QByteArray> m_outsidePictures;
    struct QueuedMessage {
        QString message;
        QString explanation;
    };
    std::vector<QueuedMessage> m_queuedMessages;
    QTimer* m_warmUpTimer = nullptr;  // owned; starts the picture window's warm-up after start-up
};
