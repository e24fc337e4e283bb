// The application object's module life cycle: the start, save and quit orders of the module
// table with their log rows, a start step or a save step that fails, and the quit request (a
// picture window that refuses, pending background work, the quit accepted only once).
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <memory>

#include "AppTestSupport.h"
#include "feedback/WinAboutFirst.h"
#include "folderwindow/WinTabFolderView.h"
#include "picturewindow/PVTWarmUp.h"
#include "platform/WindowOrder.h"
#include "settings/AppPref.h"
#include "support/QtWaits.h"
#include "support/ScopedAppBackGround.h"
#include "tasks/FunctionTask.h"
#include "tasks/TaskMng.h"
#include "viewers/ViewersTestSupport.h"
#include "support/ScopedReset.h"

namespace {

const std::set<QString> kSenders{QStringLiteral("TavraApp"), QStringLiteral("App"), QStringLiteral("test")};

QStringList Names(const std::vector<AppModuleRow>& rows) {
    QStringList names;
    for (const AppModuleRow& row : rows) names << row.Name;
    return names;
}

TEST(AppModuleTableTest, StartAndSaveOrdersOfEveryModule) {
    ScopedApp app;
    const std::vector<AppModuleRow>& rows = app->ModuleTable();
    EXPECT_EQ(Names(rows), (QStringList{"CPicMng", "AppPref", "WinAboutFirst", "PictureMemoryMng", "TavraFolderMng",
                                        "TavraPickupMng", "TavraThemeMng", "FileInfoMng", "FileInfoViewerMng",
                                        "TavraQuickLookMng", "PicEditMng", "RenamerMng", "HistorySearch",
                                        "FolderViewerMng", "PVTPref", "PVTDB", "LabelMenu", "VerCheckMng"}));
    std::vector<AppModuleRow> saving;
    for (const AppModuleRow& row : rows)
        if (row.SaveRank >= 0) saving.push_back(row);
    std::stable_sort(saving.begin(), saving.end(),
                     [](const AppModuleRow& a, const AppModuleRow& b) { return a.SaveRank < b.SaveRank; });
    EXPECT_EQ(Names(saving), (QStringList{"VerCheckMng", "PVTPref", "RenamerMng", "PicEditMng", "TavraPickupMng",
                                          "HistorySearch", "FolderViewerMng", "TavraFolderMng", "PictureMemoryMng",
                                          "AppPref"}));

    // Which modules have real steps today; the others keep their place with empty ones. The
    // modules' services are their install functions' (AppInstall.h): no row installs anything.
    struct Steps {
        const char* name;
        bool install, start, save, quit, finalise;
    };
    const Steps expected[] = {
        {"CPicMng", false, true, false, false, true},            {"AppPref", false, true, true, false, true},
        {"WinAboutFirst", false, true, false, false, false},     {"PictureMemoryMng", false, true, true, false, false},
        {"TavraFolderMng", false, true, true, false, true},      {"TavraPickupMng", false, true, true, false, false},
        {"TavraThemeMng", false, true, false, false, false},     {"FileInfoMng", false, true, false, false, true},
        {"FileInfoViewerMng", false, true, false, false, true},  {"TavraQuickLookMng", false, false, false, true, false},
        {"PicEditMng", false, true, true, false, true},            {"RenamerMng", false, true, true, false, true},
        {"HistorySearch", false, false, true, false, true},      {"FolderViewerMng", false, true, true, true, false},
        {"PVTPref", false, true, true, false, false},            {"PVTDB", false, true, false, false, true},
        {"LabelMenu", false, true, false, false, false},         {"VerCheckMng", false, true, true, false, false},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(bool(rows[i].Install), expected[i].install);
        EXPECT_EQ(bool(rows[i].Start), expected[i].start);
        EXPECT_EQ(bool(rows[i].Save), expected[i].save);
        EXPECT_EQ(bool(rows[i].Quit), expected[i].quit);
        EXPECT_EQ(bool(rows[i].Finalise), expected[i].finalise);
    }
}

TEST(AppLifeCycleTest, StartSaveAndQuitRunInOrderWithTheirLogRows) {
    ScopedApp app;
    app->SetModuleTable(RecordingTable(app->ModuleTable()));
    AppLogRows log;
    app->Event_Open();
    EXPECT_TRUE(app->PrIsInitedState());
    EXPECT_EQ(log.Rows(kSenders),
              (QStringList{"TavraApp|起動処理を開始します", "TavraApp|初期化：Zu拡張機能", "test|start:CPicMng",
                           "TavraApp|初期化：タヴラ基本サービス", "test|start:AppPref", "test|start:WinAboutFirst",
                           "test|start:PictureMemoryMng", "test|start:TavraFolderMng", "test|start:TavraPickupMng",
                           "TavraApp|初期化：タヴラサブシステム", "test|start:TavraThemeMng", "test|start:FileInfoMng",
                           "test|start:FileInfoViewerMng", "test|start:TavraQuickLookMng", "test|start:PicEditMng",
                           "test|start:RenamerMng", "test|start:HistorySearch", "TavraApp|初期化：タヴラビューア",
                           "test|start:FolderViewerMng", "test|start:PVTPref", "test|start:PVTDB", "TavraApp|初期化：タヴラアプリケーション",
                           "test|start:LabelMenu", "test|start:VerCheckMng", "TavraApp|初期化処理を完了しました"}));

    log.Clear();
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_EQ(log.Rows(kSenders),
              (QStringList{"App|アプリケーションの終了が要求されました", "App|アプリケーションの終了要求を受理しました",
                           "App|各モジュールに設定保存を要求します", "test|save:VerCheckMng", "test|save:PVTPref",
                           "test|save:RenamerMng", "test|save:PicEditMng", "test|save:TavraPickupMng",
                           "test|save:HistorySearch", "test|save:FolderViewerMng", "test|save:TavraFolderMng",
                           "test|save:PictureMemoryMng", "App|設定をファイルに保存します", "test|save:AppPref"}));

    // Accepted once: a second Quit event (the platform's, after Ctrl+Q) saves nothing again.
    log.Clear();
    EXPECT_TRUE(app->QuitRequested());
    app->Event_Close();
    app->Event_Close();
    app->FinaliseModules();
    EXPECT_EQ(log.Rows(kSenders),
              (QStringList{"TavraApp|終了手続きを開始します", "test|quit:TavraQuickLookMng", "test|quit:FolderViewerMng",
                           "TavraApp|終了手続きを完了しました", "TavraApp|関連情報の破棄完了を待って終了します",
                           "test|final:PVTDB", "test|final:HistorySearch", "test|final:RenamerMng", "test|final:PicEditMng", "test|final:FileInfoViewerMng",
                           "test|final:FileInfoMng", "test|final:TavraFolderMng", "test|final:AppPref",
                           "test|final:CPicMng"}));
    EXPECT_TRUE(app->PrIsQuittingState());
}

// After start-up, not inside it, the picture window is warmed through the event loop.
TEST(AppLifeCycleTest, StartUpWarmsThePictureWindowAfterwards) {
    ScopedReset<&PVTWarmUp::ResetForTesting> freshWarmUp;
    ScopedApp app;
    app->SetModuleTable(RecordingTable(app->ModuleTable()));
    app->Event_Open();
    EXPECT_TRUE(app->PrIsInitedState());
    EXPECT_EQ(PVTWarmUp::StepsRun(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(PVTWarmUp::Done(), 20000);
    QThreadPool::globalInstance()->waitForDone();
}

// A start step that raises at module k: the later ones are not started, start-up still counts
// as finished, and only the modules started before k save their settings.
class AppStartFailureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AppStartFailureTest, OnlyStartedModulesAreSaved) {
    const QString failing = QString::fromLatin1(GetParam());
    ScopedApp app;
    std::vector<AppModuleRow> rows = RecordingTable(app->ModuleTable());
    FindRow(rows, failing)->Start = [] { throw RuntimeException(QStringLiteral("boom")); };
    app->SetModuleTable(rows);
    AppLogRows log;
    EXPECT_THROW(app->InitTavra(), RuntimeException);
    EXPECT_TRUE(app->PrIsInitedState());

    QStringList started;
    QStringList expectedSaves;
    bool passed = false;
    std::vector<std::pair<int, QString>> saves;
    for (const AppModuleRow& row : rows) {
        if (row.Name == failing) passed = true;
        EXPECT_EQ(app->IsStarted(row.Name), !passed) << row.Name.toStdString();
        if (!passed) {
            started << QStringLiteral("test|start:") + row.Name;
            if (row.SaveRank >= 0) saves.emplace_back(row.SaveRank, row.Name);
        }
    }
    std::sort(saves.begin(), saves.end());
    for (const auto& save : saves) expectedSaves << QStringLiteral("test|save:") + save.second;
    QStringList startRows;
    for (const QString& row : log.Rows(kSenders))
        if (row.startsWith(QStringLiteral("test|start:"))) startRows << row;
    EXPECT_EQ(startRows, started);
    EXPECT_FALSE(log.Rows(kSenders).contains(QStringLiteral("TavraApp|初期化処理を完了しました")));

    log.Clear();
    app->SaveTavra();
    QStringList saveRows;
    for (const QString& row : log.Rows(kSenders))
        if (row.startsWith(QStringLiteral("test|save:"))) saveRows << row;
    EXPECT_EQ(saveRows, expectedSaves);
}

INSTANTIATE_TEST_SUITE_P(Steps, AppStartFailureTest,
                         ::testing::Values("CPicMng", "AppPref", "TavraPickupMng", "FolderViewerMng", "VerCheckMng"));

// A save step that raises is logged and the rest, the preference file last, are still written.
TEST(AppSaveFailureTest, LaterModulesAndThePreferenceFileAreStillWritten) {
    ViewerXdgSandbox box;
    ScopedApp app;
    std::vector<AppModuleRow> rows = RecordingTable(app->ModuleTable());
    FindRow(rows, QStringLiteral("PicEditMng"))->Save = [] { throw RuntimeException(QStringLiteral("disk gone")); };
    AppModuleRow* pref = FindRow(rows, QStringLiteral("AppPref"));
    pref->Start = [] {};
    pref->Save = [] { AppPref::SaveAppPref(); };
    app->SetModuleTable(rows);
    app->InitTavra();
    AppLogRows log;
    app->SaveTavra();
    const QStringList saved = log.Rows(kSenders);
    EXPECT_TRUE(saved.contains(QStringLiteral("App|ERROR@SaveTavra:PicEditMng:disk gone"))) << saved.join('\n').toStdString();
    for (const char* later : {"TavraPickupMng", "HistorySearch", "FolderViewerMng", "TavraFolderMng", "PictureMemoryMng"})
        EXPECT_TRUE(saved.contains(QStringLiteral("test|save:") + QString::fromLatin1(later))) << later;
    QFile file(box.Path(QStringLiteral("config/com.korvane.tavra4/tavra4.pref")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("LastOpenVer"));
}

class AppQuitTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<AppModuleRow> rows = RecordingTable(app->ModuleTable());
        app->SetModuleTable(rows);
        app->InitTavra();
        log.Clear();
    }
    int Saves() const {
        int n = 0;
        for (const QString& row : log.Rows(kSenders)) n += row.startsWith(QStringLiteral("test|save:"));
        return n;
    }

    ScopedApp app;
    AppLogRows log;
};

TEST_F(AppQuitTest, ARefusingPictureWindowCancelsTheQuitAndNothingIsSaved) {
    int asked = 0;
    auto windows = std::make_shared<FakePictureWindows>();
    PictureWindowService::Install(windows);
    windows->cancel = [&asked] {
        ++asked;
        return true;
    };
    EXPECT_FALSE(app->QuitRequested());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Saves(), 0);
    EXPECT_EQ(log.Rows(kSenders), (QStringList{"App|アプリケーションの終了が要求されました",
                                               "App|アプリケーションの終了はユーザーによってキャンセルされました"}));
    // Once the window closed, the next request goes through and saves once.
    windows->cancel = [] { return false; };
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_EQ(Saves(), 10);
}

