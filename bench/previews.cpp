// Main-thread stalls of the folder window's picture panes, with the event loop running, on photos
// made once in $TMPDIR/tavra-bench-previews-v1 (a marker file beside each folder tells a finished
// one): 200 JPEGs of 3000 x 2000 (every sixth progressive) and 1,000 rows that are hard links to
// them. Usage: bench_previews [corpus folder] [single|list] [warm|previews] (an empty first argument
// keeps the default place; "warm" uses the type icons once before the single view, as its grid has;
// "previews" loads every photo's preview at 256 pixels first, as a grid of that size leaves them,
// so that each placeholder scales a preview instead of showing the type icon). Run it pinned (taskset -c 2-7). Prints the figures against each target, and
// exits with 2 when one is missed.
//
// A stall is measured by a heartbeat: a precise 1 ms timer on the main thread records the longest
// time between two of its wake-ups, so any main-thread work (a step, a paint, a worker's result
// arriving) that blocks the loop shows, whichever event ran it.
//
// Single view (TavraSingleViewPanel, 1280 x 800, on a viewer over the 200 photos): a 30 ms timer
// steps to the next item as the window does (SetFirstNum, Redraw); the panel posts each load to
// the viewer's worker and cancels the one it replaces. Target: the longest stall under 16 ms
// (nothing decoded on the main thread). Printed beside: the loads started, cancelled and shown,
// the longest step handler alone, the median of the per-step stalls, and the time showing the
// panel took (where its one-time preparation runs, before the steps).
//
// List preview (TavraFolderListbox, standard theme, 20 rows high): 1,000 photo rows scrolled a
// page per 30 ms step through 50 pages, each page painted at once (grab) while the worker's row
// pictures come back. Target: the longest stall under 16 ms.
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "BenchTargets.h"
#include "CorpusFolder.h"
#include "ViewerCorpus.h"
#include "framework/FolderItem.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "panels/TavraFolderListbox.h"
#include "panels/TavraSingleViewPanel.h"
#include "platform/Thumbnailer.h"
#include "style/TavraStyleMng.h"
#include "style/TavraThemeMng.h"

namespace {

constexpr int kPreviewPhotos = 200;
constexpr int kPreviewRows = 1000;
constexpr int kPreviewPages = 50;
constexpr int kPreviewStepMs = 30;
constexpr double kPreviewTargetMs = 16;

QByteArray PhotoName(int n) { return QByteArray("photo ") + QByteArray::number(n).rightJustified(4, '0') + ".jpg"; }

// A photo-like picture: a gradient of its own colours under fine noise, so that the entropy
// decoding costs what a camera's file costs.
bool WritePhoto(const QString& file, int n) {
    QImage image(3000, 2000, QImage::Format_RGB32);
    std::minstd_rand random(uint32_t(n) * 7919u + 1u);
    const QColor a = QColor::fromHsv((n * 37) % 360, 140, 230);
    const QColor b = QColor::fromHsv((n * 37 + 150) % 360, 200, 90);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int t = (x + y) * 256 / (image.width() + image.height());
            const int noise = int(random() % 24) - 12;
            const auto mix = [&](int p, int q) { return std::clamp((p * (256 - t) + q * t) / 256 + noise, 0, 255); };
            line[x] = qRgb(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
        }
    }
    QPainter painter(&image);
    painter.setFont(QFont(QStringLiteral("sans"), 300));
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
    painter.end();
    QImageWriter writer(file, "jpeg");
    writer.setQuality(88);
    writer.setProgressiveScanWrite(n % 6 == 0);
    return writer.write(image);
}

