// The quit mode (on the platform the parent runs on: offscreen unless QT_QPA_PLATFORM names
// another): Ctrl+Q to the end of the process, against a bare Qt window quitting on the same
// key in the same run. Each run is a child process of this program: the program's child does what
// the program's main does (the Qt application, the single-instance claim, App::Create, the start
// table at the loop's first turn), opens the 5,000 photos in its folder window and lets their
// thumbnails come in, then gets Ctrl+Q through the platform's road to the window. The settings
// saves (the module table's save steps) are timed inside the child and printed apart.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QShortcut>
#include <QTimer>

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "BenchTargets.h"
#include "FolderWindowBench.h"
#include "app/App.h"
#include "app/AppQApplication.h"
#include "platform/SingleInstance.h"
#include "platform/WindowOrder.h"
#include "viewers/FolderViewerMng.h"

namespace {

constexpr int kQuitRuns = 6;

QWidget* QuitFrontFolderWindow() {
    for (int i = 0; i < WindowOrder::WindowCount(); ++i)
        if (QWidget* w = WindowOrder::Window(i); qobject_cast<WinTabFolderView*>(w)) return w;
    return nullptr;
}

// Notes the first paint of any widget of a folder window.
class QuitFirstPaint : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() == QEvent::Paint && target->isWidgetType() &&
            qobject_cast<const WinTabFolderView*>(static_cast<QWidget*>(target)->window()))
            painted = true;
        return false;
    }
};

// Ctrl+Q through the platform's road, at the next turn of the loop; the time printed first.
void PressQuitSoon(QWidget* window) {
    QTimer::singleShot(0, window, [window] {
        std::printf("KEY %.3f\n", BenchNowMs());
        QTest::keyClick(window->windowHandle(), Qt::Key_Q, Qt::ControlModifier);
    });
}

int BareChild(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    QWidget window;
    window.resize(1280, 800);
    QShortcut quit(QKeySequence(Qt::CTRL | Qt::Key_Q), &window);
    QObject::connect(&quit, &QShortcut::activated, &qtApp, &QCoreApplication::quit);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        std::fprintf(stderr, "the window did not become active: its keys may go nowhere\n");
    RunUntil([] { return false; }, 300);
    PressQuitSoon(&window);
    const int status = QApplication::exec();
    std::printf("LOOP %.3f\n", BenchNowMs());
    return status;
}

}  // namespace

bool IsQuitChild() { return !qEnvironmentVariableIsEmpty("TAVRA_BENCH_QUIT"); }

int QuitChild(int argc, char** argv) {
    // Every line reaches the parent as it is written: the process may end at any point after the key.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (qgetenv("TAVRA_BENCH_QUIT") == "bare") return BareChild(argc, argv);
    AppQApplication qtApp(argc, argv);
    SingleInstance instance;
    if (instance.Claim({}) != SingleInstance::ClaimResult::Primary) {
        std::fprintf(stderr, "the child is not the first launch\n");
        return 1;
    }
    QuitFirstPaint paints;
    qtApp.installEventFilter(&paints);
    const auto app = App::Create();
    app->SetArguments(QCoreApplication::arguments());
    // The save, quit and finalisation steps of each module, timed.
    auto rowTimes = std::make_shared<std::map<QString, double>>();
    std::vector<AppModuleRow> rows = app->ModuleTable();
    auto timed = [rowTimes](std::function<void()>& stepFn, const QString& name) {
        if (!stepFn) return;
        stepFn = [stepFn, name, rowTimes] {
            const double begin = BenchNowMs();
            stepFn();
            (*rowTimes)[name] += BenchNowMs() - begin;
        };
    };
    for (AppModuleRow& row : rows) {
        timed(row.Save, QStringLiteral("save:") + row.Name);
        timed(row.Quit, QStringLiteral("quit:") + row.Name);
        timed(row.Finalise, QStringLiteral("finalise:") + row.Name);
    }
    app->SetModuleTable(std::move(rows));
    bool opened = false;
    QTimer::singleShot(0, &qtApp, [&] {
        app->Event_Open();
        instance.StartDelivering();
        opened = true;
    });
    QWidget* front = nullptr;
    if (!RunUntil([&] { return opened && (front = QuitFrontFolderWindow()) && paints.painted; }, 20000)) {
        std::fprintf(stderr, "no folder window painted\n");
        return 1;
    }
    // The photos in the front window, their thumbnails in.
    auto* window = qobject_cast<WinTabFolderView*>(front);
    window->Viewer()->Open(TavraFolderMng::NewTavraFolderForMainView(FolderItem(qEnvironmentVariable("TAVRA_BENCH_PHOTOS"))));
    const QByteArray when = qgetenv("TAVRA_BENCH_QUIT_WHEN");
    RunUntil([] { return false; }, 300);
    if (when != "loading")
        RunUntil(
            [window] {
                const std::shared_ptr<TaskMng> loader = window->Updater() ? window->Updater()->LoaderTM() : nullptr;
                return !loader || !loader->IsRunning();
            },
            20000);
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        std::fprintf(stderr, "the window did not become active: its keys may go nowhere\n");
    if (when == "single") {
        // The first picture opened alone; the quit comes while its picture is being read.
        window->Viewer()->SelectAtNum(1, false, true);
        window->Viewer()->Redraw(true);
        window->MPanelM()->setFocus();
        RunUntil([] { return false; }, 100);
        QTest::keyClick(window->windowHandle(), Qt::Key_Down, Qt::ControlModifier);
        RunUntil([] { return false; }, 60);
    } else if (when != "loading") {
        RunUntil([] { return false; }, 300);
    }
    PressQuitSoon(window);
    const int status = QApplication::exec();
    std::printf("LOOP %.3f\n", BenchNowMs());
    app->FinaliseModules();
    for (const auto& [name, ms] : *rowTimes) std::printf("ROW %s %.3f\n", qPrintable(name), ms);
    std::printf("MAIN %.3f\n", BenchNowMs());
    return status;
}