TEST(AppQuitBeforeStartTest, AQuitBeforeStartUpFinishedSavesNothing) {
    ScopedApp app;
    app->SetModuleTable(RecordingTable(app->ModuleTable()));
    AppLogRows log;
    EXPECT_TRUE(app->QuitRequested());
    app->Event_Close();
    EXPECT_TRUE(log.Rows(kSenders).isEmpty()) << log.Rows(kSenders).join('\n').toStdString();
    EXPECT_FALSE(app->PrIsQuittingState());
}

// Work on the shared background manager that is still running when the quit comes.
class AppQuitPendingTest : public AppQuitTest {
protected:
    // Posts a task that waits for the gate, then marks itself done; waits until it runs. A save
    // is visible work; drawing work (a preview) is not.
    void PostGatedTask(bool visible = true) {
        std::shared_ptr<Gate> gate = m_gate;
        std::shared_ptr<std::atomic<bool>> done = m_done;
        m_task = std::make_shared<FunctionTask>([gate, done](FunctionTask&, const Variant&) {
            gate->Wait();
            done->store(true);
            return Variant();
        });
        m_task->SetVisible(visible);
        background.Manager()->AddTask(m_task);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !background.Manager()->GetCrTask().empty(); }, 10000));
    }

    ScopedAppBackGround background;
    // A gate of a mutex and a condition (the thread sanitizer sees through them, not through a
    // future's wait).
    class Gate {
    public:
        void Open() {
            {
                std::lock_guard lock(m_mutex);
                m_open = true;
            }
            m_opened.notify_all();
        }
        void Wait() {
            std::unique_lock lock(m_mutex);
            m_opened.wait(lock, [this] { return m_open; });
        }

    private:
        std::mutex m_mutex;
        std::condition_variable m_opened;
        bool m_open = false;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    std::shared_ptr<std::atomic<bool>> m_done = std::make_shared<std::atomic<bool>>(false);
    TaskPtr m_task;
};

