// Folder panel speed, on real folders made once in $TMPDIR/tavra-bench-panels-v1 (a marker file
// beside each tells a finished one). Usage: bench_panels [corpus folder] [tree|reveal|grid|folder]
// (an empty first argument keeps the default place). Run it pinned (taskset -c 2-7). Prints the
// median milliseconds of several rounds against each target, and exits with 2 when one is missed.
//
// Tree (KiriDirTree, 300 x 600, offscreen): a row expanded from a fresh item (the listing, the
// rows' one insertion, the view's layout and one paint), for a folder of 10,000 sub-folders and
// one of 100,000 files without sub-folders (files listed too), against a bare readdir of the same
// folder without a stat (the tree asks for none) and, for reference, readdir + fstatat. Targets:
// 10,000 rows shown within 60 ms; the 100,000 files within 2 x the bare readdir. The same rows
// expanded again from their held items are printed beside, and where the time goes: the same
// model in a bare QTreeView (no watch, no tree), the framework's sorted listing alone, that
// listing held by the item, and the watch an expanded folder takes. A reveal 6 levels deep (each level
// N sibling folders, the path through the middle one; the tree's one volume is the corpus root)
// at N = 1,000 and 10,000: the ratio stays near 10 when the reveal is linear (target <= 15).
//
// Grid (TavraFileViewPanel at icon size 80): Redraw alone, the backdrop drawn from cells already
// built, over 1,000 generated JPEG pictures with their previews loaded, on full-HD and 4K panels.
// Targets: under 3 ms and 15 ms. Then SetFolder with a listed folder of 100,000 items (the
// grid's Event_FolderChanged): under 50 ms, the grid coming from a small folder and from
// another listed folder of 100,000 items (that one let go of as well). Beside it, the two walks
// over every item alone, which the grid does a slice at a time between events.
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTreeView>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "BareListing.h"
#include "CorpusFolder.h"
#include "framework/FolderItem.h"
#include "framework/Volumes.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "panels/KiriDirTree.h"
#include "panels/KiriFolderTreeListItem.h"
#include "panels/KiriTreeModel.h"
#include "panels/TavraFileViewPanel.h"
#include "platform/FolderWatcher.h"

namespace {

constexpr int kRevealDepth = 6;
bool gAllMet = true;

const char* verdict(bool met) {
    gAllMet = gAllMet && met;
    return met ? "met" : "MISSED";
}

// The floor of a listing that asks for no stat: readdir alone.
size_t BareReaddir(const QByteArray& path) {
    DIR* dir = ::opendir(path.constData());
    if (!dir) return 0;
    size_t seen = 0;
    while (const dirent* d = ::readdir(dir)) seen += 1 + size_t(d->d_type);
    ::closedir(dir);
    return seen;
}

QByteArray RevealName(int n) { return QByteArray("level ") + QByteArray::number(n); }

// kRevealDepth levels of `siblings` folders each, the path going down through the middle one.
// Answers the deepest folder of that path, or the null item.
FolderItem MakeRevealTree(const QString& root, int siblings) {
    QString path = root;
    for (int level = 1; level <= kRevealDepth; ++level) {
        if (!MakeCorpusSubFolders(path, siblings, RevealName)) return FolderItem();
        path += QLatin1Char('/') + QString::fromLatin1(RevealName(siblings / 2));
    }
    return FolderItem(path);
}

// 1,000 small JPEG pictures, each its own colour and number.
bool MakePictures(const QString& path, int count) {
    const QString marker = path + QStringLiteral(".complete");
    if (QFile::exists(marker)) return true;
    QDir(path).removeRecursively();
    if (!QDir().mkpath(path)) return false;
    for (int n = 1; n <= count; ++n) {
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((n * 37) % 360, 160, 220));
        QPainter painter(&image);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
        painter.end();
        if (!image.save(path + QStringLiteral("/pic %1.jpg").arg(n, 4, 10, QLatin1Char('0')), "JPEG", 85)) return false;
    }
    QFile done(marker);
    return done.open(QIODevice::WriteOnly);
}

// One visible volume: the corpus folder, so that a reveal starts at its row.
class BenchPanelsVolumes final : public VolumesProvider {
public:
    explicit BenchPanelsVolumes(const FolderItem& root) : m_root(root) {}
    std::vector<VolumeInfo> Volumes() const override {
        VolumeInfo v;
        v.root = m_root;
        v.name = QStringLiteral("Bench");
        return {v};
    }
    FolderItem Home() const override { return m_root; }
    FolderItem Desktop() const override { return m_root; }
    FolderItem Pictures() const override { return m_root; }
    FolderItem Documents() const override { return m_root; }
    FolderItem HomeTrash() const override { return FolderItem(); }
    FolderItem Temporary() const override { return m_root; }

private:
    FolderItem m_root;
};

