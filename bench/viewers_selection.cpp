// Selection speed of a viewer on listed folders of 10,000 and 100,000 files: a plain click
// (SelectAtNum on another item while one item is selected), an arrow step (SelectAtNum on the
// next item, then FocusAtNum scrolling it into view) and Selection with one selected item.
// Prints microseconds per call (median of rounds); target: click and step under 1 ms at 100,000
// items. The viewer's window is a bench window answering an 8 x 6 grid at the page's first index.
//
// The folders are made once and kept in $TMPDIR/tavra-bench-viewers-selection-v1 (a marker file
// tells a finished one). Usage: bench_viewers_selection [folder for the corpus]
#include <QApplication>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "CorpusFolder.h"
#include "ViewerCorpus.h"
#include "model/TavraFolderMng.h"
#include "model/TvFList.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ViewerBaseWindow.h"
#include "viewers/ViewerInterface.h"

namespace {

double nowUs() {
    using namespace std::chrono;
    return duration<double, std::micro>(steady_clock::now().time_since_epoch()).count();
}

bool makeSelectionFolder(const QString& path, int count) {
    return MakeCorpusFolder(path, count, [](int n) {
        char name[64];
        std::snprintf(name, sizeof name, "IMG_%06d.JPG", n);
        return QByteArray(name);
    });
}

// A folder window with an 8 x 6 grid showing the rows from the page's first index.
class SelectionBenchWindow : public ViewerBaseWindow {
protected:
    bool Event_RequestViewCount(Coodinates::sSize& size) override {
        size = {kColumns, kRows};
        return true;
    }
    bool Event_RequestViewRange(Coodinates::sRange& range) override {
        const auto viewer = Viewer();
        const int32_t first = viewer ? viewer->Status()->GetStatus()->FirstIndex : 0;
        range = {first / kColumns * kColumns + 1, kColumns * kRows};
        return true;
    }

private:
    static constexpr int32_t kColumns = 8;
    static constexpr int32_t kRows = 6;
};

// Median microseconds per call of `calls` calls, over `rounds` rounds.
double medianUs(int rounds, int calls, const std::function<void(int)>& call) {
    std::vector<double> times;
    int k = 0;
    for (int r = 0; r < rounds; ++r) {
        const double start = nowUs();
        for (int i = 0; i < calls; ++i) call(k++);
        times.push_back((nowUs() - start) / calls);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString corpus = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QDir::tempPath() + QStringLiteral("/tavra-bench-viewers-selection-v1");
    ViewerWindowFactory::Install([] { return new SelectionBenchWindow(); });
    bool allMet = true;
    std::printf("%-9s %12s %12s %14s\n", "items", "click us", "step us", "Selection us");
    for (const int count : {10000, 100000}) {
        const QString path = corpus + QStringLiteral("/f%1").arg(count);
        if (!makeSelectionFolder(path, count)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
            return 1;
        }
        const ViewerInterfacePtr viewer = OpenCorpusViewer(path, count);
        if (!viewer) return 1;
        const TavraFolderPtr folder = viewer->Folder();
        std::mt19937 random(7);
        std::uniform_int_distribution<int32_t> anyItem(1, count);
        viewer->SelectAtNum(1, false, true);
        const double click = medianUs(9, 200, [&](int) { viewer->SelectAtNum(anyItem(random), false, true); });
        viewer->SelectAtNum(1, false, true);
        const double step = medianUs(9, 200, [&](int k) {
            const int32_t next = k % count + 1;
            viewer->SelectAtNum(next, false, true);
            viewer->FocusAtNum(next);
        });
        size_t selected = 0;
        const double selection = medianUs(9, 50, [&](int) { selected += size_t(viewer->Selection().Count()); });
        std::printf("%-9d %12.2f %12.2f %14.2f\n", count, click, step, selection);
        // The calls that must not walk the items: their time stays the same at any folder size.
        const double redraw = medianUs(9, 200, [&](int) { viewer->Redraw(); });
        const double range = medianUs(9, 200, [&](int) { (void)viewer->GetRange(); (void)viewer->GetViewCount(); });
        const double focus = medianUs(9, 200, [&](int k) { viewer->FocusAtNum(k % count + 1); });
        const double open = medianUs(3, 20, [&](int) { viewer->Open(folder); });
        std::printf("%-9s Redraw %.2f us, GetRange+GetViewCount %.2f us, FocusAtNum %.2f us, Open %.2f us\n", "",
                    redraw, range, focus, open);
        if (count == 100000 && (click >= 1000 || step >= 1000)) allMet = false;
        if (selected == 0) allMet = false;
        viewer->Close();
    }
    FolderViewerMng::ResetForTesting();
    std::printf("target (click and step under 1000 us at 100,000 items): %s\n", allMet ? "met" : "MISSED");
    return 0;
}