// The photos, made on several threads (each file is independent).
bool MakePhotos(const QString& path) {
    const QString marker = path + QStringLiteral(".complete");
    if (QFile::exists(marker)) return true;
    QDir(path).removeRecursively();
    if (!QDir().mkpath(path)) return false;
    std::atomic<int> next{1};
    std::atomic<bool> failed{false};
    std::vector<std::thread> makers;
    for (int t = 0; t < 6; ++t)
        makers.emplace_back([&] {
            for (int n = next++; n <= kPreviewPhotos && !failed; n = next++)
                if (!WritePhoto(path + QLatin1Char('/') + QString::fromLatin1(PhotoName(n)), n)) failed = true;
        });
    for (std::thread& t : makers) t.join();
    if (failed) return false;
    QFile done(marker);
    return done.open(QIODevice::WriteOnly);
}

// kPreviewRows names, each a hard link to one of the photos (real files, no copies on disk).
bool MakeRows(const QString& path, const QString& photos) {
    const QByteArray source = QFile::encodeName(photos) + '/';
    return MakeMarkedFolder(path, kPreviewRows, PhotoName, [&source](const QByteArray& file, int n) {
        return ::link((source + PhotoName((n - 1) % kPreviewPhotos + 1)).constData(), file.constData()) == 0;
    });
}

void UseStandardTheme() {
    TavraStyleMng::SetThemeRoots([] {
        return std::vector<FolderItem>{FolderItem(QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary/Theme"))};
    });
    TavraStyleMng::ResetForTesting();
    TavraThemeMng::ResetForTesting();
    TavraThemeMng::InitTavraThemeMng(nullptr);
}

// The longest time between two wake-ups of a 1 ms timer on the main thread, overall and since
// the last Take.
class PreviewsHeartbeat {
public:
    PreviewsHeartbeat() {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Beat(); });
    }
    void Start() {
        m_last = BenchNowMs();
        m_timer.start();
    }
    void Stop() {
        Beat();
        m_timer.stop();
    }
    // The longest gap since the previous call (the current gap included).
    double Take() {
        Beat();
        const double worst = m_sinceTake;
        m_sinceTake = 0;
        return worst;
    }
    double Longest() const { return m_longest; }

private:
    void Beat() {
        const double now = BenchNowMs();
        const double gap = now - m_last;
        m_last = now;
        m_sinceTake = std::max(m_sinceTake, gap);
        m_longest = std::max(m_longest, gap);
    }
    QTimer m_timer;
    double m_last = 0;
    double m_sinceTake = 0;
    double m_longest = 0;
};

// The panel with its picture's arrival and its paints timed.
class PreviewsTimedPanel : public TavraSingleViewPanel {
public:
    double longestArrival = 0;
    double longestPaint = 0;
    double longestPicturePaint = 0;
    std::vector<double> paints;
    void OnImageLoaded() override {
        const double start = BenchNowMs();
        TavraSingleViewPanel::OnImageLoaded();
        longestArrival = std::max(longestArrival, BenchNowMs() - start);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        const double start = BenchNowMs();
        TavraSingleViewPanel::paintEvent(event);
        const double ms = BenchNowMs() - start;
        longestPaint = std::max(longestPaint, ms);
        paints.push_back(ms);
        // The loaded photo (not a placeholder) on screen.
        if (Image() && Image()->Width() == 3000) longestPicturePaint = std::max(longestPicturePaint, ms);
    }
};


// Runs the loop until done() or the time is up; answers whether done() held.
bool RunUntil(const std::function<bool()>& done, int limitMs) {
    QEventLoop loop;
    QTimer poll;
    const double end = BenchNowMs() + limitMs;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || BenchNowMs() > end) loop.quit();
    });
    poll.start(5);
    loop.exec();
    return done();
}

