/*
 * Checks that setting a hook hands back the function it replaces, and that a ScopedHook puts the
 * earlier function back when its scope ends. Both tests go through SetAnswerer and Ask to one hook
 * with static storage. Each test therefore ends by setting an empty function, since
 * SetAnswersThePreviousFunction expects to find the hook empty.
 */
#include "framework/Hook.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using Answerer = std::function<std::string()>;

Hook<Answerer>& TestHook() {
    static Hook<Answerer> hook;
    return hook;
}
Answerer SetAnswerer(Answerer answerer) { return TestHook().Set(std::move(answerer)); }
std::string Ask() {
    const Answerer answerer = TestHook().Get();
    return answerer ? answerer() : std::string("none");
}

TEST(HookTest, SetAnswersThePreviousFunction) {
    EXPECT_FALSE(SetAnswerer([] { return std::string("a"); }));
    const Answerer previous = SetAnswerer([] { return std::string("b"); });
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous(), "a");
    EXPECT_EQ(Ask(), "b");
    SetAnswerer({});
    EXPECT_EQ(Ask(), "none");
}

TEST(HookTest, AScopedHookPutsThePreviousFunctionBackInNestedScopes) {
    SetAnswerer([] { return std::string("outer"); });
    {
        ScopedHook<&SetAnswerer> first([] { return std::string("first"); });
        EXPECT_EQ(Ask(), "first");
        {
            ScopedHook<&SetAnswerer> none;
            EXPECT_EQ(Ask(), "none") << "an empty scoped hook takes the function out";
            // Locals die in reverse order: second puts back the empty function, then none puts
            // back "first".
            ScopedHook<&SetAnswerer> second([] { return std::string("second"); });
            EXPECT_EQ(Ask(), "second");
        }
        EXPECT_EQ(Ask(), "first");
    }
    EXPECT_EQ(Ask(), "outer");
    SetAnswerer({});
}

}  // namespace
