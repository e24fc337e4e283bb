// The tool bar's item store at 50 and 500 items: building a store over that many item files
// (listing, reading and resolving each file, the item's icon and name width), and dropping that
// many files on an empty store (one item file and one item each). Goal: the time per item at 500
// within twice the time per item at 50 (nothing may list the folder again per added item). The
// per-item times and their ratios are printed at the end.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/Fonts.h"
#include "model/TavraFolderMng.h"
#include "style/ToolBarDB.h"
#include "style/ToolBarStore.h"

namespace {

QString g_dir;

// n target files "targets<n>/file<i>.txt", made once.
std::vector<FolderItem> Targets(int n) {
    const QString folder = g_dir + QStringLiteral("/targets%1").arg(n);
    std::vector<FolderItem> items;
    QDir().mkpath(folder);
    for (int i = 0; i < n; ++i) {
        const QString path = folder + QStringLiteral("/file%1.txt").arg(i);
        if (!QFile::exists(path)) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write("x");
        }
        items.emplace_back(path);
    }
    return items;
}

std::shared_ptr<ToolBarDB> StoreOver(const QString& folder) {
    return std::make_shared<ToolBarDB>(TavraFolderMng::NewTavraFolder(FolderItem(folder)),
                                       QString::fromLatin1(ToolBarStore::kStylePackage));
}

// A tool-bar folder "bar<n>" holding n item files, made once.
QString FilledBar(int n) {
    const QString folder = g_dir + QStringLiteral("/bar%1").arg(n);
    if (QDir(folder).exists()) return folder;
    QDir().mkpath(folder);
    auto store = StoreOver(folder);
    for (const FolderItem& target : Targets(n)) store->CreateItem(target);
    return folder;
}

void SetPerItem(benchmark::State& state, int n) {
    state.counters["per_item"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BuildStore(benchmark::State& state) {
    const int n = int(state.range(0));
    const QString folder = FilledBar(n);
    for (auto _ : state) {
        auto store = StoreOver(folder);
        if (store->Count() != n) state.SkipWithError("items missing");
        benchmark::DoNotOptimize(store.get());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    SetPerItem(state, n);
}
BENCHMARK(BM_BuildStore)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DropFiles(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::vector<FolderItem> targets = Targets(n);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString folder = g_dir + QStringLiteral("/drop%1_%2").arg(n).arg(round++);
        QDir().mkpath(folder);
        auto store = StoreOver(folder);
        state.ResumeTiming();
        for (const FolderItem& target : targets) store->CreateItem(target);
        state.PauseTiming();
        if (store->Count() != n) state.SkipWithError("items missing");
        store.reset();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
    SetPerItem(state, n);
}
BENCHMARK(BM_DropFiles)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

class PerItemReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto it = run.counters.find("per_item");
            if (it != run.counters.end()) perItem[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> perItem;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFrameworkFonts();
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    g_dir = dir.path();
    benchmark::Initialize(&argc, argv);
    PerItemReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nTime per item (goal: at 500 within twice that at 50):\n");
    for (const char* name : {"BM_BuildStore", "BM_DropFiles"}) {
        const std::string small = std::string(name) + "/50/real_time";
        const std::string large = std::string(name) + "/500/real_time";
        const auto a = reporter.perItem.find(small), b = reporter.perItem.find(large);
        if (a == reporter.perItem.end() || b == reporter.perItem.end() || a->second <= 0) continue;
        std::printf("%-14s 50: %8.1f us  500: %8.1f us  ratio %.2f\n", name, a->second * 1e6, b->second * 1e6,
                    b->second / a->second);
    }
    return 0;
}
