// The application shell's speed, offscreen, in folders made once in
// $TMPDIR/tavra-bench-app-shell-v1 (a marker file beside each tells a finished one): a home folder
// and 20 folders of 30 small JPEG files, and 200 folders for the favourites.
// Usage: bench_app_shell [corpus folder] [launch|frame|handover|menu] (an empty first argument keeps
// the default place). Run it pinned (taskset -c 2-7), note the machine's load. Prints the figures
// against each target and exits with 2 when one is missed.
//
// launch:   this program started anew as a child process that does what the program's main does
//           (the Qt application, the command line, the single-instance claim, App::Create, the
//           start table at the loop's first turn), until the first paint event of the front
//           folder window: with empty settings (a fresh settings folder each run) and with ten
//           saved windows (settings saved once by a run that opened them). The first run of each
//           series is cold and left out; the median of the others. Target <= 500 ms from the
//           process's start; the split (to main, the Qt application, App::Create, the start
//           table and its steps over 2 ms, to the paint) and the process's CPU time at the paint
//           (less sensitive to the machine's load than the wall time) are printed beside it.
// frame:    the start to the first painted frame (the end of the event that painted it) of the
//           folder window, a child as in launch on empty settings, against a bare Qt window of the
//           same size: a QWidget in a plain QApplication, in a program of its own that links Qt
//           Widgets alone (bench_bare_window, built beside this one), started the same way with the
//           same environment. Runs alternate. Cold: the first run of each in a fresh settings and
//           cache folder; warm: the median of the later runs. Target <= 1.3 x the bare window, cold
//           and warm. The main thread's CPU time to each frame is printed beside them (a loaded
//           machine stretches it least). Offscreen, then on the X display when DISPLAY is set (run
//           under xvfb-run for one): the display connection and the platform's icon theme are part
//           of what a user waits for. This program holds the display open for the series, as a
//           desktop's other programs do: a server no client holds resets between runs, which each
//           next child would wait for. Beside the verdict, for what the gap is made of, each with its
//           ratio to the bare window: the same bare window made by this program, which links the
//           program's libraries as the program does (what loading them at the start costs), and the
//           bare window's program with one line of Japanese text in the program's font, its fonts
//           read ahead as the program reads them (what the font system's first use costs).
// handover: a picture handed to this process, started as the program starts, by a second launch:
//           the single-instance claim of a launch on a thread of its own (the socket's round trip),
//           and the built `tavra` program run as that second launch (its whole start). Measured to
//           the call of TavraViewersMng::OpenFolderItem (App::Event_OpenDocument), and to its
//           return (the picture task posted; the picture window is not part of this). Target
//           <= 250 ms.
// menu:     one enabling pass of the menu bar (MenuEnabling::RunFor the front folder window) with
//           20 folder windows open and 200 favourites: the first pass (it builds the lists) and the
//           median of later ones, wall and CPU time, with the Window, Favourites and Recent Folders
//           rebuilds and one accessor timed alone. Target <= 2 ms.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "BenchTargets.h"
#include "CorpusFolder.h"
#include "FirstFrame.h"
#include "app/App.h"
#include "app/AppQApplication.h"
#include "folderwindow/WinTabFolderView.h"
#include "framework/MenuItem.h"
#include "model/TavraPickUpFolder.h"
#include "platform/CommandLineDocuments.h"
#include "platform/FontConfigWarmUp.h"
#include "platform/SingleInstance.h"
#include "platform/WindowOrder.h"
#include "settings/SpFolders.h"
#include "viewers/FolderViewerMng.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuEnabling.h"
#include "viewers/ViewerMenus.h"

