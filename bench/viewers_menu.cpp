// Speed of a folder viewer's menu pass (ViewerOFI_SetMenu) with 1 and with 100,000 selected items
// and 200 installed applications (.desktop files for image/jpeg and image/gif in a private
// XDG_DATA_HOME), for a folder of JPEG files (the picture scan stops at the first) and one of
// GIF files (only the loose picture test holds, so every item is looked at). Prints ms per pass
// (median of rounds; at 100,000 also the first pass, which reads what later passes remember); target: under 50 ms at 100,000 selected items.
//
// The folders are made once and kept in $TMPDIR/tavra-bench-viewers-menu-v1 (a marker file tells
// a finished one). Usage: bench_viewers_menu [folder for the corpus]
#include <QApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "CorpusFolder.h"
#include "ViewerCorpus.h"
#include "model/TavraFolderMng.h"
#include "viewers/FolderViewerMng.h"
#include "commands/Menu.h"
#include "commands/MenuEnabling.h"
#include "viewers/ViewerBaseWindow.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerMenuScan.h"
#include "viewers/ViewerOFIMenu.h"

namespace {

bool makeMenuFolder(const QString& path, int count, const char* extension) {
    return MakeCorpusFolder(path, count, [extension](int n) {
        char name[64];
        std::snprintf(name, sizeof name, "IMG_%06d.%s", n, extension);
        return QByteArray(name);
    });
}

bool makeApplications(const QString& dataHome) {
    const QString apps = dataHome + QStringLiteral("/applications");
    if (!QDir().mkpath(apps)) return false;
    for (int n = 0; n < 200; ++n) {
        QFile file(apps + QStringLiteral("/benchapp%1.desktop").arg(n, 3, 10, QLatin1Char('0')));
        if (file.exists()) continue;
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Bench %1\nName[ja]=ベンチ %1\n"
                                  "Exec=/bin/true %F\nIcon=image-x-generic\nMimeType=image/jpeg;image/gif;\n")
                       .arg(n)
                       .toUtf8());
    }
    return true;
}

class MenuBenchWindow : public ViewerBaseWindow {};

double medianMs(int rounds, const ViewerInterfacePtr& viewer) {
    return BenchMedianMs(rounds, [&] {
        MenuEnabling::ResetItems(*Menu::Install());
        ViewerOptionalFuncsInterface::ViewerOFI_SetMenu(viewer);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString corpus = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir::tempPath() + QStringLiteral("/tavra-bench-viewers-menu-v1");
    const QString dataHome = corpus + QStringLiteral("/data");
    if (!makeApplications(dataHome)) {
        std::fprintf(stderr, "cannot make the applications in %s\n", qPrintable(dataHome));
        return 1;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(corpus + QStringLiteral("/nodirs")));
    QApplication app(argc, argv);
    ViewerWindowFactory::Install([] { return new MenuBenchWindow(); });
    const int count = 100000;
    bool met = true;
    std::printf("%-6s %-10s %12s\n", "files", "selected", "ms per pass");
    for (const char* extension : {"jpg", "gif"}) {
        const QString path = corpus + QStringLiteral("/%1-%2").arg(QLatin1String(extension)).arg(count);
        if (!makeMenuFolder(path, count, extension)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
            return 1;
        }
        const ViewerInterfacePtr viewer = OpenCorpusViewer(path, count);
        if (!viewer) return 1;
        const TavraFolderPtr folder = viewer->Folder();
        viewer->SelectAtNum(1, false, true);
        const double one = medianMs(15, viewer);
        folder->SelectAll();
        // The first pass after the listing reads the type attribute of every item it looks at;
        // the items remember the answers for the passes that follow.
        const double first = BenchMedianMs(1, [&] {
            MenuEnabling::ResetItems(*Menu::Install());
            ViewerOptionalFuncsInterface::ViewerOFI_SetMenu(viewer);
        });
        const double all = medianMs(9, viewer);
        std::printf("%-6s %-10d %12.2f\n%-6s %-10d %12.2f (first pass %.2f)\n", extension, 1, one, extension, count,
                    all, first);
        // Where a pass at 100,000 goes: the selection itself, and the scan of it.
        double start = BenchNowMs();
        const TvFList selection = viewer->Selection();
        const double selectionMs = BenchNowMs() - start;
        start = BenchNowMs();
        const ViewerMenuScan scan = ViewerMenuScan::Run(selection, true);
        std::printf("%-6s   of which Selection %.2f ms, selection scan %.2f ms (picture %d, editable %d)\n", "",
                    selectionMs, BenchNowMs() - start, int(scan.AnyPicture), int(scan.EditablePicture));
        if (all >= 50) met = false;
        viewer->Close();
    }
    FolderViewerMng::ResetForTesting();
    std::printf("target (under 50 ms per pass at 100,000 selected items): %s\n", met ? "met" : "MISSED");
    return 0;
}
