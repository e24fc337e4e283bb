#include "app/App.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>
#include <sys/stat.h>

#include "app/AppInstall.h"
#include "app/AppQApplication.h"
#include "app/OpeningOption.h"
#include "app/QuitDrain.h"
#include "commands/FeedbackService.h"
#include "commands/PictureWindowService.h"
#include "folderwindow/WinTabFolderView.h"
#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "foundation/ModMessage.h"
#include "model/BasicFileInfo.h"
#include "model/ProjectPictures.h"
#include "framework/Exceptions.h"
#include "framework/InputState.h"
#include "imaging/Workspaces.h"
#include "model/TavraFolder.h"
#include "model/TvFList.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTWarmUp.h"
#include "picturewindow/PVT_TOpenImgOnDef.h"
#include "platform/KeyMapProbe.h"
#include "platform/SessionQuit.h"
#include "platform/WindowOrder.h"
#include "scripting/TavraZUScript.h"
#include "settings/SpFolders.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuEnabling.h"
#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/TavraViewersMng.h"
#include "viewers/ViewerBaseWindow.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerMenus.h"

namespace {
class App* g_instance = nullptr;

const QString kStartSender = QStringLiteral("TavraApp");
const QString kQuitSender = QStringLiteral("App");
// The picture window's warm-up starts this long after start-up, when the first windows have
// painted and their first work is under way.
constexpr int kPictureWarmUpDelayMs = 250;
// The longest the first-run window waits for the front window's first frame.
constexpr int kFirstRunReleaseLimitMs = 1000;

// Why a path given from outside cannot be reached, in words for the user.
QString MissingReason(const QByteArray& path, int error) {
    struct stat st {};
    if (error == ENOENT && ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode))
        return QStringLiteral("リンク先の項目が見つかりません");
    switch (error) {
    case ENOENT: return QStringLiteral("ファイルまたはフォルダが見つかりません");
    case ENOTDIR: return QStringLiteral("パスの途中にフォルダではない項目があります");
    case EACCES: return QStringLiteral("アクセス権がありません");
    case ELOOP: return QStringLiteral("リンクが循環しています");
    case ENAMETOOLONG: return QStringLiteral("パスが長すぎます");
    default: return qt_error_string(error);
    }
}

// Sits on the Qt application: the Quit event goes on only when the quit request was accepted.
class AppEventHook : public QObject {
public:
    explicit AppEventHook(class App* app) : m_app(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && !m_app->QuitRequested()) {
            event->ignore();
            return true;
        }
        return false;
    }

private:
    class App* m_app;
};
}  // namespace

auto App::Create(QtEvents events) -> std::unique_ptr<App> {
    std::unique_ptr<App> app(new App());
    app->InstallSeams();
    // An account that never ran the program shows the first-run window while it starts: its
    // pictures are read meanwhile. (A newer version's first run reads them when the window shows.)
    if (events == QtEvents::Follow && !SpFolders::AppPrefFileFound()) FeedbackService::Current()->PrepareFirstRun();
    // The menu bar (its titles; the items are made after the first window's first frame, or at
    // their first need), then the 28 application-level handlers and the application's enabling pass.
    Menu::InstallTitles();
    app->AddMenuHandlers();
    if (events == QtEvents::Follow) app->AttachToQtApplication();
    return app;
}

auto App::Instance() -> App* { return g_instance; }

App::App() : m_rows(), m_quitResumer([] { QCoreApplication::quit(); }) {
    g_instance = this;
    SetApp(this);
    m_rows = DefaultModuleTable();
    m_started.assign(m_rows.size(), false);
}

App::~App() {
    // The pictures start-up reads ahead are read through Qt: not past the application's end.
    ProjectPictures::WaitForReadAhead();
    RemoveMenuHandlers();
    if (g_instance == this) {
        MenuEnabling::SetApplicationEnablingHandler(nullptr);
        PVT_TOpenImgOnDef::SetFailedHandler(nullptr);
    }
    delete m_messageContext;
    delete m_drain;
    if (m_eventHook) SessionQuit::Uninstall();
    delete m_eventHook;
    delete m_warmUpTimer;
    if (g_instance == this) g_instance = nullptr;
    SetApp(nullptr);
}

