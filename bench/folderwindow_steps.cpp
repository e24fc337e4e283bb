// The folder window's key steps (keys) and its single view (single), each beside a reference
// measured in the same run: a bare Qt icon list for the keys, the picture window's two-stage decode
// (PVTPictureSource: reduced, then full) of the same files for the single view.
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QListWidget>
#include <QPixmap>

#include <map>
#include <thread>

#include "BenchTargets.h"
#include "FolderWindowBench.h"
#include "panels/TavraSingleViewPanel.h"
#include "picturewindow/PVTWarmUp.h"
#include "tasks/CPicMng.h"
#include "tasks/PictureMemoryMng.h"
#include "tasks/PVTPictureSource.h"

namespace {

constexpr int kKeySettleMs = 70;  // beyond the folder window's 60 ms repeat filter for one key

// The walk of the keys mode: round a rectangle of cells inside the page, so that every cell it
// reaches is in view (cached) and the same key comes at the window's pace.
std::vector<Qt::Key> KeyWalk(int rounds) {
    std::vector<Qt::Key> keys;
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < 5; ++i) keys.push_back(Qt::Key_Right);
        for (int i = 0; i < 2; ++i) keys.push_back(Qt::Key_Down);
        for (int i = 0; i < 5; ++i) keys.push_back(Qt::Key_Left);
        for (int i = 0; i < 2; ++i) keys.push_back(Qt::Key_Up);
    }
    return keys;
}

struct KeyFigures {
    std::vector<double> latency, busy, handled;
    int missed = 0;
};

KeyFigures WalkKeys(FwApplication& app, QWidget* window, const QWidget* watched, int rounds) {
    KeyFigures f;
    for (const Qt::Key key : KeyWalk(rounds)) {
        const FwKeyStep step = FwSendKey(app, window, watched, key, Qt::NoModifier, {[] { return true; }}, 2000, kKeySettleMs);
        if (!step.done) {
            ++f.missed;
            continue;
        }
        f.latency.push_back(step.painted[0]);
        f.busy.push_back(step.busy);
        f.handled.push_back(step.key);
    }
    return f;
}

void PrintKeyFigures(const char* name, const KeyFigures& f) {
    std::printf("  %-26s key to painted frame median %6.2f ms, longest %6.2f; main-thread time per step median "
                "%6.2f ms, longest %6.2f (the key's own handling %.2f)%s\n",
                name, bench::Median(f.latency), FwMax(f.latency), bench::Median(f.busy), FwMax(f.busy),
                bench::Median(f.handled), f.missed ? " (some steps painted nothing)" : "");
}

// The reference: a QListWidget in icon mode with the same number of items, icons of the same
// size from photos decoded once, in a window of the same size.
KeyFigures BareListKeys(FwApplication& app, int count, int iconSize, const QStringList& previews, int rounds) {
    std::vector<QIcon> icons;
    for (const QString& file : previews) {
        QImageReader reader(file);
        reader.setScaledSize(reader.size().scaled(iconSize, iconSize, Qt::KeepAspectRatio));
        icons.emplace_back(QPixmap::fromImage(reader.read()));
    }
    QListWidget list;
    list.setViewMode(QListView::IconMode);
    list.setIconSize(QSize(iconSize, iconSize));
    list.setUniformItemSizes(true);
    list.setResizeMode(QListView::Adjust);
    list.setMovement(QListView::Static);
    for (int i = 0; i < count; ++i)
        new QListWidgetItem(icons.empty() ? QIcon() : icons[size_t(i) % icons.size()],
                            QStringLiteral("photo %1.jpg").arg(i + 1, 5, 10, QLatin1Char('0')), &list);
    list.resize(1920, 1080);
    list.show();
    list.activateWindow();
    if (!QTest::qWaitForWindowActive(&list))
        std::printf("  (the window did not become active: its keys may go nowhere)\n");
    list.setCurrentRow(3 * 16 + 4);
    list.setFocus();
    RunUntil([] { return false; }, 300);
    WalkKeys(app, &list, list.viewport(), 1);  // first paints of every cell
    return WalkKeys(app, &list, list.viewport(), rounds);
}

}  // namespace