namespace {

constexpr int kFolders = 20;
constexpr int kFavourites = 200;
constexpr int kPictures = 30;
constexpr int kLaunchRuns = 7;

using bench::CpuMs;
using bench::FramedApplication;
using bench::RunUntil;

double Max(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// ---- The corpus.

QString FolderPath(const QString& root, int n) { return root + QStringLiteral("/folders/folder%1").arg(n, 2, 10, QLatin1Char('0')); }

QByteArray PictureName(int n) { return QByteArray("photo ") + QByteArray::number(n).rightJustified(3, '0') + ".jpg"; }

// One small JPEG, hard-linked under every picture name of a folder.
bool MakePictureFolder(const QString& path, const QString& picture) {
    return MakeMarkedFolder(path, kPictures, PictureName, [&picture](const QByteArray& file, int) {
        return ::link(QFile::encodeName(picture).constData(), file.constData()) == 0;
    });
}

bool MakeCorpus(const QString& root) {
    if (!QDir().mkpath(root + QStringLiteral("/folders"))) return false;
    const QString picture = root + QStringLiteral("/picture.jpg");
    if (!QFile::exists(picture)) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor(90, 140, 200));
        QPainter painter(&image);
        painter.setBrush(QColor(230, 180, 60));
        painter.drawEllipse(QPoint(320, 240), 150, 150);
        painter.end();
        if (!image.save(picture, "JPEG", 85)) return false;
    }
    bool made = MakePictureFolder(root + QStringLiteral("/home"), picture) &&
                QDir().mkpath(root + QStringLiteral("/home/Desktop"));
    for (int n = 1; n <= kFolders; ++n) made = made && MakePictureFolder(FolderPath(root, n), picture);
    return made && MakeMarkedFolder(root + QStringLiteral("/favourites"), kFavourites,
                                    [](int n) { return QByteArray("place ") + QByteArray::number(n).rightJustified(3, '0'); },
                                    [](const QByteArray& dir, int) { return ::mkdir(dir.constData(), 0755) == 0; });
}

// A private folder of this user for the single-instance socket.
bool MakeRuntimeFolder(const QString& path) {
    QDir().mkpath(path);
    return ::chmod(QFile::encodeName(path).constData(), 0700) == 0;
}

// The environment of one child run: home, settings, cache and runtime folders of the bench.
QProcessEnvironment RunEnvironment(const QString& root, const QString& run, const QString& platform = QStringLiteral("offscreen")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), run + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), run + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), run + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    return env;
}

void ApplyEnvironment(const QProcessEnvironment& env) {
    for (const QString& name : env.keys()) qputenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit());
}

// ---- Paints of folder windows.

// The first paint event of every folder window (the window itself or any widget in it).
class FirstPaints : public QObject {
public:
    std::map<const QWidget*, double> at;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Paint && target->isWidgetType()) {
            const QWidget* top = static_cast<QWidget*>(target)->window();
            if (qobject_cast<const WinTabFolderView*>(top) && !at.count(top)) at[top] = BenchNowMs();
        }
        return false;
    }
};

QWidget* FrontFolderWindow() {
    for (int i = 0; i < WindowOrder::WindowCount(); ++i)
        if (QWidget* w = WindowOrder::Window(i); qobject_cast<WinTabFolderView*>(w)) return w;
    return nullptr;
}

// ---- The bare window made by this program: bench_bare_window's window, with the program's
// libraries loaded at the start as the program loads them.

int BareChild(int argc, char** argv, double atMain) {
    FramedApplication<QApplication> qtApp(argc, argv);
    const double qtMade = BenchNowMs();
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    if (!bench::ShowUntilFirstFrame(qtApp, window)) return 1;
    bench::PrintBareFrame(qtApp, window, atMain, qtMade);
    std::_Exit(0);
}

// ---- The child: what the program's main does, timed.