void App::AttachToQtApplication() {
    auto* qtApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!qtApp) return;
    m_eventHook = new AppEventHook(this);
    qtApp->installEventFilter(m_eventHook);
    QObject::connect(qtApp, &QGuiApplication::applicationStateChanged, m_eventHook, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            Event_Activate();
        else if (IsActive)
            Event_Deactivate();
    });
    QObject::connect(qtApp, &QCoreApplication::aboutToQuit, m_eventHook, [this] { Event_Close(); });
    // Logging out: the same quit request; a refusal (a picture window kept open) asks the
    // session to stop the logout where it lets us.
    QObject::connect(qtApp, &QGuiApplication::commitDataRequest, m_eventHook, [this](QSessionManager& manager) {
        if (!QuitRequested() && manager.allowsInteraction()) manager.cancel();
    });
    // SIGTERM at the end of the session quits the normal way (the commit request is answered above).
    SessionQuit::Install(nullptr, [this](bool) {
        RequestQuit();
        return true;
    });
}

// ---- Events.

void App::Event_Open() { InitTavra(); }

void App::Event_Activate() {
    IsActive = true;
    // Only a program that shows nothing at all opens its home window: a picture window of its
    // own (a picture opened from the command line) is what the user asked for.
    if (PrIsInited && FolderViewerMng::ViewerMng_CountViewer() == 0 && PVTDB::PVTDB_CountPanel() == 0)
        FolderViewerMng::OpenNewFolderViewer(FolderViewerMng::ViewerMng_HomeFolder());
}

void App::Event_Deactivate() { IsActive = false; }

void App::Event_OpenDocument(const FolderItem& item) { TavraViewersMng::OpenFolderItem(item); }

bool App::Event_CancelClose() {
    if (!PrIsInited) return false;
    if (!m_resumingQuit) {
        LogMng::AddToLog(kQuitSender, QStringLiteral("アプリケーションの終了が要求されました"));
        if (PictureWindowService::Current()->CancelCloseForQuit()) {
            LogMng::AddToLog(kQuitSender, QStringLiteral("アプリケーションの終了はユーザーによってキャンセルされました"));
            return true;
        }
        // Work still pending (a picture being saved) ends before anything is written or closed.
        // Drawing work (previews, a picture being opened) is not the user's work: it is not
        // waited for, and goes once the quit is accepted.
        // The pictures' own queues too: a tab closed with "保存" leaves its save running.
        std::vector<std::shared_ptr<TaskMng>> pending = PictureWindowService::Current()->PendingWork();
        const std::shared_ptr<TaskMng> background = BackGround();
        if (background && background->HasVisibleWork()) pending.push_back(background);
        if (!pending.empty()) {
            LogMng::AddToLog(kQuitSender, QStringLiteral("実行中の処理の完了を待って終了します"));
            m_drain = new QuitDrain(std::move(pending), [this](bool canceled) { PendingWorkEnded(canceled); });
            return true;
        }
    }
    m_resumingQuit = false;
    LogMng::AddToLog(kQuitSender, QStringLiteral("アプリケーションの終了要求を受理しました"));
    if (const std::shared_ptr<TaskMng> background = BackGround(); background && !background->HasVisibleWork())
        background->CancelAllTask();
    SaveTavra();
    return false;
}

void App::PendingWorkEnded(bool canceled) {
    if (m_drain) m_drain->deleteLater();
    m_drain = nullptr;
    if (canceled) {
        LogMng::AddToLog(kQuitSender, QStringLiteral("アプリケーションの終了はユーザーによってキャンセルされました"));
        m_exitCode = 0;
        return;
    }
    m_resumingQuit = true;
    m_quitResumer();
}

void App::Event_Close() { QuitTavra(); }

bool App::Event_UnhandledException(const RuntimeException& exception) { return ErrMng::Error(exception); }

// ---- Quitting.

void App::RequestQuit() { QCoreApplication::quit(); }

void App::Quit(int32_t exitCode) {
    if (!PrIsInited || PrIsQuitting || m_quitAccepted) {
        AppBase::Quit(exitCode);
        return;
    }
    m_exitCode = exitCode;
    RequestQuit();
}

bool App::QuitRequested() {
    if (m_quitAccepted) return true;
    if (m_drain) return false;
    if (Event_CancelClose()) {
        // Refused (a picture window stayed open): a later ordinary quit ends as ordinary. A quit
        // waiting for pending work keeps its code.
        if (!m_drain) m_exitCode = 0;
        return false;
    }
    m_quitAccepted = true;
    // Scripts under way end (a script showing boxes in a loop would keep the program alive).
    TavraZUScript::StopAllForQuit();
    return true;
}

