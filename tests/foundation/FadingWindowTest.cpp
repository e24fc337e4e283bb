// The fading window on the fake clock: fades on every show from hidden, plain shows, vetoed and
// quitting closes, the Open and Close hooks, and the modal shows.
#include "foundation/FadingWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "foundation/WindowTransparentAnimater.h"
#include "foundation/ZuExWinMng.h"
#include "framework/Clock.h"

namespace {
constexpr double kFadeAlphaTolerance = 0.01;

class CountingFadingWindow : public FadingWindow {
public:
    int opens = 0;
    int closes = 0;
    int cancelAsks = 0;
    bool veto = false;

protected:
    void Event_Open() override { ++opens; }
    bool Event_CancelClose() override {
        ++cancelAsks;
        return veto;
    }
    void Event_Close() override { ++closes; }
};

class FadingWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ZuExWinMng::Finalize(); }
    void TearDown() override {
        FadingWindow::SetAppQuitting(false);
        ZuExWinMng::Finalize();
    }
    // Runs the registered fade of the window to its end (and a little past).
    void RunFade(QWidget* w) {
        auto animator = ZuExWinMng::RegisteredAnimator(w);
        ASSERT_TRUE(animator);
        m_clock.AdvanceMs(1100);
        animator->Step();
    }

    ScopedFakeClock m_clock;
};

TEST_F(FadingWindowTest, EveryShowFromHiddenFadesInAndShownWindowsDoNot) {
    CountingFadingWindow window;
    EXPECT_FALSE(window.IsShownForFade());
    window.Show();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsShownForFade());
    EXPECT_NEAR(window.windowOpacity(), 0.0, kFadeAlphaTolerance);
    EXPECT_EQ(window.opens, 1);
    auto fadeIn = ZuExWinMng::RegisteredAnimator(&window);
    ASSERT_TRUE(fadeIn);
    EXPECT_FALSE(fadeIn->ShouldCloseWindow);
    m_clock.AdvanceMs(500);
    fadeIn->Step();
    EXPECT_NEAR(window.windowOpacity(), 0.5, kFadeAlphaTolerance);
    RunFade(&window);
    EXPECT_NEAR(window.windowOpacity(), 1.0, kFadeAlphaTolerance);
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);

    // On a shown window: no second fade, whichever way it is shown.
    window.Show();
    window.show();
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);
    EXPECT_NEAR(window.windowOpacity(), 1.0, kFadeAlphaTolerance);

    // Hidden and shown again (both spellings): a fresh fade each time, the opening told once.
    struct Round {
        std::function<void()> hide;
        std::function<void()> show;
    };
    const Round rounds[] = {
        {[&] { window.Hide(); }, [&] { window.Show(); }},
        {[&] { window.hide(); }, [&] { window.show(); }},
    };
    for (const Round& r : rounds) {
        r.hide();
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.IsShownForFade());
        // Hiding leaves the opacity alone.
        EXPECT_NEAR(window.windowOpacity(), 1.0, kFadeAlphaTolerance);
        r.show();
        EXPECT_TRUE(window.isVisible());
        EXPECT_NEAR(window.windowOpacity(), 0.0, kFadeAlphaTolerance);
        RunFade(&window);
        EXPECT_NEAR(window.windowOpacity(), 1.0, kFadeAlphaTolerance);
    }
    EXPECT_EQ(window.opens, 1);
    EXPECT_EQ(window.closes, 0);
}

TEST_F(FadingWindowTest, CloseFadesOutThenClosesAndHiddenWindowsCloseAtOnce) {
    CountingFadingWindow window;
    window.Show();
    RunFade(&window);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.HasClosed());
    EXPECT_FALSE(window.IsShownForFade());
    auto fadeOut = ZuExWinMng::RegisteredAnimator(&window);
    ASSERT_TRUE(fadeOut);
    EXPECT_TRUE(fadeOut->ShouldCloseWindow);
    m_clock.AdvanceMs(500);
    fadeOut->Step();
    EXPECT_NEAR(window.windowOpacity(), 0.5, kFadeAlphaTolerance);
    RunFade(&window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.HasClosed());
    EXPECT_EQ(window.closes, 1);
    EXPECT_EQ(window.cancelAsks, 2);

    CountingFadingWindow hidden;
    EXPECT_TRUE(hidden.close());
    EXPECT_TRUE(hidden.HasClosed());
    EXPECT_EQ(hidden.closes, 1);
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);
}

TEST_F(FadingWindowTest, ShowDuringTheFadeOutFadesInInstead) {
    CountingFadingWindow window;
    window.Show();
    RunFade(&window);
    window.close();
    m_clock.AdvanceMs(400);
    ZuExWinMng::RegisteredAnimator(&window)->Step();
    window.Show();
    auto fadeIn = ZuExWinMng::RegisteredAnimator(&window);
    ASSERT_TRUE(fadeIn);
    EXPECT_FALSE(fadeIn->ShouldCloseWindow);
    RunFade(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.HasClosed());
    EXPECT_NEAR(window.windowOpacity(), 1.0, kFadeAlphaTolerance);
}

