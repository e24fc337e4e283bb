// The picture window as the user meets it, with the real window (WinPVT), strip and view:
// - First paint: from posting the opening task of a 24-megapixel JPEG (6000 x 4000, baseline and
//   progressive) to the first painted frame of the fitted picture in a new window. Target: at
//   most 150 ms. The time to the first frame of the full picture is printed beside it.
// - Arrow-key switch: five such pictures in one window, the picture budget holding three of
//   them; each press of the Left key until the switched-to picture is painted. Target: at most
//   30 ms when the picture was prefetched (its full picture painted at once), else at most 100 ms
//   to its reduced picture.
// A frame counts as painted when the view's paint event has run (QApplication::notify).
// The files are made in a temporary folder at start (photo-like detail, so decoding costs what it
// does on photos). On a machine shared with other work the figures vary; the printed verdicts
// are those of this run.
// The program warms the picture window after start-up (PVTWarmUp, posted by App::InitTavra); the
// bench runs the same warm-up before the first round, as it builds the menus first.
// Run: build/bench/bench_picturewindow_firstpaint [switches]
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageWriter>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "BenchEventLoop.h"
#include "BenchTargets.h"
#include "controls/KiriImgView.h"
#include "foundation/ModMessage.h"
#include "framework/FolderItem.h"
#include "model/FList.h"
#include "controls/KiriImgViewEdit.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTStrip.h"
#include "picturewindow/PVTWarmUp.h"
#include "picturewindow/PVT_TOpenImgOnDef.h"
#include "picturewindow/WinPVT.h"
#include "commands/Menu.h"
#include "tasks/CPicMng.h"
#include "tasks/TaskMng.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// Calls onPaint after every paint event of a picture view.
class FirstPaintApp : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        const bool paint = event->type() == QEvent::Paint;
        const bool result = QApplication::notify(receiver, event);
        if (paint && onPaint)
            if (auto* view = qobject_cast<KiriImgView*>(receiver)) onPaint(view);
        return result;
    }
    std::function<void(KiriImgView*)> onPaint;
};

QImage firstPaintPhoto(int w, int h, unsigned seed) {
    QImage image(w, h, QImage::Format_RGB32);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(random() % 20);
            row[x] = qRgb((x * 255 / w + n + int(seed) * 40) & 255, (y * 255 / h + n) & 255, ((x ^ y) / 24 + n) & 255);
        }
    }
    return image;
}

