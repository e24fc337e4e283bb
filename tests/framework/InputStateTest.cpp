/*
 * Checks that one shared input state answers for modifiers, mouse, pointer and held keys, whether
 * a test fills it or Qt events do. Constructing a ScopedFakeInputState makes it the object that
 * InputState::Current() returns, on other threads too, and the end of its scope brings the real
 * state back. The real state follows key events sent through the application. Keys can be asked
 * for by Qt key or by Mac key code, and the two numberings have to agree.
 */
#include "framework/InputState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <thread>

namespace {
TEST(InputState, FakeAnswersWhatATestSets) {
    ScopedFakeInputState fake;
    InputState& state = InputState::Current();
    ASSERT_EQ(&state, &fake);
    EXPECT_FALSE(state.CommandKey() || state.OptionKey() || state.ShiftKey() || state.ControlKey());

    // Qt's Control modifier stands for Command and its Meta modifier for Control, the way Qt names
    // them on a Mac.
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool command, option, shift, control;
    } cases[] = {
        {Qt::ControlModifier, true, false, false, false},
        {Qt::AltModifier, false, true, false, false},
        {Qt::ShiftModifier, false, false, true, false},
        {Qt::MetaModifier, false, false, false, true},
        {Qt::ControlModifier | Qt::ShiftModifier, true, false, true, false},
    };
    // SetModifiers replaces the whole set: in the Option row Command is up again without a reset.
    // Codes 55 and 58 follow the modifiers alone, as no row calls SetKeyDown.
    for (const auto& c : cases) {
        fake.SetModifiers(c.modifiers);
        EXPECT_EQ(state.CommandKey(), c.command);
        EXPECT_EQ(state.OptionKey(), c.option);
        EXPECT_EQ(state.ShiftKey(), c.shift);
        EXPECT_EQ(state.ControlKey(), c.control);
        EXPECT_EQ(state.AsyncKeyDown(55), c.command) << "Command by its key code";
        EXPECT_EQ(state.AsyncKeyDown(58), c.option) << "Option by its key code";
    }

    fake.SetMouseButtons(Qt::LeftButton);
    fake.SetPointerPosition(QPoint(120, -40));
    fake.SetKeyDown(Qt::Key_Space, true);
    EXPECT_TRUE(state.MouseDown());
    EXPECT_EQ(state.PointerPosition(), QPoint(120, -40));
    EXPECT_TRUE(state.IsKeyDown(Qt::Key_Space));
    EXPECT_TRUE(state.AsyncKeyDown(49)) << "49 is the space bar";
    EXPECT_FALSE(state.AsyncKeyDown(53));
    fake.SetKeyDown(Qt::Key_Space, false);
    EXPECT_FALSE(state.AsyncKeyDown(49));

    // Another thread reads the same state.
    fake.SetKeyDown(Qt::Key_Escape, true);
    bool seenOnWorker = false;
    // The join comes before the flag is read, so a plain bool is enough here.
    std::thread worker([&seenOnWorker] { seenOnWorker = InputState::Current().AsyncKeyDown(53); });
    worker.join();
    EXPECT_TRUE(seenOnWorker);

    fake.Reset();
    EXPECT_FALSE(state.MouseDown());
    EXPECT_FALSE(state.IsKeyDown(Qt::Key_Escape));
    EXPECT_EQ(state.Modifiers(), Qt::NoModifier);
}

TEST(InputState, MacKeyCodesMapToQtKeys) {
    const struct {
        int mac;
        int qt;
    } cases[] = {{49, Qt::Key_Space}, {53, Qt::Key_Escape}, {36, Qt::Key_Return}, {0, Qt::Key_A},
                 {123, Qt::Key_Left}, {126, Qt::Key_Up},     {29, Qt::Key_0},      {1000, 0}};
    // Code 0 is a real key (A), so an unknown code such as 1000 shows only in the result, which is
    // then 0.
    for (const auto& c : cases) EXPECT_EQ(InputState::QtKeyOfMacKeyCode(c.mac), c.qt) << c.mac;
}

TEST(InputState, RealStateFollowsKeyEventsAndComesBackAfterAFake) {
    {
        ScopedFakeInputState fake;
        EXPECT_EQ(&InputState::Current(), &fake);
    }
    InputState& real = InputState::Current();
    EXPECT_EQ(dynamic_cast<FakeInputState*>(&real), nullptr) << "the real state is back";
    EXPECT_FALSE(real.IsKeyDown(Qt::Key_Space));  // installs the event filter

    QWidget target;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // sendEvent delivers before it returns, so the state can be asked on the next line without
    // running an event loop.
    QCoreApplication::sendEvent(&target, &press);
    EXPECT_TRUE(real.IsKeyDown(Qt::Key_Space));
    EXPECT_TRUE(real.AsyncKeyDown(49));
    bool seenOnWorker = false;
    std::thread worker([&seenOnWorker] { seenOnWorker = InputState::Current().IsKeyDown(Qt::Key_Space); });
    worker.join();
    EXPECT_TRUE(seenOnWorker);

    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QCoreApplication::sendEvent(&target, &repeatRelease);
    EXPECT_TRUE(real.IsKeyDown(Qt::Key_Space)) << "an auto-repeat release leaves the key held";

    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(&target, &release);
    EXPECT_FALSE(real.IsKeyDown(Qt::Key_Space));

    QKeyEvent pressA(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&target, &pressA);
    EXPECT_TRUE(real.IsKeyDown(Qt::Key_A));
    // No release of A is ever sent, so only the deactivation can clear it.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(real.IsKeyDown(Qt::Key_A)) << "leaving the application forgets held keys";
}
}  // namespace
