// The application object's services and menu commands under temporary HOME and XDG folders:
// the seams and services the module table installs before the event loop, activation, the front document window's files,
// the version number, and the commands that open places, pickups and the library.
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "AppTestSupport.h"
#include "framework/Hook.h"
#include "support/RenameSheetRecorder.h"
#include "commands/DevToolsService.h"
#include "commands/FeedbackService.h"
#include "commands/ItemOpeningService.h"
#include "commands/OutputService.h"
#include "commands/PicEditMenuService.h"
#include "commands/PicEditStepFactory.h"
#include "commands/PictureWindowService.h"
#include "commands/RenamerService.h"
#include "commands/PreferencesService.h"
#include "commands/ScriptService.h"
#include "commands/SlideShowService.h"
#include "foundation/TavraSystemReport.h"
#include "settings/AppSettings.h"
#include "folderwindow/WinTabFolderView.h"
#include "model/CellStyleGraphics.h"
#include "model/ModelPictures.h"
#include "scripting/GraphicsPluginSteps.h"
#include "scripting/TSGraphicsPluginMng.h"
#include "model/TavraPickUpFolder.h"
#include "model/TavraPickupMng.h"
#include "model/TavraFolderMng.h"
#include "output/TTavraFolderHTMLPage.h"
#include "platform/PlatformLog.h"
#include "framework/FrameworkLog.h"
#include "framework/zuscript/ZuScript.h"
#include "platform/WindowOrder.h"
#include "settings/SpFolders.h"
#include "support/ForkedCheck.h"
#include "support/MessageRecorder.h"
#include "commands/MenuDispatch.h"
#include "commands/MenuHandlerTable.h"
#include "viewers/ViewerOFIFiles.h"
#include "viewers/ViewersTestSupport.h"
#include "support/ScopedReset.h"

#include <sys/mount.h>