void BenchSingleView(const QString& photos, bool warm, bool previews) {
    const ViewerInterfacePtr viewer = OpenCorpusViewer(photos, kPreviewPhotos);
    if (!viewer) {
        bench::NoteMissed();
        return;
    }
    // With "warm" the file type icon machinery is used once before (as the grid the panel is
    // opened from has done), to tell its first-use cost from the panel's own.
    if (warm) {
        const double start = BenchNowMs();
        (void)Thumbnailer::Icon(viewer->Folder()->GetContentsAtNum(1)->GetFolderItem(), 200);
        std::printf("Warm-up: the first type icon %.2f ms\n", BenchNowMs() - start);
    }
    if (previews) {
        const double start = BenchNowMs();
        int loaded = 0;
        for (int32_t n = 1; n <= viewer->Folder()->Count(); ++n) {
            const TavraFilePtr item = viewer->Folder()->GetContentsAtNum(n);
            item->FileView()->ImgSize = 256;
            item->Preview(true);
            loaded += item->IsPreviewLoaded() ? 1 : 0;
        }
        std::printf("Previews: %d of %d loaded at 256 px in %.0f ms (before the steps)\n", loaded,
                    viewer->Folder()->Count(), BenchNowMs() - start);
    }
    PreviewsTimedPanel panel;
    panel.resize(1280, 800);
    panel.SetViewerSelfInterface(viewer);
    panel.SetFolder(viewer->Folder());
    // Showing the panel prepares what the first step would otherwise do once (its placeholder
    // picture, the type icons, the cell's frame): timed here, outside the steps.
    const double showStart = BenchNowMs();
    panel.show();
    QApplication::processEvents();
    const double showMs = BenchNowMs() - showStart;

    PreviewsHeartbeat heartbeat;
    std::vector<double> stalls, handlers;
    int step = 0;
    QEventLoop loop;
    QTimer stepper;
    stepper.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        if (step > 0) stalls.push_back(heartbeat.Take());
        if (step == kPreviewPhotos) {
            stepper.stop();
            loop.quit();
            return;
        }
        const double start = BenchNowMs();
        panel.SetFirstNum(++step);
        panel.Redraw();
        handlers.push_back(BenchNowMs() - start);
    });
    heartbeat.Start();
    stepper.start(kPreviewStepMs);
    loop.exec();
    // The last item's picture arrives and is painted while the heartbeat still runs.
    const int64_t shownBefore = panel.LoadsShown();
    RunUntil([&] { return panel.LoadsShown() > shownBefore || !panel.CurrentLoader(); }, 5000);
    RunUntil([] { return false; }, 200);
    const double tail = heartbeat.Take();
    heartbeat.Stop();
    const double longest = heartbeat.Longest();

    std::printf("Single view: %d photos of 3000 x 2000, stepped every %d ms (panel 1280 x 800)\n", kPreviewPhotos,
                kPreviewStepMs);
    std::printf("  longest main-thread stall      %8.2f ms   (target < %.0f ms) %s\n", longest, kPreviewTargetMs,
                bench::Verdict(longest < kPreviewTargetMs));
    std::printf("  per step: median stall %.2f ms, longest step handler %.2f ms (median %.2f ms), after the "
                "last step %.2f ms\n",
                bench::Median(stalls), *std::max_element(handlers.begin(), handlers.end()), bench::Median(handlers), tail);
    const auto worst = std::max_element(handlers.begin(), handlers.end());
    const auto worstStall = std::max_element(stalls.begin(), stalls.end());
    std::printf("  longest step handler at step %d; longest stall in step %d; the first step %.2f ms, steps 2 "
                "on %.2f ms\n",
                int(worst - handlers.begin()) + 1, int(worstStall - stalls.begin()) + 1, handlers.front(),
                *std::max_element(stalls.begin() + 1, stalls.end()));
    std::vector<double> later(stalls.begin() + 1, stalls.end());
    std::sort(later.begin(), later.end());
    std::printf("  steps 2 on: %lld of %zu stalls at 16 ms or more; 99th percentile %.2f ms, second longest %.2f ms\n",
                static_cast<long long>(std::count_if(later.begin(), later.end(), [](double ms) { return ms >= 16; })),
                later.size(), later[later.size() * 99 / 100], later[later.size() - 2]);
    std::printf("  longest paint %.2f ms (median %.2f ms over %zu; of the loaded photo %.2f ms), longest picture "
                "arrival (OnImageLoaded) %.2f ms\n",
                panel.longestPaint, bench::Median(panel.paints), panel.paints.size(), panel.longestPicturePaint,
                panel.longestArrival);
    std::printf("  showing the panel (before the steps) %.2f ms\n", showMs);
    std::printf("  loads started %lld, cancelled %lld, shown %lld\n", static_cast<long long>(panel.LoadsStarted()),
                static_cast<long long>(panel.LoadsCancelled()), static_cast<long long>(panel.LoadsShown()));
    std::fflush(stdout);
    panel.SetViewerSelfInterface(nullptr);
    viewer->Close();
}

