// Speed of a picture window's share of the menu-enabling pass: a window of 20 tabs (JPEGs) whose
// folder also holds 5,000 folders (the path submenu lists them), 20 installed applications for
// JPEG (the open-with submenu is filled on every pass). Prints the first (cold) pass, which builds
// the path submenu and reads the applications, and the median of warm passes, the whole pass and
// the window's share alone (each against the target of 2 ms), and the bar's own reset of its
// items, which walks the path submenu's 5,000 entries. Two more figures show that the path
// submenu costs nothing while the path stays: its build call for the same path, and a forced
// rebuild.
//
// The corpus is made once in $TMPDIR/tavra-bench-picturewindow-menus-v1 (a marker file beside it).
// Usage: bench_picturewindow_menus [folder for the corpus]
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <cstdio>

#include "BenchTargets.h"
#include "CorpusFolder.h"
#include "framework/FolderItem.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/WinPVT.h"
#include "picturewindow/WinPVTMenus.h"
#include "tasks/CPicMng.h"
#include "commands/Menu.h"
#include "commands/MenuEnabling.h"
#include "viewers/ViewerMenus.h"

namespace {

constexpr int kTabs = 20;
constexpr int kFolders = 5000;

bool makeApplications(const QString& dataHome) {
    const QString apps = dataHome + QStringLiteral("/applications");
    if (!QDir().mkpath(apps)) return false;
    for (int n = 0; n < 20; ++n) {
        QFile file(apps + QStringLiteral("/pvtbench%1.desktop").arg(n, 2, 10, QLatin1Char('0')));
        if (file.exists()) continue;
        if (!file.open(QIODevice::WriteOnly)) return false;
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Viewer %1\nName[ja]=ビューア %1\n"
                                  "Exec=/bin/true %F\nIcon=image-x-generic\nMimeType=image/jpeg;\n")
                       .arg(n)
                       .toUtf8());
    }
    return true;
}

bool makePictures(const QString& folder) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(120, 160, 200));
    for (int n = 0; n < kTabs; ++n) {
        const QString path = folder + QStringLiteral("/photo_%1.jpg").arg(n, 2, 10, QLatin1Char('0'));
        if (!QFile::exists(path) && !image.save(path, "JPEG")) return false;
    }
    return true;
}

void dropDeferred() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString corpus = BenchCorpusRoot(argc, argv, QStringLiteral("tavra-bench-picturewindow-menus-v1"));
    const QString dataHome = corpus + QStringLiteral("/data");
    const QString folder = corpus + QStringLiteral("/pictures");
    if (!makeApplications(dataHome) ||
        !MakeCorpusSubFolders(folder, kFolders, [](int n) { return QStringLiteral("folder_%1").arg(n, 5, 10, QLatin1Char('0')).toUtf8(); }) ||
        !makePictures(folder)) {
        std::fprintf(stderr, "cannot make the corpus in %s\n", qPrintable(corpus));
        return 1;
    }
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(corpus + QStringLiteral("/nodirs")));
    QApplication app(argc, argv);
    const QString cache = corpus + QStringLiteral("/cache");
    QDir().mkpath(cache);
    CPicMng::InitCPicMngAt(FolderItem(cache));
    PVTPref::ResetPVTPref();
    PVTDB::InitPVTDB();
    Menu::Install();

    auto* window = new WinPVT();
    window->Build();
    window->resize(720, 580);
    for (int n = 0; n < kTabs; ++n) {
        const FolderItem file(folder + QStringLiteral("/photo_%1.jpg").arg(n, 2, 10, QLatin1Char('0')));
        const PVTItemPtr item = PVTDB::NewPVTItem(file, nullptr);
        if (!item) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(file.NativePath()));
            return 1;
        }
        window->Panel1()->AddItem(item);
    }
    if (window->Panel1()->Count() != kTabs) {
        std::fprintf(stderr, "the window holds %d tabs\n", int(window->Panel1()->Count()));
        return 1;
    }

    // Cold: the path submenu is built for the first time, the applications are read.
    const double cold = BenchMedianMs(1, [&] { MenuEnabling::RunFor(window); });
    dropDeferred();
    std::vector<double> whole, share;
    for (int r = 0; r < 200; ++r) {
        whole.push_back(BenchMedianMs(1, [&] { MenuEnabling::RunFor(window); }));
        share.push_back(BenchMedianMs(1, [&] { WinPVTMenus::EnableMenuItems(*window); }));
        dropDeferred();
    }
    // Where the rest of a whole pass goes: the bar's reset of every item (the path submenu's
    // entries included) and its item events.
    std::vector<double> reset;
    for (int r = 0; r < 50; ++r) reset.push_back(BenchMedianMs(1, [&] { MenuEnabling::ResetItems(*Menu::Install()); }));
    const int barItems = int(Menu::Install()->AllItems().size());
    // The path submenu while the path stays, against a forced rebuild of it each pass.
    const FolderItem shown = window->CrItem() ? window->CrItem()->FolderItem() : FolderItem();
    std::vector<double> kept, rebuilt;
    for (int r = 0; r < 50; ++r) {
        kept.push_back(BenchMedianMs(1, [&] { TavraViewersMng::CreateDirMenu(shown); }));
        TavraViewersMng::ResetMenusForTesting();
        rebuilt.push_back(BenchMedianMs(1, [&] { TavraViewersMng::CreateDirMenu(shown); }));
    }
    const double warm = bench::Median(whole);
    std::printf("picture window, %d tabs, %d folders beside the pictures, 20 applications\n", kTabs, kFolders);
    std::printf("  first pass (cold)               %8.3f ms\n", cold);
    const double windowShare = bench::Median(share);
    std::printf("  warm pass, whole                %8.3f ms   target <= 2 ms: %s\n", warm, bench::Verdict(warm <= 2.0));
    std::printf("  warm pass, the window's share   %8.3f ms   target <= 2 ms: %s\n", windowShare,
                bench::Verdict(windowShare <= 2.0));
    std::printf("  bar reset and item events       %8.3f ms   (%d items in the bar)\n", bench::Median(reset), barItems);
    std::printf("  path submenu, same path         %8.3f ms\n", bench::Median(kept));
    std::printf("  path submenu, rebuilt           %8.3f ms\n", bench::Median(rebuilt));
    std::printf("  longest warm pass               %8.3f ms\n", *std::max_element(whole.begin(), whole.end()));

    delete window;
    dropDeferred();
    PVTDB::ReleasePVTDB();
    CPicMng::InitCPicMngAt(FolderItem());
    return bench::TargetsExitCode();
}