TEST_F(AppQuitPendingTest, APendingSaveEndsBeforeTheQuitGoesOn) {
    ASSERT_NO_FATAL_FAILURE(PostGatedTask());
    bool resumed = false;
    bool doneAtResume = false;
    bool answerAtResume = false;
    class App* raw = app.app.get();
    app->SetQuitResumer([&, raw] {
        resumed = true;
        doneAtResume = m_done->load();
        answerAtResume = raw->QuitRequested();
    });
    EXPECT_FALSE(app->QuitRequested());
    EXPECT_TRUE(app->IsWaitingForPendingWork());
    EXPECT_FALSE(app->QuitRequested());  // a second request while waiting changes nothing
    EXPECT_EQ(Saves(), 0);
    m_gate->Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return resumed; }, 10000));
    EXPECT_TRUE(doneAtResume);
    EXPECT_TRUE(answerAtResume);
    EXPECT_EQ(Saves(), 10);
    EXPECT_FALSE(app->IsWaitingForPendingWork());
}

// A tab closed with "保存" leaves its save running on the picture's own queue after its window has
// gone: the quit waits for it as for the shared manager's.
TEST_F(AppQuitPendingTest, APicturesOwnPendingSaveEndsBeforeTheQuitGoesOn) {
    const std::shared_ptr<TaskMng> pictureQueue = TaskMng::Create(1, 5);
    std::shared_ptr<Gate> gate = m_gate;
    std::shared_ptr<std::atomic<bool>> done = m_done;
    auto save = std::make_shared<FunctionTask>([gate, done](FunctionTask&, const Variant&) {
        gate->Wait();
        done->store(true);
        return Variant();
    });
    pictureQueue->AddTask(save);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pictureQueue->GetCrTask().empty(); }, 10000));
    auto windows = std::make_shared<FakePictureWindows>();
    windows->pending = {pictureQueue};
    PictureWindowService::Scoped service(windows);
    bool resumed = false;
    bool doneAtResume = false;
    app->SetQuitResumer([&] {
        resumed = true;
        doneAtResume = m_done->load();
    });
    EXPECT_FALSE(app->QuitRequested());
    EXPECT_TRUE(app->IsWaitingForPendingWork());
    EXPECT_EQ(Saves(), 0);
    m_gate->Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return resumed; }, 10000));
    EXPECT_TRUE(doneAtResume);
    windows->pending.clear();
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_EQ(Saves(), 10);
}