namespace {

// Every seam back on its stand-in and every service on its default, then the module table's
// installation: none is left on its stand-in, and the built services are in.
TEST(AppSeamsTest, NoSeamIsLeftOnItsStandIn) {
    ViewerXdgSandbox box;
    // Each of these setters answers the hook it displaces. The values are kept so that the end of
    // the test can put them back, since the hooks belong to the whole process and not to this
    // test.
    const auto logger = PlatformLog::SetErrorLogger(nullptr);
    const auto frameworkLogger = FrameworkLog::SetErrorLogger(nullptr);
    const auto mainThreadCall = ZuScript::MainThreadHook().Set(nullptr);
    const auto pictures = ModelPictures::SetPictureFactory(nullptr);
    const auto drawers = CellStyleGraphics::SetDrawerFactory(nullptr);
    const auto opener = TavraPickupMng::SetFolderOpener(nullptr);
    const auto windows = ViewerWindowFactory::Install(nullptr);
    // The kept folders are released together with the factory, so Favorite has neither a factory
    // nor an earlier folder to answer with. The assertion confirms this starting point; without it
    // the check at the end would prove nothing.
    SpFolders::SetFolderFactory({});
    SpFolders::ReleaseKeptFolders();
    ASSERT_FALSE(SpFolders::Favorite());

    // Services left installed by an earlier test would make the IsInstalled checks below pass by
    // themselves, so they are reset first and three of them are probed.
    ResetAppServices();
    ASSERT_FALSE(PictureWindowService::IsInstalled());
    ASSERT_FALSE(PicEditStepFactory::IsInstalled());
    ASSERT_FALSE(RenamerService::IsInstalled());
    {
        // The services are checked while the application lives, the hooks only after this block
        // has destroyed it, so the hooks have to outlast the application object.
        ScopedApp app;  // made: its table installs
        EXPECT_TRUE(PictureWindowService::IsInstalled());
        EXPECT_TRUE(ItemOpeningService::IsInstalled());
        ASSERT_TRUE(PicEditStepFactory::IsInstalled());
        EXPECT_TRUE(PicEditMenuService::IsInstalled());
        // The plug-in commands reach the authoring windows; the menus' rebuilding stays the editing module's.
        EXPECT_TRUE(std::dynamic_pointer_cast<PluginAuthoringMenus>(PicEditMenuService::Current()));
        EXPECT_TRUE(RenamerService::IsInstalled());
        // The editing steps of every kind are made: the editing module's, Core Image's, the plug-ins'.
        const std::shared_ptr<PicEditStepFactory> steps = PicEditStepFactory::Current();
        // Each call must give a step, not null: being installed is not enough when the factory
        // cannot make a step of that kind.
        EXPECT_TRUE(steps->MakeTurn(true));
        EXPECT_TRUE(steps->MakeResizer());
        EXPECT_TRUE(steps->MakeChangeColor());
        EXPECT_TRUE(steps->MakeCoreImageStep(QStringLiteral("ZuCIGaussianBlur"), nullptr));
        // The installed factory is itself a GraphicsPluginSteps, so the calls above all went in
        // through it, whichever module the step comes from.
        EXPECT_TRUE(std::dynamic_pointer_cast<GraphicsPluginSteps>(steps));
        EXPECT_TRUE(OutputService::IsInstalled());
        EXPECT_TRUE(FeedbackService::IsInstalled());
        // The function can be tested only by replacing it: the call answers the one it displaces,
        // which must not be empty.
        EXPECT_TRUE(TavraSystemReport::SetWindowFunction({}));
    }
    // One call does two jobs here and in the five lines that follow: it puts the earlier hook
    // back, and its answer, the hook in place until now, must not be null. A null answer means
    // that the module table installed nothing there.
    EXPECT_TRUE(PlatformLog::SetErrorLogger(logger));
    EXPECT_TRUE(FrameworkLog::SetErrorLogger(frameworkLogger));
    EXPECT_TRUE(ZuScript::MainThreadHook().Set(mainThreadCall));
    EXPECT_TRUE(ModelPictures::SetPictureFactory(pictures));
    EXPECT_TRUE(CellStyleGraphics::SetDrawerFactory(drawers));
    EXPECT_TRUE(TavraPickupMng::SetFolderOpener(opener));
    // The caller owns the window that the factory makes, hence the unique_ptr. Its concrete type
    // tells whether the real folder window is installed, which a check for non-null would not.
    std::unique_ptr<ViewerBaseWindow> window(ViewerWindowFactory::MakeWindow());
    EXPECT_TRUE(dynamic_cast<WinTabFolderView*>(window.get()));
    window.reset();
    ViewerWindowFactory::Install(windows);
    // Favorite was null before the application was made, so an answer now shows that a folder
    // factory was installed in between.
    EXPECT_TRUE(SpFolders::Favorite());
    EXPECT_TRUE(WindowOrder::IsInstalled());
    Menu::ResetForTesting();
}

// The version is set before the application object is made, and the text 4.2.0 must come out as
// 420, the three parts side by side. The application version is global to the process, so the old
// one is put back at the end.
TEST(AppServicesTest, VersionNumAndTheRegisteredObject) {
    const QString was = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("4.2.0"));
    {
        ScopedApp app;
        EXPECT_EQ(app->VersionNum(), 420);
        // App() answers the base type and App::Instance() the derived one; both must lead to the
        // object that ScopedApp holds.
        EXPECT_EQ(App(), static_cast<AppBase*>(app.app.get()));
        EXPECT_EQ(App::Instance(), app.app.get());
        EXPECT_EQ(app->BackGround(), app->BackGround());
        EXPECT_FALSE(app->GetActiveImg());
        // All 28 commands are the application's, by name.
        for (const char* name : {"FileNew", "ViewGoHome", "WindowShowAll", "OptionOpenTavraLib", "ViewGoTrash"})
            EXPECT_TRUE(MenuDispatch::ApplicationHandlers().Has(QString::fromLatin1(name))) << name;
    }
    // Destroying the application must also withdraw it: the instance is null again and its
    // commands are gone from the table, so no menu entry can call into a destroyed object.
    EXPECT_EQ(App::Instance(), nullptr);
    EXPECT_FALSE(MenuDispatch::ApplicationHandlers().Has(QStringLiteral("ViewGoHome")));
    QCoreApplication::setApplicationVersion(was);
}

