// The key probe at launch and the end of the desktop session.
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

#include "platform/KeyMapProbe.h"
#include "platform/SessionQuit.h"
#include "support/QtWaits.h"

namespace {

// Turns a flat keysym table into key codes, then key codes into bits of the pressed-key map.
// Neither step needs an X server, so this test runs on every platform.
TEST(KeyMapProbeTest, KeyCodesAreFoundInTheMappingAndTheirBitsRead) {
    // Two keysyms per key code from key code 8: the space keysym at key code 10 (its first column)
    // and at key code 12 (its second).
    const uint32_t keysyms[] = {0x61, 0x41, 0x62, 0x42, 0x20, 0, 0x63, 0x43, 0xff0d, 0x20};
    // The table has ten entries. Index 4 gives 8 + 4 / 2 = 10 and index 9 gives 8 + 9 / 2 = 12, so
    // a match in either column counts and the codes come back in ascending order.
    EXPECT_EQ(KeyMapProbe::KeyCodesOf(0x20, keysyms, 10, 2, 8), (QList<uint8_t>{10, 12}));
    EXPECT_EQ(KeyMapProbe::KeyCodesOf(0x7a, keysyms, 10, 2, 8), QList<uint8_t>());
    // A null table and a width of zero keysyms per key code both answer with an empty list; with a
    // width of zero no index could be turned into a key code.
    EXPECT_EQ(KeyMapProbe::KeyCodesOf(0x20, nullptr, 10, 2, 8), QList<uint8_t>());
    EXPECT_EQ(KeyMapProbe::KeyCodesOf(0x20, keysyms, 10, 0, 8), QList<uint8_t>());

    struct Case {
        const char* name;
        std::vector<uint8_t> down;
        QList<uint8_t> asked;
        bool answer;
    };
    // Codes 0 and 255 are the two ends of the map. The neighbours 64 and 66 share a byte with 65,
    // so a check of the whole byte instead of the one bit would fail that case.
    const Case cases[] = {
        {"nothing down", {}, {65}, false},
        {"the key down", {65}, {65}, true},
        {"a neighbour down", {64, 66}, {65}, false},
        {"second code down", {255}, {65, 255}, true},
        {"first code", {0}, {0}, true},
        {"no codes", {65}, {}, false},
    };
    for (const Case& c : cases) {
        KeyMapProbe::KeyBits bits {};
        // One bit per key code, eight to a byte, lowest bit first: code 65 is bit 1 of byte 8, and
        // 255 is bit 7 of byte 31.
        for (const uint8_t code : c.down) bits[code / 8] |= uint8_t(1u << (code % 8));
        EXPECT_EQ(KeyMapProbe::AnyDown(bits, c.asked), c.answer) << c.name;
    }
}

TEST(KeyMapProbeTest, WithoutAnXServerNoKeyIsDown) {
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) GTEST_SKIP() << "an X server is there";
    EXPECT_FALSE(KeyMapProbe::Readable());
    // Asking ahead must be harmless with no server to ask, and the readings after it still answer
    // false.
    KeyMapProbe::AskAhead();
    EXPECT_FALSE(KeyMapProbe::SpaceBarDown());
    EXPECT_FALSE(KeyMapProbe::OptionKeyDown());
    KeyMapProbe::ForgetAhead();
}

// xdotool pressing or releasing a key on the X server; 0 when it did.
int Xdotool(const char* action, const char* key) {
    // Blocks until xdotool has ended, so the key event has been sent before the next reading. A
    // program that can't be started or crashes gives a negative result, which the callers' checks
    // for 0 also catch.
    return QProcess::execute(QStringLiteral("xdotool"), {QString::fromLatin1(action), QString::fromLatin1(key)});
}

