/*
 * Window fades are driven here by a fake clock and explicit steps, and the window's opacity, its
 * visibility and the registry of running animators are checked after each move. Appearing or
 * disappearing creates an animator that registers itself for its window, and a newer one takes
 * over the entry; ending, cancelling or finishing removes the entry only if it is still the
 * animator's own. The fixture clears this global registry around each test and captures the log,
 * since misuse is reported there. Weak pointers show when an animator is really gone.
 */
#include "foundation/WindowTransparentAnimater.h"
#include "foundation/ZuExWinMng.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "framework/Clock.h"
#include "platform/SystemLog.h"

namespace {
// One step of 8 bits is 1/255, about 0.004, so this allows for rounding but still tells the tested
// opacities apart.
constexpr double kAlphaTolerance = 0.01;  // the window keeps its opacity in 8 bits

class WindowFading : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry is global, so entries from an earlier test would distort the counts. Some
        // tests also need it not to exist yet, because closing without a registry is logged
        // differently.
        ZuExWinMng::Finalize();
        m_previousSink = SystemLog::SetSink(
            [this](int32_t level, const QString& text) { m_lines.emplace_back(level, text); });
    }
    void TearDown() override {
        // Finalize runs while the sink is still installed. The sink captures this fixture, so the
        // previous one must be back before the fixture is destroyed.
        ZuExWinMng::Finalize();
        SystemLog::SetSink(m_previousSink);
    }
    QStringList ZuExWindowLines() const {
        QStringList lines;
        for (const auto& [level, text] : m_lines) {
            // Keeps only errors sent by the window manager, so unrelated log lines cannot break a
            // test that expects silence.
            if (level == 1006 && text.startsWith(QStringLiteral("[err] sender=ZuExWindow,msg="))) lines << text;
        }
        return lines;
    }

    // Fades measure time with this clock, so their progress depends on the test's own advances and
    // not on the speed of the machine.
    ScopedFakeClock m_clock;
    std::vector<std::pair<int32_t, QString>> m_lines;
    SystemLog::Sink m_previousSink;
};
}  // namespace

TEST_F(WindowFading, AppearWindowFadesInFromZero) {
    QWidget window;
    ASSERT_FALSE(window.isVisible());
    ZuExWinMng::AppearWindow(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_NEAR(window.windowOpacity(), 0.0, kAlphaTolerance);
    // A weak pointer, because a shared one held by the test would keep the animator alive and hide
    // whether it goes away at the end. Each temporary lock keeps it alive just for that one call.
    std::weak_ptr<WindowTransparentAnimater> weak = ZuExWinMng::RegisteredAnimator(&window);
    ASSERT_FALSE(weak.expired());
    EXPECT_TRUE(weak.lock()->IsRunning());
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 1);

    m_clock.AdvanceMs(250);
    weak.lock()->Step();
    EXPECT_NEAR(window.windowOpacity(), 0.25, kAlphaTolerance);
    m_clock.AdvanceMs(750);
    // At exactly 1000 ms the window is opaque but the animator still exists, as the next step
    // reaches it through the same weak pointer. It ends only once the time has run past the
    // duration.
    weak.lock()->Step();
    EXPECT_NEAR(window.windowOpacity(), 1.0, kAlphaTolerance);
    // Past the end: finished, deregistered, and with that gone.
    m_clock.AdvanceMs(30);
    weak.lock()->Step();
    EXPECT_NEAR(window.windowOpacity(), 1.0, kAlphaTolerance);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(ZuExWindowLines().isEmpty());
}