bool App::QuitFromSession() {
    if (!QuitRequested()) return false;
    QCoreApplication::quit();
    return true;
}

void App::SetQuitResumer(std::function<void()> resumer) {
    m_quitResumer = resumer ? std::move(resumer) : std::function<void()>([] { QCoreApplication::quit(); });
}

// ---- Module life cycle.

void App::InstallSeams() {
    // A module installed before what it needs is a fault of the sequence: no start can go on.
    const QString fault = RunInstallSequence(AppInstallSequence());
    if (!fault.isEmpty()) qFatal("%s", qPrintable(fault));
    for (const AppModuleRow& row : m_rows)
        if (row.Install) row.Install();
}

void App::SetModuleTable(std::vector<AppModuleRow> rows) {
    m_rows = std::move(rows);
    m_started.assign(m_rows.size(), false);
}

bool App::IsStarted(const QString& moduleName) const {
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].Name == moduleName) return m_started[i];
    return false;
}

void App::SetLaunchDocuments(std::vector<FolderItem> documents) { m_launchDocuments = std::move(documents); }

void App::SetArguments(const QStringList& arguments) { m_arguments = arguments; }

void App::InitTavra() {
    // The start-up options come before anything starts; quitting there saves nothing.
    if (OpeningOptionRequested(m_arguments) && RunOpeningOption() == OpeningOutcome::Quit) {
        Quit(0);
        return;
    }
    // Option (Alt) held at launch: the debug log covers every row that follows. On X11 the key map
    // asked for when the application was made answers, as it did for the space bar: a question
    // now would wait for the server's work on the connection's first requests.
    const bool option = KeyMapProbe::Readable() ? KeyMapProbe::OptionKeyDown() : InputState::Current().OptionKey();
    KeyMapProbe::ForgetAhead();
    if (option) LogMng::SetLogMng_ShouldShowLog(true);
    // The first-run window waits for the first frame of the window start-up opens, which then is
    // not behind that window's making and painting (ReleaseFirstRunAfterFirstFrame).
    FeedbackService::Current()->HoldFirstRun();
    // That window's pictures are read beside the start steps.
    WinTabFolderView::ReadPicturesAhead();
    try {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const AppModuleRow& row = m_rows[i];
            for (const QString& line : row.StartLog) LogMng::AddToLog(kStartSender, line);
            if (row.Start) row.Start();
            m_started[i] = true;
        }
    } catch (...) {
        // The modules started so far go on; the exception takes the unhandled-exception road.
        PrIsInited = true;
        FeedbackService::Current()->ReleaseFirstRun();
        AfterFirstFrame();
        throw;
    }
    LogMng::AddToLog(kStartSender, QStringLiteral("初期化処理を完了しました"));
    if (m_firstRunShown) FeedbackService::Current()->FirstRunAppInited();
    PrIsInited = true;
    OpenLaunchDocuments();
    ReleaseFirstRunAfterFirstFrame();
    // What the process's first picture window would pay on its way to the first frame (fonts,
    // pictures, style), done in small steps while the program waits. The timer is the
    // application object's: an App that ends before it fires starts nothing.
    if (QCoreApplication::instance() && !m_warmUpTimer) {
        m_warmUpTimer = new QTimer();
        m_warmUpTimer->setSingleShot(true);
        m_warmUpTimer->setInterval(kPictureWarmUpDelayMs);
        QObject::connect(m_warmUpTimer, &QTimer::timeout, m_warmUpTimer, [] { PVTWarmUp::Start(); });
        m_warmUpTimer->start();
    }
}

void App::ReleaseFirstRunAfterFirstFrame() {
    WinTabFolderView* front = nullptr;
    for (int i = 0; i < WindowOrder::WindowCount() && !front; ++i)
        front = qobject_cast<WinTabFolderView*>(WindowOrder::Window(i));
    const bool waiting = front && front->isVisible() && !front->FirstFramePainted();
    const bool splash = m_firstRunShown;
    if (!splash || !waiting) FeedbackService::Current()->ReleaseFirstRun();
    if (!waiting) {
        AfterFirstFrame();
        return;
    }
    // Once: after the front window's first frame, when that window goes before painting, or after
    // a while should the frame not come (a window the system never exposes). The front window
    // stays above the first-run window, as when that showed first; it is raised without being
    // activated.
    auto released = std::make_shared<bool>(false);
    QPointer<WinTabFolderView> window(front);
    auto release = [released, window, splash] {
        if (std::exchange(*released, true)) return;
        AfterFirstFrame();
        if (!splash) return;
        FeedbackService::Current()->ReleaseFirstRun();
        if (window && window->isVisible()) {
            window->raise();
            // A message start-up put up (a document that could not be opened) stays above the
            // window; without a window manager nothing else would keep it in sight.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) modal->raise();
        }
    };
    front->AfterFirstFrame(release);
    QObject::connect(front, &QObject::destroyed, qApp, release, Qt::QueuedConnection);
    QTimer::singleShot(kFirstRunReleaseLimitMs, qApp, release);
}

