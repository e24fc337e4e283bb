/*
 * Checks what an exception carries from the throw to the handler (message, type name, captured
 * stack) and how foreign exceptions are turned into RuntimeException; a last test covers the
 * replaceable clock. Two helpers outside the tests exist to put known function names on the stack,
 * and the stack tests search the captured text for those names. The clock test reads the real
 * clock, swaps in a fake one for a scope, and reads the real one again afterwards.
 */
#include "framework/Clock.h"
#include "framework/Exceptions.h"

#include <gtest/gtest.h>

#include <stdexcept>

// Must not be inlined, since the first test looks for this name in the stack; inlined, it would
// have no frame of its own.
[[gnu::noinline]] void raiseNilObjectFromHere() { throw NilObjectException(QStringLiteral("nil の参照")); }

namespace {
// A function the loader knows no name of (local to this file, exported by no executable).
volatile int g_framesLeft = 0;
// Calls itself until depth is 0 and captures there, so a start at depth n leaves n + 1 frames of
// this function on the stack.
[[gnu::noinline]] QStringList captureInsideAnUnexportedFunction(int depth) {
    QStringList stack = depth > 0 ? captureInsideAnUnexportedFunction(depth - 1) : CaptureStack();
    g_framesLeft = g_framesLeft + 1;  // work after the call: each level keeps its own frame
    return stack;
}
}  // namespace

namespace {

TEST(Exceptions, CarryMessageTypeNameAndStack) {
    try {
        raiseNilObjectFromHere();
        FAIL() << "no exception";
    } catch (const RuntimeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("nil の参照"));
        EXPECT_STREQ(e.what(), "nil の参照");
        EXPECT_EQ(e.TypeName(), QStringLiteral("NilObjectException"));
        ASSERT_FALSE(e.Stack().isEmpty());
        EXPECT_TRUE(e.Stack().join('\n').contains(QStringLiteral("raiseNilObjectFromHere")))
            << e.Stack().join('\n').toStdString();
    }
}

// The program's own functions are named in a captured stack, demangled, with their arguments,
// those local to a file too; the loader's own frames keep its answer.
TEST(Exceptions, CapturedStacksNameTheProgramsOwnFunctions) {
    const QStringList stack = captureInsideAnUnexportedFunction(2);
    const QString text = stack.join('\n');
    // Depth 2 gives the calls for 2, 1 and 0, hence three frames; fewer would mean that a frame
    // was merged or left unnamed.
    EXPECT_EQ(stack.filter(QStringLiteral("captureInsideAnUnexportedFunction(int)")).size(), 3) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Exceptions_CapturedStacksNameTheProgramsOwnFunctions_Test::TestBody()")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("libc.so"))) << "the loader's frames (main's caller)\n" << text.toStdString();
}

TEST(Exceptions, EachKindNamesItselfWhenCaughtAsTheBase) {
    // Lambdas without captures convert to plain function pointers, which lets one table hold a
    // thrower for each type beside the name it must report.
    const struct {
        void (*raise)();
        const char* name;
    } cases[] = {
        {[] { throw RuntimeException(QStringLiteral("m")); }, "RuntimeException"},
        {[] { throw KeyNotFoundException(QStringLiteral("m")); }, "KeyNotFoundException"},
        {[] { throw TypeMismatchException(QStringLiteral("m")); }, "TypeMismatchException"},
        {[] { throw OutOfBoundsException(QStringLiteral("m")); }, "OutOfBoundsException"},
        {[] { throw IllegalCastException(QStringLiteral("m")); }, "IllegalCastException"},
        {[] { throw FunctionNotFoundException(QStringLiteral("m")); }, "FunctionNotFoundException"},
        {[] { throw IOException(QStringLiteral("m")); }, "IOException"},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
            ADD_FAILURE() << "no exception for " << c.name;
        } catch (const RuntimeException& e) {
            EXPECT_EQ(e.TypeName(), QString::fromLatin1(c.name));
            EXPECT_EQ(e.Message(), QStringLiteral("m"));
            EXPECT_FALSE(e.Stack().isEmpty()) << c.name;
        }
    }
}

TEST(Exceptions, SetMessageUpdatesWhat) {
    RuntimeException e(QStringLiteral("a"));
    e.SetMessage(QStringLiteral("変更"));
    EXPECT_EQ(e.Message(), QStringLiteral("変更"));
    EXPECT_STREQ(e.what(), "変更");
}

TEST(Exceptions, ToRuntimeExceptionKeepsOurOwnAndWrapsOthers) {
    // Calls ToRuntimeException while the handler is still active, because std::current_exception
    // gives a null pointer once it has been left. The result is a plain RuntimeException by value,
    // so the checks below look at message and stack, not at the derived type.
    auto fromThrown = [](auto thrower) {
        try {
            thrower();
        } catch (...) {
            return ToRuntimeException(std::current_exception());
        }
        return RuntimeException(QStringLiteral("not thrown"));
    };
    const RuntimeException ours = fromThrown([] { throw KeyNotFoundException(QStringLiteral("key")); });
    EXPECT_EQ(ours.Message(), QStringLiteral("key"));
    EXPECT_FALSE(ours.Stack().isEmpty());
    const RuntimeException std = fromThrown([] { throw std::runtime_error("disk full"); });
    EXPECT_EQ(std.Message(), QStringLiteral("disk full"));
    // An int has no text to take over, so the test asks only for some message, not for a certain
    // one.
    const RuntimeException unknown = fromThrown([] { throw 42; });
    EXPECT_FALSE(unknown.Message().isEmpty());
}

TEST(Clock, FakeClockMovesOnlyByHandAndScopesRestoreTheRealOne) {
    const int64_t realBefore = Clock::Current().Microseconds();
    EXPECT_GT(realBefore, 0);
    {
        ScopedFakeClock clock(5'000'000);
        EXPECT_EQ(Clock::Current().Microseconds(), 5'000'000);
        EXPECT_DOUBLE_EQ(Microseconds(), 5'000'000.0);
        clock.Advance(250);
        clock.AdvanceMs(1.5);
        // 5'000'000 + 250 microseconds + 1.5 ms (1'500 microseconds) = 5'001'750; the fraction of
        // a millisecond must not be lost.
        EXPECT_EQ(Clock::Current().Microseconds(), 5'001'750);
        clock.Set(42);
        EXPECT_EQ(Clock::Current().Microseconds(), 42);
    }
    // Leaving the block has ended the fake clock, whose last reading was 42.
    EXPECT_NE(&Clock::Current(), nullptr);
    EXPECT_GE(Clock::Current().Microseconds(), realBefore) << "the real clock is back and monotonic";
}
}  // namespace
