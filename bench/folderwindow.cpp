// The folder window's speed (WinTabFolderView through the installed factory, a viewer per case,
// offscreen), on folders made once in $TMPDIR/tavra-bench-folderwindow-v1 (a marker file beside
// each tells a finished one): photo folders of hard links to the thumbnail benchmark's 200 photos
// (progressive ones included), and folders of 1,000, 10,000 and 100,000 empty files.
// Usage: bench_folderwindow [corpus folder] [open|grid [count]|refresh|wheel|scroll|browse|keys|single|quit]
// (an empty first argument keeps the default place; no mode runs every mode). Run it pinned (taskset -c 2-7), note the machine's
// load. Prints the figures against each target and exits with 2 when one is missed.
//
// open:    5,000 photos, 1920 x 1080, icon size 100: from the listing to the last visible cell
//          painted with its preview, split into listing, first grid, thumbnails. Target < 1 s.
// grid:    Open to the first grid paint for 1,000 / 10,000 / 100,000 files against
//          readdir + fstatat: within 4 x the listing + 50 ms; a file added to a shown folder of
//          100 files (all in view) listed and painted within 100 ms.
// refresh: an unchanged refresh at 100,000 items: median < 2 ms.
// wheel:   100 one-row wheel steps at icon size 24, 3840 x 2160, on the 5,000 photos: per-step
//          times, thumbnail tasks posted and cancelled; then steps over cells already made:
//          the longest under 16 ms. Beside it, per cached step: the window's refreshes (in the
//          wheel, the updater's look, the events after, while waiting) and the paints by widget
//          class with their area, counts that do not depend on the machine's load; and the five
//          longest cached steps split (wheel, updater, events; the tasks the step posted; the
//          cell pictures the grid built again and converted in each part; the outermost events
//          of 0.2 ms or more by type and receiver class), and those cells over all cached steps.
// scroll:  scrolling by a row and by a page at 1,000 / 10,000 / 100,000 items: items touched per
//          frame (cells converted + thumbnail tasks; target: visible cells plus the next page) and
//          frame time flat (100,000 within 2 x the 1,000's, + 1 ms).
// browse:  20 folders of 500 photos, each scrolled through by pages at 256 px, then back and
//          forth in the history: resident memory sampled, the peak under 500 MB.
// keys:    arrow steps over cells already made at 1920 x 1080, icon size 100, on the 5,000 photos,
//          each key through the platform's road (QTest on the window): the main-thread time per
//          step (every event from the key to the end of its settling) <= 4 ms and the key to the
//          painted frame <= 16 ms; beside them a bare QListWidget of the same count, size and icon
//          size walked the same way (folderwindow_steps.cpp).
// single:  12 photos of 24 megapixels (one in three progressive), after the picture window's
//          warm-up as the program runs it after its start: Ctrl+Down on the focused picture
//          switches to the single view (three times), then next and previous by the arrow keys, then
//          a switch alone from six other photos (back to the grid after each); per step
//          the first change painted, a decoded picture painted (the reduced one, <= 50 ms) and the
//          full picture painted, against the picture window's stages (PVTPictureSource: reduced,
//          then the full decode on a worker) timed on the same file in the same run: the switch's
//          full picture within their sum + 16 ms, a neighbour's within 50 ms (prefetched).
// quit:    Ctrl+Q to the end of the process (a child per run doing what main does), the settings
//          saves' own time printed apart: <= 300 ms beside the saves; with the 5,000 photos'
//          thumbnails in, with them still loading, and with the single view reading a 24-megapixel
//          photo; against a bare Qt window quitting on Ctrl+Q (folderwindow_quit.cpp).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QScrollBar>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "BenchTargets.h"
#include "BareListing.h"
#include "FolderWindowBench.h"
#include "tasks/AppBackGround.h"
#include "thumbnail_corpus.h"

