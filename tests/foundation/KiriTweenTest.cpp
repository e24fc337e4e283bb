/*
 * Drives numeric property tweens, and the container that ticks a group of them, on a fake clock,
 * so time moves only through AdvanceMs. StartTween writes the start value at once, and each
 * UpdateValue then writes the value for the elapsed time and returns whether the tween is still
 * running. The container finds or makes tweens by target and property name; its Tick updates them,
 * calls OnUpdate and may stop the container or drop finished tweens. The tests call Tick directly,
 * so no event loop has to run.
 */
#include "foundation/KiriTween.h"
#include "foundation/KiriTweenContainer.h"

#include <QFrame>

#include <gtest/gtest.h>

#include <memory>

#include "AnimTestObjects.h"
#include "foundation/KiriCallback.h"
#include "foundation/LogMng.h"
#include "foundation/WinTavraLog.h"
#include "framework/Clock.h"
#include "framework/Exceptions.h"

namespace {
// Lets a test look at the protected reading of the property.
class OpenTween : public KiriTween {
public:
    using KiriTween::GetValue;
    using KiriTween::KiriTween;
};
}  // namespace

// One curve number and the value expected 250 ms into a 500 ms tween from 0 to 100.
struct CurveCase {
    int32_t type;
    double atHalf;
};

class KiriTweenCurves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(KiriTweenCurves, HalfwayAndEnd) {
    ScopedFakeClock clock;
    TweenTarget target;
    KiriTween tween(&target, QStringLiteral("PhysicalLeft"));
    tween.TweenType = GetParam().type;
    tween.StartTween(0, 100, 500);
    // The start value is already in the property before the first update.
    EXPECT_EQ(target.physicalLeft(), 0);
    EXPECT_TRUE(tween.IsRunning());

    clock.AdvanceMs(250);
    EXPECT_TRUE(tween.UpdateValue());
    EXPECT_DOUBLE_EQ(target.physicalLeft(), GetParam().atHalf);

    // The finishing update returns false but still writes the end value, so a caller that stops on
    // false leaves the property complete.
    clock.AdvanceMs(250);
    EXPECT_FALSE(tween.UpdateValue());
    EXPECT_DOUBLE_EQ(target.physicalLeft(), 100);
    EXPECT_FALSE(tween.IsRunning());
    // Idle again: later updates write nothing.
    const int writes = target.writes;
    clock.AdvanceMs(100);
    EXPECT_FALSE(tween.UpdateValue());
    EXPECT_EQ(target.writes, writes);
}

// Halfway means t = 0.5. Type 1 gives 25, as t * t would (slow start), and type 2 gives 75, as 1 -
// (1 - t) * (1 - t) would (slow end).
INSTANTIATE_TEST_SUITE_P(Cases, KiriTweenCurves,
                         ::testing::Values(CurveCase{0, 50}, CurveCase{1, 25}, CurveCase{2, 75},
                                           // Unknown curve numbers are linear.
                                           CurveCase{7, 50}, CurveCase{-1, 50}));

TEST(KiriTween, LateUpdateEndsAtTheEndValueForEveryCurve) {
    for (int32_t type : {0, 1, 2}) {
        ScopedFakeClock clock;
        TweenTarget target;
        KiriTween tween(&target, QStringLiteral("physicalleft"));
        tween.TweenType = type;
        tween.StartTween(20, -30, 500);
        // 900 ms is 1.8 times the duration. Without a limit the linear curve would overshoot to 20
        // - 50 * 1.8 = -70 instead of ending at -30.
        clock.AdvanceMs(900);
        EXPECT_FALSE(tween.UpdateValue()) << type;
        EXPECT_DOUBLE_EQ(target.physicalLeft(), -30) << type;
    }
}

TEST(KiriTween, StartTweenDurationAndStartValue) {
    ScopedFakeClock clock;
    TweenTarget target;
    KiriTween tween(&target, QStringLiteral("PhysicalLeft"));
    EXPECT_EQ(tween.DurationMiliSec, 300);

    // A duration argument of 0 means keep the present one, so the default of 300 stays.
    tween.StartTween(10, 20, 0);
    EXPECT_EQ(tween.DurationMiliSec, 300);
    EXPECT_EQ(target.physicalLeft(), 10);
    EXPECT_EQ(tween.StartValue, 10);
    EXPECT_EQ(tween.EndValue, 20);

    // A positive duration is stored in the tween. After 100 of 200 ms the value is halfway from 10
    // to 20, which is 15.
    tween.StartTween(10, 20, 200);
    EXPECT_EQ(tween.DurationMiliSec, 200);
    clock.AdvanceMs(100);
    EXPECT_TRUE(tween.UpdateValue());
    EXPECT_DOUBLE_EQ(target.physicalLeft(), 15);

    // A restart while running starts from the present value.
    tween.StartTween(35);
    EXPECT_DOUBLE_EQ(tween.StartValue, 15);
    // The restart keeps the 200 ms duration and counts time afresh, so 100 ms later the value is
    // halfway from 15 to 35, which is 25.
    clock.AdvanceMs(100);
    EXPECT_TRUE(tween.UpdateValue());
    EXPECT_DOUBLE_EQ(target.physicalLeft(), 25);

    // EndTween jumps from 25 to the end value 35 without the clock moving.
    tween.EndTween();
    EXPECT_FALSE(tween.IsRunning());
    EXPECT_DOUBLE_EQ(target.physicalLeft(), 35);
}

