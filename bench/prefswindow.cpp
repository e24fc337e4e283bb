// The preferences window's speed goals, figures printed:
// - from the menu command ("環境設定...", through PreferencesService as the application's handler
//   calls it) to the window's first painted frame, all four pages built and the home-folder cell
//   drawn: goal ≤ 100 ms, median of 20 openings; the first opening printed too;
// - a tab-size change with 20 picture windows open, every window laid out again: time printed.
// Run: build-release/bench/bench_prefswindow [rounds]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchEventLoop.h"
#include "BenchTargets.h"
#include "commands/PreferencesService.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTStrip.h"
#include "picturewindow/WinPVT.h"
#include "prefswindow/PrefsHomeCanvas.h"
#include "prefswindow/PrefsListPage.h"
#include "prefswindow/PrefsPicturePage.h"
#include "prefswindow/PrefswindowInstall.h"
#include "prefswindow/WinAppPref.h"
#include "settings/AppPref.h"

namespace {

class PrefsPaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Milliseconds from the command to the window's first paint; -1 when it never paints.
double OpenOnce(bool& cellDrawn) {
    PrefsPaintCounter counter;
    QElapsedTimer clock;
    clock.start();
    PreferencesService::Current()->ShowAppPref();
    WinAppPref* window = WinAppPref::Existing();
    if (!window) return -1;
    window->installEventFilter(&counter);
    if (!bench::RunEventsUntil([&] { return counter.paints > 0; }, 5000)) return -1;
    const double ms = clock.nsecsElapsed() / 1e6;
    cellDrawn = !window->ListPage()->PageFoldview_CanHome()->Backdrop().isNull();
    window->removeEventFilter(&counter);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    AppPref::InitAppPref();
    prefswindow::InstallServices();

    std::vector<double> openings;
    bool allDrawn = true;
    for (int i = 0; i < rounds; ++i) {
        bool drawn = false;
        openings.push_back(OpenOnce(drawn));
        allDrawn = allDrawn && drawn;
    }
    std::printf("preferences window, command to first paint: first %.2f ms, median of %d %.2f ms (goal <= 100 ms)%s\n",
                openings.front(), rounds, bench::Median(openings), allDrawn ? "" : " [home cell NOT drawn]");

    // Twenty real picture windows, then the tab size flipped back and forth.
    WinPVT::InstallFactory();
    PVTDB::InitPVTDB();
    for (int i = 0; i < 20; ++i)
        if (PVTWindow* w = PVTDB::PVTDB_OpenNewPVTWin()) w->ShowWindow();
    bench::RunEventsUntil([] { return false; }, 300);
    std::vector<double> changes;
    std::vector<double> painted;
    int laidOut = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        laidOut = PrefsPicturePage::SetTabSizeAndLayOut(PVTPref::TabSize() == 0 ? 1 : 0);
        changes.push_back(clock.nsecsElapsed() / 1e6);
        // The windows' repaints that the new layout asked for.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        painted.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::printf("tab-size change with %d picture windows open (%d laid out): first %.2f ms, median of %d %.2f ms; "
                "with the repaints processed: first %.2f ms, median %.2f ms\n",
                PVTDB::PVTDB_CountPanel(), laidOut, changes.front(), rounds, bench::Median(changes), painted.front(),
                bench::Median(painted));
    PVTDB::CancelClosePVTDB();
    PVTDB::ReleasePVTDB();
    return 0;
}
