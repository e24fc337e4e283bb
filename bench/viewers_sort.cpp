// Sorting a viewer's listed folder of 10,000 and 100,000 files by each mode, both ways, and
// reversing it (ViewerOFI_Sort, ViewerOFI_Sort_Reflect). Prints milliseconds per call (median of
// rounds; the sort asks the file system once per item, so warm caches are measured). Targets:
// 10,000 items under 100 ms, 100,000 under 1 s.
//
// The files get sizes, modification times, labels and creators that differ from their name order.
// The folders are made once and kept in $TMPDIR/tavra-bench-viewers-sort-v1 (a marker file tells
// a finished one). Usage: bench_viewers_sort [folder for the corpus]
#include <QApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "model/TavraFolderMng.h"
#include "CorpusFolder.h"
#include "ViewerCorpus.h"
#include "model/TavraFolder.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ViewerBaseWindow.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace {

bool makeSortFolder(const QString& path, int count) {
    const auto nameOf = [](int n) {
        char name[64];
        std::snprintf(name, sizeof name, "%s_%06d.%s", n % 3 ? "IMG" : "doc", n, n % 5 ? "JPG" : "png");
        return QByteArray(name);
    };
    return MakeCorpusFolder(path, count, nameOf, [](int n, int fd) {
        const unsigned mix = unsigned(n) * 2654435761u;
        if (::ftruncate(fd, off_t(mix % 1000003)) != 0) return false;  // sparse
        const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(1500000000 + mix % 100000000), long(mix % 1000)}};
        ::futimens(fd, times);
        if (n % 4 == 0) {
            const char label = char('1' + mix % 7);
            ::fsetxattr(fd, "user.tavra.label", &label, 1, 0);
        }
        if (n % 6 == 0) ::fsetxattr(fd, "user.tavra.creator", mix % 2 ? "8BIM" : "prvw", 4, 0);
        return true;
    });
}

class SortBenchWindow : public ViewerBaseWindow {};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString corpus =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath() + QStringLiteral("/tavra-bench-viewers-sort-v1");
    ViewerWindowFactory::Install([] { return new SortBenchWindow(); });
    const std::vector<std::pair<int32_t, const char*>> modes = {
        {1, "name"}, {4, "extension"}, {5, "size"}, {7, "created"}, {8, "modified"},
        {9, "place"}, {10, "label"}, {11, "creator"}, {1000, "shuffle"}};
    bool allMet = true;
    for (const int count : {10000, 100000}) {
        const QString path = corpus + QStringLiteral("/f%1").arg(count);
        if (!makeSortFolder(path, count)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
            return 1;
        }
        const ViewerInterfacePtr viewer = OpenCorpusViewer(path, count);
        if (!viewer) return 1;
        const TavraFolderPtr folder = viewer->Folder();
        const double limit = count == 10000 ? 100 : 1000;
        const int rounds = count == 10000 ? 7 : 3;
        std::printf("%d items (target under %.0f ms)\n", count, limit);
        std::printf("  %-10s %12s %12s\n", "mode", "ascending ms", "descending ms");
        for (const auto& [mode, name] : modes) {
            const double up = BenchMedianMs(rounds, [&] { ViewerOptionalFuncsInterface::ViewerOFI_Sort(viewer, mode, false); });
            const double down = BenchMedianMs(rounds, [&] { ViewerOptionalFuncsInterface::ViewerOFI_Sort(viewer, mode, true); });
            std::printf("  %-10s %12.1f %12.1f\n", name, up, down);
            if (up >= limit || down >= limit || folder->Count() != count) allMet = false;
        }
        const double reflect = BenchMedianMs(rounds, [&] { ViewerOptionalFuncsInterface::ViewerOFI_Sort_Reflect(viewer); });
        std::printf("  %-10s %12.1f\n", "reverse", reflect);
        if (reflect >= limit) allMet = false;
        viewer->Close();
    }
    FolderViewerMng::ResetForTesting();
    std::printf("targets (10,000 under 100 ms, 100,000 under 1 s): %s\n", allMet ? "met" : "MISSED");
    return 0;
}