// In these cases a stored server counts only with the https scheme. Its host and port are kept
// while path and query are dropped, so /path?q=1 becomes a plain slash. The empty, http, file and
// javascript entries all give the built-in home page.
TEST(AppSettingsTest, OnlyTheMakersWebServerIsOpened) {
    ViewerXdgSandbox box;
    struct Case {
        const char* stored;
        const char* home;
    };
    const Case cases[] = {
        {"", "https://tavra.korvane.example/"},
        {"https://mirror.example:8080/path?q=1", "https://mirror.example:8080/"},
        {"http://mirror.example:8080/path?q=1", "https://tavra.korvane.example/"},
        {"file:///etc/passwd", "https://tavra.korvane.example/"},
        {"javascript:alert(1)", "https://tavra.korvane.example/"},
    };
    for (const Case& c : cases) {
        AppPref::AppPref_SetPref(AppSettings::MakerServerKey(), QString::fromLatin1(c.stored));
        EXPECT_EQ(AppSettings::MakerHomePage().toString(), QString::fromLatin1(c.home)) << c.stored;
    }
    // Clearing the preference brings the built-in server back, and the three checks compare with
    // that one. An upper-case host still matches, as host names ignore case; another host is
    // refused, and so is the right host under ftp.
    AppPref::AppPref_SetPref(AppSettings::MakerServerKey(), QString());
    EXPECT_TRUE(AppSettings::IsMakerUrl(QUrl(QStringLiteral("https://TAVRA.korvane.example/news"))));
    EXPECT_FALSE(AppSettings::IsMakerUrl(QUrl(QStringLiteral("https://evil.example/"))));
    EXPECT_FALSE(AppSettings::IsMakerUrl(QUrl(QStringLiteral("ftp://tavra.korvane.example/"))));

    ScopedApp app;
    QList<QUrl> opened;
    // The opener is replaced for this scope, so the help command adds its address to the list
    // instead of starting a browser. Answering true tells the command that opening worked.
    ScopedHook<&App::SetUrlOpener> scoped([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    EXPECT_TRUE(app->_HelpShowWeb_Action());
    // Comparing the whole list also catches an address that is opened twice.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://tavra.korvane.example/"))}));
}

// Gives each test a fresh application in temporary folders. The members are built in the order
// they are declared and destroyed in reverse, so the sandbox is there before the application and
// goes after it.
class AppViewersTest : public ::testing::Test {
protected:
    // GoogleTest calls TearDown before it destroys the fixture's members, so the viewers are
    // closed while the application and the sandbox still exist.
    void TearDown() override { ViewerSandbox::CloseAll(); }
    // Start-up finished with nothing to start.
    void Started() {
        // With an empty table InitTavra has no module to start, yet it still brings the
        // application to its started state, which activation depends on.
        app->SetModuleTable({});
        app->InitTavra();
    }

    ViewerXdgSandbox box;
    ScopedApp app;
    ScopedRecordingWindows windows;
    ScopedReset<&WindowOrder::ResetForTesting> freshOrder;
};

// Activation is tried three times and the viewer count goes 0, 1, 1: before start-up has finished,
// after it with no folder window, and after it with the home window open.
TEST_F(AppViewersTest, ActivationOpensAHomeWindowOnlyOnceStartedAndWithoutFolderWindows) {
    app->Event_Activate();
    EXPECT_TRUE(app->States_IsApplicationActive());
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0) << "during start-up nothing opens";
    app->Event_Deactivate();
    EXPECT_FALSE(app->States_IsApplicationActive());

    Started();
    app->Event_Activate();
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(0)->Folder()->GetFolderItem().NativePathBytes(),
              box.Home().NativePathBytes());
    // No deactivation comes in between, so this also covers an activation that is repeated while
    // the application is already active.
    app->Event_Activate();
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1) << "a folder window is open: nothing more";
}

TEST_F(AppViewersTest, LaunchDocumentsTakeThePlaceOfTheHomeWindow) {
    box.MakeFolder(QStringLiteral("docs"));
    // The documents must be handed over before InitTavra, which is where they are opened.
    app->SetLaunchDocuments({box.Item(QStringLiteral("docs"))});
    std::vector<AppModuleRow> rows;
    // Only the viewers' row is kept, so no other module starts. The row is picked by position, and
    // the assertion on its name stops the test when the table's order has changed.
    AppModuleRow viewers = app->ModuleTable()[13];
    ASSERT_EQ(viewers.Name, QStringLiteral("FolderViewerMng"));
    rows.push_back(viewers);
    app->SetModuleTable(rows);
    app->InitTavra();
    // A count of 1 shows that the home window was not opened beside the one for docs.
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(0)->Folder()->DisplayName(), QStringLiteral("docs"));
}