void App::AfterFirstFrame() {
    // The menus' items: no frame before needed them, and a key pressed meanwhile made them itself.
    Menu::FillInstalled();
    // The decoders' idle workspaces go a few seconds after the last decode: a trimmer started
    // after the first frame misses nothing.
    Workspaces::StartTrimming();
    // The first picture read through Qt would load them on its own thread, the main thread among
    // them; none of the first frame's pictures needs them.
    // Qt's own texts (its dialogs' captions and buttons) in Japanese: none shows in a first frame.
    if (auto* qtApp = dynamic_cast<AppQApplication*>(QCoreApplication::instance())) {
        qtApp->Plugins().LoadInBackground();
        qtApp->Texts().LoadInBackground();
    }
}

void App::OpenLaunchDocuments() {
    const std::vector<FolderItem> documents = std::move(m_launchDocuments);
    m_launchDocuments.clear();
    if (!documents.empty()) OpenOutsideDocuments(documents);
}

bool App::OpenOutsideDocuments(const std::vector<FolderItem>& documents) {
    QStringList missing;
    bool anyExists = false;
    for (const FolderItem& item : documents) {
        if (item.IsNull()) continue;
        const QByteArray path = item.NativePathBytes();
        struct stat st {};
        if (::stat(path.constData(), &st) != 0) {
            const int error = errno;
            missing << QStringLiteral("「") + item.NativePath() + QStringLiteral("」：") + MissingReason(path, error);
            continue;
        }
        anyExists = true;
        // A folder on show already: its window and tab come to the front instead of another.
        if (FolderViewerMng::ViewerMng_IsFolderCanOpenViewer(item) && FolderViewerMng::ShowViewerOfFolder(item)) continue;
        if (!S_ISDIR(st.st_mode) && BasicFileInfo::FInfo_IsImageFile(item)) m_outsidePictures.insert(path);
        Event_OpenDocument(item);
    }
    // Nothing to show after all: the home window start-up left out.
    const bool home = !anyExists && FolderViewerMng::ViewerMng_CountViewer() == 0;
    if (home) FolderViewerMng::OpenNewFolderViewer(FolderViewerMng::ViewerMng_HomeFolder());
    if (!missing.isEmpty()) {
        LogMng::AddToLog(kStartSender, QStringLiteral("開けない項目：") + missing.join(QStringLiteral(", ")));
        const QString message = missing.size() == 1 ? QStringLiteral("指定された項目を開けません")
                                                    : QStringLiteral("指定された %1 個の項目を開けません").arg(missing.size());
        QString explanation = missing.join(QLatin1Char('\r'));
        if (home) explanation += QStringLiteral("\rホームフォルダを開きます。");
        QueueMessage(message, explanation);
    }
    return anyExists;
}

void App::PictureOpenFailed(const FolderItem& file, const QString& reason) {
    QString explanation = QStringLiteral("「") + file.NativePath() + QStringLiteral("」\r") + reason;
    // A picture handed over from outside: its folder's window shows it, so that the user sees
    // where it is and what else is there.
    if (m_outsidePictures.erase(file.NativePathBytes()) > 0 && FolderViewerMng::ShowItemInFolderWindow(file))
        explanation += QStringLiteral("\rフォルダのウインドウでこのファイルを選択しています。");
    QueueMessage(QStringLiteral("画像「") + file.DisplayName() + QStringLiteral("」を開けません"), explanation);
}

void App::QueueMessage(const QString& message, const QString& explanation) {
    m_queuedMessages.push_back({message, explanation});
    if (m_queuedMessages.size() > 1 || !QCoreApplication::instance()) return;
    if (!m_messageContext) m_messageContext = new QObject();
    // After the windows opened with it have shown; one box for everything that came meanwhile.
    QTimer::singleShot(0, m_messageContext, [this] { ShowQueuedMessages(); });
}