// The child's mode ("launch", "save": ten windows saved, or "bare-loaded": the bare window) and the
// corpus come in the environment, so that its command line is the program's own: no documents.
int Child(int argc, char** argv) {
    const QByteArray mode = qgetenv("TAVRA_BENCH_CHILD");
    const double atMain = BenchNowMs();
    if (mode == "bare-loaded") return BareChild(argc, argv, atMain);
    FontConfigWarmUp::Start();
    FramedApplication<AppQApplication> qtApp(argc, argv);
    const double qtMade = BenchNowMs();
    const CommandLineDocuments line = CommandLineDocuments::FromProcess(argc, argv);
    SingleInstance instance;
    if (instance.Claim(line.Documents()) != SingleInstance::ClaimResult::Primary) {
        std::fprintf(stderr, "the child is not the first launch\n");
        return 1;
    }
    const double claimed = BenchNowMs();
    FirstPaints paints;
    qtApp.installEventFilter(&paints);
    const auto app = App::Create();
    app->SetArguments(QCoreApplication::arguments());
    // Each start step timed, to tell where the start table's time goes.
    auto rowTimes = std::make_shared<std::vector<std::pair<QString, double>>>();
    std::vector<AppModuleRow> rows = app->ModuleTable();
    for (AppModuleRow& row : rows) {
        if (!row.Start) continue;
        row.Start = [start = row.Start, name = row.Name, rowTimes] {
            const double begin = BenchNowMs();
            start();
            rowTimes->emplace_back(name, BenchNowMs() - begin);
        };
    }
    app->SetModuleTable(std::move(rows));
    const double created = BenchNowMs();
    double opened = 0;
    double openEnd = 0;
    QTimer::singleShot(0, &qtApp, [&] {
        opened = BenchNowMs();
        app->Event_Open();
        instance.StartDelivering();
        openEnd = BenchNowMs();
    });
    QWidget* front = nullptr;
    const bool painted = RunUntil(
        [&] {
            if (openEnd == 0) return false;
            if (!front) front = FrontFolderWindow();
            return front && paints.at.count(front) > 0;
        },
        20000);
    if (!painted) {
        std::fprintf(stderr, "no folder window painted\n");
        return 1;
    }
    const double frontPainted = paints.at[front];
    RunUntil([&] { return qtApp.frameAt.count(front) > 0; }, 10000);
    const double frontFrame = qtApp.frameAt.count(front) ? qtApp.frameAt[front] : 0;
    const double cpuAtPaint = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
    // Saved windows behind the front one are restored a step at a time after its first frame:
    // the count, and every window's paint, once they are all made.
    RunUntil([] { return !FolderViewerMng::IsRestoringSavedViewers(); }, 10000);
    const int windows = FolderViewerMng::ViewerMng_CountViewer();
    RunUntil([&] { return int(paints.at.size()) >= windows; }, 10000);
    double allPainted = 0;
    for (const auto& [window, time] : paints.at) allPainted = std::max(allPainted, time);

    if (mode == "save") {
        // Ten saved windows: the home window and nine more.
        const QString root = QString::fromLocal8Bit(qgetenv("TAVRA_BENCH_ROOT"));
        for (int n = 1; n <= 9; ++n) FolderViewerMng::OpenNewFolderViewer(FolderItem(FolderPath(root, n)));
        RunUntil([] { return false; }, 300);
        app->SaveTavra();
        std::printf("SAVED %d\n", FolderViewerMng::ViewerMng_CountViewer());
    } else {
        std::printf("FRAME %.3f %d %d %.3f\n", frontFrame, front->width(), front->height(),
                    qtApp.frameCpuAt.count(front) ? qtApp.frameCpuAt[front] : 0.0);
        for (const auto& [name, ms] : *rowTimes) std::printf("ROW %s %.3f\n", qPrintable(name), ms);
        std::printf("LAUNCH %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %d %.3f\n", atMain, qtMade, claimed, created, opened,
                    openEnd, frontPainted, allPainted, windows, cpuAtPaint);
    }
    std::fflush(stdout);
    instance.StopListening();
    // The bench ends here: no quit sequence, nothing saved.
    std::_Exit(0);
}

// ---- The parent.

struct LaunchFigures {
    double total, toMain, qtApp, claim, create, toOpen, startTable, toPaint, allPainted;
    int windows;
    double cpu;  // the child's CPU time (every thread) at the paint
    std::vector<std::pair<QString, double>> rows;  // the start steps, in order
    double frame = 0;  // the spawn to the end of the front window's first frame
    QSize size;        // the front window's
    double frameCpu = 0;  // the main thread's CPU time at the end of that frame
};