TEST_F(AppQuitPendingTest, DrawingWorkIsNotWaitedForAndIsCancelledWithTheQuit) {
    ASSERT_NO_FATAL_FAILURE(PostGatedTask(false));
    bool resumed = false;
    app->SetQuitResumer([&] { resumed = true; });
    // The quit goes on at once: saved, nothing waited for.
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_FALSE(app->IsWaitingForPendingWork());
    EXPECT_FALSE(resumed);
    EXPECT_EQ(Saves(), 10);
    EXPECT_TRUE(m_task->IsCanceled());
    m_gate->Open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !background.Manager()->IsRunning(); }, 10000));
}

TEST_F(AppQuitPendingTest, CancellingThePendingWorkStopsTheQuit) {
    ASSERT_NO_FATAL_FAILURE(PostGatedTask());
    bool resumed = false;
    app->SetQuitResumer([&] { resumed = true; });
    EXPECT_FALSE(app->QuitRequested());
    // What the progress window's cancel button does.
    m_task->ReqCancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->IsWaitingForPendingWork(); }, 10000));
    m_gate->Open();
    EXPECT_FALSE(resumed);
    EXPECT_EQ(Saves(), 0);
    EXPECT_TRUE(log.Rows(kSenders).contains(QStringLiteral("App|アプリケーションの終了はユーザーによってキャンセルされました")));
    // The program runs on; a later quit is asked anew.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !background.Manager()->IsRunning(); }, 10000));
    EXPECT_TRUE(app->QuitRequested());
    EXPECT_EQ(Saves(), 10);
}