namespace {

QByteArray FwPhotoName(int n) { return QByteArray("photo ") + QByteArray::number(n).rightJustified(5, '0') + ".jpg"; }
QByteArray FwItemName(int n) { return QByteArray("item ") + QByteArray::number(n).rightJustified(6, '0') + ".dat"; }

// count names, each a hard link to one of the thumbnail corpus's photos (no copies on disk).
bool MakePhotoLinks(const QString& path, int count, const QString& photos, int offset) {
    return MakeMarkedFolder(path, count, FwPhotoName, [&](const QByteArray& file, int n) {
        const QString source = ThumbnailCorpus::FileName(photos, (n + offset) % ThumbnailCorpus::kFiles);
        return ::link(QFile::encodeName(source).constData(), file.constData()) == 0;
    });
}

void BenchOpen(const QString& photos) {
    std::printf("Open: 5,000 photos, 1920 x 1080, icon size 100\n");
    std::vector<double> totals;
    for (int round = 0; round < 3; ++round) {
        FwWindow w(1920, 1080, 100);
        w.watch.test = [&w] { return w.VisibleCellsDone(); };
        const double start = BenchNowMs();
        const TavraFolderPtr folder = TavraFolderMng::NewTavraFolderForMainView(FolderItem(photos));
        const int32_t count = folder->Count();
        const double listed = BenchNowMs();
        w.viewer->Open(folder);
        const bool first = RunUntil([&w] { return w.watch.paints > 0; }, 5000);
        const bool done = RunUntil([&w] { return w.watch.testHeldAt > 0; }, 20000);
        const double total = w.watch.testHeldAt - start;
        std::printf("  round %d: %d items, %d cells visible: listing %.1f ms, first grid %.1f ms, thumbnails %.1f ms; "
                    "total %.1f ms%s\n",
                    round + 1, count, w.Visible(), listed - start, w.watch.firstPaint - listed,
                    w.watch.testHeldAt - w.watch.firstPaint, total, first && done ? "" : " (not finished)");
        totals.push_back(done ? total : 1e9);
    }
    const double median = bench::Median(totals);
    std::printf("  median Open to last visible cell with preview %8.1f ms   (target < 1000 ms) %s\n", median,
                bench::Verdict(median < 1000));
}

void BenchGrid(const QString& root, int onlyCount) {
    std::printf("Open to first grid, against readdir + fstatat\n");
    for (const int count : {1000, 10000, 100000}) {
        if (onlyCount > 0 && count != onlyCount) continue;
        const QString path = root + QStringLiteral("/items%1").arg(count);
        const double bare = BenchMedianMs(5, [&] { (void)BareListing(QFile::encodeName(path)); });
        std::vector<double> times, opens;
        for (int round = 0; round < 5; ++round) {
            FwWindow w(1920, 1080, 100);
            const double start = BenchNowMs();
            w.viewer->Open(TavraFolderMng::NewTavraFolderForMainView(FolderItem(path)));
            opens.push_back(BenchNowMs() - start);
            RunUntil([&w] { return w.watch.paints > 0; }, 10000);
            times.push_back(w.watch.firstPaint - start);
        }
        const double median = bench::Median(times);
        const double limit = 4 * bare + 50;
        std::printf("  %6d files: first grid %8.1f ms (median of 5, the Open call %.1f ms; the first %.1f ms), "
                    "readdir + fstatat %6.1f ms (limit %.1f ms) %s\n",
                    count, median, bench::Median(opens), times[0], bare, limit, bench::Verdict(median < limit));
    }
    // A file added while the folder is shown. The folder fits in the window, so that the new file
    // is in view wherever the sort puts it (the grid paints only what changed on screen).
    const QString path = root + QStringLiteral("/added");
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    for (int n = 1; n <= 100; ++n) QFile(path + QLatin1Char('/') + QString::fromLatin1(FwItemName(n))).open(QIODevice::WriteOnly);
    FwWindow w(1920, 1080, 100);
    w.viewer->Open(TavraFolderMng::NewTavraFolderForMainView(FolderItem(path)));
    RunUntil([&w] { return w.watch.paints > 0; }, 10000);
    RunUntil([] { return false; }, 700);  // the folder's time settles beyond the file system's granularity
    std::vector<double> times;
    for (int n = 1; n <= 5; ++n) {
        const int32_t before = w.viewer->Folder()->Count();
        const int paints = w.watch.paints;
        const double start = BenchNowMs();
        QFile(path + QStringLiteral("/added %1.dat").arg(n)).open(QIODevice::WriteOnly);
        const bool shown = RunUntil(
            [&] { return w.viewer->Folder()->Count() > before && w.watch.paints > paints; }, 3000);
        times.push_back(shown ? w.watch.lastPaint - start : 1e9);
        RunUntil([] { return false; }, 300);
    }
    const double worst = FwMax(times);
    std::printf("  a file added to the shown folder: median %.1f ms, longest %.1f ms   (target < 100 ms) %s\n",
                bench::Median(times), worst, bench::Verdict(worst < 100));
    QDir(path).removeRecursively();
}

void BenchRefresh(const QString& root) {
    FwWindow w(1920, 1080, 100);
    w.viewer->Open(TavraFolderMng::NewTavraFolderForMainView(FolderItem(root + QStringLiteral("/items100000"))));
    RunUntil([&w] { return w.watch.paints > 0; }, 10000);
    RunUntil([&w] { return w.LoaderIdle(); }, 5000);
    w.Settle();
    const ViewerWindowStatusPtr status = w.viewer->Status();
    const double median = BenchMedianMs(51, [&] { w.window->ViewerStatusChanged(status); });
    std::printf("Unchanged refresh at 100,000 items: median %.3f ms   (target < 2 ms) %s\n", median,
                bench::Verdict(median < 2));
}

void BenchWheel(const QString& photos) {
    FwWindow w(3840, 2160, 24);
    w.viewer->Open(TavraFolderMng::NewTavraFolderForMainView(FolderItem(photos)));
    RunUntil([&w] { return w.watch.paints > 0; }, 10000);
    w.Settle();
    const int32_t visible = w.Visible();
    const QPoint at = w.Grid()->mapTo(w.window, w.Grid()->rect().center());
    std::vector<double> steps, wheelParts, updaterParts, eventParts;
    // Per step: the outermost events of its last part that took 0.2 ms or more (type:receiver).
    auto* application = static_cast<FwApplication*>(qApp);
    std::vector<QMap<QByteArray, double>> stepEvents;
    std::vector<long> stepPosted;  // thumbnail tasks the step's updater look posted
    // Per step: the cell pictures the grid had built again and converted (wheel, updater, events).
    std::vector<std::array<int, 3>> stepBuilt, stepConverted;
    long posted = 0, cancelled = 0;
    // Structural counts of the steps over cached cells: refreshes of the window and paints by
    // widget class (they do not depend on the machine's load).
    FwPaintCounter counter;
    int refreshes = 0;
    int refreshParts[3] = {0, 0, 0};  // in the wheel, in the updater's look, in the events after
    QObject::connect(w.window, &WinTabFolderView::Refreshed, &counter, [&refreshes] { ++refreshes; });
    // A step: the wheel, the updater's look (its timer's next firing), the paint.
    auto step = [&](int delta) {
        const std::shared_ptr<TaskMng> loader = w.Updater()->LoaderTM();
        const long pending = loader ? loader->WaitingCount() + loader->RunningThreadCount() : 0;
        TavraFileViewPanel* grid = w.Grid();
        const int b0 = grid->CellBuildCount(), c0 = grid->CellConversionCount();
        const double start = BenchNowMs();
        const int r0 = refreshes;
        w.window->Event_MouseWheel(at.x(), at.y(), 0, delta);
        const int r1 = refreshes;
        const double wheeled = BenchNowMs();
        const int b1 = grid->CellBuildCount(), c1 = grid->CellConversionCount();
        w.Updater()->Fire();
        const int r2 = refreshes;
        const double looked = BenchNowMs();
        const int b2 = grid->CellBuildCount(), c2 = grid->CellConversionCount();
        application->eventMs.clear();
        application->recording = true;
        QApplication::processEvents();
        application->recording = false;
        stepBuilt.push_back({b1 - b0, b2 - b1, grid->CellBuildCount() - b2});
        stepConverted.push_back({c1 - c0, c2 - c1, grid->CellConversionCount() - c2});
        stepEvents.push_back(application->eventMs);
        refreshParts[0] += r1 - r0;
        refreshParts[1] += r2 - r1;
        refreshParts[2] += refreshes - r2;
        steps.push_back(BenchNowMs() - start);
        wheelParts.push_back(wheeled - start);
        updaterParts.push_back(looked - wheeled);
        eventParts.push_back(BenchNowMs() - looked);
        const long batch = w.Updater()->IsRunning() ? long(w.Updater()->LastBatch().size()) : 0;
        stepPosted.push_back(batch);
        if (w.Updater()->IsRunning()) {
            posted += batch;
            cancelled += pending;
        }
    };
    for (int i = 0; i < 100; ++i) {
        step(1);
        RunUntil([] { return false; }, 8);  // the wheel's pace, events running
    }
    std::printf("Wheel: 100 one-row steps, icon size 24, 3840 x 2160 (%d cells visible), FirstIndex now %d\n",
                visible, w.Page()->FirstIndex);
    std::printf("  per step: median %.2f ms, longest %.2f ms; thumbnail tasks posted %ld, cancelled (queued or "
                "running at the next step) %ld\n",
                bench::Median(steps), FwMax(steps), posted, cancelled);
    std::printf("  per-step ms:");
    for (size_t i = 0; i < steps.size(); ++i) std::printf("%s%.1f", i % 20 == 0 ? "\n   " : " ", steps[i]);
    std::printf("\n");
    // Cells already made: the previews of the last page arrive, then steps back and forth over them.
    RunUntil([&w] { return w.LoaderIdle(); }, 20000);
    w.Settle();
    stepEvents.clear();
    stepPosted.clear();
    stepBuilt.clear();
    stepConverted.clear();
    steps.clear();
    wheelParts.clear();
    updaterParts.clear();
    eventParts.clear();
    refreshes = 0;
    std::fill(std::begin(refreshParts), std::end(refreshParts), 0);
    qApp->installEventFilter(&counter);
    application->paintMs.clear();
    for (int i = 0; i < 50; ++i) {
        step(i % 2 == 0 ? -1 : 1);
        RunUntil([&w] { return w.LoaderIdle(); }, 2000);
    }
    qApp->removeEventFilter(&counter);
    const double worst = FwMax(steps);
    std::printf("  steps over cached cells, per step: %.2f refreshes (wheel %.2f, updater %.2f, events %.2f, "
                "while waiting %.2f); paints:",
                refreshes / 50.0, refreshParts[0] / 50.0, refreshParts[1] / 50.0, refreshParts[2] / 50.0,
                (refreshes - refreshParts[0] - refreshParts[1] - refreshParts[2]) / 50.0);
    for (auto it = counter.paints.constBegin(); it != counter.paints.constEnd(); ++it)
        std::printf(" %s %.2f (%.2f Mpx, %.2f ms)", it.key().constData(), it.value() / 50.0,
                    counter.pixels.value(it.key()) / 50.0, application->paintMs.value(it.key()) / 50.0);
    std::printf("\n");
    // The longest cached steps, split.
    std::vector<size_t> order(steps.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&steps](size_t a, size_t b) { return steps[a] > steps[b]; });
    std::printf("  longest cached steps (wheel and redraw / updater / events; events of 0.2 ms or more, type:receiver):\n");
    for (size_t k = 0; k < std::min<size_t>(5, order.size()); ++k) {
        const size_t i = order[k];
        std::printf("    step %2zu: %.2f ms = %.2f / %.2f / %.2f, %ld tasks posted, cells built %d/%d/%d, converted "
                    "%d/%d/%d;",
                    i, steps[i], wheelParts[i], updaterParts[i], eventParts[i], stepPosted[i], stepBuilt[i][0],
                    stepBuilt[i][1], stepBuilt[i][2], stepConverted[i][0], stepConverted[i][1], stepConverted[i][2]);
        const QMap<QByteArray, double>& events = stepEvents[i];
        for (auto it = events.constBegin(); it != events.constEnd(); ++it)
            std::printf(" %s %.2f", it.key().constData(), it.value());
        std::printf("\n");
    }
    // Cells built and converted over all the cached steps, and in the waits between them (where
    // landing previews are made ready off the frame).
    int built = 0, converted = 0;
    for (size_t i = 0; i < stepBuilt.size(); ++i)
        for (int part = 0; part < 3; ++part) {
            built += stepBuilt[i][size_t(part)];
            converted += stepConverted[i][size_t(part)];
        }
    std::printf("  cached steps: cells built %d, converted %d in the 50 steps\n", built, converted);
    std::printf("  steps over cached cells: median %.2f ms (wheel and redraw %.2f, updater %.2f, events and paint "
                "%.2f), longest %.2f ms   (target < 16 ms) %s\n",
                bench::Median(steps), bench::Median(wheelParts), bench::Median(updaterParts), bench::Median(eventParts), worst,
                bench::Verdict(worst < 16));
}