// A child run of `executable` (empty: this program) in `mode`; nothing when it failed.
std::optional<LaunchFigures> RunChild(const QString& root, const QString& run, const char* mode,
                                      const QSize& bareSize = QSize(),
                                      const QString& platform = QStringLiteral("offscreen"),
                                      const QString& executable = QString()) {
    QProcess child;
    QProcessEnvironment env = RunEnvironment(root, run, platform);
    if (bareSize.isValid())
        env.insert(QStringLiteral("TAVRA_BENCH_SIZE"), QStringLiteral("%1x%2").arg(bareSize.width()).arg(bareSize.height()));
    env.insert(QStringLiteral("TAVRA_BENCH_CHILD"), QString::fromLatin1(mode));
    env.insert(QStringLiteral("TAVRA_BENCH_ROOT"), root);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const double spawned = BenchNowMs();
    child.start(executable.isEmpty() ? QCoreApplication::applicationFilePath() : executable, {});
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    if (QByteArray(mode).startsWith("bare")) {
        const QList<QByteArray> f = lines.isEmpty() ? QList<QByteArray>() : lines.back().split(' ');
        if (f.size() != 6 || f[0] != "BARE") return std::nullopt;
        LaunchFigures bare{};
        bare.toMain = f[1].toDouble() - spawned;
        bare.qtApp = f[2].toDouble() - f[1].toDouble();
        bare.frame = f[3].toDouble() - spawned;
        bare.cpu = f[4].toDouble();
        bare.frameCpu = f[5].toDouble();
        return bare;
    }
    double frame = 0;
    double frameCpu = 0;
    QSize size;
    if (!lines.isEmpty() && lines.front().startsWith("FRAME ")) {
        const QList<QByteArray> f = lines.takeFirst().split(' ');
        if (f.size() == 5) {
            frame = f[1].toDouble() - spawned;
            size = QSize(f[2].toInt(), f[3].toInt());
            frameCpu = f[4].toDouble();
        }
    }
    std::vector<std::pair<QString, double>> rows;
    while (lines.size() > 1 && lines.front().startsWith("ROW ")) {
        const QList<QByteArray> row = lines.takeFirst().split(' ');
        if (row.size() == 3) rows.emplace_back(QString::fromUtf8(row[1]), row[2].toDouble());
    }
    const QList<QByteArray> fields = lines.isEmpty() ? QList<QByteArray>() : lines.back().split(' ');
    if (QByteArray(mode) == "save") {
        if (fields.size() != 2 || fields[0] != "SAVED") return std::nullopt;
        std::printf("  settings saved with %s windows\n", fields[1].constData());
        return LaunchFigures{};
    }
    if (fields.size() != 11 || fields[0] != "LAUNCH") return std::nullopt;
    std::vector<double> t;
    for (int i = 1; i <= 8; ++i) t.push_back(fields[i].toDouble());
    return LaunchFigures{t[6] - spawned, t[0] - spawned, t[1] - t[0], t[2] - t[1],       t[3] - t[2],
                         t[4] - t[3],    t[5] - t[4],     t[6] - t[5], t[7] - spawned, fields[9].toInt(),
                         fields[10].toDouble(), rows, frame, size, frameCpu};
}

