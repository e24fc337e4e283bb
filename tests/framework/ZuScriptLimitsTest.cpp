// Budget, memory cap, cancel and nesting: every run ends.
#include "ZuScriptTestRun.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(ZuScriptLimits, AnEndlessLoopRunsOutOfSteps) {
    ZuScript::Limits limits;
    limits.steps = 999'999;
    ZuRunResult r = RunZu(QStringLiteral("Dim i As Integer\rWhile True\ri = i + 1\rWend"), nullptr, limits);
    EXPECT_EQ(r.errorCode, 8);
    EXPECT_EQ(r.errorMessage, QStringLiteral("実行ステップ数の上限を超えました"));
}

TEST(ZuScriptLimits, ACancelFromAnotherThreadEndsTheRunWithoutAnEvent) {
    RecordingEngine engine;
    engine.Source = QStringLiteral("Dim i As Integer\rWhile True\ri = i + 1\rWend");
    ZuScript::Limits limits;
    limits.steps = int64_t(1) << 60;
    engine.SetLimits(limits);
    std::atomic<bool> cancel{false};
    engine.SetCancelFlag(&cancel);
    QElapsedTimer clock;
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        clock.start();
        cancel = true;
    });
    engine.Run();
    const qint64 after = clock.isValid() ? clock.elapsed() : -1;
    canceller.join();
    EXPECT_EQ(engine.LastOutcome(), ZuScript::Outcome::Cancelled);
    EXPECT_TRUE(engine.runtimeErrors.empty());
    EXPECT_GE(after, 0);
    EXPECT_LT(after, 100);
}

TEST(ZuScriptLimits, RecursionStringsAndArraysHitTheirCaps) {
    EXPECT_EQ(RunZu(QStringLiteral("Sub R()\rR\rEnd Sub\rR")).errorCode, 4);
    const int doubling = RunZu(QStringLiteral("Dim s As String\rs = \"x\"\rWhile True\rs = s + s\rWend")).errorCode;
    EXPECT_TRUE(doubling == 5 || doubling == 7) << doubling;
    EXPECT_EQ(RunZu(QStringLiteral("Dim a(100000000) As Integer")).errorCode, 6);
    // Arrays of texts count their characters against the memory cap.
    ZuScript::Limits small;
    small.memoryBytes = 1 << 20;
    EXPECT_EQ(RunZu(QStringLiteral("Dim a(100) As String\rDim s As String\rDim i As Integer\rs = \"0123456789012345\"\r"
                                   "For i = 1 To 12\rs = s + s\rNext\rFor i = 0 To 100\ra(i) = s\rNext"),
                    nullptr, small)
                  .errorCode,
              7);
}

TEST(ZuScriptLimits, NestedRunsStopAtEightAndShareTheBudget) {
    // Each level runs itself again; the ninth level gives R4 in its own run and the rest go on.
    auto context = std::make_shared<FakeGlobalContext>();
    context->againSource = QStringLiteral("Print \"in\" + TS_RunAgain()");
    ZuRunResult r = RunZu(context->againSource, context);
    EXPECT_EQ(r.outcome, ZuScript::Outcome::Normal);
    EXPECT_EQ(context->nestedRuns.size(), 8);
    EXPECT_EQ(context->nestedCodes, (QList<int>{4, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.printed, QString(QStringLiteral("in")).repeated(8));

    // A nested endless loop spends the chain's budget: the outer run reports R8 once.
    ZuScript::Limits limits;
    limits.steps = 100'000;
    RecordingEngine engine;
    engine.Source = QStringLiteral("Print \"outer\"\rDim s As String\rs = TS_RunScript(\"Dim i As Integer\" + Chr(13) + \"While True\" + Chr(13) + \"i = i + 1\" + Chr(13) + \"Wend\")\rPrint \"not reached\"");
    engine.Context = context;
    engine.SetLimits(limits);
    engine.Run();
    EXPECT_EQ(engine.RuntimeErrorCode(), 8);
    ASSERT_EQ(engine.runtimeErrors.size(), 1u);
    EXPECT_EQ(engine.runtimeErrors[0].first, 2);
    EXPECT_EQ(engine.prints, QStringList{QStringLiteral("outer")});
}

TEST(ZuScriptLimits, ANestedCompileErrorEndsOnlyTheNestedRun) {
    auto context = std::make_shared<FakeGlobalContext>();
    ZuRunResult r = RunZu(QStringLiteral("Print TS_RunScript(\"x = 1\")\rPrint TS_RunScript(\"Print 7\")"), context);
    EXPECT_EQ(r.outcome, ZuScript::Outcome::Normal);
    EXPECT_EQ(r.printed, QStringLiteral("|7"));
}

}  // namespace