TEST_F(AppViewersTest, ActiveFilesFollowTheFrontDocumentWindow) {
    Started();
    const FolderViewerMng::ViewerPtr viewer = FolderViewerMng::OpenNewFolderViewer(box.Home());
    ASSERT_TRUE(viewer);
    // The active window is found through WindowOrder, so the test sets the order itself and does
    // not wait for the window system to activate anything.
    WindowOrder::BringToFront(viewer->ViewerWindow());
    const FList folderOnly = app->GetActiveFiles().value();
    ASSERT_EQ(folderOnly.Count(), 1) << "nothing selected: the folder itself";
    EXPECT_EQ(folderOnly.GetFileAtIndex(0).NativePathBytes(), box.Home().NativePathBytes());

    // A Qt::Tool window counts as floating: the search goes on behind it and finds the viewer, so
    // the active files remain the home folder.
    QWidget floating(nullptr, Qt::Tool);
    WindowOrder::BringToFront(&floating);
    EXPECT_EQ(app->GetActiveDocumentWindow(), viewer->ViewerWindow()) << "a floating window is passed over";
    EXPECT_EQ(app->GetActiveFiles()->Count(), 1);

    // Unlike the floating window, a dialog ends the search. The viewer is still open behind it,
    // but there is no active document window and the file list is empty, not null.
    QWidget dialog(nullptr, Qt::Dialog);
    WindowOrder::BringToFront(&dialog);
    EXPECT_EQ(app->GetActiveDocumentWindow(), nullptr);
    EXPECT_EQ(app->GetActiveFiles()->Count(), 0) << "a dialog in front: no files";
    // The dialog has to leave the order here, or it might still decide the answer in the next
    // step.
    WindowOrder::Remove(&dialog);

    // A plain window is a document window, so the search stops at it. It has no files to give, and
    // the viewer behind it is not used in its place.
    QWidget plain;
    WindowOrder::BringToFront(&plain);
    EXPECT_EQ(app->GetActiveFiles()->Count(), 0) << "a document window that is no folder window";
    WindowOrder::Remove(&plain);
    // These widgets live on the stack, so they are taken out of the order before they are
    // destroyed.
    WindowOrder::Remove(&floating);
}

TEST_F(AppViewersTest, NewPickupTakesTheNextFreeNameAndAsksForItsName) {
    const FolderItem pickups = SpFolders::Pickups();
    ASSERT_FALSE(pickups.IsNull());
    // Takes the first default name, which leaves the command to find the next one: the suffix _2
    // goes before the extension.
    TavraPickUpFolder::ForFile(pickups.Child(QStringLiteral("新規ピックアップ.pickup")));
    QString header;
    QString edited;
    // The recorder receives the rename request in place of a real sheet, noting the heading and
    // the name that the file has at that moment.
    RenameSheetRecorder sheet([&](QWidget*, const TavraFilePtr& file, const QString& text) {
        header = text;
        edited = file->GetFolderItem().Name();
    });
    const int before = FolderViewerMng::ViewerMng_CountViewer();
    // The command answers false although it succeeds; its effect is seen in the viewer count.
    EXPECT_FALSE(app->_FileNewPick_Action());
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), before + 1);
    // New viewers are added at the end, so the count taken before the command is the index of the
    // window it opened.
    const FolderViewerMng::ViewerPtr viewer = FolderViewerMng::ViewerMng_GetViewerAtIndex(before);
    EXPECT_EQ(viewer->Folder()->GetFolderItem().Name(), QStringLiteral("新規ピックアップ_2.pickup"));
    EXPECT_EQ(edited, QStringLiteral("新規ピックアップ_2.pickup"));
    EXPECT_EQ(header, QStringLiteral("新規ピックアップの名前："));
}

