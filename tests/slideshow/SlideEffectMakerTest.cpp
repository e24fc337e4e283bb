// The transition driver on the fake clock: the frame follows the time passed, the end tick shows
// the last frame and hands over to the continuation timer, Stop re-arms nothing, and a failing
// frame is logged once.
#include <QImage>

#include <gtest/gtest.h>

#include "framework/Clock.h"
#include "framework/Exceptions.h"
#include "platform/QTEffectSequence.h"
#include "slideshow/SlideEffectMaker.h"
#include "support/LogRows.h"

namespace {

// Stands in for the window: it keeps the frame number of each draw and the last image, so a test
// can tell when the driver drew and what.
class RecordingTarget : public SlideEffectTarget {
public:
    void ShowEffectFrame(const QTEffectSequencePtr& sequence) override {
        // Throws before anything is recorded, so a failed draw leaves the frame list unchanged.
        if (fail) throw RuntimeException(QStringLiteral("drawing failed"));
        frames.push_back(sequence->Frame());
        // A deep copy, so the recorded pixels stay as they were whatever the sequence does with
        // its image afterwards.
        last = sequence->Image().copy();
    }
    std::vector<int32_t> frames;
    QImage last;
    bool fail = false;
};

// A fade from black to white over 1000 frames, so a pure white pixel proves that the last frame
// was drawn.
QTEffectSequencePtr Sequence() {
    QImage a(20, 10, QImage::Format_ARGB32_Premultiplied), b(20, 10, QImage::Format_ARGB32_Premultiplied);
    a.fill(Qt::black);
    b.fill(Qt::white);
    return std::make_shared<QTEffectSequence>(GetQTCrossFadeEffect(), a, b, 1000);
}

// Times in milliseconds that are whole ticks (60 ticks a second): 50 ms is 3 ticks.
constexpr double TicksMs(int ticks) { return ticks * 1000.0 / 60.0; }

}  // namespace

TEST(SlideEffectMakerTest, TheFrameFollowsTheTimePassedAndTheEndHandsOverToTheSlideTimer) {
    ScopedFakeClock clock(10'000'000);
    RecordingTarget target;
    SlideTimer slideTimer;
    // 1000 frames over 120 ticks make a transition of two seconds.
    SlideEffectMaker maker(&target, Sequence(), 1000, 120, &slideTimer);
    EXPECT_TRUE(target.frames.empty());  // nothing at construction
    EXPECT_EQ(maker.Mode(), 2);
    EXPECT_EQ(maker.FCount(), 0);

    // 60 of 120 ticks have passed, so the frame is 1000 * 60 / 120 = 500. The driver still runs
    // and the slide timer is not touched yet.
    clock.AdvanceMs(TicksMs(60));
    maker.Event_Action();
    ASSERT_EQ(target.frames.size(), 1u);
    EXPECT_EQ(target.frames.back(), maker.MaxFCount() / 2);
    EXPECT_EQ(slideTimer.Mode(), 0);

    // This makes 121 ticks, one past the end. The frame must stop at 1000 rather than go beyond
    // it, and the same tick switches the driver off, drops the sequence and sets the slide timer
    // to mode 2.
    clock.AdvanceMs(TicksMs(61));
    maker.Event_Action();
    ASSERT_EQ(target.frames.size(), 2u);
    EXPECT_EQ(target.frames.back(), 1000);
    EXPECT_EQ(QColor(target.last.pixel(5, 5)), QColor(Qt::white));
    EXPECT_EQ(maker.Mode(), 0);
    EXPECT_FALSE(maker.HoldsSequence());
    EXPECT_EQ(slideTimer.Mode(), 2);
}

TEST(SlideEffectMakerTest, AMaximumAboveTheSequenceFramesIsHandedOnAndDrawsTheLast) {
    ScopedFakeClock clock;
    RecordingTarget target;
    // The frame number is scaled by the maker's maximum, not by the sequence's: 2000 * 45 / 90 =
    // 1000 at half time. With no slide timer given, the end is reached without a hand-over.
    SlideEffectMaker maker(&target, Sequence(), 2000, 90, nullptr);
    clock.AdvanceMs(TicksMs(45));
    maker.Event_Action();
    EXPECT_EQ(target.frames.back(), 1000);
    // 135 ticks exceed the 90 of the transition, so the number is held at 2000; the sequence
    // accepts it and draws its white end picture.
    clock.AdvanceMs(TicksMs(90));
    maker.Event_Action();
    EXPECT_EQ(target.frames.back(), 2000);
    EXPECT_EQ(QColor(target.last.pixel(1, 1)), QColor(Qt::white));
    EXPECT_EQ(maker.Mode(), 0);
}

TEST(SlideEffectMakerTest, StopThenATickDrawsNothingAndReArmsNothing) {
    ScopedFakeClock clock;
    RecordingTarget target;
    SlideTimer slideTimer;
    slideTimer.SetPeriod(4000);
    // Mode 1 differs from the 2 that the hand-over sets, so the last check can tell an untouched
    // timer from a re-armed one.
    slideTimer.SetMode(1);
    SlideEffectMaker maker(&target, Sequence(), 1000, 120, &slideTimer);
    clock.AdvanceMs(TicksMs(30));
    maker.Event_Action();
    const size_t drawn = target.frames.size();
    maker.Stop();
    // 230 ticks in all, well past the end at 120: without Stop this tick would draw the last frame
    // and hand over.
    clock.AdvanceMs(TicksMs(200));
    maker.Event_Action();
    EXPECT_EQ(target.frames.size(), drawn);
    EXPECT_EQ(maker.Mode(), 0);
    EXPECT_EQ(slideTimer.Mode(), 1);
}

TEST(SlideEffectMakerTest, AFailingFrameIsLoggedOnceAndStopsTheDriver) {
    ScopedFakeClock clock;
    LogRows log;
    RecordingTarget target;
    target.fail = true;
    SlideTimer slideTimer;
    SlideEffectMaker maker(&target, Sequence(), 1000, 120, &slideTimer);
    // Four steps of 10 ticks reach only 40 of 120, so mode 0 afterwards comes from the failure and
    // not from the normal end. The first tick logs and stops; the other three must add no row, and
    // the slide timer is never started.
    for (int i = 0; i < 4; ++i) {
        clock.AdvanceMs(TicksMs(10));
        maker.Event_Action();
    }
    EXPECT_EQ(log.Rows(QStringLiteral("SliderEffMaler")), QStringList{QStringLiteral("Action")});
    EXPECT_EQ(maker.Mode(), 0);
    EXPECT_EQ(slideTimer.Mode(), 0);
}

TEST(SlideEffectMakerTest, TheSlideTimerFiresByTheClock) {
    ScopedFakeClock clock;
    SlideTimer timer;
    int fired = 0;
    timer.Action = [&] { ++fired; };
    timer.SetPeriod(4000);
    timer.SetMode(1);
    // One millisecond short of the period must not fire; the next one completes it.
    clock.AdvanceMs(3999);
    timer.Poll();
    EXPECT_EQ(fired, 0);
    clock.AdvanceMs(1);
    timer.Poll();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(timer.Mode(), 0);
    // Mode 1 fired once and fell back to 0, while mode 2 stays on and fires each period. The 4000
    // ms set earlier still apply, so three more periods bring the count from 1 to 4.
    timer.SetMode(2);
    for (int i = 0; i < 3; ++i) {
        clock.AdvanceMs(4000);
        timer.Poll();
    }
    EXPECT_EQ(fired, 4);
    EXPECT_EQ(timer.Mode(), 2);
}