void BenchListPreview(const QString& rows) {
    UseStandardTheme();
    const TavraFolderPtr folder = TavraFolder::New(FolderItem(rows));
    if (folder->Count() != kPreviewRows) {
        std::fprintf(stderr, "listed %d of %d in %s\n", folder->Count(), kPreviewRows, qPrintable(rows));
        bench::NoteMissed();
        return;
    }
    const int pageRows = kPreviewRows / kPreviewPages;
    TavraFolderListbox list;
    list.resize(300, pageRows * list.RowHeight());
    list.SetFolder(folder);
    list.show();
    QApplication::processEvents();
    int arrived = 0;
    QObject::connect(&list, &TavraFolderListbox::RowIconArrived, [&arrived](int) { ++arrived; });

    PreviewsHeartbeat heartbeat;
    std::vector<double> stalls, handlers;
    int page = 0;
    QEventLoop loop;
    QTimer stepper;
    stepper.setTimerType(Qt::PreciseTimer);
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        if (page > 0) stalls.push_back(heartbeat.Take());
        if (page == kPreviewPages) {
            stepper.stop();
            loop.quit();
            return;
        }
        const double start = BenchNowMs();
        list.scrollToItem(list.item(page * pageRows), QAbstractItemView::PositionAtTop);
        (void)list.grab();
        ++page;
        handlers.push_back(BenchNowMs() - start);
    });
    heartbeat.Start();
    stepper.start(kPreviewStepMs);
    loop.exec();
    // Pictures still coming back for the last pages.
    RunUntil([] { return false; }, 1000);
    const double tail = heartbeat.Take();
    heartbeat.Stop();
    const double longest = heartbeat.Longest();

    std::printf("List preview: %d photo rows (%d px high), %d pages of %d rows, a page per %d ms\n", kPreviewRows,
                list.RowHeight(), kPreviewPages, pageRows, kPreviewStepMs);
    std::printf("  longest main-thread stall      %8.2f ms   (target < %.0f ms) %s\n", longest, kPreviewTargetMs,
                bench::Verdict(longest < kPreviewTargetMs));
    std::printf("  per step: median stall %.2f ms, longest step (scroll + grab) %.2f ms (median %.2f ms), in the "
                "second after %.2f ms\n",
                bench::Median(stalls), *std::max_element(handlers.begin(), handlers.end()), bench::Median(handlers), tail);
    std::printf("  row pictures arrived %d (rows painted %d)\n", arrived, kPreviewRows);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString corpus = BenchCorpusRoot(argc, argv, QStringLiteral("tavra-bench-previews-v1"));
    const QString photos = corpus + QStringLiteral("/photos");
    const QString rows = corpus + QStringLiteral("/rows");
    if (!MakePhotos(photos) || !MakeRows(rows, photos)) {
        std::fprintf(stderr, "cannot make the corpus in %s\n", qPrintable(corpus));
        return 1;
    }
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (only.isEmpty() || only == QLatin1String("single")) BenchSingleView(photos, argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("warm"),
                        argc > 3 && QString::fromLocal8Bit(argv[3]) == QLatin1String("previews"));
    if (only.isEmpty() || only == QLatin1String("list")) BenchListPreview(rows);
    return bench::TargetsExitCode();
}
