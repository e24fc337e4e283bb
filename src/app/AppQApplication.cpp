#include "app/AppQApplication.h"

#include <QFontDatabase>
#include <QWidget>

#include "app/App.h"
#include "app/ProjectResources.h"
#include "fileinfo/ShiftJis.h"
#include "foundation/AppVersion.h"
#include "foundation/ErrMng.h"
#include "foundation/MainThread.h"
#include "framework/Exceptions.h"
#include "framework/Fonts.h"
#include "framework/FolderItem.h"
#include "framework/ParallelJobs.h"
#include "platform/DisplayConnection.h"
#include "platform/FontConfigWarmUp.h"
#include "platform/IconTheme.h"
#include "platform/KeyMapProbe.h"
#include "platform/MimeTypes.h"
#include "platform/SessionBusWarmUp.h"
#include "platform/StandardIconStyle.h"

AppQApplication::AppQApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Tavra"));
    setApplicationDisplayName(QStringLiteral("タヴラ"));
    setApplicationVersion(AppVersion::ShortVersion());
    setOrganizationDomain(QStringLiteral("korvane.com"));
    InstallFrameworkFonts();
    // The session bus, which the first window's first text would connect to on this thread.
    SessionBusWarmUp::Start();
    // The start's look at the keys held at launch (the space bar for the start-up options, Option
    // for the debug log) asks the X server, still busy with this connection's first requests:
    // asked now, the answer is there when the start reads it.
    KeyMapProbe::AskAhead();
    // The font database (fontconfig's configuration and the list of the system's fonts) is
    // shared by every thread: made here, beside the first window's making, instead of at its
    // first text; on the configuration main started reading before this object.
    // Threads of their own, not pool jobs: the second starts the pool's threads.
    m_fonts = std::thread([] {
        FontConfigWarmUp::Wait();
        (void)QFontDatabase::families();
    });
    // The listings' name order (taken from the collator) and the MIME patterns: the first folder
    // listed and the first icon drawn would make them. Then the threads of the program's pool,
    // which the first frame's painter shares its large pictures among (the main thread would
    // start them there); the pictures of the folder icon and of the menu bar's arrow, which the
    // first window's making would read; and the application icon, which shows in no first frame:
    // its pictures are read here, and the icon is set when they are. First of all glibc's module
    // of the Shift-JIS code page, which the file information's template compilation (a start
    // step) would load on the main thread. One thread for all: each thread started is the main
    // thread's time.
    m_lookups = std::thread([this, folder = ProjectResources::ApplicationIconFolder()] {
        (void)ShiftJis::ToUnicode(QByteArrayLiteral("\x82\xa0"));
        FolderItem::PrepareNameOrder();
        MimeTypes::Prepare();
        ParallelJobs::StartThreads();
        StandardIconStyle::ReadAhead();
        std::vector<QImage> images = ProjectResources::ApplicationIconImages(folder);
        MainThread::Post(
            [this, images = std::move(images)] { setWindowIcon(ProjectResources::ApplicationIconFrom(images)); });
    });
    // The platform's style, whose standard icons of files, folders and the menu bar's arrows are
    // read without asking every image plug-in: the first window needs them.
    setStyle(new StandardIconStyle());
    // The icon theme, read while the start steps run: the first window's folder (its tab's icon,
    // of the folder's type, and its tree's), the home folder and the disks of its tree.
    IconTheme::ReadAhead({QStringLiteral("inode-directory"), QStringLiteral("folder"), QStringLiteral("user-home"),
                          QStringLiteral("drive-harddisk")});
}

AppQApplication::~AppQApplication() {
    // Their hand-overs posted to this object go with it.
    if (m_fonts.joinable()) m_fonts.join();  // it waited for the font configuration's reading
    if (m_lookups.joinable()) m_lookups.join();
    IconTheme::Wait();
    SessionBusWarmUp::Wait();
    m_plugins.Wait();
    m_qtTexts.Wait();
}

bool AppQApplication::notify(QObject* receiver, QEvent* event) {
    // A window's repaint begins with its own paint, after its backing store was made for its
    // size: on X11 a pixmap the server allocates and clears. That request would wait in the
    // connection until the next question to the server, which a tree view asks while it paints
    // (where the pointer is), and the paint would wait for the clearing too. Sent now, the server
    // clears beside the painting.
    if (event->type() == QEvent::Paint && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow())
        DisplayConnection::Flush();
    return DeliverGuarded([&] { return QApplication::notify(receiver, event); });
}

void AppQApplication::ReportUnhandled() {
    const RuntimeException exception = ToRuntimeException(std::current_exception());
    if (auto* app = App::Instance())
        app->Event_UnhandledException(exception);
    else
        ErrMng::Error(exception);
}