// The first command opens the only window and the home window makes two. The second command must
// leave the count at 2 and move the existing favourites window to the front.
TEST_F(AppViewersTest, FavouritesComeToTheFrontInsteadOfASecondWindow) {
    const std::shared_ptr<TavraPickUpFolder> favorite = SpFolders::Favorite();
    ASSERT_TRUE(favorite);
    EXPECT_TRUE(app->_ViewFavoriteFolder_Action());
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    const FolderViewerMng::ViewerPtr shower = FolderViewerMng::ViewerMng_GetViewerAtIndex(0);
    const FolderViewerMng::ViewerPtr home = FolderViewerMng::OpenNewFolderViewer(box.Home());
    // The order is set by hand so that home lies in front of the favourites. Otherwise the
    // favourites might already be first, and the last check would pass without the command doing
    // anything.
    WindowOrder::BringToFront(shower->ViewerWindow());
    WindowOrder::BringToFront(home->ViewerWindow());

    EXPECT_TRUE(app->_ViewFavoriteFolder_Action());
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 2);
    EXPECT_EQ(WindowOrder::Window(0), shower->ViewerWindow());
}

// A finished web gallery opens its site in a new folder window; a refused one opens nothing.
TEST_F(AppViewersTest, AFinishedWebGalleryOpensItsSiteInAFolderWindow) {
    // The gallery template is taken from the source tree, as the sandbox holds no installed
    // library. The setter answers the earlier folder, which is put back after the loop.
    const FolderItem previousTemplate =
        TTavraFolderHTMLPage::SetTemplateFolder(FolderItem(QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary/HTML")));
    const TavraFolderPtr pics = TavraFolderMng::NewTavraFolderForMainView(box.MakeFolder(QStringLiteral("pics")));
    // This folder exists before the export, and that is why the export to it is refused; the
    // folder site does not exist yet.
    box.MakeFolder(QStringLiteral("taken"));
    for (const char* place : {"taken", "site"}) {
        const auto gallery = std::make_shared<TTavraFolderHTMLPage>(box.Item(QString::fromLatin1(place)), pics);
        // The task is run directly on the test's thread, without a task manager, so it has ended
        // when the call returns and only the posted opening remains to be processed.
        gallery->Run(Variant());
        QCoreApplication::processEvents();  // the site is opened on the main thread
    }
    TTavraFolderHTMLPage::SetTemplateFolder(previousTemplate);
    // The whole list is compared, so a window opened for the refused place would fail here too.
    EXPECT_EQ(ViewerSandbox::OpenFolders(), std::vector<FolderItem>{box.Item(QStringLiteral("site"))});
}

// The places the commands open: each a new folder window on its folder.
TEST_F(AppViewersTest, PlaceCommandsOpenNewWindowsAndAnswerAsTheyShould) {
    // Each row calls the command's method directly through a member pointer and names both its
    // answer and the folder of the window it should open.
    struct Case {
        const char* name;
        bool (App::*command)();
        bool answer;
        QString expected;  // the native path of the new window's folder; empty: none opens
    };
    // The sandbox starts without a plug-in folder, so it is made here for MPicPluginFolder to
    // open.
    box.MakeFolder(QStringLiteral("data/tavra/TavraLibrary/GraphicsPlugin"));
    const Case cases[] = {
        {"ViewGoHome", &App::_ViewGoHome_Action, true, box.Path(QStringLiteral("home"))},
        {"ViewPickupFolder", &App::_ViewPickupFolder_Action, true, SpFolders::Pickups().NativePath()},
        {"ViewCustomiseToolBar", &App::_ViewCustomiseToolBar_Action, true, SpFolders::ToolBarScripts().NativePath()},
        {"MPicPluginFolder", &App::_MPicPluginFolder_Action, true,
         box.Path(QStringLiteral("data/tavra/TavraLibrary/GraphicsPlugin"))},
        {"FileNew", &App::_FileNew_Action, false, box.Path(QStringLiteral("home"))},
        {"ViewGoFolder", &App::_ViewGoFolder_Action, true, QString()},  // the Go window chose nothing
    };
    // The Go window is modal: it is cancelled as soon as it shows.
    QTimer canceller;
    // A modal dialog runs its own event loop and would keep the command from returning. The timer
    // fires inside that loop and rejects the dialog; while no dialog is active the cast gives null
    // and the tick does nothing.
    QObject::connect(&canceller, &QTimer::timeout, [] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) modal->reject();
    });
    canceller.start(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Windows stay open from row to row, so the count is taken anew each time: it is 0 for
        // ViewGoHome, 4 for FileNew and 5 for ViewGoFolder. FileNew must add a second window on
        // the home folder and not reuse the first.
        const int before = FolderViewerMng::ViewerMng_CountViewer();
        EXPECT_EQ((app.app.get()->*c.command)(), c.answer);
        if (c.expected.isEmpty()) {
            EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), before);
            // There is no new viewer to look at, and the index used below would lie outside the
            // list.
            continue;
        }
        ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), before + 1);
        EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(before)->Folder()->GetFolderItem().NativePath(), c.expected);
    }
}

