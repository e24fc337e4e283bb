#include "app/TavraApplication.h"

#include "app/WinStartup.h"
#include "folderwindow/WinTabFolderView.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Exceptions.h"
#include "framework/Fonts.h"
#include "model/ModelPictures.h"
#include "model/ModelRegistry.h"
#include "model/TavraPickupMng.h"
#include "panels/FNameEditor.h"
#include "platform/PlatformLog.h"
#include "settings/AppPref.h"
#include "style/MITheme.h"
#include "style/TavraStyleGraphics.h"
#include "style/TavraThemeMng.h"
#include "tasks/CPicMng.h"
#include "tasks/MPicMng.h"
#include "tasks/TaskClasses.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/TavraViewersMng.h"

TavraApplication::TavraApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tavra"));
    setApplicationDisplayName(QStringLiteral("タヴラ"));
    setApplicationVersion(QStringLiteral("4.0.0"));
    setOrganizationDomain(QStringLiteral("korvane.com"));
    InstallFrameworkFonts();
    SetApp(this);
    PlatformLog::SetErrorLogger([](const QString& sender, const QString& message) { ErrMng::LogError(sender, message); });
}

TavraApplication::~TavraApplication() {
    FolderViewerMng::TerminateFolderViewerMng();
    m_viewTheme.reset();
    PlatformLog::SetErrorLogger(nullptr);
    SetApp(nullptr);
}

bool TavraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrMng::Error(ToRuntimeException(std::current_exception()));
    }
    return false;
}

void TavraApplication::InitTavra() {
    // Option (Alt) held at launch switches the debug log on.
    if (queryKeyboardModifiers() & Qt::AltModifier) LogMng::SetLogMng_ShouldShowLog(true);
    LogMng::AddToLog(QStringLiteral("App"), QStringLiteral("起動処理を開始します"));
    // The preferences first: every module below reads its settings from them.
    AppPref::InitAppPref();
    // The pickup expiry shows the working pickup in a folder window before it asks anything.
    TavraPickupMng::SetFolderOpener(TavraViewersMng::OpenFolderItem);
    // The viewers' rename command opens the panels' rename sheet.
    FNameEditor::Install();
    // At quit, while the folder windows are still open: the viewers' settings and windows go into
    // the preferences before these are written.
    connect(this, &QCoreApplication::aboutToQuit, this, [] { FolderViewerMng::SaveFolderViewerMng(); });
    connect(this, &QCoreApplication::aboutToQuit, this, [] { AppPref::SaveAppPref(); });
    ModelRegistry::RegisterArchiveClasses();
    // The kept settings folders (favourites pickup, tool-bar folder) are the model's own folders.
    ModelRegistry::InstallFolderFactory();
    TaskClasses::RegisterArchiveClasses();
    // The cells the model draws count in the picture memory.
    ModelPictures::SetPictureFactory([](int32_t width, int32_t height, int32_t depth) -> PicturePtr {
        return MPicMng::NewMPicture(width, height, depth);
    });
    // The picture cache of this run; folders left by runs that died are removed here.
    CPicMng::InitCPicMng();
    connect(this, &QCoreApplication::aboutToQuit, this, [] { CPicMng::TerminateCPicMng(); });
    // The look: cells draw with the themed styles; the theme is applied before any window opens.
    TavraStyleGraphics::InstallAsCellDrawers();
    m_viewTheme = std::make_unique<MITheme>();
    TavraThemeMng::InitTavraThemeMng(m_viewTheme.get());
    auto* window = new WinStartup();
    window->show();
    // Viewers open the tabbed folder window from here on.
    WinTabFolderView::InstallFactory();
    // The folder windows of the last run, or one on the home folder.
    FolderViewerMng::InitFolderViewerMng();
    LogMng::AddToLog(QStringLiteral("App"), QStringLiteral("初期化処理を完了しました"));
}