TEST(KiriTween, NeverStartedWritesNothing) {
    ScopedFakeClock clock;
    TweenTarget target;
    KiriTween tween(&target, QStringLiteral("PhysicalLeft"));
    // Elapsed time alone must not set an idle tween going, however long it has existed.
    clock.AdvanceMs(1000);
    EXPECT_FALSE(tween.UpdateValue());
    EXPECT_EQ(target.writes, 0);
}

TEST(KiriTween, ZeroOrNegativeDurationFinishesOnFirstUpdate) {
    for (double duration : {0.0, -50.0}) {
        ScopedFakeClock clock;
        TweenTarget target;
        KiriTween tween(&target, QStringLiteral("PhysicalLeft"));
        tween.StartTween(0, 100, 100);
        // The field is set directly because StartTween ignores a 0. With no time elapsed, a plain
        // elapsed / duration would be 0 / 0 here, so a duration of 0 or less has to count as
        // finished.
        tween.DurationMiliSec = duration;
        // Not even a microsecond has passed.
        EXPECT_FALSE(tween.UpdateValue()) << duration;
        EXPECT_EQ(target.physicalLeft(), 100) << duration;
    }
}

TEST(KiriTween, TargetFreedMidTween) {
    ScopedFakeClock clock;
    auto target = std::make_unique<TweenTarget>();
    KiriTween tween(target.get(), QStringLiteral("PhysicalLeft"));
    tween.StartTween(0, 100, 500);
    clock.AdvanceMs(100);
    EXPECT_TRUE(tween.UpdateValue());
    // The tween does not keep its target alive. It goes on by the clock without one: still running
    // at 250 ms, finished at 500, so code waiting for it to end is not left hanging.
    target.reset();
    EXPECT_EQ(tween.GetTarget(), nullptr);
    clock.AdvanceMs(150);
    EXPECT_TRUE(tween.UpdateValue());
    clock.AdvanceMs(250);
    EXPECT_FALSE(tween.UpdateValue());
    EXPECT_FALSE(tween.IsRunning());
}

TEST(KiriTween, ConstructionFailures) {
    TweenTarget target;
    EXPECT_THROW(KiriTween(nullptr, QStringLiteral("PhysicalLeft")), NilObjectException);
    // The property is looked up at construction, so a wrong name fails here and not at the first
    // write.
    EXPECT_THROW(KiriTween(&target, QStringLiteral("PhysicalTop")), KeyNotFoundException);
    KiriTween tween(&target, QStringLiteral("PHYSICALLEFT"));
    // Lookup ignores case, but the name is kept as the caller spelled it.
    EXPECT_EQ(tween.GetPropName(), QStringLiteral("PHYSICALLEFT"));
    EXPECT_EQ(tween.GetTarget(), &target);
}

TEST(KiriTween, PropertyKinds) {
    ScopedFakeClock clock;
    // An inherited int property (QWidget's) takes the converted values.
    QFrame frame;
    // The property is declared as maximumWidth; halfway from 0 to 100 it must hold the integer 50.
    KiriTween width(&frame, QStringLiteral("maximumwidth"));
    width.StartTween(0, 100, 500);
    clock.AdvanceMs(250);
    width.UpdateValue();
    EXPECT_EQ(frame.maximumWidth(), 50);

    // A read-only property: writes are ignored and nothing fails.
    TweenTarget target;
    KiriTween fixed(&target, QStringLiteral("Fixed"));
    fixed.StartTween(0, 100, 500);
    clock.AdvanceMs(250);
    EXPECT_TRUE(fixed.UpdateValue());
    EXPECT_EQ(target.fixed(), 7);

    // A text that is no number reads as 0.
    OpenTween label(&target, QStringLiteral("label"));
    EXPECT_EQ(label.GetValue(), 0);
    target.setLabel(QStringLiteral("12.5"));
    EXPECT_EQ(label.GetValue(), 12.5);

    // Dynamic properties are found too, and keep their type.
    target.setProperty("zoom", 4);
    OpenTween zoom(&target, QStringLiteral("ZOOM"));
    EXPECT_EQ(zoom.GetValue(), 4);
    // The start value 10 is written as an int, because the property held an int before; storing
    // the tween's double directly would change the property's type.
    zoom.StartTween(10, 20, 100);
    EXPECT_EQ(target.property("zoom").metaType().id(), QMetaType::Int);
    EXPECT_EQ(target.property("zoom").toInt(), 10);
    // Once removed it is not made again.
    target.setProperty("zoom", QVariant());
    // EndTween has the end value 20 to write, but QObject::setProperty would create the missing
    // dynamic property again, so the tween must not write once it is gone.
    zoom.EndTween();
    EXPECT_FALSE(target.property("zoom").isValid());
    EXPECT_EQ(zoom.GetValue(), 0);
}

