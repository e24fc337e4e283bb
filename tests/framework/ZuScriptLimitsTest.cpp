// Budget, memory cap, cancel and nesting: every run ends. Deep and long sources: every compile
// ends, within a small native stack.
#include "ZuScriptTestRun.h"

#include "framework/zuscript/ZuCompiler.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <pthread.h>
#include <thread>
#include "support/Sanitizers.h"

namespace {

// The stack the compiler gets in these tests: far below a thread's usual 8 MiB, so a compile
// whose depth grew with the source would overflow it. (The deepest nesting the language allows
// needs under 256 KiB, and under 1 MiB with the address or thread sanitizer's larger frames.)
#if TAVRA_TEST_ASAN || TAVRA_TEST_TSAN
constexpr unsigned kSmallStack = 2u << 20;
#else
constexpr unsigned kSmallStack = 1u << 20;
#endif

// Compiles and runs (or only compiles) on a thread with the small stack. A POSIX thread, since
// std::thread takes no stack size; its join is one the thread sanitizer sees, so the result read
// after it is ordered after the thread's writes.
ZuRunResult RunOnSmallStack(const QString& source, bool run = true) {
    struct Work {
        const QString& source;
        bool run;
        ZuRunResult result;
    } work{source, run, {}};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kSmallStack);
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attributes,
        [](void* arg) -> void* {
            Work& w = *static_cast<Work*>(arg);
            if (w.run) {
                w.result = RunZu(w.source);
                return nullptr;
            }
            RecordingEngine engine;
            engine.Source = w.source;
            engine.Precompile();
            w.result.outcome = engine.LastOutcome();
            w.result.compileErrors = engine.compileErrors;
            return nullptr;
        },
        &work);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        ADD_FAILURE() << "no thread with a small stack: " << started;
        return work.result;
    }
    pthread_join(thread, nullptr);
    return work.result;
}

// The compile errors as "number@line".
QStringList Errors(const ZuRunResult& r) {
    QStringList out;
    for (const auto& e : r.compileErrors) out << QStringLiteral("%1@%2").arg(e.number).arg(e.line);
    return out;
}

// `count` copies of `term` joined by `op`.
QString Chain(const QString& term, const QString& op, int count) {
    QString s = term;
    s.reserve(count * (term.size() + op.size()));
    for (int k = 1; k < count; ++k) s += op + term;
    return s;
}

