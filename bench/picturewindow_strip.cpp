// The picture window's tab strip with 30 tabs (626 wide, as the window is laid out, and 1600
// wide), among three windows of 30 tabs each in the registry: one animation tick (the tabs'
// lefts written and the whole strip picture rebuilt from the registry and the tabs' pictures).
// Slides run on a fake clock, ten ticks each, after a selection change; 40 slides per width.
// Target: a tick within 4 ms (the verdict is on the medians; the longest ticks are printed too).
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <cstdio>
#include <memory>
#include <vector>

#include "BenchTargets.h"
#include "framework/Clock.h"
#include "framework/Fonts.h"
#include "model/ProjectPictures.h"
#include "picturewindow/PVTDB.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPanelTimers.h"

namespace {

constexpr int kTabs = 30;
constexpr int kStrips = 3;
constexpr int kSlides = 40;
constexpr int kTicksPerSlide = 10;
constexpr double kTargetMs = 4.0;

PicturePtr Photo(int salt) {
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(salt * 37 % 360, 180, 200));
    return Picture::FromQImage(image);
}

bool Measure(int width, FakeClock& clock) {
    std::vector<std::unique_ptr<PVTPanel>> strips;
    for (int s = 0; s < kStrips; ++s) {
        strips.push_back(std::make_unique<PVTPanel>());
        strips.back()->resize(width, PVTTabDrawer::kTabHeightLarge);
        for (int i = 0; i < kTabs; ++i) strips.back()->AddItem(PVTDB::NewPVTItem(FolderItem(), Photo(s * kTabs + i)));
    }
    PVTPanel& strip = *strips[1];
    PVTPanelTabAnimator& animator = *strip.TabAnimator();
    std::vector<double> ticks;
    std::vector<double> firstTicks;  // the tick after a selection change (two tabs drawn anew)
    QElapsedTimer timer;
    for (int slide = 0; slide < kSlides; ++slide) {
        strip.SelectAtIndex((slide * 7) % kTabs);
        for (int t = 0; t < kTicksPerSlide; ++t) {
            timer.start();
            animator.Event_Action();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (slide > 0) (t == 0 ? firstTicks : ticks).push_back(ms);  // slide 0 warms up
            clock.Advance(PVTPanelTabAnimator::kPeriodMs * 1000);
        }
    }
    double longest = 0;
    for (double ms : ticks) longest = std::max(longest, ms);
    double longestFirst = 0;
    for (double ms : firstTicks) longestFirst = std::max(longestFirst, ms);
    const double median = bench::Median(ticks);
    // The verdict is on the typical tick (median) of both kinds; the longest ticks are printed
    // beside them and, on a busy machine, mostly measure the scheduler.
    const bool met = median <= kTargetMs && bench::Median(firstTicks) <= kTargetMs;
    std::printf("strip %d wide, %d tabs (%d in the registry): tick median %.3f ms, longest %.3f ms over %zu ticks; "
                "first tick after a selection change median %.3f ms, longest %.3f ms (target <= %.1f ms): %s\n",
                width, kTabs, kTabs * kStrips, median, longest, ticks.size(), bench::Median(firstTicks), longestFirst,
                kTargetMs, bench::Verdict(met));
    for (auto& s : strips) s->Event_Close();
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFrameworkFonts();
    ProjectPictures::SetResourcesFolderForTesting(QStringLiteral(TAVRA_SOURCE_DIR "/resources"));
    PVTDB::InitPVTDB();
    FakeClock clock;
    Clock::Install(&clock);
    Measure(626, clock);
    Measure(1600, clock);
    Clock::Install(nullptr);
    PVTDB::ReleasePVTDB();
    return bench::TargetsExitCode();
}