TEST(KiriTweenContainer, TweenForFindsOrMakes) {
    KiriTweenContainer container(50);
    container.DefaultDuration = 800;
    container.DefaultTweenType = 2;
    TweenTarget a;
    TweenTarget b;
    auto first = container.TweenFor(&a, QStringLiteral("PhysicalLeft"));
    EXPECT_EQ(first->DurationMiliSec, 800);
    EXPECT_EQ(first->TweenType, 2);
    // Target and name together identify a tween, with case ignored in the name. The same name on
    // b, or another property of a, gets its own tween.
    EXPECT_EQ(container.TweenFor(&a, QStringLiteral("physicalleft")), first);
    auto second = container.TweenFor(&b, QStringLiteral("PhysicalLeft"));
    EXPECT_NE(second, first);
    auto third = container.TweenFor(&a, QStringLiteral("Width"));
    EXPECT_NE(third, first);
    EXPECT_EQ(container.Count(), 3);

    // Defaults apply only to tweens the container makes.
    container.DefaultDuration = 100;
    EXPECT_EQ(container.TweenFor(&a, QStringLiteral("PhysicalLeft"))->DurationMiliSec, 800);
    // The SetAll calls change the tweens already held and leave the defaults for future ones
    // alone.
    container.SetAllDuration(120);
    container.SetAllTweenType(1);
    for (const auto& t : {first, second, third}) {
        EXPECT_EQ(t->DurationMiliSec, 120);
        EXPECT_EQ(t->TweenType, 1);
    }
    EXPECT_EQ(container.DefaultDuration, 100);
    EXPECT_EQ(container.DefaultTweenType, 2);

    // A failed construction must leave no entry behind, so the count stays at 3.
    EXPECT_THROW(container.TweenFor(&a, QStringLiteral("NoSuch")), KeyNotFoundException);
    EXPECT_EQ(container.Count(), 3);

    // Adding a tween already held makes no duplicate, and removing one twice is harmless.
    container.Add(first);
    EXPECT_EQ(container.Count(), 3);
    container.Remove(first);
    container.Remove(first);
    EXPECT_EQ(container.Count(), 2);
}

TEST(KiriTweenContainer, TweenForNullTargetFindsAnOrphan) {
    KiriTweenContainer container(50);
    // With no orphan to find, a null target falls through to making a new tween, which throws.
    EXPECT_THROW(container.TweenFor(nullptr, QStringLiteral("PhysicalLeft")), NilObjectException);
    auto target = std::make_unique<TweenTarget>();
    auto orphan = container.TweenFor(target.get(), QStringLiteral("PhysicalLeft"));
    target.reset();
    // The freed target now reads as null, so a null lookup with the same property name matches
    // this tween. Width has no orphan and throws again.
    EXPECT_EQ(container.TweenFor(nullptr, QStringLiteral("physicalLEFT")), orphan);
    EXPECT_THROW(container.TweenFor(nullptr, QStringLiteral("Width")), NilObjectException);
    EXPECT_EQ(container.Count(), 1);
}

TEST(KiriTweenContainer, StopsOnTheFinishingTickAndStillCallsBack) {
    ScopedFakeClock clock;
    TweenTarget target;
    CallbackTarget owner;
    KiriTweenContainer container(50);
    EXPECT_FALSE(container.IsRunning());
    container.OnUpdate = std::make_shared<KiriCallback>(&owner, QStringLiteral("ping"));
    container.TweenFor(&target, QStringLiteral("PhysicalLeft"))->StartTween(0, 100, 500);
    container.Start(50);
    EXPECT_TRUE(container.IsRunning());

    clock.AdvanceMs(250);
    container.Tick();
    EXPECT_TRUE(container.IsRunning());
    EXPECT_DOUBLE_EQ(target.physicalLeft(), 50);
    EXPECT_EQ(owner.calls.size(), 1);

    // The last tween ends on this tick. The end value is written, the container stops, and
    // OnUpdate still gets its second call, so the owner also hears of the final value.
    clock.AdvanceMs(250);
    container.Tick();
    EXPECT_FALSE(container.IsRunning());
    EXPECT_DOUBLE_EQ(target.physicalLeft(), 100);
    EXPECT_EQ(owner.calls.size(), 2);

    // A new start resumes the ticks.
    container.TweenFor(&target, QStringLiteral("PhysicalLeft"))->StartTween(0);
    container.Start(50);
    EXPECT_TRUE(container.IsRunning());
    // 600 ms lies past the 500 ms duration kept from the first start, so a single tick finishes
    // the way back from 100 to 0.
    clock.AdvanceMs(600);
    container.Tick();
    EXPECT_FALSE(container.IsRunning());
    EXPECT_DOUBLE_EQ(target.physicalLeft(), 0);
}

