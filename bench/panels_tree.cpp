// The tree list expanding one row whose item returns 10,000 and 100,000 children (items made
// beforehand: listing a folder is the folder tree's cost, measured with it). One iteration is the
// expansion, the view's layout and one paint of the list, 300 by 600 pixels; then the collapse.
// Counters: the insertions the model reported for the expansion (one: no per-row relayout) and the
// rows shown. Target: rows shown within 60 ms for 10,000.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include "panels/KiriTreeList.h"
#include "panels/KiriTreeListItem.h"

namespace {

class BenchTreeItem : public KiriTreeListItem {
public:
    BenchTreeItem(const QString& text, int children, bool folders) : KiriTreeListItem(text) {
        HasChild = true;
        const QIcon icon = QIcon::fromTheme(folders ? QStringLiteral("folder") : QStringLiteral("text-x-generic"));
        Items.reserve(size_t(children));
        for (int i = 0; i < children; ++i) {
            auto child = std::make_shared<KiriTreeListItem>(QStringLiteral("フォルダ %1").arg(i, 6, 10, QLatin1Char('0')));
            child->HasChild = folders;
            child->Icon = icon;
            Items.push_back(std::move(child));
        }
    }
};

class BenchTreeList : public KiriTreeList {
public:
    void Layout() { executeDelayedItemsLayout(); }
};

void BM_TreeListExpand(benchmark::State& state) {
    const int children = int(state.range(0));
    const bool folders = state.range(1) != 0;
    auto item = std::make_shared<BenchTreeItem>(QStringLiteral("big"), children, folders);
    BenchTreeList list;
    list.resize(300, 600);
    list.AddItem(item);
    list.show();
    QImage canvas(300, 600, QImage::Format_ARGB32_Premultiplied);
    int insertions = 0;
    QObject::connect(list.model(), &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    double collapseMs = 0;
    int32_t shown = 0;
    for (auto _ : state) {
        insertions = 0;
        list.expand(list.TopRow(0));
        list.Layout();
        list.render(&canvas);
        state.PauseTiming();
        shown = list.model()->rowCount(list.TopRow(0));
        QElapsedTimer t;
        t.start();
        list.collapse(list.TopRow(0));
        list.Layout();
        collapseMs += double(t.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
    }
    state.counters["insertions"] = insertions;
    state.counters["rows"] = shown;
    state.counters["collapse_ms"] = collapseMs / double(state.iterations());
}

BENCHMARK(BM_TreeListExpand)
    ->ArgNames({"children", "folders"})
    ->Args({10'000, 1})
    ->Args({100'000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