bool CopyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() && !entry.isSymLink()) {
            if (!CopyFolder(entry.filePath(), target)) return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

void BenchLaunch(const QString& root) {
    std::printf("Launch to the first paint of the front folder window (a new process per run, offscreen; median of "
                "runs 2 to %d)\n",
                kLaunchRuns);
    const QString tenSettings = root + QStringLiteral("/ten-settings");
    QDir(tenSettings).removeRecursively();
    {
        const QString run = root + QStringLiteral("/run-save");
        QDir(run).removeRecursively();
        MakeRuntimeFolder(run + QStringLiteral("/runtime"));
        if (!RunChild(root, run, "save") || !CopyFolder(run + QStringLiteral("/config"), tenSettings)) {
            std::printf("  cannot save ten windows\n");
            bench::NoteMissed();
            return;
        }
    }
    for (const bool ten : {false, true}) {
        const QString run = root + (ten ? QStringLiteral("/run-ten") : QStringLiteral("/run-empty"));
        QDir(run).removeRecursively();  // a fresh cache for the series; runs 2 and later find it warm
        MakeRuntimeFolder(run + QStringLiteral("/runtime"));
        std::vector<LaunchFigures> runs;
        for (int r = 0; r < kLaunchRuns; ++r) {
            QDir(run + QStringLiteral("/config")).removeRecursively();
            if (ten) CopyFolder(tenSettings, run + QStringLiteral("/config"));
            const std::optional<LaunchFigures> f = RunChild(root, run, "launch");
            if (!f) {
                std::printf("  %s: run %d failed\n", ten ? "ten windows" : "empty settings", r + 1);
                bench::NoteMissed();
                return;
            }
            runs.push_back(*f);
        }
        auto median = [&runs](double LaunchFigures::*field) {
            std::vector<double> v;
            for (size_t i = 1; i < runs.size(); ++i) v.push_back(runs[i].*field);
            return bench::Median(v);
        };
        const double total = median(&LaunchFigures::total);
        std::printf("  %-15s %d windows: first run %.1f ms; warm median %.1f ms   (target <= 500 ms) %s\n",
                    ten ? "ten windows:" : "empty settings:", runs.back().windows, runs.front().total, total,
                    bench::Verdict(total <= 500));
        std::printf("    to main %.1f, Qt application %.1f, claim %.1f, App::Create %.1f, to the loop %.1f, start "
                    "table %.1f, to the paint %.1f; every window painted at %.1f ms\n",
                    median(&LaunchFigures::toMain), median(&LaunchFigures::qtApp), median(&LaunchFigures::claim),
                    median(&LaunchFigures::create), median(&LaunchFigures::toOpen), median(&LaunchFigures::startTable),
                    median(&LaunchFigures::toPaint), median(&LaunchFigures::allPainted));
        std::printf("    CPU time of the process at the paint (every thread, from its start in main): %.1f ms\n",
                    median(&LaunchFigures::cpu));
        std::printf("    start steps over 2 ms (median):");
        for (size_t i = 0; i < runs.back().rows.size(); ++i) {
            std::vector<double> v;
            for (size_t r = 1; r < runs.size(); ++r)
                if (i < runs[r].rows.size()) v.push_back(runs[r].rows[i].second);
            if (bench::Median(v) > 2) std::printf(" %s %.1f", qPrintable(runs.back().rows[i].first), bench::Median(v));
        }
        std::printf("\n");
    }
}

void BenchFrameOn(const QString& root, const QString& platform) {
    std::printf("Start to the first painted frame (%s): the folder window (empty settings) against a bare Qt window of "
                "the same size in a program that links Qt Widgets alone, each a new process started the same way, "
                "runs alternating\n",
                qPrintable(platform));
    const QString bareProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_bare_window");
    if (!QFileInfo(bareProgram).isExecutable()) {
        std::printf("  the bare window's program is not built (%s)\n", qPrintable(bareProgram));
        bench::NoteMissed();
        return;
    }
    const QString programRun = root + QStringLiteral("/frame-program-") + platform;
    const QString bareRun = root + QStringLiteral("/frame-bare-") + platform;
    const QString loadedRun = root + QStringLiteral("/frame-loaded-") + platform;
    const QString textRun = root + QStringLiteral("/frame-text-") + platform;
    for (const QString& run : {programRun, bareRun, loadedRun, textRun}) {
        QDir(run).removeRecursively();  // fresh settings and caches: the first run of each is cold
        MakeRuntimeFolder(run + QStringLiteral("/runtime"));
    }
    // Each child's figures, run by run: the folder window, the bare window, the same bare window
    // made by this program (every library of the program loaded), the bare window with text.
    std::vector<LaunchFigures> program, bare, loaded, text;
    QSize size;
    // One child of a round, or nothing (reported) when it did not paint.
    auto runChild = [&](int r, const QString& run, const char* mode, const QString& executable,
                        const char* what) -> std::optional<LaunchFigures> {
        std::optional<LaunchFigures> f = RunChild(root, run, mode, size, platform, executable);
        if (f && f->frame > 0) return f;
        std::printf("  run %d of %s failed\n", r + 1, what);
        bench::NoteMissed();
        return std::nullopt;
    };
    for (int r = 0; r < kLaunchRuns; ++r) {
        QDir(programRun + QStringLiteral("/config")).removeRecursively();
        size = QSize();
        const std::optional<LaunchFigures> p = runChild(r, programRun, "launch", QString(), "the program");
        if (!p) return;
        size = p->size;
        const std::optional<LaunchFigures> b = runChild(r, bareRun, "bare", bareProgram, "the bare window");
        if (!b) return;
        const std::optional<LaunchFigures> l =
            runChild(r, loadedRun, "bare-loaded", QString(), "the bare window with the program's libraries");
        if (!l) return;
        const std::optional<LaunchFigures> t = runChild(r, textRun, "bare-text", bareProgram, "the bare window with text");
        if (!t) return;
        program.push_back(*p);
        bare.push_back(*b);
        loaded.push_back(*l);
        text.push_back(*t);
    }
    auto cold = [](const std::vector<LaunchFigures>& runs, double LaunchFigures::*field) { return runs.front().*field; };
    auto warm = [](const std::vector<LaunchFigures>& runs, double LaunchFigures::*field) {
        std::vector<double> v;
        for (size_t i = 1; i < runs.size(); ++i) v.push_back(runs[i].*field);
        return bench::Median(v);
    };
    constexpr auto frame = &LaunchFigures::frame;
    const double coldRatio = cold(program, frame) / cold(bare, frame);
    const double warmRatio = warm(program, frame) / warm(bare, frame);
    std::printf("  window %d x %d; runs (folder window / bare window / bare with the program's libraries / bare with "
                "text, ms):",
                size.width(), size.height());
    for (size_t i = 0; i < program.size(); ++i)
        std::printf(" %.0f/%.0f/%.0f/%.0f", program[i].frame, bare[i].frame, loaded[i].frame, text[i].frame);
    std::printf("\n  cold: folder window %.1f ms, bare window %.1f ms: %.2f x   (target <= 1.3 x) %s\n",
                cold(program, frame), cold(bare, frame), coldRatio, bench::Verdict(coldRatio <= 1.3));
    std::printf("  warm: folder window %.1f ms, bare window %.1f ms (medians of runs 2 to %d): %.2f x   (target <= "
                "1.3 x) %s\n",
                warm(program, frame), warm(bare, frame), kLaunchRuns, warmRatio, bench::Verdict(warmRatio <= 1.3));
    std::printf("  to main (warm medians): folder window %.1f ms, bare window %.1f ms, bare with the program's libraries "
                "%.1f ms, bare with text %.1f ms\n",
                warm(program, &LaunchFigures::toMain), warm(bare, &LaunchFigures::toMain),
                warm(loaded, &LaunchFigures::toMain), warm(text, &LaunchFigures::toMain));
    std::printf("  CPU time of the process at its first paint (warm medians): folder window %.1f ms, bare window "
                "%.1f ms\n",
                warm(program, &LaunchFigures::cpu), warm(bare, &LaunchFigures::cpu));
    // The main thread's own time, which a loaded machine stretches least: the frame's wall time
    // cannot be shorter.
    constexpr auto mainCpu = &LaunchFigures::frameCpu;
    std::printf("  main thread's CPU time to the first frame: cold %.1f / %.1f ms (%.2f x), warm medians %.1f / %.1f ms "
                "(%.2f x)\n",
                cold(program, mainCpu), cold(bare, mainCpu), cold(program, mainCpu) / cold(bare, mainCpu),
                warm(program, mainCpu), warm(bare, mainCpu), warm(program, mainCpu) / warm(bare, mainCpu));
    // The references beside the verdict: each against the bare window, and the folder window against each.
    auto beside = [&](const char* what, const std::vector<LaunchFigures>& runs) {
        std::printf("  beside them, %s: cold %.1f ms, warm %.1f ms: %.2f x / %.2f x the bare window (cold / warm); the "
                    "folder window is %.2f x / %.2f x that\n",
                    what, cold(runs, frame), warm(runs, frame), cold(runs, frame) / cold(bare, frame),
                    warm(runs, frame) / warm(bare, frame), cold(program, frame) / cold(runs, frame),
                    warm(program, frame) / warm(runs, frame));
    };
    beside("the same bare window with the program's libraries loaded (made by this benchmark, which links them as "
           "the program does: what loading them costs)",
           loaded);
    beside("the bare window with one line of Japanese text in the program's font, its fonts read ahead as the program "
           "reads them (what the font system's first use costs)",
           text);
}

// Offscreen, and on the X display this runs on when there is one (what a user sees: the display
// connection, the platform's icon theme).
void BenchFrame(const QString& root) {
    BenchFrameOn(root, QStringLiteral("offscreen"));
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
    // The display is held open for the series, as a desktop's other programs hold it: an X server
    // whose last client leaves resets (drops its state, compiles its key map again), and each
    // child would then start while the server reset after the one before, in the program's and
    // the bare window's figures alike.
    xcb_connection_t* held = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(held)) std::printf("  (the display could not be held open: the server resets between runs)\n");
    BenchFrameOn(root, QStringLiteral("xcb"));
    xcb_disconnect(held);
}

