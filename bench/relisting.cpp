// Re-listing speed: a listed folder of 10,000 empty files merges a fresh listing after 1 change
// and after 1,000 changes (half the changed files deleted, half added), and a folder of 20,000
// after the same changes scaled, to show that the merge stays linear in the number of items
// (the 20,000 time over the 10,000 time should stay near 2). Prints the median milliseconds of
// several merges; no time is asserted.
//
// Then folders of 100,000 and 300,000 files re-list after 1% of their files went (spread over
// the folder), against a bare readdir + fstatat of the same folder in the same round (target:
// the merge within 1.5 x the bare pass). The files come back, untimed, before the next round.
//
// The folders are made in a temporary folder and removed at the end.
// Usage: bench_relisting
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BareListing.h"
#include "framework/FolderItem.h"
#include "model/TavraFolder.h"

namespace {

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

bool touch(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

QByteArray nameOf(const QByteArray& base, int n) {
    char name[48];
    std::snprintf(name, sizeof name, "IMG_%06d.JPG", n);
    return base + name;
}

// One folder with its listed TavraFolder. Each round deletes `changes / 2` (at least 1 for a
// single change) of the original files spread over the folder and makes as many new ones, gives
// the folder a newer time and times the folder's Update (the merge).
struct Case {
    QByteArray base;
    int count;
    std::shared_ptr<TavraFolder> folder;
    int nextName;
    int64_t stamp = 1'700'000'000'000'000'000;

    double mergeMs(int changes) {
        const int deletes = std::max(1, changes / 2);
        const int adds = changes - deletes;
        const int step = std::max(1, folder->Count() / deletes);
        std::vector<QByteArray> doomed;
        for (int i = 1; i <= folder->Count() && int(doomed.size()) < deletes; i += step)
            doomed.push_back(folder->GetContentsAtNum(i)->TrueFolderItem().NativePathBytes());
        for (const QByteArray& p : doomed) ::unlink(p.constData());
        for (int i = 0; i < adds; ++i) touch(nameOf(base, nextName++));
        stamp += 1'000'000'000;
        FolderItem::FromNativeBytes(base.chopped(1)).SetModificationNs(stamp);
        const double start = nowMs();
        folder->Update();
        return nowMs() - start;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir corpus(QDir::tempPath() + QStringLiteral("/tavra-bench-relisting-XXXXXX"));
    if (!corpus.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    struct Row {
        int count, changes;
        double ms;
    };
    std::vector<Row> rows;
    for (const int count : {10000, 20000}) {
        const QString path = corpus.path() + QStringLiteral("/f%1").arg(count);
        QDir().mkpath(path);
        Case c;
        c.base = QFile::encodeName(path) + '/';
        c.count = count;
        for (int n = 1; n <= count; ++n)
            if (!touch(nameOf(c.base, n))) {
                std::fprintf(stderr, "cannot make the files of %s\n", qPrintable(path));
                return 1;
            }
        c.nextName = count + 1;
        FolderItem::FromNativeBytes(c.base.chopped(1)).SetModificationNs(c.stamp);
        c.folder = TavraFolder::New(FolderItem(path));
        const double listStart = nowMs();
        const int listed = c.folder->Count();
        std::printf("%d files: first listing %.2f ms [%d items]\n", count, nowMs() - listStart, listed);
        // The same share of the folder changes in both sizes, so the 20,000 row does twice the work.
        for (const int changes : {1, count / 10}) {
            std::vector<double> times;
            for (int round = 0; round < 5; ++round) times.push_back(c.mergeMs(changes));
            const double ms = median(times);
            rows.push_back({count, changes, ms});
            std::printf("  merge after %5d changes   %8.2f ms  [%d items]\n", changes, ms, c.folder->Count());
        }
    }
    const auto at = [&](int count, int changes) {
        for (const Row& r : rows)
            if (r.count == count && r.changes == changes) return r.ms;
        return 0.0;
    };
    std::printf("linearity: 20,000 / 10,000 items, 1 change      %.2f (linear: about 2)\n", at(20000, 1) / at(10000, 1));
    std::printf("linearity: 20,000 / 10,000 items, 10%% changed   %.2f (linear: about 2)\n",
                at(20000, 2000) / at(10000, 1000));
    std::printf("1,000 changes / 1 change at 10,000 items       %.2f\n", at(10000, 1000) / at(10000, 1));

    bool allMet = true;
    for (const int count : {100000, 300000}) {
        const QString path = corpus.path() + QStringLiteral("/g%1").arg(count);
        QDir().mkpath(path);
        const QByteArray base = QFile::encodeName(path) + '/';
        for (int n = 1; n <= count; ++n)
            if (!touch(nameOf(base, n))) {
                std::fprintf(stderr, "cannot make the files of %s\n", qPrintable(path));
                return 1;
            }
        FolderItem dir = FolderItem::FromNativeBytes(base.chopped(1));
        int64_t stamp = 1'700'000'000'000'000'000;
        dir.SetModificationNs(stamp);
        const auto folder = TavraFolder::New(dir);
        folder->Count();
        std::vector<double> bares, merges, ratios;
        for (int round = 0; round < 3; ++round) {
            std::vector<QByteArray> gone;
            for (int n = 1 + round; n <= count; n += 100) gone.push_back(nameOf(base, n));
            for (const QByteArray& p : gone) ::unlink(p.constData());
            dir.SetModificationNs(stamp += 1'000'000'000);
            BareListing(base);  // the same warm caches for both
            double start = nowMs();
            BareListing(base);
            const double bare = nowMs() - start;
            start = nowMs();
            folder->Update();
            const double merge = nowMs() - start;
            bares.push_back(bare);
            merges.push_back(merge);
            ratios.push_back(merge / bare);
            const int left = folder->Count();
            for (const QByteArray& p : gone) touch(p);
            dir.SetModificationNs(stamp += 1'000'000'000);
            folder->Update();
            if (left != count - int(gone.size()) || folder->Count() != count) {
                std::fprintf(stderr, "wrong item count after the merge: %d, then %d\n", left, folder->Count());
                return 1;
            }
        }
        const double ratio = median(ratios);
        allMet = allMet && ratio <= 1.5;
        std::printf("%d files, 1%% gone: readdir + fstatat %8.2f ms, re-listing %8.2f ms, ratio %.2f "
                    "(target <= 1.50) %s\n",
                    count, median(bares), median(merges), ratio, ratio <= 1.5 ? "met" : "MISSED");
        std::fflush(stdout);
    }
    return allMet ? 0 : 2;
}