TEST_F(WindowFading, DisappearWindowFadesOutAndCloses) {
    QWidget window;
    window.show();
    ZuExWinMng::DisappearWindow(&window);
    EXPECT_NEAR(window.windowOpacity(), 1.0, kAlphaTolerance);
    // Held as a shared pointer this time, so the state of the ended animator can still be read
    // after the registry has let go of it.
    auto animator = ZuExWinMng::RegisteredAnimator(&window);
    ASSERT_TRUE(animator);
    m_clock.AdvanceMs(500);
    animator->Step();
    EXPECT_NEAR(window.windowOpacity(), 0.5, kAlphaTolerance);
    EXPECT_TRUE(window.isVisible());
    m_clock.AdvanceMs(600);
    // 1100 ms have passed, beyond the one-second fade: this step sets the final opacity, closes
    // the window, clears the target and removes the entry.
    animator->Step();
    EXPECT_NEAR(window.windowOpacity(), 0.0, kAlphaTolerance);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(animator->IsRunning());
    EXPECT_TRUE(animator->HasEnded());
    EXPECT_EQ(animator->TargetWindow, nullptr);
    EXPECT_EQ(ZuExWinMng::RegisteredAnimator(&window), nullptr);
    // Stepping an ended animator does nothing.
    animator->Step();
    EXPECT_TRUE(ZuExWindowLines().isEmpty());
}

TEST_F(WindowFading, FadeOutDuringFadeInReplacesIt) {
    QWidget window;
    ZuExWinMng::AppearWindow(&window);
    std::weak_ptr<WindowTransparentAnimater> fadeIn = ZuExWinMng::RegisteredAnimator(&window);
    m_clock.AdvanceMs(300);
    // The running fade-in is replaced, not queued behind, so the window never has two registered
    // fades.
    ZuExWinMng::DisappearWindow(&window);
    auto fadeOut = ZuExWinMng::RegisteredAnimator(&window);
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 1);
    // Nobody else held the fade-in: it went with its registry entry.
    EXPECT_TRUE(fadeIn.expired());
    ASSERT_TRUE(fadeOut);
    EXPECT_TRUE(fadeOut->ShouldCloseWindow);
    m_clock.AdvanceMs(1100);
    // The fade-out counts from its own creation at 300 ms, so the further 1100 ms take it past its
    // end.
    fadeOut->Step();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);
}

TEST_F(WindowFading, OlderAnimatorEndingLeavesTheNewerRegistered) {
    QWidget window;
    window.show();
    // A part that keeps its own animator, like the tool bar's item drag.
    auto older = WindowTransparentAnimater::Create(&window, 0, 1, 1);
    // Creating an animator is enough to register it; no separate call is needed.
    EXPECT_EQ(ZuExWinMng::RegisteredAnimator(&window), older);
    m_clock.AdvanceMs(200);
    ZuExWinMng::DisappearWindow(&window);
    auto newer = ZuExWinMng::RegisteredAnimator(&window);
    ASSERT_NE(newer, older);

    // The older one ends by its time, and another by Cancel: neither removes the newer entry.
    m_clock.AdvanceMs(900);
    // The older fade is now 1100 ms old and ends, while the newer one, started 200 ms later, is at
    // 900 ms and still running.
    older->Step();
    EXPECT_TRUE(older->HasEnded());
    EXPECT_EQ(ZuExWinMng::RegisteredAnimator(&window), newer);
    auto third = WindowTransparentAnimater::Create(&window, 0.2f, 0.8f, 1);
    auto newest = ZuExWinMng::RegisteredAnimator(&window);
    EXPECT_EQ(newest, third);
    // By now the entry belongs to the third animator, so cancelling this one must leave it in
    // place.
    newer->Cancel();
    EXPECT_TRUE(newer->HasEnded());
    EXPECT_EQ(ZuExWinMng::RegisteredAnimator(&window), third);
    EXPECT_TRUE(ZuExWindowLines().isEmpty());

    // Cancel restores the start alpha and deregisters.
    m_clock.AdvanceMs(500);
    third->Step();
    // Halfway through a ramp from 0.2 to 0.8 the opacity is 0.2 + 0.6 * 0.5 = 0.5.
    EXPECT_NEAR(window.windowOpacity(), 0.5, kAlphaTolerance);
    third->Cancel();
    EXPECT_NEAR(window.windowOpacity(), 0.2, kAlphaTolerance);
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);
    // Cancelling gives up the fade without closing the window.
    EXPECT_TRUE(window.isVisible());
}

