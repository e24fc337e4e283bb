// Memory of a long history: 500 navigations in one tab of one viewer over 20 folders of 500
// generated photos, each visit opening a new folder object (as the folder tree and the grid do),
// listing it and making the previews of its first 100 items (on 4 threads, as the thumbnail
// tasks would). The history has no limit and every page keeps its folder; the viewer keeps item
// pictures for its 8 most recently shown pages only.
// Prints the resident set size after each round of 20 visits, and the bytes per retained listed
// item (RSS and heap in use grown from the end of the first round to the end, divided by the
// items listed since). Targets: RSS flat after the first round and under 300 MB; under 1 KB per
// retained item.
//
// The photos are made once and kept in $TMPDIR/tavra-bench-viewers-history-v1.
// Usage: bench_viewers_history [folder for the corpus]
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ViewerInterface.h"

namespace {

constexpr int kHistoryFolders = 20;
constexpr int kHistoryPhotos = 500;
constexpr int kHistoryVisits = 500;
constexpr int kHistoryPreviews = 100;

bool makeHistoryPhotos(const QString& path, int folderNumber) {
    const QString marker = path + QStringLiteral(".complete");
    if (QFile::exists(marker)) return true;
    QDir(path).removeRecursively();
    if (!QDir().mkpath(path)) return false;
    for (int n = 1; n <= kHistoryPhotos; ++n) {
        QImage photo(320, 240, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv((folderNumber * 37 + n * 11) % 360, 160, 200));
        QPainter p(&photo);
        p.setPen(Qt::white);
        p.drawEllipse(40 + n % 100, 30, 160, 160);
        p.drawText(10, 20, QStringLiteral("%1/%2").arg(folderNumber).arg(n));
        p.end();
        if (!photo.save(path + QStringLiteral("/DSC%1.jpg").arg(n, 5, 10, QLatin1Char('0')), "JPEG", 85)) return false;
    }
    QFile done(marker);
    return done.open(QIODevice::WriteOnly);
}

double rssMiB() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double heapMiB() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// The previews of the folder's first items, made on 4 threads.
void makeHistoryPreviews(const TavraFolderPtr& folder) {
    std::atomic<int32_t> next{1};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int32_t i = next.fetch_add(1); i <= kHistoryPreviews; i = next.fetch_add(1))
                if (const TavraFilePtr item = folder->GetContentsAtNum(i)) item->Preview(false);
        });
    for (std::thread& t : threads) t.join();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString corpus = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir::tempPath() + QStringLiteral("/tavra-bench-viewers-history-v1");
    std::vector<FolderItem> folders;
    for (int i = 0; i < kHistoryFolders; ++i) {
        const QString path = corpus + QStringLiteral("/folder%1").arg(i, 2, 10, QLatin1Char('0'));
        if (!makeHistoryPhotos(path, i)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
            return 1;
        }
        folders.emplace_back(path);
    }
    const double start = rssMiB();
    std::printf("RSS at start: %.1f MiB\n", start);
    const ViewerInterfacePtr viewer = ViewerInterface::New();
    double afterFirstRss = 0, afterFirstHeap = 0, peak = 0;
    int64_t listedSinceFirst = 0;
    for (int visit = 0; visit < kHistoryVisits; ++visit) {
        const TavraFolderPtr folder = TavraFolderMng::NewTavraFolderForMainView(folders[size_t(visit % kHistoryFolders)]);
        viewer->Open(folder);
        const int32_t listed = folder->Count();
        makeHistoryPreviews(folder);
        // The window's update and the queued release of the pictures of the page that left the
        // most recent eight.
        QCoreApplication::processEvents();
        if (visit == 0)
            if (const TavraFilePtr item = folder->GetContentsAtNum(1))
                if (const PicturePtr preview = item->LoadedPreview())
                    std::printf("a preview: %d x %d, %lld bytes\n", preview->Width(), preview->Height(),
                                static_cast<long long>(preview->SizeInBytes()));
        if (visit >= kHistoryFolders) listedSinceFirst += listed;
        peak = std::max(peak, rssMiB());
        if ((visit + 1) % kHistoryFolders == 0) {
            const double rss = rssMiB();
            std::printf("after %3d visits: RSS %7.1f MiB, heap in use %7.1f MiB, pages %d, kept pictures %zu\n",
                        visit + 1, rss, heapMiB(), viewer->Status()->StatusTable()->CrStack()->Count(),
                        viewer->PictureKeeper().Kept().size());
            if (visit + 1 == kHistoryFolders) {
                afterFirstRss = rss;
                afterFirstHeap = heapMiB();
            }
        }
    }
    const double endRss = rssMiB();
    const double perItemRss = (endRss - afterFirstRss) * 1024.0 * 1024.0 / double(listedSinceFirst);
    const double perItemHeap = (heapMiB() - afterFirstHeap) * 1024.0 * 1024.0 / double(listedSinceFirst);
    std::printf("retained listed items since the first round: %lld\n", static_cast<long long>(listedSinceFirst));
    std::printf("bytes per retained item: RSS %.0f, heap in use %.0f\n", perItemRss, perItemHeap);
    std::printf("RSS: end %.1f MiB, peak %.1f MiB, growth after the first round %.1f MiB\n", endRss, peak,
                endRss - afterFirstRss);
    const bool met = peak < 300.0 && perItemRss < 1024.0 && perItemHeap < 1024.0;
    std::printf("target (peak under 300 MB, under 1 KB per retained item): %s\n", met ? "met" : "MISSED");
    viewer->Close();
    FolderViewerMng::ResetForTesting();
    return 0;
}