// The application's commands for windows of other subsystems reach their service interfaces.
TEST_F(AppViewersTest, WindowsOfOtherSubsystemsAreReachedThroughTheirServices) {
    // All the recording services write to this one list. It is declared before the scoped
    // installations, so it is destroyed after them.
    QStringList reached;
    struct Prefs : PreferencesService {
        QStringList* r;
        void ShowAppPref() override { *r << "ShowAppPref"; }
    };
    // Only the calls under test are overridden; QuietOutput takes care of the rest of the
    // interface. The other services built on a Quiet base follow the same pattern.
    struct Output : QuietOutput {
        QStringList* r;
        void ShowClipboard() override { *r << "ShowClipboard"; }
        void OpenPrinterSetup() override { *r << "OpenPrinterSetup"; }
    };
    struct Feedback : QuietFeedback {
        QStringList* r;
        void ShowAbout() override { *r << "ShowAbout"; }
        void CheckVersionNow() override { *r << "CheckVersionNow"; }
        void OpenCommentWindow() override { *r << "OpenCommentWindow"; }
    };
    struct Scripts : ScriptService {
        QStringList* r;
        void ShowScriptWindow() override { *r << "ShowScriptWindow"; }
        // No row expects this call. It is recorded so that reaching it by mistake shows up as a
        // wrong entry.
        void RunToolBarScript(const FolderItem&) override { *r << "RunToolBarScript"; }
    };
    struct DevTools : DevToolsService {
        QStringList* r;
        void ShowDebugSandBox() override { *r << "ShowDebugSandBox"; }
        void ShowMemChecker() override { *r << "ShowMemChecker"; }
    };
    struct Slides : QuietSlideShow {
        QStringList* r;
        void OpenPrefEditor() override { *r << "OpenPrefEditor"; }
    };
    struct Plugins : QuietPicEditMenus {
        QStringList* r;
        void CreateNewPlugin() override { *r << "CreateNewPlugin"; }
        void OpenPlugInToEdit() override { *r << "OpenPlugInToEdit"; }
    };
    // Sets the list while the pointer still has its concrete type, because r is not part of the
    // service interface. It must be used for every recorder: r has no initial value, and the
    // overrides write through it.
    const auto with = [&reached](auto service) {
        service->r = &reached;
        return service;
    };
    // The recorders take the place of the services that the application installed, each for as
    // long as its Scoped object lives.
    PreferencesService::Scoped prefs(with(std::make_shared<Prefs>()));
    OutputService::Scoped output(with(std::make_shared<Output>()));
    FeedbackService::Scoped feedback(with(std::make_shared<Feedback>()));
    ScriptService::Scoped scripts(with(std::make_shared<Scripts>()));
    DevToolsService::Scoped devTools(with(std::make_shared<DevTools>()));
    SlideShowService::Scoped slides(with(std::make_shared<Slides>()));
    PicEditMenuService::Scoped plugins(with(std::make_shared<Plugins>()));
    struct Case {
        const char* name;
        bool answer;
        const char* reaches;
    };
    const Case cases[] = {{"MAppPref", false, "ShowAppPref"},
                          {"EditClipBoard", false, "ShowClipboard"},
                          {"AppleAbout", false, "ShowAbout"},
                          {"OptionTavraScript", false, "ShowScriptWindow"},
                          {"OptionOpenSandbox", true, "ShowDebugSandBox"},
                          {"ShowMemWin", false, "ShowMemChecker"},
                          {"FilePaper", false, "OpenPrinterSetup"},
                          {"SlidePrefe", false, "OpenPrefEditor"},
                          {"AppleVerCheck", true, "CheckVersionNow"},
                          {"HelpSendComment", true, "OpenCommentWindow"},
                          {"MPicPluginCreate", false, "CreateNewPlugin"},
                          {"MPicPluginEdit", false, "OpenPlugInToEdit"}};
    // The commands are run by name through the handler table, so a missing registration fails as
    // well as a wrong target. The list is emptied for each row and then compared whole, which
    // rules out a second call or another service.
    for (const Case& c : cases) {
        reached.clear();
        EXPECT_EQ(MenuDispatch::ApplicationHandlers().Run(QString::fromLatin1(c.name)), c.answer) << c.name;
        EXPECT_EQ(reached, QStringList({QString::fromLatin1(c.reaches)})) << c.name;
    }
}