TEST(KiriTweenContainer, WithoutStopAfterFinishAllKeepsTicking) {
    ScopedFakeClock clock;
    TweenTarget target;
    KiriTweenContainer container(50);
    container.StopAfterFinishAll = false;
    container.TweenFor(&target, QStringLiteral("PhysicalLeft"))->StartTween(0, 100, 100);
    container.Start(50);
    clock.AdvanceMs(200);
    // The first tick finishes the only tween and the second finds nothing running; neither stops
    // the container. The finished tween also stays in the list, since RemovedFinished was not set.
    container.Tick();
    container.Tick();
    EXPECT_TRUE(container.IsRunning());
    EXPECT_EQ(container.Count(), 1);
    container.Stop();
    EXPECT_FALSE(container.IsRunning());
}

TEST(KiriTweenContainer, RemovedFinishedDropsOnTheFinishingTick) {
    ScopedFakeClock clock;
    TweenTarget a;
    TweenTarget b;
    KiriTweenContainer container(50);
    container.RemovedFinished = true;
    container.TweenFor(&a, QStringLiteral("PhysicalLeft"))->StartTween(0, 10, 200);
    container.TweenFor(&b, QStringLiteral("PhysicalLeft"))->StartTween(0, 10, 500);
    container.Start(50);
    clock.AdvanceMs(100);
    container.Tick();
    EXPECT_EQ(container.Count(), 2);
    // At 200 ms the first tween ends and is dropped on this same tick, while the second, due at
    // 500 ms, keeps the container running.
    clock.AdvanceMs(100);
    container.Tick();
    EXPECT_EQ(container.Count(), 1);
    EXPECT_TRUE(container.IsRunning());
    clock.AdvanceMs(300);
    container.Tick();
    EXPECT_EQ(container.Count(), 0);
    EXPECT_FALSE(container.IsRunning());
}

TEST(KiriTweenContainer, CallbackFailuresAreSwallowed) {
    ScopedFakeClock clock;
    auto owner = std::make_unique<CallbackTarget>();
    KiriTweenContainer container(50);
    // Fail throws from its own body, and after the reset the callback's target is gone. Neither
    // failure may escape from Tick.
    container.OnUpdate = std::make_shared<KiriCallback>(owner.get(), QStringLiteral("Fail"));
    EXPECT_NO_THROW(container.Tick());
    owner.reset();
    EXPECT_NO_THROW(container.Tick());
}

TEST(KiriTweenContainer, StartAndStopLogging) {
    // The log switch and window are shared by the whole process, so the old setting is kept here
    // and put back at the end.
    const bool wasOn = LogMng::LogMng_ShouldShowLog();
    LogMng::SetLogMng_ShouldShowLog(true);
    // Flushing before the rows are cleared keeps lines queued by earlier tests from turning up
    // among this test's rows.
    LogMng::FlushPending();
    WinTavraLog::Take()->ClearRows();
    // Returns the texts (column 2) of the rows whose column 1 is the container's tag, in row
    // order. It flushes first because lines may still be queued, and gives an empty list when
    // there is no log window.
    auto rows = [] {
        LogMng::FlushPending();
        QStringList texts;
        WinTavraLog* log = WinTavraLog::Current();
        for (int i = 0; log && i < log->RowCount(); ++i) {
            if (log->CellText(i, 1) == QStringLiteral("KiriTWC")) texts << log->CellText(i, 2);
        }
        return texts;
    };

    KiriTweenContainer container(40);
    EXPECT_EQ(container.Period(), 40);
    container.Start(50);
    // Starting a running container does nothing: the period stays 50, not 10, and no second line
    // is logged.
    container.Start(10);
    EXPECT_EQ(container.Period(), 50);
    EXPECT_EQ(rows(), QStringList({"Start"}));
    container.Stop();
    // Stop, unlike Start, logs on every call, even when the container is already idle.
    container.Stop();
    EXPECT_EQ(rows(), QStringList({"Start", "Stop", "Stop"}));

    LogMng::SetLogMng_ShouldShowLog(wasOn);
    if (WinTavraLog* log = WinTavraLog::Current()) log->close();
}