void BenchScroll(const QString& root) {
    std::printf("Scrolling at 1920 x 1080, icon size 100: per frame (median of up to 40, each a redraw, the "
                "updater's look and the paint)\n");
    double rowFrame1000 = 0, pageFrame1000 = 0;
    for (const int count : {1000, 10000, 100000}) {
        FwWindow w(1920, 1080, 100);
        w.viewer->Open(TavraFolderMng::NewTavraFolderForMainView(FolderItem(root + QStringLiteral("/items%1").arg(count))));
        RunUntil([&w] { return w.watch.paints > 0; }, 10000);
        w.Settle();
        const Coodinates::sSize grid = w.viewer->GetViewCount();
        const int32_t visible = grid.Width * grid.Height;
        for (const bool byPage : {false, true}) {
            w.Page()->FirstIndex = 0;
            w.viewer->Redraw();
            RunUntil([&w] { return w.LoaderIdle(); }, 5000);
            w.Settle();
            std::vector<double> frames, touched;
            // Steps that stay inside the folder: at 1,000 items a page step reaches the end early.
            const int32_t advance = byPage ? visible - grid.Width : grid.Width;
            const int steps = std::min(40, std::max(1, int((count - visible) / advance)));
            for (int i = 0; i < steps; ++i) {
                const int32_t conversions = w.Grid()->CellConversionCount();
                const double start = BenchNowMs();
                w.Page()->FirstIndex += advance;
                w.viewer->Redraw();
                w.Updater()->Fire();
                QApplication::processEvents();
                frames.push_back(BenchNowMs() - start);
                touched.push_back(double(w.Grid()->CellConversionCount() - conversions) +
                                  double(w.Updater()->IsRunning() ? w.Updater()->LastBatch().size() : 0));
                RunUntil([&w] { return w.LoaderIdle(); }, 2000);
            }
            const double frame = bench::Median(frames);
            const double items = FwMax(touched);
            const int32_t target = 2 * visible;
            double& base = byPage ? pageFrame1000 : rowFrame1000;
            if (count == 1000) base = frame;
            const bool flat = frame <= 2 * base + 1;
            std::printf("  %6d items, by a %s: frame %.2f ms (%s), items touched per frame at most %.0f (target "
                        "<= %d) %s\n",
                        count, byPage ? "page" : "row ", frame, count == 1000 ? "base" : bench::Verdict(flat), items,
                        target, bench::Verdict(items <= target));
        }
    }
}

