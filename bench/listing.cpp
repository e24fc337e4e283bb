// Listing speed: folders of 10,000, 100,000 and 300,000 empty files listed by the default folder
// loader (TavraFolderLoader::Load: names, filters, natural name order, FolderItem results) against
// a bare readdir + fstatat of every entry of the same folder, in the same run. Prints the median
// milliseconds of several rounds and the ratio (target: the loader within 1.5 x the bare pass).
// For comparison it also times the "img" loader (kinds and the image test) and
// FolderItem::ListEntries with a full statx per entry.
//
// Listing into items: a TavraFolder's first Count (LoadAsTavraFile: one TavraFile per entry, each
// starting from the listing's own stat) against the same bare pass (target: within 1.5 x at
// 100,000 and 300,000 files), and the memory the listed folder holds: the heap in use
// (mallinfo2) with the folder listed less the heap without it, per item, and that less the
// item's name (target: under 200 bytes per item beyond its name).
//
// The folders are made once and kept in $TMPDIR/tavra-bench-listing-v1 (a marker file tells a
// finished one). Usage: bench_listing [folder for the corpus]
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dirent.h>
#include <malloc.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "BareListing.h"
#include "framework/FolderItem.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderLoader.h"

namespace {

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Names as cameras and people write them: numbered pictures in three spellings, some text files,
// in a shuffled creation order so that the directory order is not the name order.
bool makeFolder(const QString& path, int count) {
    const QString marker = path + QStringLiteral(".complete");
    if (QFile::exists(marker)) return true;
    QDir(path).removeRecursively();
    if (!QDir().mkpath(path)) return false;
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[size_t(i)] = i + 1;
    std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    const QByteArray base = QFile::encodeName(path) + '/';
    for (const int n : order) {
        char name[64];
        switch (n % 4) {
        case 0: std::snprintf(name, sizeof name, "IMG_%06d.JPG", n); break;
        case 1: std::snprintf(name, sizeof name, "photo %d.jpg", n); break;
        case 2: std::snprintf(name, sizeof name, "写真%d.png", n); break;
        default: std::snprintf(name, sizeof name, "note-%d.txt", n); break;
        }
        const int fd = ::open((base + name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        ::close(fd);
    }
    QFile done(marker);
    return done.open(QIODevice::WriteOnly);
}

// Median of `rounds` timed calls after one untimed warm-up.
double medianMs(int rounds, const std::function<size_t()>& run, size_t& result) {
    result = run();
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const double start = nowMs();
        result = run();
        times.push_back(nowMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Bytes of the heap in use.
size_t heapInUse() { return mallinfo2().uordblks; }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString corpus = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir::tempPath() + QStringLiteral("/tavra-bench-listing-v1");
    bool allMet = true;
    for (const int count : {10000, 100000, 300000}) {
        const QString path = corpus + QStringLiteral("/f%1").arg(count);
        if (!makeFolder(path, count)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
            return 1;
        }
        const FolderItem folder(path);
        const QByteArray bytes = folder.NativePathBytes();
        const int rounds = count > 100000 ? 3 : count > 10000 ? 5 : 9;

        size_t n = 0;
        const double bare = medianMs(rounds, [&] { return BareListing(bytes); }, n);
        const TavraFolderLoaderPtr loader = TavraFolderLoader::CreateDefault();
        size_t listed = 0;
        const double load = medianMs(rounds, [&] { return size_t(loader->Load(folder).UBound()); }, listed);
        TavraFolderLoader img;
        img.IsRidFolder = true;
        img.IsRidNoImgFile = true;
        size_t pictures = 0;
        const double imgMs = medianMs(rounds, [&] { return size_t(img.Load(folder).UBound()); }, pictures);
        size_t stats = 0;
        const double statMs =
            medianMs(rounds, [&] { return folder.ListEntries(FolderItem::ListDetail::Stats).size(); }, stats);
        // A new folder each round: its first Count lists the folder into items. The folder is let
        // go of outside the timing. The warm-up round also reads the heap the listed folder holds.
        size_t nameBytes = 0;
        for (const FolderItem::ListEntry& e : folder.ListEntries(FolderItem::ListDetail::Names))
            nameBytes += size_t(e.item.NativePathBytes().size() - bytes.size() - 1);
        size_t files = 0;
        double perItem = 0;
        std::vector<double> folderTimes;
        for (int round = 0; round <= rounds; ++round) {
            const size_t heapBefore = heapInUse();
            TavraFolderPtr listed = TavraFolder::New(folder);
            const double start = nowMs();
            files = size_t(listed->Count());
            const double ms = nowMs() - start;
            if (round == 0)
                perItem = files > 0 ? double(heapInUse() - heapBefore) / double(files) : 0;
            else
                folderTimes.push_back(ms);
        }
        std::sort(folderTimes.begin(), folderTimes.end());
        const double folderMs = folderTimes[folderTimes.size() / 2];
        const double perName = files > 0 ? double(nameBytes) / double(files) : 0;
        const double beyondName = perItem - perName;

        const double ratio = load / bare;
        const double folderRatio = folderMs / bare;
        allMet = allMet && ratio <= 1.5;
        if (count >= 100000) allMet = allMet && folderRatio <= 1.5 && beyondName < 200;
        std::printf("%d files\n", count);
        std::printf("  readdir + fstatat (bare)           %8.2f ms\n", bare);
        std::printf("  default loader Load                %8.2f ms  ratio %.2f  (target <= 1.50) %s  [%zu entries]\n",
                    load, ratio, ratio <= 1.5 ? "met" : "MISSED", listed);
        std::printf("  \"img\" loader Load                  %8.2f ms  ratio %.2f  [%zu pictures]\n", imgMs,
                    imgMs / bare, pictures);
        std::printf("  ListEntries with a statx each      %8.2f ms  ratio %.2f  [%zu entries]\n", statMs,
                    statMs / bare, stats);
        std::printf("  listing into items (first Count)   %8.2f ms  ratio %.2f  (target <= 1.50) %s  [%zu items]\n",
                    folderMs, folderRatio, count < 100000 ? "-" : folderRatio <= 1.5 ? "met" : "MISSED", files);
        std::printf("  memory of the listed folder        %8.1f bytes per item, %.1f beyond its name "
                    "(name %.1f; target < 200) %s\n",
                    perItem, beyondName, perName, count < 100000 ? "-" : beyondName < 200 ? "met" : "MISSED");
        std::fflush(stdout);
    }
    return allMet ? 0 : 2;
}