TEST_F(FadingWindowTest, VetoedClosesKeepTheWindow) {
    CountingFadingWindow window;
    window.Show();
    RunFade(&window);
    window.veto = true;
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsShownForFade());
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);

    // Refused at the close that ends a fade-out: open at alpha 0, no longer shown, and the next
    // Show fades in again.
    window.veto = false;
    window.close();
    window.veto = true;
    RunFade(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.HasClosed());
    EXPECT_FALSE(window.IsShownForFade());
    EXPECT_NEAR(window.windowOpacity(), 0.0, kFadeAlphaTolerance);
    window.Show();
    EXPECT_TRUE(ZuExWinMng::RegisteredAnimator(&window));
    RunFade(&window);
    EXPECT_NEAR(window.windowOpacity(), 1.0, kFadeAlphaTolerance);
    EXPECT_EQ(window.closes, 0);
}

// Stands in for the application's handling of a quit request: it closes the window itself and
// takes the request, so the test's event loops keep running.
class FadingQuitHandler : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Quit || watched != QCoreApplication::instance()) return false;
        quittingSeen = FadingWindow::IsAppQuitting();
        if (target) target->close();
        return true;
    }
    QWidget* target = nullptr;
    bool quittingSeen = false;
};

// A shown window closed while the program quits goes at once: with the flag the shell sets, and
// while a quit request to the application object is handled (Qt closes every window then and
// cancels the quit when one stays visible, as a fading one would).
TEST_F(FadingWindowTest, CloseWhileQuittingIsImmediate) {
    {
        CountingFadingWindow window;
        window.Show();
        RunFade(&window);
        FadingWindow::SetAppQuitting(true);
        EXPECT_TRUE(FadingWindow::IsAppQuitting());
        EXPECT_TRUE(window.close());
        EXPECT_FALSE(window.isVisible());
        EXPECT_TRUE(window.HasClosed());
        EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);
        FadingWindow::SetAppQuitting(false);
    }
    FadingQuitHandler handler;
    QCoreApplication::instance()->installEventFilter(&handler);
    // Made after the handler: the window's quit watch still comes first.
    auto window = std::make_unique<CountingFadingWindow>();
    handler.target = window.get();
    window->Show();
    RunFade(window.get());
    EXPECT_FALSE(FadingWindow::IsAppQuitting());
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    QCoreApplication::instance()->removeEventFilter(&handler);
    EXPECT_TRUE(handler.quittingSeen);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->HasClosed());
    EXPECT_EQ(window->closes, 1);
    EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);
    // The request is over once the event loop turns.
    QEventLoop settle;
    QTimer::singleShot(5, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_FALSE(FadingWindow::IsAppQuitting());
}

TEST_F(FadingWindowTest, ModalShowsDoNotFadeAndReturnWhenHidden) {
    QWidget owner;
    owner.show();
    struct Seen {
        bool visible = false;
        bool waiting = false;
        Qt::WindowModality modality = Qt::NonModal;
        QWidget* parent = nullptr;
        double opacity = -1;
    };
    struct Case {
        const char* name;
        bool withParent;
        Qt::WindowModality modality;
    };
    const Case cases[] = {{"ShowModal", false, Qt::ApplicationModal}, {"ShowModalWinIn", true, Qt::WindowModal}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingFadingWindow window;
        window.setWindowOpacity(0.6);
        Seen seen;
        QTimer::singleShot(0, &window, [&] {
            seen = {window.isVisible(), window.IsInModalShow(), window.windowModality(), window.parentWidget(),
                    window.windowOpacity()};
            window.Hide();
        });
        if (c.withParent) {
            window.ShowModalWinIn(&owner);
        } else {
            window.ShowModal();
        }
        EXPECT_TRUE(seen.visible);
        EXPECT_TRUE(seen.waiting);
        EXPECT_EQ(seen.modality, c.modality);
        EXPECT_EQ(seen.parent, c.withParent ? &owner : nullptr);
        EXPECT_NEAR(seen.opacity, 0.6, kFadeAlphaTolerance);
        EXPECT_EQ(ZuExWinMng::RegisteredCount(), 0);
        // Back as it was: hidden, not modal, its own window again.
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.IsInModalShow());
        EXPECT_EQ(window.windowModality(), Qt::NonModal);
        EXPECT_EQ(window.parentWidget(), nullptr);
        EXPECT_TRUE(window.isWindow());
        EXPECT_EQ(window.opens, 1);
    }
}

}  // namespace