TEST(ZuScriptDepth, LongOperatorChainsCompileAndRunWithoutDepth) {
    const struct {
        const char* what;
        QString source;
        QString printed;
    } cases[] = {
        {"Integer constants", QStringLiteral("Print ") + Chain(QStringLiteral("1"), QStringLiteral("+"), 100'000), QStringLiteral("100000")},
        {"variables", QStringLiteral("Dim i As Integer\ri = 1\rPrint ") + Chain(QStringLiteral("i"), QStringLiteral(" - "), 100'000),
         QStringLiteral("-99998")},
        {"Doubles", QStringLiteral("Dim d As Double\rd = 0.5\rPrint ") + Chain(QStringLiteral("d"), QStringLiteral("*"), 100'000),
         QStringLiteral("0")},
        {"Mod", QStringLiteral("Print 1000") + QStringLiteral(" Mod 999").repeated(50'000), QStringLiteral("1")},
        {"\\", QStringLiteral("Print 7") + QStringLiteral(" \\ 1").repeated(50'000), QStringLiteral("7")},
        {"texts", QStringLiteral("Print Len(") + Chain(QStringLiteral("\"ab\""), QStringLiteral("+"), 100'000) + QLatin1Char(')'),
         QStringLiteral("200000")},
        {"And", QStringLiteral("Print ") + Chain(QStringLiteral("True"), QStringLiteral(" And "), 100'000), QStringLiteral("True")},
        {"Or and Xor", QStringLiteral("Print False Or ") + Chain(QStringLiteral("True"), QStringLiteral(" Xor "), 100'001),
         QStringLiteral("True")},
        {"comparisons in a condition", QStringLiteral("If ") + Chain(QStringLiteral("(1 < 2)"), QStringLiteral(" = "), 100'000) +
                                           QStringLiteral(" Then\rPrint \"yes\"\rEnd If"),
         QStringLiteral("yes")},
    };
    for (const auto& c : cases) {
        ZuRunResult r = RunOnSmallStack(c.source);
        EXPECT_EQ(Errors(r), QStringList()) << c.what;
        EXPECT_EQ(r.outcome, ZuScript::Outcome::Normal) << c.what;
        EXPECT_EQ(r.printed, c.printed) << c.what;
    }
}

TEST(ZuScriptDepth, DeepNestingIsError5AtItsLineAndTheRestCompiles) {
    const QString deep[] = {
        QString(10'000, QLatin1Char('(')) + QLatin1Char('1') + QString(10'000, QLatin1Char(')')),
        QString(10'000, QLatin1Char('-')) + QLatin1Char('1'),
        Chain(QStringLiteral("Not"), QStringLiteral(" "), 10'000) + QStringLiteral(" True"),
        Chain(QStringLiteral("Abs("), QString(), 10'000) + QLatin1Char('1') + QString(10'000, QLatin1Char(')')),
        QStringLiteral("1 + ") + Chain(QStringLiteral("(1 + "), QString(), 10'000) + QLatin1Char('1') + QString(10'000, QLatin1Char(')')),
    };
    for (const QString& expr : deep) {
        const QString source = QStringLiteral("Dim x As Integer\rPrint ") + expr + QStringLiteral("\rx = (") + expr + QStringLiteral(")\rx = 1 +");
        EXPECT_EQ(Errors(RunOnSmallStack(source)), (QStringList{QStringLiteral("5@1"), QStringLiteral("5@2"), QStringLiteral("1@3")}))
            << expr.left(20).toStdString();
    }
    ZuRunResult r = RunZu(QStringLiteral("Print ") + deep[0]);
    ASSERT_EQ(r.compileErrors.size(), 1u);
    EXPECT_EQ(r.compileErrors[0].message, QStringLiteral("パーサスタックオーバフロー（式が長過ぎます）"));
}

TEST(ZuScriptDepth, TheDeepestLegalNestingCompilesOnASmallStack) {
    // 64 levels, each through every operator level and two argument lists (the most the
    // generator nests for a level), and 64 bare parentheses (the most the parser nests).
    QString operators = QStringLiteral("i");
    for (int k = 0; k < 32; ++k)
        operators = QStringLiteral("Len(Str(b Or b And i = i + i Mod i \\ i * ") + operators + QStringLiteral("))");
    const QString parens = QString(64, QLatin1Char('(')) + QLatin1Char('1') + QString(64, QLatin1Char(')'));
    ZuRunResult r = RunOnSmallStack(QStringLiteral("Dim b As Boolean\rDim i As Integer\rPrint ") + operators +
                                        QStringLiteral("\rPrint ") + parens,
                                    false);
    EXPECT_EQ(Errors(r), QStringList());
    EXPECT_EQ(r.outcome, ZuScript::Outcome::NotRun);
    // The same levels through parentheses: the generator goes down every one before the types
    // fail (a Boolean in a product).
    QString typeless = QStringLiteral("i");
    for (int k = 0; k < 64; ++k) typeless = QStringLiteral("b Or b And i = i + i Mod i \\ i * (") + typeless + QLatin1Char(')');
    EXPECT_EQ(Errors(RunOnSmallStack(QStringLiteral("Dim b As Boolean\rDim i As Integer\rPrint ") + typeless, false)),
              QStringList{QStringLiteral("2@2")});
    EXPECT_EQ(Errors(RunOnSmallStack(QStringLiteral("Print (") + parens + QLatin1Char(')'))), QStringList{QStringLiteral("5@0")});
}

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

TEST(ZuScriptLimits, EveryTextASlotHoldsCountsToTheMemoryCap) {
    ZuScript::Limits small;
    small.memoryBytes = 1 << 20;
    // Four texts of 640 KB each, grown in a loop: each alone fits the cap, together they do not.
    ZuRunResult loop = RunZu(ZuLines({"Dim a, b, c, d, chunk As String", "Dim i As Integer", "chunk = \"0123456789abcdef\"",
                                      "For i = 1 To 10", "chunk = chunk + chunk", "Next", "For i = 1 To 20", "a = a + chunk",
                                      "b = b + chunk", "c = c + chunk", "d = d + chunk", "Next", "Print \"done\""}),
                             nullptr, small);
    EXPECT_EQ(loop.errorCode, 7);
    EXPECT_GE(loop.errorLine, 7);
    EXPECT_LE(loop.errorLine, 10);
    EXPECT_EQ(loop.printed, QString());
    // A text of 256 KB held by each level of a recursion.
    ZuRunResult deep = RunZu(ZuLines({"Sub Keep(s As String, n As Integer)", "If n > 0 Then", "Keep s + \"x\", n - 1", "End If",
                                      "End Sub", "Dim s As String", "Dim i As Integer", "s = \"0123456789abcdef\"", "For i = 1 To 13",
                                      "s = s + s", "Next", "Keep s, 100", "Print \"done\""}),
                             nullptr, small);
    EXPECT_EQ(deep.errorCode, 7);
    EXPECT_EQ(deep.errorLine, 2);
}

TEST(ZuScriptLimits, TextsAndFramesGiveTheirMemoryBackWhenTheyGo) {
    // 1,000 texts of 64 KB made and dropped, in the main program and in a Function's frame,
    // under a cap of 1 MiB: each is given back when it goes, and nothing stays after the run.
    RecordingEngine engine;
    engine.Source = ZuLines({"Function Big(s As String) As String", "Dim u As String", "u = s + \"y\"", "Return u + \"z\"",
                             "End Function", "Dim s, t As String", "Dim i As Integer", "s = \"0123456789abcdef\"",
                             "For i = 1 To 11", "s = s + s", "Next", "For i = 1 To 1000", "t = s + \"x\"", "t = \"\"",
                             "t = Big(s)", "t = Left(t, 0)", "Next", "Print Str(Len(Big(s)))"});
    ZuScript::Limits small;
    small.memoryBytes = 1 << 20;
    engine.SetLimits(small);
    engine.Run();
    EXPECT_EQ(engine.LastOutcome(), ZuScript::Outcome::Normal);
    EXPECT_EQ(engine.prints, QStringList{QStringLiteral("32770")});
    ASSERT_TRUE(engine.Chain());
    EXPECT_EQ(engine.Chain()->memoryUsed, 0);
}

TEST(ZuScriptLimits, AFrameCountsItsSlotsToTheMemoryAndItsCallToTheSteps) {
    // A procedure with 10,000 String locals: its frames pass 16 MiB long before a depth of 200,
    // and each call spends steps for the slots it clears.
    QStringList names;
    for (int k = 0; k < 10'000; ++k) names << QStringLiteral("v%1").arg(k);
    const QString proc = QStringLiteral("Sub R(n As Integer)\rDim ") + names.join(QStringLiteral(", ")) +
                         QStringLiteral(" As String\rIf n > 0 Then\rR n - 1\rEnd If\rEnd Sub\rDim i As Integer\r");
    ZuScript::Limits memory;
    memory.memoryBytes = 16 << 20;
    ZuRunResult deep = RunZu(proc + QStringLiteral("R 200\rPrint \"done\""), nullptr, memory);
    EXPECT_EQ(deep.errorCode, 7);
    EXPECT_EQ(deep.printed, QString());
    ZuScript::Limits steps;
    steps.steps = 1'000'000;
    ZuRunResult calls = RunZu(proc + QStringLiteral("For i = 1 To 100000\rR 0\rNext\rPrint \"done\""), nullptr, steps);
    EXPECT_EQ(calls.errorCode, 8);
    EXPECT_EQ(calls.printed, QString());
}

TEST(ZuScriptLimits, AMemberThatClaimsStepsBackIsChargedNone) {
    ZuScript::Limits limits;
    limits.steps = 1'000'000;
    ZuRunResult r = RunZu(QStringLiteral("Dim i As Integer\rFor i = 1 To 1000000\rTS_Refund 1000000\rNext\rPrint \"done\""),
                          std::make_shared<FakeGlobalContext>(), limits);
    EXPECT_EQ(r.errorCode, 8);
    EXPECT_EQ(r.printed, QString());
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