class BenchDirTree : public KiriDirTree {
public:
    BenchDirTree() {
        resize(300, 600);
        show();
    }
    void Layout() { executeDelayedItemsLayout(); }
    void Paint() {
        static QImage canvas(300, 600, QImage::Format_ARGB32_Premultiplied);
        Layout();
        render(&canvas);
    }
};

// The same rows through the tree's model (KiriTreeModel) in a bare tree view: the tree without
// its watch and its own bookkeeping.
class BenchModelTree : public QTreeView {
public:
    BenchModelTree() {
        setHeaderHidden(true);
        setUniformRowHeights(true);
        setModel(&model);
        resize(300, 600);
        show();
    }
    void Paint() {
        static QImage canvas(300, 600, QImage::Format_ARGB32_Premultiplied);
        executeDelayedItemsLayout();
        render(&canvas);
    }
    KiriTreeModel model;
};

double BenchModelTreeExpand(const FolderItem& folder, bool listFiles, int rounds, int& rows) {
    std::vector<double> times;
    for (int r = 0; r <= rounds; ++r) {
        BenchModelTree tree;
        auto item = std::make_shared<KiriFolderTreeListItem>(folder);
        item->ShouldListFile = listFiles;
        tree.model.AddItem(item);
        QApplication::processEvents();
        const double start = BenchNowMs();
        tree.expand(tree.model.index(0, 0));
        tree.Paint();
        const double ms = BenchNowMs() - start;
        rows = tree.model.rowCount(tree.model.index(0, 0));
        if (r > 0) times.push_back(ms);  // the first is a warm-up
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void BenchTreeExpand(const QString& label, const QString& path, bool listFiles, double target, bool againstBare) {
    const FolderItem folder(path);
    const QByteArray bytes = folder.NativePathBytes();
    const int rounds = 5;
    BareReaddir(bytes);
    const double bare = BenchMedianMs(rounds, [&] { BareReaddir(bytes); });
    const double bareStat = BenchMedianMs(rounds, [&] { BareListing(bytes); });
    // Where the listing's time goes: the framework's sorted listing alone, and the children items
    // made from it (what an expansion asks of the item before any row is made).
    const double entries = BenchMedianMs(rounds, [&] {
        folder.ListEntries(FolderItem::ListDetail::Kinds, [](FolderItem::ListEntry&, size_t) {});
    });
    // The same listing as the tree asks for it: names and kinds, no item per entry.
    const double names = BenchMedianMs(rounds, [&] { folder.ListNames([](std::string_view, bool, bool, size_t) {}); });
    const double children = BenchMedianMs(rounds, [&] {
        auto item = std::make_shared<KiriFolderTreeListItem>(folder);
        item->ShouldListFile = listFiles;
        item->ChildCount();
    });
    // The watch an expanded folder takes (names only), and one that also asks for the events on
    // the folder's files: for that one the kernel marks every cached entry, so it grows with the
    // folder.
    const auto watchMs = [&](FolderWatcher::WatchEvents events) {
        return BenchMedianMs(rounds, [&] {
            FolderWatcher::Shared().Watch(folder, events);
            FolderWatcher::Shared().Unwatch(folder, events);
        });
    };
    const double watch = watchMs(FolderWatcher::WatchEvents::Names);
    const double watchAll = watchMs(FolderWatcher::WatchEvents::All);
    int rows = 0;
    std::vector<double> cold, warm;
    for (int r = 0; r <= rounds; ++r) {
        BenchDirTree tree;
        auto item = std::make_shared<KiriFolderTreeListItem>(folder);
        item->ShouldListFile = listFiles;
        tree.AddItem(item);
        QApplication::processEvents();
        const QModelIndex row = tree.TopRow(0);
        double start = BenchNowMs();
        tree.expand(row);
        tree.Paint();
        const double first = BenchNowMs() - start;
        rows = tree.model()->rowCount(row);
        tree.collapse(row);
        tree.Layout();
        start = BenchNowMs();
        tree.expand(row);
        tree.Paint();
        const double again = BenchNowMs() - start;
        if (r == 0) continue;  // warm-up
        cold.push_back(first);
        warm.push_back(again);
    }
    std::sort(cold.begin(), cold.end());
    std::sort(warm.begin(), warm.end());
    const double ms = cold[cold.size() / 2];
    std::printf("%s: %d rows\n", qPrintable(label), rows);
    std::printf("  bare readdir (no stat)       %8.2f ms   readdir + fstatat %8.2f ms\n", bare, bareStat);
    if (againstBare) {
        std::printf("  expand, listing included     %8.2f ms   %.2f x bare readdir (target <= %.1f x) %s\n", ms,
                    ms / bare, target, verdict(ms <= target * bare));
    } else {
        std::printf("  expand, listing included     %8.2f ms   (target <= %.0f ms) %s   %.2f x bare readdir\n", ms,
                    target, verdict(ms <= target), ms / bare);
    }
    std::printf("  expand again (items held)    %8.2f ms\n", warm[warm.size() / 2]);
    int modelRows = 0;
    const double model = BenchModelTreeExpand(folder, listFiles, rounds, modelRows);
    std::printf("  bare QTreeView, same model   %8.2f ms   %.2f x bare readdir (%d rows)\n", model, model / bare,
                modelRows);
    std::printf("  of which: sorted listing     %8.2f ms   names only %8.2f ms   listing held by the item %8.2f ms\n",
                entries, names, children);
    std::printf("            watch (names)      %8.2f ms   watch with contents %8.2f ms\n", watch, watchAll);
    std::fflush(stdout);
}

double BenchReveal(const QString& root, int siblings, bool& found) {
    const FolderItem target = MakeRevealTree(root, siblings);
    if (target.IsNull()) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(root));
        std::exit(1);
    }
    const auto previous = Volumes::SetProvider(std::make_shared<BenchPanelsVolumes>(FolderItem(root)));
    const int rounds = siblings > 1000 ? 3 : 5;
    std::vector<double> times;
    found = true;
    for (int r = 0; r <= rounds; ++r) {
        BenchDirTree tree;
        tree.Init(false);
        QApplication::processEvents();
        const double start = BenchNowMs();
        tree.SetFolderItem(target);
        tree.Paint();
        const double ms = BenchNowMs() - start;
        found = found && tree.GetFolderItem() == target;
        if (r > 0) times.push_back(ms);
    }
    Volumes::SetProvider(previous);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Loads the previews of the cells shown and redraws until every shown cell is built from them.
void BuildShownCells(TavraFileViewPanel& grid, const TavraFolderPtr& folder) {
    grid.Redraw();
    const Coodinates::sRange range = grid.ViewRange();
    for (int32_t n = range.Start; n < range.Start + range.Length && n <= folder->Count(); ++n) {
        const TavraFilePtr item = folder->GetContentsAtNum(n);
        if (!item) continue;
        item->Preview(false);
        if (const auto view = item->FileView()) view->Update();
    }
    grid.Redraw();
}

void BenchGridRedraw(TavraFileViewPanel& grid, const TavraFolderPtr& folder, int width, int height, double target) {
    grid.resize(width, height);
    BuildShownCells(grid, folder);
    const int32_t converted = grid.CellConversionCount();
    const double ms = BenchMedianMs(41, [&] { grid.Redraw(); });
    const Coodinates::sRange range = grid.ViewRange();
    const int32_t cells = std::min(range.Length, folder->Count() - range.Start + 1);
    std::printf("  %4d x %4d: %3d cells  Redraw %7.3f ms  (target < %.0f ms) %s  [cells converted while timed: %d]\n",
                width, height, cells, ms, target, verdict(ms < target), grid.CellConversionCount() - converted);
    std::fflush(stdout);
}

TavraFolderPtr ListedFolder(const QString& path) {
    TavraFolderPtr folder = TavraFolder::New(FolderItem(path));
    folder->Count();
    return folder;
}

void BenchSetFolder(const QString& bigPath, const QString& smallPath) {
    const int rounds = 5;
    std::vector<double> fromSmall, fromBig;
    int32_t items = 0;
    for (int r = 0; r <= rounds; ++r) {
        TavraFileViewPanel grid;
        grid.resize(1920, 1080);
        grid.SetFolder(ListedFolder(smallPath));
        grid.Redraw();
        const TavraFolderPtr first = ListedFolder(bigPath);
        items = first->Count();
        double start = BenchNowMs();
        grid.SetFolder(first);
        const double small = BenchNowMs() - start;
        grid.Redraw();
        const TavraFolderPtr second = ListedFolder(bigPath);
        start = BenchNowMs();
        grid.SetFolder(second);
        const double big = BenchNowMs() - start;
        if (r == 0) continue;
        fromSmall.push_back(small);
        fromBig.push_back(big);
    }
    // The two walks over every item that SetFolder makes, alone: every item's cell view given the
    // image size (made where the item has none), and the pictures of a folder let go of.
    const TavraFolderPtr walked = ListedFolder(bigPath);
    const auto sizeViews = [&walked] {
        for (int32_t n = 1; n <= walked->Count(); ++n)
            if (const TavraFilePtr item = walked->GetContentsAtNum(n)) item->FileView()->ImgSize = 80;
    };
    double start = BenchNowMs();
    sizeViews();
    const double viewsMade = BenchNowMs() - start;
    const double viewsSized = BenchMedianMs(rounds, sizeViews);
    start = BenchNowMs();
    walked->ReleaseImg(1, walked->Count());
    const double released = BenchNowMs() - start;
    std::sort(fromSmall.begin(), fromSmall.end());
    std::sort(fromBig.begin(), fromBig.end());
    const double a = fromSmall[fromSmall.size() / 2];
    const double b = fromBig[fromBig.size() / 2];
    std::printf("SetFolder, a listed folder of %d items\n", items);
    std::printf("  from a small folder          %8.2f ms   (target < 50 ms) %s\n", a, verdict(a < 50));
    std::printf("  from another of %6d items %8.2f ms   (target < 50 ms) %s\n", items, b, verdict(b < 50));
    std::printf("  of which: views made and sized %6.2f ms (sized again %.2f ms), pictures let go of %.2f ms\n",
                viewsMade, viewsSized, released);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString corpus = BenchCorpusRoot(argc, argv, QStringLiteral("tavra-bench-panels-v1"));
    const QString folders = corpus + QStringLiteral("/folders10k");
    const QString files = corpus + QStringLiteral("/files100k");
    const QString pictures = corpus + QStringLiteral("/pictures");
    const auto fileName = [](int n) {
        static const char* const kinds[] = {".jpg", ".JPG", ".png", ".txt", ".mov"};
        return QByteArray("IMG_") + QByteArray::number(n).rightJustified(6, '0') + kinds[n % 5];
    };
    if (!MakeCorpusSubFolders(folders, 10'000, [](int n) { return QByteArray("フォルダ ") + QByteArray::number(n); }) ||
        !MakeCorpusFolder(files, 100'000, fileName) || !MakePictures(pictures, 1000)) {
        std::fprintf(stderr, "cannot make the corpus in %s\n", qPrintable(corpus));
        return 1;
    }

    // A second argument runs one part alone: tree, reveal, grid or folder.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const auto runs = [&only](const char* part) { return only.isEmpty() || only == QLatin1String(part); };

    if (runs("tree")) {
        BenchTreeExpand(QStringLiteral("Tree: a folder of 10,000 sub-folders"), folders, false, 60, false);
        BenchTreeExpand(QStringLiteral("Tree: a folder of 100,000 files, files listed"), files, true, 2.0, true);
    }
    if (runs("reveal")) {
        bool foundSmall = false, foundBig = false;
        const double small = BenchReveal(corpus + QStringLiteral("/reveal1000"), 1000, foundSmall);
        const double big = BenchReveal(corpus + QStringLiteral("/reveal10000"), 10'000, foundBig);
        std::printf("Tree: reveal %d levels deep\n", kRevealDepth);
        std::printf("  1,000 siblings per level     %8.2f ms%s\n", small, foundSmall ? "" : "  (NOT REVEALED)");
        std::printf("  10,000 siblings per level    %8.2f ms%s\n", big, foundBig ? "" : "  (NOT REVEALED)");
        std::printf("  ratio %.2f (linear near 10; target <= 15) %s\n", big / small,
                    verdict(foundSmall && foundBig && big / small <= 15));
        std::fflush(stdout);
    }
    if (runs("grid")) {
        std::printf("Grid: Redraw of built cells at icon size 80 (1,000 pictures)\n");
        TavraFileViewPanel grid;
        grid.ChangeSize(80);
        const TavraFolderPtr folder = ListedFolder(pictures);
        grid.SetFolder(folder);
        BenchGridRedraw(grid, folder, 1920, 1080, 3);
        BenchGridRedraw(grid, folder, 3840, 2160, 15);
    }
    if (runs("folder")) BenchSetFolder(files, pictures);
    return gAllMet ? 0 : 2;
}
