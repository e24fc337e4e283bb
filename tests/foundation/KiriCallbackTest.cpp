#include "foundation/KiriCallback.h"

#include <QSize>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AnimTestObjects.h"
#include "framework/Exceptions.h"

namespace {
KiriCallback::Arguments Args(std::vector<QVariant> values) {
    return std::make_shared<std::vector<QVariant>>(std::move(values));
}
}  // namespace

TEST(KiriCallback, FindsMethodsWithoutRegardToCaseInheritedOnesIncluded) {
    DerivedCallbackTarget target;
    KiriCallback ping(&target, QStringLiteral("ping"));
    KiriCallback extra(&target, QStringLiteral("EXTRA"));
    KiriCallback slot(&target, QStringLiteral("ONTICK"));
    ping.Execute(true);
    extra.Execute(true);
    slot.Execute(true);
    ping.Execute(true);
    EXPECT_EQ(target.calls, QStringList({"Ping()", "Extra()", "onTick()", "Ping()"}));
}

TEST(KiriCallback, ConstructionFailures) {
    CallbackTarget target;
    EXPECT_THROW(KiriCallback(nullptr, QStringLiteral("Ping")), NilObjectException);
    // One argument too many fails now, not when run.
    EXPECT_THROW(KiriCallback(&target, QStringLiteral("Ping"), Args({1})), KeyNotFoundException);
    EXPECT_THROW(KiriCallback(&target, QStringLiteral("Add"), Args({1})), KeyNotFoundException);
    EXPECT_THROW(KiriCallback(&target, QStringLiteral("NoSuchMethod")), KeyNotFoundException);
    EXPECT_THROW(KiriCallback(&target, QStringLiteral("Pin")), KeyNotFoundException);
    EXPECT_TRUE(target.calls.isEmpty());
}

TEST(KiriCallback, NilAndEmptyArgumentsPickTheParameterlessMethod) {
    CallbackTarget target;
    KiriCallback withNil(&target, QStringLiteral("Ping"), nullptr);
    KiriCallback withEmpty(&target, QStringLiteral("Ping"), Args({}));
    withNil.Execute(true);
    withEmpty.Execute(true);
    EXPECT_EQ(target.calls, QStringList({"Ping()", "Ping()"}));
    // Only a one-parameter Take exists: no argument finds nothing.
    EXPECT_THROW(KiriCallback(&target, QStringLiteral("Take"), Args({})), KeyNotFoundException);
}

TEST(KiriCallback, DeadTargetFailsOnlyWhenRaising) {
    auto target = std::make_unique<CallbackTarget>();
    KiriCallback callback(target.get(), QStringLiteral("Ping"));
    target.reset();
    EXPECT_NO_THROW(callback.Execute(false));
    EXPECT_THROW(callback.Execute(true), NilObjectException);

    // A target given to Execute is called instead of the (gone) stored one.
    CallbackTarget other;
    callback.Execute(true, &other);
    EXPECT_EQ(other.calls, QStringList({"Ping()"}));
}

TEST(KiriCallback, ExplicitTargetOfAnotherClassIsRefused) {
    CallbackTarget target;
    QObject unrelated;
    KiriCallback callback(&target, QStringLiteral("Ping"));
    EXPECT_THROW(callback.Execute(true, &unrelated), TypeMismatchException);
    EXPECT_NO_THROW(callback.Execute(false, &unrelated));
    EXPECT_TRUE(target.calls.isEmpty());
    // A subclass of the method's class is fine.
    DerivedCallbackTarget derived;
    callback.Execute(true, &derived);
    EXPECT_EQ(derived.calls, QStringList({"Ping()"}));
}

TEST(KiriCallback, FailureOfTheMethodItselfReachesOnlyARaisingCaller) {
    CallbackTarget target;
    KiriCallback callback(&target, QStringLiteral("fail"));
    try {
        callback.Execute(true);
        FAIL() << "no exception";
    } catch (const RuntimeException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("boom"));
    }
    EXPECT_NO_THROW(callback.Execute(false));
}

struct OverloadCase {
    const char* method;
    QVariant argument;
    QStringList expected;
};

class KiriCallbackOverloads : public ::testing::TestWithParam<OverloadCase> {};

TEST_P(KiriCallbackOverloads, LaterDeclaredIsTriedFirst) {
    const OverloadCase& c = GetParam();
    CallbackTarget target;
    KiriCallback callback(&target, QString::fromLatin1(c.method), Args({c.argument}));
    // No candidate taking the value is silent, even when raising.
    EXPECT_NO_THROW(callback.Execute(true));
    EXPECT_EQ(target.calls, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KiriCallbackOverloads,
    ::testing::Values(
        // Take(QSize) is declared later: it wins when it takes the value.
        OverloadCase{"Take", QVariant(QSize(3, 4)), {"Take(QSize 3x4)"}},
        // It cannot take a number, so the earlier Take(int) is called.
        OverloadCase{"take", QVariant(12), {"Take(int 12)"}},
        OverloadCase{"Take", QVariant(QStringLiteral("12")), {"Take(int 12)"}},
        // Neither takes it: nothing is called.
        OverloadCase{"Take", QVariant(QStringLiteral("abc")), {}},
        OverloadCase{"Take", QVariant(), {}},
        // Strict(int) rejects a negative number from its body: the earlier overload gets it.
        OverloadCase{"Strict", QVariant(5), {"Strict(int 5)"}},
        OverloadCase{"Strict", QVariant(-1), {"Strict(QString -1)"}},
        // The only candidate rejects it: nothing left, nothing reported.
        OverloadCase{"Refuse", QVariant(1), {}}));

TEST(KiriCallback, ArgumentsAreTheCallersOwnList) {
    CallbackTarget target;
    auto args = Args({1, 2});
    KiriCallback callback(&target, QStringLiteral("Add"), args);
    callback.Execute(true);
    (*args)[1] = 40;
    callback.Execute(true);
    EXPECT_EQ(target.calls, QStringList({"Add(3)", "Add(41)"}));
    // Changing the list's length afterwards makes no candidate fit; still nothing is called.
    args->push_back(7);
    EXPECT_NO_THROW(callback.Execute(true));
    EXPECT_EQ(target.calls.size(), 2);
}