// The tests below run under an X server only (xvfb-run with QT_QPA_PLATFORM=xcb); xdotool holds
// the keys.
bool CanHoldKeys() {
    return QGuiApplication::platformName() == QStringLiteral("xcb") &&
           !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

TEST(KeyMapProbeTest, ReadsTheXServersKeyMap) {
    if (!CanHoldKeys()) GTEST_SKIP() << "needs an X server and xdotool";
    ASSERT_TRUE(KeyMapProbe::Readable());
    struct Case {
        const char* key;
        // A plain function pointer, so the loop can both call the reading and compare it to pick
        // the opposite one.
        bool (*reading)();
    };
    const Case cases[] = {{"space", KeyMapProbe::SpaceBarDown},
                          {"Alt_L", KeyMapProbe::OptionKeyDown},
                          {"Alt_R", KeyMapProbe::OptionKeyDown}};
    for (const Case& c : cases) {
        EXPECT_FALSE(c.reading()) << c.key;
        ASSERT_EQ(Xdotool("keydown", c.key), 0) << c.key;
        // Both readings are stored and the key released before either is judged, so a wrong answer
        // doesn't leave the key held for the cases that follow.
        const bool down = c.reading();
        const bool otherDown = c.reading == KeyMapProbe::SpaceBarDown ? KeyMapProbe::OptionKeyDown() : KeyMapProbe::SpaceBarDown();
        ASSERT_EQ(Xdotool("keyup", c.key), 0) << c.key;
        EXPECT_TRUE(down) << c.key << " held before any window of ours";
        EXPECT_FALSE(otherDown) << c.key << " is not the other key";
        EXPECT_FALSE(c.reading()) << c.key;
    }
}

TEST(KeyMapProbeTest, AnswersAskedAheadAreForTheirMomentUntilForgotten) {
    if (!CanHoldKeys()) GTEST_SKIP() << "needs an X server and xdotool";
    // Asked while the space bar is up and read after it went down: a live reading would say true,
    // the kept answer says false. That difference is what the test relies on.
    KeyMapProbe::AskAhead();
    ASSERT_EQ(Xdotool("keydown", "space"), 0);
    const bool first = KeyMapProbe::SpaceBarDown();
    // Read twice, because an answer used up by its first reading would let the second one see the
    // held key.
    const bool second = KeyMapProbe::SpaceBarDown();
    const bool option = KeyMapProbe::OptionKeyDown();
    KeyMapProbe::ForgetAhead();
    const bool now = KeyMapProbe::SpaceBarDown();
    // Asked again while the key is held: the later question replaces the earlier one.
    KeyMapProbe::AskAhead();
    KeyMapProbe::AskAhead();
    const bool askedWhileHeld = KeyMapProbe::SpaceBarDown();
    // Forgotten before the key goes up; a kept answer of true would otherwise still be given by
    // the reading made after the release.
    KeyMapProbe::ForgetAhead();
    ASSERT_EQ(Xdotool("keyup", "space"), 0);
    EXPECT_FALSE(first) << "asked before the key went down";
    EXPECT_FALSE(second) << "every reading answers for that moment";
    EXPECT_FALSE(option);
    EXPECT_TRUE(now) << "forgotten: the server is asked again";
    EXPECT_TRUE(askedWhileHeld);
    EXPECT_FALSE(KeyMapProbe::SpaceBarDown());
    // Asked ahead and forgotten before any reading: the answers are dropped, later readings ask.
    KeyMapProbe::AskAhead();
    KeyMapProbe::ForgetAhead();
    EXPECT_FALSE(KeyMapProbe::SpaceBarDown());
}

TEST(SessionQuitTest, ACancelledQuitCancelsTheLogoutOnlyWhenTheUserWasAsked) {
    using SessionQuit::SessionAnswer;
    // All four combinations. Going by the test's name, the first argument is whether the quit went
    // ahead and the second whether the user could be asked; only a refusal with a question allowed
    // holds up the logout.
    EXPECT_EQ(SessionQuit::AnswerFor(true, true), SessionAnswer::Release);
    EXPECT_EQ(SessionQuit::AnswerFor(true, false), SessionAnswer::Release);
    EXPECT_EQ(SessionQuit::AnswerFor(false, true), SessionAnswer::CancelLogout);
    EXPECT_EQ(SessionQuit::AnswerFor(false, false), SessionAnswer::Release);
}

// Does nothing, so a SIGTERM it catches leaves the process running; its address is what the last
// check compares.
void countingHandler(int) {}

TEST(SessionQuitTest, TermSignalRunsTheQuitRequestWithoutQuestions) {
    // Installed before SessionQuit's own handler, so there is a known earlier handler to return
    // to. What the process had before is kept in `before`.
    struct sigaction mine {};
    mine.sa_handler = countingHandler;
    sigemptyset(&mine.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGTERM, &mine, &before), 0);

    // Shared with the callback, which holds its own reference, so the vector stays valid for as
    // long as the callback is kept.
    auto calls = std::make_shared<std::vector<bool>>();
    SessionQuit::Install(qobject_cast<QGuiApplication*>(QCoreApplication::instance()), [calls](bool mayInteract) {
        calls->push_back(mayInteract);
        return true;
    });
    ASSERT_EQ(::raise(SIGTERM), 0);
    // The request is waited for rather than expected as soon as raise returns, since it may need
    // the event loop to run.
    QTRY_COMPARE(calls->size(), size_t(1));
    EXPECT_FALSE(calls->front()) << "a signal allows no question";
    struct sigaction now {};
    // A null new action only reads the current handling and changes nothing.
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "a second SIGTERM is not caught";
    // Put a handler back for the rest of the test: this process must not end by it.
    ASSERT_EQ(::sigaction(SIGTERM, &mine, nullptr), 0);
    SessionQuit::Uninstall();

    struct sigaction after {};
    // One call puts the process's first handling back and hands over what was installed until
    // then.
    ASSERT_EQ(::sigaction(SIGTERM, &before, &after), 0);
    EXPECT_EQ(after.sa_handler, &countingHandler) << "the earlier handling is back";
    // Gives a late or repeated request the chance to run, so the count of one also holds after
    // uninstalling.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls->size(), size_t(1));
}

}  // namespace