bool firstPaintWrite(const QImage& image, const QString& path, bool progressive) {
    QImageWriter writer(path, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    if (writer.write(image)) return true;
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

WinPVT* firstPaintLastWindow() {
    const int32_t strips = PVTDB::PVTDB_CountPanel();
    if (strips < 1) return nullptr;
    PVTStrip* strip = PVTDB::PVTDB_GetPanelAtIndex(strips - 1);
    return strip ? dynamic_cast<WinPVT*>(strip->StripWindow()) : nullptr;
}

bool isFull(const KiriImgView* view) {
    return view->Image() && !view->IsStandIn() && view->Image()->Width() == kWidth && view->Image()->Height() == kHeight;
}

void closeAllWindows() {
    while (PVTDB::PVTDB_CountPanel() > 0) {
        PVTStrip* strip = PVTDB::PVTDB_GetPanelAtIndex(0);
        if (!strip || !strip->StripWindow() || !strip->StripWindow()->CloseWindow()) break;
        QCoreApplication::processEvents();
    }
    bench::RunEventsUntil([] { return false; }, 50);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    FirstPaintApp app(argc, argv);
    const int switches = argc > 1 ? std::max(4, std::atoi(argv[1])) : 12;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    CPicMng::InitCPicMngAt(FolderItem(dir.path() + QStringLiteral("/cache")));
    PVTPref::ResetPVTPref();
    PVTDB::InitPVTDB();
    WinPVT::InstallFactory();
    // The program builds its menus when it starts (App::Create), before any picture opens.
    Menu::Install();
    // After start-up the program warms the picture window in small steps on its event loop
    // (App::InitTavra): the first window below opens after it, as in the program.
    PVTWarmUp::Start();
    if (!bench::RunEventsUntil([] { return PVTWarmUp::Done(); }, 10000)) std::printf("the warm-up did not finish\n");
    auto opener = TaskMng::Create(1, 5);
    // Closing a window of several tabs asks first: the bench answers "閉じる".
    ModMessage::SetResponder([](const MessageRequest&) { return QStringLiteral("閉じる"); });

    std::printf("making the pictures (6000 x 4000 JPEGs)...\n");
    const QImage photo = firstPaintPhoto(kWidth, kHeight, 1);
    const QString baseline = dir.path() + QStringLiteral("/baseline.jpg");
    const QString progressive = dir.path() + QStringLiteral("/progressive.jpg");
    if (!firstPaintWrite(photo, baseline, false) || !firstPaintWrite(photo, progressive, true)) return 1;
    std::vector<QString> tabs;
    for (unsigned i = 0; i < 5; ++i) {
        tabs.push_back(dir.path() + QStringLiteral("/tab%1.jpg").arg(i));
        if (!firstPaintWrite(firstPaintPhoto(kWidth, kHeight, 2 + i), tabs.back(), false)) return 1;
    }

    // ---- First paint in a new window ----
    std::printf("\nfirst paint in a new window (720 x 580), from posting the opening task (target <= 150 ms):\n");
    PVTPref::SetShouldUseTab(false);
    for (int round = 0; round < 3; ++round) {
        for (const QString& path : {baseline, progressive}) {
            closeAllWindows();
            double firstMs = -1;
            double fullMs = -1;
            bool firstWasStandIn = false;
            QElapsedTimer clock;
            app.onPaint = [&](KiriImgView* view) {
                if (!view->Image()) return;
                if (firstMs < 0) {
                    firstMs = double(clock.nsecsElapsed()) / 1e6;
                    firstWasStandIn = view->IsStandIn();
                }
                if (fullMs < 0 && isFull(view)) fullMs = double(clock.nsecsElapsed()) / 1e6;
            };
            clock.start();
            opener->AddTask(std::make_shared<PVT_TOpenImgOnDef>(FList(FolderItem(path))));
            const bool done = bench::RunEventsUntil([&] { return fullMs >= 0; }, 20000);
            app.onPaint = nullptr;
            const bool met = done && firstMs >= 0 && firstMs <= 150.0;
            std::printf("  %-12s first frame %7.1f ms (%s)  full picture %7.1f ms  %s\n",
                        path == baseline ? "baseline" : "progressive", firstMs,
                        firstWasStandIn ? "reduced picture" : "full picture", fullMs, bench::Verdict(met));
        }
    }
    closeAllWindows();

    // ---- Arrow-key switches ----
    const int64_t pictureBytes = int64_t(kWidth) * kHeight * 4;
    CPicMng::SetMaxMemSizeByte(pictureBytes * 3 + 64LL * 1024 * 1024);
    PVTPref::SetShouldUseTab(true);
    FList files;
    for (const QString& path : tabs) files.AddFile(FolderItem(path));
    opener->AddTask(std::make_shared<PVT_TOpenImgOnDef>(files));
    WinPVT* window = nullptr;
    if (!bench::RunEventsUntil(
            [&] {
                window = firstPaintLastWindow();
                return window && window->Panel1() && PVTDB::PVTDB_CountItemOnPanel(window->Panel1()) == int32_t(tabs.size()) &&
                       window->ImgView() && isFull(window->ImgView());
            },
            60000)) {
        std::printf("the five pictures did not open\n");
        return 1;
    }
    // Let the last tab's neighbours warm (if the window prefetches them).
    bench::RunEventsUntil([] { return false; }, 1500);
    std::printf("\narrow-key switches in a window of 5 tabs, budget of 3 pictures (targets: prefetched <= 30 ms to the\n"
                "full picture, else <= 100 ms to the reduced one):\n");
    std::vector<double> fullTimes;
    std::vector<double> reducedTimes;
    for (int i = 0; i < switches; ++i) {
        KiriImgView* view = window->ImgView();
        const PicturePtr before = view->Image();
        double shownMs = -1;
        bool shownFull = false;
        QElapsedTimer clock;
        app.onPaint = [&](KiriImgView* painted) {
            if (painted != view || shownMs >= 0 || !painted->Image() || painted->Image() == before) return;
            shownMs = double(clock.nsecsElapsed()) / 1e6;
            shownFull = isFull(painted);
        };
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &release);
        const bool painted = bench::RunEventsUntil([&] { return shownMs >= 0; }, 5000);
        app.onPaint = nullptr;
        if (!painted) {
            std::printf("  switch %2d: no new picture painted within 5 s\n", i + 1);
            bench::NoteMissed();
            continue;
        }
        (shownFull ? fullTimes : reducedTimes).push_back(shownMs);
        const bool met = shownMs <= (shownFull ? 30.0 : 100.0);
        std::printf("  switch %2d: %7.1f ms to the %s picture  %s\n", i + 1, shownMs, shownFull ? "full" : "reduced",
                    bench::Verdict(met));
        // The user looks at the picture a moment: the full picture and the neighbours come in.
        bench::RunEventsUntil([&] { return isFull(view); }, 5000);
        bench::RunEventsUntil([] { return false; }, 1500);
    }
    std::printf("median: %.1f ms to a full picture (%zu switches), %.1f ms to a reduced one (%zu switches)\n",
                bench::Median(fullTimes), fullTimes.size(), bench::Median(reducedTimes), reducedTimes.size());
    closeAllWindows();
    PVTDB::ReleasePVTDB();
    return bench::TargetsExitCode();
}
