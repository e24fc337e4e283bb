// The folder window's styled tab bar, 1920 pixels wide, with the standard theme: one _Paint with
// 1, 10 and 30 tabs, and one hover move over the tabs (which repaints). Time per iteration is
// microseconds per paint; the counter gives the bar-sized pictures made after the first paint
// (the back buffer is reused).
// Target: under 1 ms per paint with 30 tabs; no bar-sized picture after the first paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include "controls/FolderViewerTabBar.h"
#include "controls/KiriTabItem.h"
#include "framework/Fonts.h"
#include "style/TavraStyleMng.h"
#include "style/TavraThemeMng.h"

namespace {

void useStandardTheme() {
    static bool done = false;
    if (done) return;
    done = true;
    TavraStyleMng::SetThemeRoots([] {
        return std::vector<FolderItem>{FolderItem(QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary/Theme"))};
    });
    TavraStyleMng::ResetForTesting();
    TavraThemeMng::ResetForTesting();
    TavraThemeMng::InitTavraThemeMng(nullptr);
}

struct TabBarBench {
    QWidget window;
    FolderViewerTabBar* bar;
    explicit TabBarBench(int tabs) {
        useStandardTheme();
        window.resize(1920, 60);
        bar = new FolderViewerTabBar(&window);
        bar->setGeometry(0, 0, 1920, 23);
        bar->Event_Open();
        while (bar->TabCount() < tabs) bar->InsertNewTab(false, -1);
        int i = 0;
        for (KiriTabItem* t : bar->GetTabArr()) t->Title = QStringLiteral("フォルダ %1").arg(++i);
        bar->Paint();
        bar->SettleTabs();
    }
};

void BM_TabBarPaint(benchmark::State& state) {
    TabBarBench b(int(state.range(0)));
    const int64_t madeBefore = b.bar->BarPicturesMade();
    for (auto _ : state) b.bar->_Paint();
    state.counters["bar_pictures_after_first"] = double(b.bar->BarPicturesMade() - madeBefore);
}

void BM_TabBarHoverMove(benchmark::State& state) {
    TabBarBench b(int(state.range(0)));
    const int64_t madeBefore = b.bar->BarPicturesMade();
    const auto tabs = b.bar->GetTabArr();
    size_t i = 0;
    for (auto _ : state) {
        KiriTabItem* t = tabs[i++ % tabs.size()];
        b.bar->Event_MouseMove(t->Left + 8, 10);  // over its close box
    }
    state.counters["bar_pictures_after_first"] = double(b.bar->BarPicturesMade() - madeBefore);
}

}  // namespace

BENCHMARK(BM_TabBarPaint)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TabBarHoverMove)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFrameworkFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