// The running program of the parent, started as main starts it, with the arrivals timed.
struct RunningProgram {
    SingleInstance instance;
    std::unique_ptr<class App> app;
    std::atomic<int> arrived{0};
    double reachedAt = 0;   // the last call of the opener
    double returnedAt = 0;  // and its return

    bool Start() {
        if (instance.Claim({}) != SingleInstance::ClaimResult::Primary) return false;
        app = App::Create();
        app->SetArguments(QCoreApplication::arguments());
        QObject::connect(&instance, &SingleInstance::DocumentsArrived, qApp, [this](const QList<QByteArray>& paths) {
            for (const QByteArray& path : paths) {
                const FolderItem item = FolderItem::FromNativeBytes(path);
                if (item.IsNull()) continue;
                reachedAt = BenchNowMs();
                app->Event_OpenDocument(item);
                returnedAt = BenchNowMs();
            }
            arrived.fetch_add(1);
        });
        app->Event_Open();
        instance.StartDelivering();
        return RunUntil([] { return FrontFolderWindow() != nullptr; }, 10000);
    }
};

void BenchHandover(RunningProgram& program, const QString& root) {
    const QByteArray picture = QFile::encodeName(FolderPath(root, 1)) + '/' + PictureName(1);
    std::printf("A picture handed to the running program, to TavraViewersMng::OpenFolderItem (the picture window "
                "itself is not measured)\n");
    // A launch's claim on a thread of its own, as a second process would make it.
    std::vector<double> reached, returned, acknowledged;
    for (int round = 0; round < 21; ++round) {
        const int before = program.arrived.load();
        auto result = std::make_shared<std::atomic<double>>(0.0);
        const double start = BenchNowMs();
        std::thread launch([picture, result] {
            SingleInstance second;
            const bool handed = second.Claim({picture}) == SingleInstance::ClaimResult::HandedOver;
            result->store(handed ? BenchNowMs() : -1.0);
        });
        const bool ok = RunUntil([&] { return program.arrived.load() > before && result->load() != 0.0; }, 5000);
        launch.join();
        if (!ok || result->load() < 0) {
            std::printf("  the claim did not hand the picture over\n");
            bench::NoteMissed();
            return;
        }
        reached.push_back(program.reachedAt - start);
        returned.push_back(program.returnedAt - start);
        acknowledged.push_back(result->load() - start);
    }
    std::printf("  the claim of a launch (socket round trip): to the opener %.2f ms, opener returned %.2f ms, "
                "acknowledged %.2f ms (median of 21; longest to the opener %.2f ms)\n",
                bench::Median(reached), bench::Median(returned), bench::Median(acknowledged), Max(reached));

    // The built program as the second launch.
    const QString exe = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../tavra"));
    if (!QFile::exists(exe)) {
        std::printf("  the program is not built (%s): the second launch is not measured\n", qPrintable(exe));
        return;
    }
    reached.clear();
    returned.clear();
    std::vector<double> ended;
    for (int round = 0; round < 8; ++round) {
        const int before = program.arrived.load();
        QProcess second;
        second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        const double start = BenchNowMs();
        second.start(exe, {QFile::decodeName(picture)});
        double exited = 0;
        const bool ok = RunUntil(
            [&] {
                if (exited == 0 && second.state() == QProcess::NotRunning) exited = BenchNowMs();
                return program.arrived.load() > before && exited != 0;
            },
            10000);
        if (!ok || second.exitCode() != 0) {
            second.kill();
            second.waitForFinished();
            std::printf("  the second launch did not hand the picture over\n");
            bench::NoteMissed();
            return;
        }
        if (round == 0) continue;  // cold
        reached.push_back(program.reachedAt - start);
        returned.push_back(program.returnedAt - start);
        ended.push_back(exited - start);
    }
    const double median = bench::Median(reached);
    std::printf("  `tavra <picture>` as the second launch: to the opener %.1f ms, opener returned %.1f ms, the launch "
                "ended %.1f ms (median of runs 2 to 8)   (target <= 250 ms) %s\n",
                median, bench::Median(returned), bench::Median(ended), bench::Verdict(median <= 250));
}