void BenchKeys(FwApplication& app, const QString& photos, const QStringList& previews) {
    std::printf("Keys: arrow steps over cells already made, 1920 x 1080, icon size 100, 5,000 photos, against a "
                "bare QListWidget (icon mode, same count, size and icon size)\n");
    constexpr int kRounds = 5;
    KeyFigures grid;
    {
        FwWindow w(1920, 1080, 100);
        w.viewer->Open(TavraFolderMng::NewTavraFolderForMainView(FolderItem(photos)));
        RunUntil([&w] { return w.watch.paints > 0; }, 10000);
        w.window->activateWindow();
        if (!QTest::qWaitForWindowActive(w.window))
            std::printf("  (the window did not become active: its keys may go nowhere)\n");
        // A focused cell inside the page, a few rows and columns from its edges.
        const Coodinates::sSize view = w.viewer->GetViewCount();
        const int32_t start = std::min(view.Width, 4) + view.Width * std::min(view.Height - 3, 2) + 1;
        w.viewer->SelectAtNum(start, false, true);
        w.viewer->Redraw(true);
        w.Grid()->setFocus();
        RunUntil([&w] { return w.VisibleCellsDone() && w.LoaderIdle(); }, 30000);
        w.Settle();
        WalkKeys(app, w.window, w.Grid(), 1);  // the walk's cells made ready once
        RunUntil([&w] { return w.LoaderIdle(); }, 5000);
        grid = WalkKeys(app, w.window, w.Grid(), kRounds);
        std::printf("  (%d x %d cells in view; %zu steps)\n", view.Width, view.Height, grid.latency.size());
    }
    const KeyFigures bare = BareListKeys(app, 5000, 100, previews, kRounds);
    PrintKeyFigures("folder window grid:", grid);
    PrintKeyFigures("bare QListWidget:", bare);
    const double latency = bench::Median(grid.latency), busy = bench::Median(grid.busy);
    std::printf("  grid / bare: key to frame %.2f x, main-thread time %.2f x\n",
                latency / std::max(0.01, bench::Median(bare.latency)), busy / std::max(0.01, bench::Median(bare.busy)));
    std::printf("  median main-thread time per step %6.2f ms   (target <= 4 ms) %s\n", busy, bench::Verdict(busy <= 4));
    std::printf("  median key to painted frame      %6.2f ms   (target <= 16 ms) %s\n", latency,
                bench::Verdict(latency <= 16 && grid.missed == 0));
}

namespace {

// The picture window's stages for one file, timed alone: the reduced picture for the box, and
// the full picture decoded on a worker (a new source each time, as a new opening gets it).
struct SourceFigures {
    double reduced = 0, full = 0;
};

SourceFigures TimeSource(const QString& file, const QSize& box) {
    SourceFigures f;
    const FolderItem item(file);
    double start = BenchNowMs();
    const PVTPictureSource::ReducedPicture reduced = PVTPictureSource::ReducedOf(item, box);
    f.reduced = reduced.status == PVTPictureSource::Status::Ok ? BenchNowMs() - start : 0;
    auto source = std::make_shared<PVTPictureSource>(item);
    PicturePtr picture;
    start = BenchNowMs();
    std::thread worker([&] { picture = source->WaitFull(); });
    worker.join();
    f.full = picture ? BenchNowMs() - start : 0;
    return f;
}

bool IsProgressive(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return f.read(1 << 16).contains(QByteArray("\xFF\xC2", 2));
}

struct SingleStep {
    QString kind;  // "switch", "next", "previous"
    bool progressive = false;
    FwKeyStep step;
    SourceFigures reference;
};

}  // namespace

