// Building the contextual menu of a folder window for 1,000 and 10,000 selected files with no
// picture and no alias among them, so that both walks over the selection run to the end. Goal:
// linear in the selection, under 100 ms at 10,000 on the main thread. The times per build and per
// item, and the ratio of the per-item times, are printed at the end.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

#include "model/TavraFile.h"
#include "model/TavraFolderMng.h"
#include "model/TvFList.h"
#include "style/FolderViewerItemContext.h"
#include "style/ViewerCommands.h"

namespace {

QString g_dir;
std::map<int, double> g_msPerBuild;

// A viewer that only answers the state the menu reads.
class ItemContextBenchViewer : public ViewerCommands {
public:
    TavraFolderPtr Folder() const override { return folder; }
    TvFList Selection() override { return selection; }
    void History_Enable(bool& back, bool& forward) const override { back = forward = true; }
    bool History_Back() override { return false; }
    bool History_Prev() override { return false; }
    bool Open(const TavraFolderPtr&) override { return false; }
    void Redraw(bool) override {}
    bool SelectAtNum(int32_t, bool, bool) override { return false; }
    bool Update() override { return false; }
    void ViewerOFI_Open() override {}
    void ViewerOFI_EditName(const TavraFilePtr&, const QString&) override {}
    void ViewerOFI_ShowInFinder() override {}
    void ViewerOFI_ShowRoot() override {}
    bool ViewerOFI_TrashAll() override { return false; }
    bool ViewerOFI_DelFromPickup() override { return false; }
    bool ViewerOFI_CreateFolder(const QString&) override { return false; }
    bool ViewerOFI_ExchangeTo(const QString&) override { return false; }
    void ViewerOFI_PrintSelection() override {}
    void ViewerOFI_PrintTavraFolder() override {}
    bool ViewerOFI_PasteImg() override { return false; }

    TavraFolderPtr folder;
    TvFList selection;
};

// A folder of n plain text files, all selected.
std::shared_ptr<ItemContextBenchViewer> ViewerWith(int n) {
    const QString folder = g_dir + QStringLiteral("/files%1").arg(n);
    QDir().mkpath(folder);
    auto viewer = std::make_shared<ItemContextBenchViewer>();
    for (int i = 0; i < n; ++i) {
        const QString path = folder + QStringLiteral("/file%1.txt").arg(i);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) file.write("x");
        viewer->selection.AddFile(TavraFile::New(FolderItem(path)));
    }
    viewer->folder = TavraFolderMng::NewTavraFolder(FolderItem(folder));
    return viewer;
}

void BM_BuildMenu(benchmark::State& state) {
    const int n = int(state.range(0));
    const auto viewer = ViewerWith(n);
    FolderViewerItemContext menu;
    for (auto _ : state) {
        menu.CreateMenuFor(viewer);
        benchmark::DoNotOptimize(menu.actions().size());
    }
    if (menu.actions().size() != 7) state.SkipWithError("unexpected rows: a picture or alias walk ended early");
}
BENCHMARK(BM_BuildMenu)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class ItemContextReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            const int n = std::atoi(name.substr(name.find('/') + 1).c_str());
            g_msPerBuild[n] = run.GetAdjustedRealTime();
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = dir.path();
    benchmark::Initialize(&argc, argv);
    ItemContextReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_msPerBuild.count(1000) && g_msPerBuild.count(10000)) {
        const double small = g_msPerBuild[1000] / 1000.0;
        const double large = g_msPerBuild[10000] / 10000.0;
        std::printf("menu build: 1,000 items %.2f ms (%.2f us/item), 10,000 items %.2f ms (%.2f us/item); "
                    "per-item ratio %.2f (linear: ~1); goal under 100 ms at 10,000\n",
                    g_msPerBuild[1000], small * 1000.0, g_msPerBuild[10000], large * 1000.0, large / small);
    }
    return 0;
}