namespace {

struct QuitRun {
    double toExit = 0;   // the key to the end of the process (seen by the parent)
    double toLoop = 0;   // the key to the event loop's end
    double toMain = 0;   // the key to main's return (the program's child)
    double saves = 0;    // the settings saves' own time
    std::map<QString, double> rows;
};

std::optional<QuitRun> RunQuitChild(const QString& root, const QString& photos, bool bare, const char* when) {
    const QString run = root + QStringLiteral("/quit-run");
    QDir(run + QStringLiteral("/config")).removeRecursively();
    QDir().mkpath(run + QStringLiteral("/runtime"));
    ::chmod(QFile::encodeName(run + QStringLiteral("/runtime")).constData(), 0700);
    QDir().mkpath(root + QStringLiteral("/quit-home/Desktop"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/quit-home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), run + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), run + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), run + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run + QStringLiteral("/runtime"));
    env.insert(QStringLiteral("TAVRA_BENCH_QUIT"), bare ? QStringLiteral("bare") : QStringLiteral("program"));
    env.insert(QStringLiteral("TAVRA_BENCH_PHOTOS"), photos);
    env.insert(QStringLiteral("TAVRA_BENCH_QUIT_WHEN"), QString::fromLatin1(when));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(90000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        child.kill();
        child.waitForFinished();
        return std::nullopt;
    }
    const double exited = BenchNowMs();
    QuitRun r;
    double key = 0, loop = 0, main = 0;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 2 && f[0] == "KEY") key = f[1].toDouble();
        if (f.size() == 2 && f[0] == "LOOP") loop = f[1].toDouble();
        if (f.size() == 2 && f[0] == "MAIN") main = f[1].toDouble();
        if (f.size() == 3 && f[0] == "ROW") {
            r.rows[QString::fromUtf8(f[1])] = f[2].toDouble();
            if (f[1].startsWith("save:")) r.saves += f[2].toDouble();
        }
    }
    if (key == 0 || loop == 0) return std::nullopt;
    // The parent learns of the end a little after it: the exit is taken when waitForFinished
    // returned, an upper bound.
    r.toExit = exited - key;
    r.toLoop = loop - key;
    r.toMain = main > 0 ? main - key : 0;
    return r;
}

}  // namespace

void BenchQuit(const QString& root, const QString& photos, const QString& largePhotos) {
    std::printf("Quit: Ctrl+Q to the end of the process (a child per run; 5,000 photos shown, or 12 large ones), against a "
                "bare Qt window quitting on Ctrl+Q; median of %d runs each, alternating\n",
                kQuitRuns);
    auto median = [](const std::vector<QuitRun>& runs, double QuitRun::*field) {
        std::vector<double> v;
        for (const QuitRun& r : runs) v.push_back(r.*field);
        return bench::Median(v);
    };
    std::vector<QuitRun> bare;
    struct Case {
        const char* when;
        const char* what;
    };
    for (const Case c : {Case{"in", "thumbnails in"}, Case{"loading", "thumbnails still loading (0.3 s after the folder opened)"},
                         Case{"single", "the single view reading a 24-megapixel photo (60 ms after Ctrl+Down)"}}) {
        std::vector<QuitRun> program;
        for (int r = 0; r < kQuitRuns; ++r) {
            const QString& folder = QLatin1String(c.when) == QLatin1String("single") ? largePhotos : photos;
            const std::optional<QuitRun> p = RunQuitChild(root, folder, false, c.when);
            const std::optional<QuitRun> b = RunQuitChild(root, folder, true, "in");
            if (!p || !b) {
                std::printf("  run %d failed (%s)\n", r + 1, p ? "bare window" : "program");
                bench::NoteMissed();
                return;
            }
            program.push_back(*p);
            bare.push_back(*b);
        }
        const double exit = median(program, &QuitRun::toExit), saves = median(program, &QuitRun::saves);
        std::printf("  %s: key to the loop's end %.1f ms, to main's return %.1f ms, to the process's end "
                    "%.1f ms; the settings saves' own time %.1f ms\n",
                    c.what,
                    median(program, &QuitRun::toLoop), median(program, &QuitRun::toMain), exit, saves);
        std::printf("    steps over 2 ms (median):");
        for (const auto& [name, ms] : program.back().rows) {
            std::vector<double> v;
            for (const QuitRun& r : program) v.push_back(r.rows.count(name) ? r.rows.at(name) : 0);
            if (bench::Median(v) > 2) std::printf(" %s %.1f", qPrintable(name), bench::Median(v));
        }
        std::printf("\n    Ctrl+Q to the process's end, less the saves: %.1f ms   (target <= 300 ms) %s\n",
                    exit - saves, bench::Verdict(exit - saves <= 300));
    }
    std::printf("  bare Qt window: key to the loop's end %.1f ms, to the process's end %.1f ms\n",
                median(bare, &QuitRun::toLoop), median(bare, &QuitRun::toExit));
}