void BenchSingle(FwApplication& app, const QString& folder) {
    // The picture budget the program starts with (the registry's own default is for tests).
    CPicMng::SetMaxMemSizeByte(PictureMemoryMng::DefaultBudgetByte(PictureMemoryMng::PhysicalMemoryByte()));
    std::printf("Single view: 24-megapixel photos, 1920 x 1080: the switch from the grid (Ctrl+Down on the focused "
                "picture), next and previous (arrow keys); against the picture window's stages of the same file "
                "(PVTPictureSource: reduced for the panel, then the full decode on a worker)\n");
    FwWindow w(1920, 1080, 100);
    w.viewer->Open(TavraFolderMng::NewTavraFolderForMainView(FolderItem(folder)));
    RunUntil([&w] { return w.watch.paints > 0; }, 10000);
    w.window->activateWindow();
    if (!QTest::qWaitForWindowActive(w.window))
        std::printf("  (the window did not become active: its keys may go nowhere)\n");
    RunUntil([&w] { return w.VisibleCellsDone() && w.LoaderIdle(); }, 60000);
    // What the program does after its start: the picture window's warm-up (decoders, pools).
    PVTWarmUp::Start();
    RunUntil([] { return PVTWarmUp::Done(); }, 20000);
    w.Settle();
    TavraSingleViewPanel* panel = w.window->MPanelS();
    if (!panel) {
        std::printf("  the window has no single view\n");
        bench::NoteMissed();
        return;
    }
    std::map<QString, QSize> sizes;
    for (const QFileInfo& file : QDir(folder).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files))
        sizes[file.absoluteFilePath()] = QImageReader(file.absoluteFilePath()).size();

    // The paint tests of a step to the picture at `number`: any paint of it (the first change), a
    // decoded picture of the file (reduced or full), the full picture.
    QString expected;
    auto shownIs = [&] {
        const TavraFilePtr shown = panel->ShownItem();
        return shown && QFileInfo(shown->GetFolderItem().NativePath()).absoluteFilePath() == expected;
    };
    auto decoded = [&] {
        const PicturePtr& image = panel->Image();
        if (!shownIs() || !image || image == panel->PlaceholderPicture()) return false;
        return panel->IsStandIn() || image->Image().size() == sizes[expected];
    };
    auto full = [&] {
        const PicturePtr& image = panel->Image();
        return shownIs() && image && !panel->IsStandIn() && image->Image().size() == sizes[expected];
    };
    std::vector<SingleStep> steps;
    auto step = [&](const QString& kind, Qt::Key key, Qt::KeyboardModifiers modifiers, int32_t target) {
        const TavraFilePtr item = w.viewer->Folder()->GetContentsAtNum(target);
        if (!item) return;
        expected = QFileInfo(item->GetFolderItem().NativePath()).absoluteFilePath();
        SingleStep s;
        s.kind = kind;
        s.progressive = IsProgressive(expected);
        s.step = FwSendKey(app, w.window, panel, key, modifiers, {shownIs, decoded, full}, 10000, 0);
        // The background work of the step ends (the prefetch of a neighbour too) before the next.
        RunUntil([] { return false; }, 300);
        if (const std::shared_ptr<TaskMng> tasks = w.viewer->Background())
            RunUntil([&tasks] { return !tasks->IsRunning(); }, 10000);
        RunUntil([] { return false; }, 200);
        s.reference = TimeSource(expected, panel->size());
        steps.push_back(s);
    };
    const int32_t count = w.viewer->Folder()->Count();
    for (int round = 0; round < 3; ++round) {
        w.viewer->SelectAtNum(1 + round, false, true);
        w.viewer->Redraw(true);
        w.Grid()->setFocus();
        RunUntil([] { return false; }, 200);
        step(QStringLiteral("switch"), Qt::Key_Down, Qt::ControlModifier, 1 + round);
        panel->setFocus();
        for (int32_t n = 2 + round; n <= count; ++n) step(QStringLiteral("next"), Qt::Key_Right, Qt::NoModifier, n);
        for (int32_t n = count - 1; n >= count - 4; --n) step(QStringLiteral("previous"), Qt::Key_Left, Qt::NoModifier, n);
        // Back to the grid for the next round.
        QTest::keyClick(w.window->windowHandle(), Qt::Key_Backspace);
        RunUntil([] { return false; }, 300);
    }
    // Switches alone from other items, so that every kind of file has several switches to take a
    // median of (the rounds above switch on one progressive file only). None is a neighbour of
    // the item switched to before it, whose full picture the panel prefetched.
    for (const int32_t n : {6, 9, 12, 4, 8, 11}) {
        if (n > count) continue;
        w.viewer->SelectAtNum(n, false, true);
        w.viewer->Redraw(true);
        w.Grid()->setFocus();
        RunUntil([] { return false; }, 200);
        step(QStringLiteral("switch"), Qt::Key_Down, Qt::ControlModifier, n);
        QTest::keyClick(w.window->windowHandle(), Qt::Key_Backspace);
        RunUntil([] { return false; }, 300);
    }
    std::printf("  the panel: loads started %lld, pictures shown %lld (reduced stand-ins %lld); prefetches started %lld, "
                "neighbours shown from a prefetch %lld\n",
                (long long)panel->LoadsStarted(), (long long)panel->LoadsShown(), (long long)panel->ReducedShown(),
                (long long)panel->PrefetchesStarted(), (long long)panel->PrefetchesShown());
    for (const SingleStep& s : steps)
        if (s.kind == QLatin1String("switch")) {
            std::printf("  the process's first switch: first change %.1f ms, reduced painted %.1f ms, full painted %.1f ms "
                        "(reference %.1f + %.1f ms)\n",
                        s.step.painted[0], s.step.painted[1], s.step.painted[2], s.reference.reduced, s.reference.full);
            break;
        }
    std::printf("  median ms after the key (steps):    first change  reduced painted  full painted |  reference: "
                "reduced  full  reduced+full\n");
    bool reducedMet = true, fullMet = true, prefetchMet = true;
    for (const char* kind : {"switch", "next", "previous"}) {
        for (const bool progressive : {false, true}) {
            std::vector<double> first, reduced, fullAt, refReduced, refFull, refBoth;
            for (const SingleStep& s : steps) {
                if (s.kind != QLatin1String(kind) || s.progressive != progressive) continue;
                first.push_back(s.step.painted[0] > 0 ? s.step.painted[0] : 1e9);
                reduced.push_back(s.step.painted[1] > 0 ? s.step.painted[1] : 1e9);
                fullAt.push_back(s.step.painted[2] > 0 ? s.step.painted[2] : 1e9);
                refReduced.push_back(s.reference.reduced);
                refFull.push_back(s.reference.full);
                refBoth.push_back(s.reference.reduced + s.reference.full);
            }
            if (first.empty()) continue;
            const double r = bench::Median(reduced), f = bench::Median(fullAt), ref = bench::Median(refBoth);
            std::printf("    %-8s %-11s (%2zu): %10.1f %14.1f %14.1f  | %17.1f %5.1f %8.1f\n", kind,
                        progressive ? "progressive" : "baseline", first.size(), bench::Median(first), r, f,
                        bench::Median(refReduced), bench::Median(refFull), ref);
            reducedMet = reducedMet && r <= 50;
            // One frame beyond the picture window's stages to paint the picture.
            if (QLatin1String(kind) == QLatin1String("switch")) fullMet = fullMet && f <= ref + 16;
            // A neighbour shown is one the panel prefetched: its full picture needs no decode.
            else prefetchMet = prefetchMet && f <= std::max(50.0, 0.5 * bench::Median(refFull));
        }
    }
    // The slowest steps of each kind, split into their outermost events (type:receiver).
    for (const char* kind : {"switch", "next", "previous"}) {
        const SingleStep* slowest = nullptr;
        for (const SingleStep& s : steps)
            if (s.kind == QLatin1String(kind) && (!slowest || s.step.painted[1] > slowest->step.painted[1])) slowest = &s;
        if (!slowest) continue;
        std::printf("    slowest %s: decoded picture painted at %.1f ms, main thread busy %.1f ms:", kind,
                    slowest->step.painted[1], slowest->step.busy);
        for (auto it = slowest->step.events.constBegin(); it != slowest->step.events.constEnd(); ++it)
            std::printf(" %s %.1f", it.key().constData(), it.value());
        std::printf("\n");
    }
    std::printf("  reduced picture painted after the key (every median)   (target <= 50 ms) %s\n",
                bench::Verdict(reducedMet));
    std::printf("  switch: full picture painted within the picture window's reduced + full + 16 ms  %s\n",
                bench::Verdict(fullMet));
    std::printf("  next and previous: the neighbour prefetched (full picture painted within 50 ms or half a decode) "
                "%s\n",
                bench::Verdict(prefetchMet));
}