TEST_F(WindowFading, CloseWithoutOpenAndUnregisteredWindowAreLogged) {
    // Nothing has been registered since SetUp, so even null arguments are reported here. Once the
    // registry exists, the same kind of call is ignored.
    ZuExWinMng::On_WindowTransparentAnimator_Close(nullptr, nullptr);
    EXPECT_EQ(ZuExWindowLines(),
              QStringList({"[err] sender=ZuExWindow,msg=@On_WindowTransAnimator_Close -- "
                           "_Open呼び出しがない状態で_Closeが呼び出されました。不正な処理です"}));

    QWidget registered;
    QWidget other;
    auto animator = WindowTransparentAnimater::Create(&registered, 1, 0, 1);
    m_lines.clear();
    // Null arguments are ignored once the registry exists.
    ZuExWinMng::On_WindowTransparentAnimator_Close(nullptr, &other);
    ZuExWinMng::On_WindowTransparentAnimator_Close(animator, nullptr);
    EXPECT_TRUE(ZuExWindowLines().isEmpty());
    // The animator is real but this window has no entry. The request is logged with the window's
    // ID, and the entry of the other window must survive.
    ZuExWinMng::On_WindowTransparentAnimator_Close(animator, &other);
    const QStringList lines = ZuExWindowLines();
    ASSERT_EQ(lines.size(), 1);
    const QString prefix = QStringLiteral(
        "[err] sender=ZuExWindow,msg=@On_WindowTransAnimator_Close -- 未登録のウインドウ(ID=");
    const QString suffix = QStringLiteral(")の_Closeが要求されました。");
    ASSERT_TRUE(lines[0].startsWith(prefix)) << lines[0].toStdString();
    ASSERT_TRUE(lines[0].endsWith(suffix)) << lines[0].toStdString();
    bool isNumber = false;
    // The ID differs from run to run, so it is cut out from between the fixed texts and only
    // checked to be a nonzero number.
    const quint64 id = lines[0].mid(prefix.size(), lines[0].size() - prefix.size() - suffix.size()).toULongLong(&isNumber);
    EXPECT_TRUE(isNumber);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(ZuExWinMng::RegisteredAnimator(&registered), animator);
}

TEST_F(WindowFading, NullWindowsAndZeroDuration) {
    ZuExWinMng::AppearWindow(nullptr);
    ZuExWinMng::DisappearWindow(nullptr);
    ZuExWinMng::SetWindowAlpha(nullptr, 0.5f);
    // Creating an animator without a window still returns an object, one that never runs,
    // registers nothing and accepts Step and Cancel without effect.
    auto inert = WindowTransparentAnimater::Create(nullptr, 0, 1, 1);
    EXPECT_FALSE(inert->IsRunning());
    inert->Step();
    inert->Cancel();
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);
    // Still no registry: nothing was ever registered.
    ZuExWinMng::On_WindowTransparentAnimator_Close(nullptr, nullptr);
    // The line is logged only while there is no registry, so its presence proves that the null
    // calls above did not create one.
    EXPECT_EQ(ZuExWindowLines().size(), 1);

    QWidget window;
    window.show();
    auto instant = WindowTransparentAnimater::Create(&window, 1, 0.3f, 0);
    // With a duration of 0 the end value is applied and the fade finished before Create returns,
    // so no step is needed and no entry stays behind.
    EXPECT_TRUE(instant->HasEnded());
    EXPECT_NEAR(window.windowOpacity(), 0.3, kAlphaTolerance);
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);
}