void BenchBrowse(const QString& root) {
    FwWindow w(1920, 1080, 256);
    double peak = ResidentMB();
    std::printf("Browse: 20 folders of 500 photos at 256 px; resident memory at start %.0f MB\n", peak);
    const double start = BenchNowMs();
    auto scrollThrough = [&] {
        const Coodinates::sSize grid = w.viewer->GetViewCount();
        const int32_t count = w.viewer->Folder()->Count();
        for (int32_t first = 0; first < count; first += std::max(1, grid.Width * (grid.Height - 1))) {
            w.Page()->FirstIndex = first;
            w.viewer->Redraw();
            w.Settle();
            RunUntil([&w] { return w.LoaderIdle(); }, 3000);
            peak = std::max(peak, ResidentMB());
        }
    };
    for (int f = 1; f <= 20; ++f) {
        w.viewer->Open(TavraFolderMng::NewTavraFolderForMainView(FolderItem(root + QStringLiteral("/browse%1").arg(f))));
        scrollThrough();
        if (f % 5 == 0) std::printf("  after %d folders: %.0f MB (peak %.0f MB)\n", f, ResidentMB(), peak);
        std::fflush(stdout);
    }
    for (int i = 0; i < 10; ++i) {
        w.viewer->History_Back();
        scrollThrough();
    }
    for (int i = 0; i < 10; ++i) {
        w.viewer->History_Prev();
        scrollThrough();
    }
    std::printf("  after 10 back and 10 forward: %.0f MB; peak %.0f MB   (target < 500 MB) %s  [%.0f s]\n",
                ResidentMB(), peak, bench::Verdict(peak < 500), (BenchNowMs() - start) / 1000);
}

}  // namespace