// The first-run window: shown after the preferences opened when the stored version is lower
// than the running one, and told once start-up has finished.
TEST(AppFirstRunTest, ShownOnlyForALowerStoredVersion) {
    struct Case {
        const char* stored;  // "AppPref:LastOpenVer"; empty: absent
        bool shown;
        int32_t shownWith;
    };
    const QString was = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    const Case cases[] = {{"", true, 0}, {"410", true, 410}, {"420", false, 0}, {"430", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ViewerXdgSandbox box;
        if (*c.stored) AppPref::AppPref_SetPref(QStringLiteral("AppPref:LastOpenVer"), QString::fromLatin1(c.stored));
        ScopedApp app;
        std::vector<AppModuleRow> rows = RecordingTable(app->ModuleTable());
        *FindRow(rows, QStringLiteral("WinAboutFirst")) = app->ModuleTable()[2];
        ASSERT_EQ(rows[2].Name, QStringLiteral("WinAboutFirst"));
        app->SetModuleTable(rows);
        int32_t shownWith = -1;
        auto feedback = std::make_shared<FakeFeedback>();
        FeedbackService::Install(feedback);
        feedback->firstRun = [&shownWith](int32_t stored) {
            shownWith = stored;
            LogMng::AddToLog(QStringLiteral("test"), QStringLiteral("first run shown"));
        };
        feedback->inited = [] { LogMng::AddToLog(QStringLiteral("test"), QStringLiteral("first run told")); };
        AppLogRows log;
        app->InitTavra();
        const QStringList rowsLogged = log.Rows(kSenders);
        EXPECT_EQ(shownWith, c.shown ? c.shownWith : -1);
        if (c.shown) {
            EXPECT_LT(rowsLogged.indexOf(QStringLiteral("test|start:AppPref")),
                      rowsLogged.indexOf(QStringLiteral("test|first run shown")));
            EXPECT_LT(rowsLogged.indexOf(QStringLiteral("test|first run shown")),
                      rowsLogged.indexOf(QStringLiteral("test|start:PictureMemoryMng")));
            EXPECT_EQ(rowsLogged.indexOf(QStringLiteral("test|first run told")),
                      rowsLogged.indexOf(QStringLiteral("TavraApp|初期化処理を完了しました")) + 1);
        } else {
            EXPECT_FALSE(rowsLogged.contains(QStringLiteral("test|first run told")));
        }
    }
    QCoreApplication::setApplicationVersion(was);
}
// On a first run the first-run window waits for the first frame of the folder window start-up
// opens, then shows ready to be closed; the folder window stays the active window, so the keys go
// on reaching it.
TEST(AppFirstRunTest, ShowsAfterTheFolderWindowsFirstFrame) {
    const QString was = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    ViewerXdgSandbox box;
    ScopedReset<&WindowOrder::ResetForTesting> freshOrder;
    {
        ScopedApp app;
        app->InitTavra();
        WinTabFolderView* front = nullptr;
        for (int i = 0; i < WindowOrder::WindowCount() && !front; ++i)
            front = qobject_cast<WinTabFolderView*>(WindowOrder::Window(i));
        ASSERT_TRUE(front);
        EXPECT_FALSE(WinAboutFirst::Existing()) << "shown before the folder window painted";
        bool paintedFirst = false;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (!WinAboutFirst::Existing()) return false;
                paintedFirst = front->FirstFramePainted();
                return true;
            },
            5000));
        EXPECT_TRUE(paintedFirst);
        WinAboutFirst* splash = WinAboutFirst::Existing();
        EXPECT_TRUE(splash->isVisible());
        EXPECT_EQ(splash->VerInfo(), WinAboutFirst::VerInfoText(0));
        EXPECT_TRUE(splash->BBClose()->isVisible());
        EXPECT_FALSE(splash->STWait()->isVisible());
        QTest::qWait(20);
        EXPECT_EQ(QApplication::activeWindow(), front);
        EXPECT_TRUE(front->isVisible());
        splash->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ViewerSandbox::CloseAll();
    QCoreApplication::setApplicationVersion(was);
}