TEST_F(WindowFading, DestroyedWindowEndsItsFade) {
    auto window = std::make_unique<QWidget>();
    ZuExWinMng::AppearWindow(window.get());
    std::weak_ptr<WindowTransparentAnimater> weak = ZuExWinMng::RegisteredAnimator(window.get());
    window.reset();
    // The entry goes as soon as the window is destroyed, but the animator lives on until its next
    // step, which finds no window and lets it go.
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);
    ASSERT_FALSE(weak.expired());
    m_clock.AdvanceMs(100);
    weak.lock()->Step();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(ZuExWindowLines().isEmpty());
}

TEST_F(WindowFading, TimerDrivenFadeEndsAndGoes) {
    QWidget window;
    window.show();
    ZuExWinMng::DisappearWindow(&window);
    // A raw pointer on purpose of the check: a shared one would keep the animator from being
    // deleted, and the spy would wait in vain.
    WindowTransparentAnimater* animator = ZuExWinMng::RegisteredAnimator(&window).get();
    ASSERT_NE(animator, nullptr);
    QSignalSpy gone(animator, &QObject::destroyed);
    // Time is up: the next timer step finishes the fade, and the animator is deleted after it.
    m_clock.AdvanceMs(1500);
    // Waiting runs the event loop, which the animator's timer needs. The fake clock is already
    // past the end, so the 2000 ms of real time are only an upper limit.
    ASSERT_TRUE(gone.wait(2000));
    EXPECT_FALSE(window.isVisible());
    EXPECT_NEAR(window.windowOpacity(), 0.0, kAlphaTolerance);
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);
}

TEST_F(WindowFading, FinalizeDropsEveryFade) {
    QWidget a;
    QWidget b;
    ZuExWinMng::AppearWindow(&a);
    ZuExWinMng::AppearWindow(&b);
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 2);
    std::weak_ptr<WindowTransparentAnimater> weak = ZuExWinMng::RegisteredAnimator(&a);
    ZuExWinMng::Finalize();
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);
    // No shared owner is left once the registry is dropped, so the unfinished fade is destroyed
    // along with it.
    EXPECT_TRUE(weak.expired());
}

TEST_F(WindowFading, FinishJumpsToTheEndAndClosesWhenAsked) {
    struct Case {
        const char* name;
        bool close;
    };
    for (const Case c : {Case{"keep", false}, Case{"close", true}}) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.show();
        // The tool bar's drag window takes a value at once: Finish right after making it.
        auto animator = WindowTransparentAnimater::Create(&window, 1, 0.25f, 1, c.close);
        EXPECT_NEAR(window.windowOpacity(), 1.0, kAlphaTolerance);
        animator->Finish();
        // The clock has not moved since creation, so this value comes from Finish alone and not
        // from elapsed time.
        EXPECT_NEAR(window.windowOpacity(), 0.25, kAlphaTolerance);
        EXPECT_EQ(window.isVisible(), !c.close);
        EXPECT_TRUE(animator->HasEnded());
        EXPECT_FALSE(animator->IsRunning());
        EXPECT_EQ(animator->TargetWindow, nullptr);
        EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);
        // An ended animator neither finishes nor cancels again.
        window.setWindowOpacity(0.9);
        animator->Finish();
        animator->Cancel();
        EXPECT_NEAR(window.windowOpacity(), 0.9, kAlphaTolerance);
    }
    // Equal ends hold the value for the whole ramp, then finish as usual.
    QWidget window;
    window.show();
    auto held = WindowTransparentAnimater::Create(&window, 0.4f, 0.4f, 1);
    m_clock.AdvanceMs(600);
    held->Step();
    EXPECT_NEAR(window.windowOpacity(), 0.4, kAlphaTolerance);
    // Equal ends are no shortcut: at 600 ms the fade still counts as running, and it ends only
    // after the full second has passed.
    EXPECT_FALSE(held->HasEnded());
    m_clock.AdvanceMs(500);
    held->Step();
    EXPECT_TRUE(held->HasEnded());
    EXPECT_TRUE(ZuExWindowLines().isEmpty());
}