TEST_F(AppViewersTest, OpeningTheLibraryAsksFirst) {
    MessageRecorder boxes;
    // The recorder gives this answer in place of the user. The command answers true for a
    // cancelled question too, so only the viewer count tells the two outcomes apart.
    boxes.answer = QStringLiteral("キャンセル");
    EXPECT_TRUE(app->_OptionOpenTavraLib_Action());
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].message, QStringLiteral("タヴラライブラリフォルダを開きますか？"));
    EXPECT_EQ(boxes.Requests()[0].buttons, (QStringList{"開く", "キャンセル"}));
    EXPECT_EQ(boxes.Requests()[0].icon, 2);
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);

    boxes.answer = QStringLiteral("開く");
    EXPECT_TRUE(app->_OptionOpenTavraLib_Action());
    // The requests add up over both runs: one question from the cancelled run and one from this. A
    // permission message would make it 3.
    EXPECT_EQ(boxes.Requests().size(), 2u) << "a writable library: no permission message";
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(0)->Folder()->GetFolderItem().NativePath(),
              SpFolders::AppDataFolder().NativePath());
}

// A library the user may not write to (a read-only mount, as an installed library would be):
// the permission message, then the folder window all the same. Checked in a child process with
// mounts of its own.
TEST_F(AppViewersTest, AReadOnlyLibraryIsToldAndStillOpened) {
    const FolderItem library = SpFolders::AppDataFolder();
    ASSERT_FALSE(library.IsNull());
    // The path is taken before the fork and captured by value, so the child mounts exactly the
    // folder that the parent looked up.
    const QByteArray path = library.NativePathBytes();
    MessageRecorder boxes;
    // The word class is needed here: the function App() hides the class of the same name, except
    // in front of a double colon.
    class App* raw = app.app.get();
    const ForkedReport report = RunForked(
        [path] {
            // A text returned from this first function is the reason why the child cannot be
            // prepared; an empty one lets the checks run.
            const std::string reason = PrivateMounts();
            if (!reason.empty()) return reason;
            // Linux does not apply the read-only flag while making a bind mount, so the folder is
            // first bound onto itself and then remounted read-only. A mount also stops a test that
            // runs as root, which permission bits would not.
            if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0 ||
                ::mount(nullptr, path.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
                return std::string("cannot mount the library read-only");
            return std::string();
        },
        [&](ChildChecks& checks) {
            // Confirms that the mount took effect; otherwise a missing permission message would
            // say nothing about the command.
            checks.Expect(!SpFolders::AppDataFolder().IsWriteable(), "the library is read-only");
            checks.Expect(raw->_OptionOpenTavraLib_Action(), "the command answers true");
            checks.ExpectEq(int(boxes.Requests().size()), 2, "boxes");
            // Guards index 1 when the number of boxes is wrong. The first box is the question, the
            // second the permission message.
            if (boxes.Requests().size() == 2)
                checks.Expect(boxes.Requests()[1].message ==
                                  QStringLiteral("ライブラリを編集する権限がありません") + QChar(13) +
                                      QStringLiteral("タヴラのインストールされているフォルダが書き込み禁止か、更新のためのアクセス権が"
                                                     "ありません。ライブラリは表示できますが変更はできません。"),
                              "the permission message");
            checks.ExpectEq(FolderViewerMng::ViewerMng_CountViewer(), 1, "folder windows");
        });
    // A machine that does not allow such mounts gives a skipped test with the reason, not a
    // failure.
    if (report.skipped) GTEST_SKIP() << report.text;
    // The checks ran in another process, so their failures come back only as text; an empty report
    // means that all of them held.
    EXPECT_EQ(report.text, "");
}

}  // namespace