// The program's App follows the Qt application: its Quit event (Ctrl+Q, the last window's close,
// the platform) goes on only when the quit request was accepted.
// The application following the Qt application's events, over the recording module table, with
// picture windows of the test's own.
class AppQtQuitEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        app = App::Create(App::QtEvents::Follow);
        app->SetModuleTable(RecordingTable(app->ModuleTable()));
        app->InitTavra();
        log = std::make_unique<AppLogRows>();
        PictureWindowService::Install(pictureWindows);
    }
    void TearDown() override {
        log.reset();
        app.reset();
        ResetAppServices();
        Menu::ResetForTesting();
        // The quit that went on marked this thread's event loops to end at once (a dialog's exec in a
        // later test would return without showing); one turn of the application's own loop clears it.
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    ViewerXdgSandbox box;
    ScopedRecordingWindows windows;
    std::unique_ptr<class App> app;
    std::unique_ptr<AppLogRows> log;
    std::shared_ptr<FakePictureWindows> pictureWindows = std::make_shared<FakePictureWindows>();
};

TEST_F(AppQtQuitEventTest, TheQuitEventGoesOnOnlyOnceAccepted) {
    pictureWindows->cancel = [] { return true; };
    QEvent refused(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_FALSE(log->Rows(kSenders).contains(QStringLiteral("test|save:AppPref")));

    pictureWindows->cancel = [] { return false; };
    QEvent accepted(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &accepted);
    EXPECT_TRUE(accepted.isAccepted());
    EXPECT_EQ(log->Rows(kSenders).count(QStringLiteral("test|save:AppPref")), 1);
}

// "終了" after an error quits the ordinary way: a picture window that stays open keeps the program
// running (and the code is forgotten); once the quit is accepted every module saves as on Ctrl+Q,
// and the code comes back for the process to end with.
TEST_F(AppQtQuitEventTest, AQuitChosenAfterAnErrorSavesAsTheOrdinaryQuitAndKeepsItsCode) {
    int asked = 0;
    pictureWindows->cancel = [&asked] {
        ++asked;
        return true;
    };
    // One run of the application's loop, as in the program: refused first, then accepted.
    int codeAfterRefusal = -1;
    bool savedAfterRefusal = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [&] {
        App()->Quit(1);
        codeAfterRefusal = app->ExitCode();
        savedAfterRefusal = log->Rows(kSenders).contains(QStringLiteral("test|save:AppPref"));
        pictureWindows->cancel = [] { return false; };
        QTimer::singleShot(0, QCoreApplication::instance(), [] { App()->Quit(1); });
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(codeAfterRefusal, 0);
    EXPECT_FALSE(savedAfterRefusal);
    EXPECT_EQ(app->ExitCode(), 1);
    const QStringList rows = log->Rows(kSenders);
    EXPECT_EQ(rows.count(QStringLiteral("test|save:AppPref")), 1);
    EXPECT_EQ(rows.count(QStringLiteral("test|save:FolderViewerMng")), 1);
}

}  // namespace