void App::ShowQueuedMessages() {
    const std::vector<QueuedMessage> messages = std::exchange(m_queuedMessages, {});
    if (messages.empty()) return;
    if (messages.size() == 1) {
        ModMessage::Msg_ShowMessage(messages[0].message, messages[0].explanation, QStringLiteral("OK"), QString(), 2);
        return;
    }
    QStringList parts;
    for (const QueuedMessage& m : messages) parts << m.message + QLatin1Char('\r') + m.explanation;
    ModMessage::Msg_ShowMessage(QStringLiteral("開けない項目があります"), parts.join(QStringLiteral("\r\r")), QStringLiteral("OK"),
                                QString(), 2);
}

void App::SaveTavra() {
    LogMng::AddToLog(kQuitSender, QStringLiteral("各モジュールに設定保存を要求します"));
    std::vector<size_t> order;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].SaveRank >= 0 && m_started[i]) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return m_rows[a].SaveRank < m_rows[b].SaveRank; });
    for (const size_t i : order) {
        const AppModuleRow& row = m_rows[i];
        if (!row.SaveLog.isEmpty()) LogMng::AddToLog(kQuitSender, row.SaveLog);
        if (!row.Save) continue;
        // One module's failure must not cost the others their settings: the rest, and the
        // preference file last, are still written.
        try {
            row.Save();
        } catch (...) {
            const RuntimeException exception = ToRuntimeException(std::current_exception());
            ErrMng::LogError(kQuitSender, QStringLiteral("ERROR@SaveTavra:") + row.Name + QStringLiteral(":") +
                                              exception.Message());
        }
    }
}

void App::QuitTavra() {
    if (!PrIsInited || PrIsQuitting) return;
    LogMng::AddToLog(kStartSender, QStringLiteral("終了手続きを開始します"));
    PrIsQuitting = true;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_started[i] && m_rows[i].Quit) m_rows[i].Quit();
    LogMng::AddToLog(kStartSender, QStringLiteral("終了手続きを完了しました"));
    LogMng::AddToLog(kStartSender, QStringLiteral("関連情報の破棄完了を待って終了します"));
}

void App::FinaliseModules() {
    for (size_t i = m_rows.size(); i-- > 0;) {
        if (!m_started[i] || !m_rows[i].Finalise) continue;
        try {
            m_rows[i].Finalise();
        } catch (...) {
            ErrMng::LogError(kStartSender, QStringLiteral("ERROR@Finalise:") + m_rows[i].Name);
        }
        m_started[i] = false;
    }
    // The shared manager ends its workers here, before the Qt application goes.
    SetAppBackGround(nullptr);
    // Files still being written in the background (settings files made at start-up).
    AtomicSave::EndBackgroundSaves();
}

// ---- Services.

std::shared_ptr<TaskMng> App::BackGround() { return AppBackGround(); }

QWidget* App::GetActiveDocumentWindow() const {
    for (QWidget* window : WindowOrder::Windows()) {
        if (!window) continue;
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Tool) continue;  // floating windows are passed over
        if (type == Qt::Window && !window->isModal()) return window;
        return nullptr;  // a dialog, a sheet or another kind ends the walk
    }
    return nullptr;
}

std::optional<FList> App::GetActiveFiles() const {
    try {
        FList list;
        QWidget* window = GetActiveDocumentWindow();
        if (!window) return list;
        if (dynamic_cast<ViewerBaseWindow*>(window)) {
            const FolderViewerMng::ViewerPtr viewer = FolderViewerMng::GetFrontViewer();
            if (!viewer) return list;
            const TvFList selection = viewer->Selection();
            if (selection.Count() > 0) {
                for (int32_t i = 0; i < selection.Count(); ++i)
                    if (const TavraFilePtr file = selection.GetFileAtIndex(i)) list.AddFile(file->GetFolderItem());
            } else if (const TavraFolderPtr folder = viewer->Folder()) {
                list.AddFile(folder->GetFolderItem());
            }
            list.Update();
        }
        // Picture windows answer their selected tab's file once they exist; other windows none.
        return list;
    } catch (...) {
        ErrMng::LogError(kQuitSender, QStringLiteral("ERROR@GetActiveFiles"));
        return std::nullopt;
    }
}

int32_t App::VersionNum() const { return AppBase::VersionNum(); }

void App::RefreshAll() {
    LogMng::AddToLog(kStartSender, QStringLiteral("アプリケーションを強制的に再描画します"));
    TavraViewersMng::RefreshAllViewers();
}