void BenchMenu(const QString& root) {
    for (int n = 1; FolderViewerMng::ViewerMng_CountViewer() < kFolders && n <= kFolders; ++n)
        FolderViewerMng::OpenNewFolderViewer(FolderItem(FolderPath(root, n)));
    RunUntil([] { return false; }, 300);
    const std::shared_ptr<TavraPickUpFolder> favourites = SpFolders::Favorite();
    if (!favourites) {
        std::printf("Enabling pass: no favourites pickup\n");
        bench::NoteMissed();
        return;
    }
    std::vector<FolderItem> places;
    for (int n = 1; n <= kFavourites; ++n)
        places.push_back(FolderItem(root + QStringLiteral("/favourites/place %1").arg(n, 3, 10, QLatin1Char('0'))));
    if (favourites->Count() < kFavourites) favourites->MoveFInto(places);  // saves the pickup
    QWidget* front = FrontFolderWindow();
    const double firstStart = BenchNowMs();
    MenuEnabling::RunFor(front);
    const double first = BenchNowMs() - firstStart;
    const int favouriteEntries = ViewFavorite()->SubMenu() ? int(ViewFavorite()->SubMenu()->actions().size()) : 0;
    const double median = BenchMedianMs(51, [front] { MenuEnabling::RunFor(front); });
    std::vector<double> passes, cpu;
    for (int i = 0; i < 51; ++i) {
        const double start = BenchNowMs();
        const double cpuStart = CpuMs(CLOCK_THREAD_CPUTIME_ID);
        MenuEnabling::RunFor(front);
        cpu.push_back(CpuMs(CLOCK_THREAD_CPUTIME_ID) - cpuStart);
        passes.push_back(BenchNowMs() - start);
    }
    // Where a pass goes: the three lists the application's share rebuilds, an accessor's lookup of
    // an item late in the bar, and the rest.
    const double windowMenu = BenchMedianMs(21, [] { TavraViewersMng::CreateWindowMenu(); });
    const double favouriteMenu = BenchMedianMs(21, [] { TavraViewersMng::CreateFavoriteMenu(); });
    const double recentMenu = BenchMedianMs(21, [] { TavraViewersMng::CreateRecentMenu(); });
    const double accessor = BenchMedianMs(21, [] {
        for (int i = 0; i < 100; ++i) (void)OptionTavraScript();
    }) / 100;
    QApplication::processEvents();  // the entries taken out go
    std::printf("Enabling pass, %d folder windows, %d favourites (the favourites menu holds %d entries): first pass "
                "%.2f ms, median %.3f ms, longest of 51 %.3f ms   (target <= 2 ms) %s\n",
                FolderViewerMng::ViewerMng_CountViewer(), favourites->Count(), favouriteEntries, first, median,
                Max(passes), bench::Verdict(median <= 2));
    std::printf("  CPU time of the main thread per pass: median %.3f ms\n", bench::Median(cpu));
    std::printf("  of which: the Window menu %.3f ms, Favourites %.3f ms, Recent Folders %.3f ms; one accessor "
                "(OptionTavraScript) %.4f ms\n",
                windowMenu, favouriteMenu, recentMenu, accessor);
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("TAVRA_BENCH_CHILD")) return Child(argc, argv);

    const QString root = BenchCorpusRoot(argc, argv, QStringLiteral("tavra-bench-app-shell-v1"));
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    auto wants = [&only](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    // The parent is itself the running program of the handover and menu figures.
    const QString run = root + QStringLiteral("/run-parent");
    QDir(run).removeRecursively();
    MakeRuntimeFolder(run + QStringLiteral("/runtime"));
    ApplyEnvironment(RunEnvironment(root, run));
    AppQApplication qtApp(argc, argv);
    if (!MakeCorpus(root)) {
        std::fprintf(stderr, "cannot make the corpus in %s\n", qPrintable(root));
        return 1;
    }
    if (wants("launch")) BenchLaunch(root);
    if (wants("frame")) BenchFrame(root);
    if (wants("handover") || wants("menu")) {
        RunningProgram program;
        if (!program.Start()) {
            std::fprintf(stderr, "the running program did not start\n");
            return 1;
        }
        if (wants("handover")) BenchHandover(program, root);
        if (wants("menu")) BenchMenu(root);
        program.instance.StopListening();
    }
    std::fflush(stdout);
    // No quit sequence: nothing of the bench's settings is kept.
    std::_Exit(bench::TargetsExitCode());
}