// Twelve 24-megapixel photos (6000 x 4000; every third progressive), made once.
bool MakeLargePhotos(const QString& path) {
    return MakeMarkedFolder(path, 12, [](int n) { return FwPhotoName(n); }, [](const QByteArray& file, int n) {
        QImageWriter writer(QFile::decodeName(file), "jpeg");
        writer.setQuality(90);
        writer.setProgressiveScanWrite(n % 3 == 0);
        return writer.write(ThumbnailCorpus::synthesize(6000, 4000, uint32_t(n) * 7919u));
    });
}

int main(int argc, char** argv) {
    if (IsQuitChild()) return QuitChild(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    FwApplication app(argc, argv);
    WinTabFolderView::InstallFactory();
    const QString root = BenchCorpusRoot(argc, argv, QStringLiteral("tavra-bench-folderwindow-v1"));
    const QString photos = QDir::tempPath() + QStringLiteral("/tavra-bench-thumbnails-v1");
    QDir().mkpath(root);
    bool made = ThumbnailCorpus::Ensure(photos) && MakePhotoLinks(root + QStringLiteral("/photos5000"), 5000, photos, 0);
    for (const int count : {1000, 10000, 100000})
        made = made && MakeCorpusFolder(root + QStringLiteral("/items%1").arg(count), count, FwItemName);
    for (int f = 1; f <= 20; ++f)
        made = made && MakePhotoLinks(root + QStringLiteral("/browse%1").arg(f), 500, photos, f * 37);
    if (!made) {
        std::fprintf(stderr, "cannot make the corpus in %s\n", qPrintable(root));
        return 1;
    }
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    auto wants = [&only](const char* name) { return only.isEmpty() || only == QLatin1String(name); };
    if (wants("open")) BenchOpen(root + QStringLiteral("/photos5000"));
    if (wants("grid")) BenchGrid(root, argc > 3 ? std::atoi(argv[3]) : 0);
    if (wants("refresh")) BenchRefresh(root);
    if (wants("wheel")) BenchWheel(root + QStringLiteral("/photos5000"));
    if (wants("scroll")) BenchScroll(root);
    if (wants("browse")) BenchBrowse(root);
    if (wants("keys")) {
        QStringList previews;
        for (int i = 0; i < 20; ++i) previews << ThumbnailCorpus::FileName(photos, i);
        BenchKeys(app, root + QStringLiteral("/photos5000"), previews);
    }
    if (wants("single")) {
        if (MakeLargePhotos(root + QStringLiteral("/photos24mp")))
            BenchSingle(app, root + QStringLiteral("/photos24mp"));
        else
            std::printf("Single view: cannot make the 24-megapixel photos\n");
    }
    if (wants("quit") && MakeLargePhotos(root + QStringLiteral("/photos24mp")))
        BenchQuit(root, root + QStringLiteral("/photos5000"), root + QStringLiteral("/photos24mp"));
    std::fflush(stdout);
    // As the application's own ending does: the closed windows (deleted later, with their loaders)
    // and the shared background manager end their workers before the Qt application and the
    // program's statics go. A grid preview or a side-bar preview still running there would paint
    // and decode with what is being destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetAppBackGround(nullptr);
    return bench::TargetsExitCode();
}
