// Binding context members: overload counts and types, ByRef, getters, setters and fields, a
// subclass's replacement, and main-thread members called from a worker.
#include "ZuScriptTestRun.h"

#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

struct BindCase {
    QString source;
    int error;  // 0: runs
    // What the context must have recorded, in order; it is not compared for sources that fail to
    // compile.
    QStringList log;
};

TEST(ZuScriptBinding, OverloadsGettersSettersAndFieldsBindAsTheTableSays) {
    // Script lines are separated by \r. Fractions are cut, not rounded: 1.6 arrives as 1 and 2.6
    // as 2. DrawString takes three or four arguments, so five give error 6 and two give error 7.
    // Reading Rof leaves no log row, only setting it does. Vof accepts a variable as its first
    // argument, while a computed colour in the same place gives error 21.
    const std::vector<BindCase> cases = {
        {QStringLiteral("DrawString \"a\", 1, 2"), 0, {QStringLiteral("DrawString(\"a\", 1, 2)")}},
        {QStringLiteral("DrawString \"a\", 1, 2, 3"), 0, {QStringLiteral("DrawString(\"a\", 1, 2, 3)")}},
        {QStringLiteral("DrawString \"a\", 1.6, 2"), 0, {QStringLiteral("DrawString(\"a\", 1, 2)")}},
        {QStringLiteral("DrawString \"a\", 1, 2, 3, 4"), 6, {}},
        {QStringLiteral("DrawString \"a\", 1"), 7, {}},
        {QStringLiteral("DrawPicture \"bg\", 0, 0, 1"), 8, {}},
        {QStringLiteral("DrawString 1, 1, 2"), 9, {}},
        {QStringLiteral("Rof(1, 0) = 2.6"), 0, {QStringLiteral("Rof(1, 0) = 2")}},
        {QStringLiteral("Dim v As Integer\rRof(1, 1) = 9\rv = Rof(1, 1)\rPrint v"), 0, {QStringLiteral("Rof(1, 1) = 9")}},
        {QStringLiteral("Dim c As Color\rRof(c) = 10\rPrint c"), 0, {}},
        {QStringLiteral("Dim c As Color\rc = &c000080\rVof(c, 0.5)"), 0, {QStringLiteral("Vof(&c000080, 0.5)")}},
        {QStringLiteral("Vof(RGB(1, 2, 3), 0.5)"), 21, {}},
        {QStringLiteral("TextSize = 160\rForeColor = RGB(120,120,120)\rPrint TextSize"), 0,
         {QStringLiteral("TextSize = 160"), QStringLiteral("ForeColor = &c787878")}},
        {QStringLiteral("TextSize = \"big\""), 10, {}},
        {QStringLiteral("Dim w As Integer\rw = Width(1)"), 6, {}},
        {QStringLiteral("Dim w As Integer\rw = Graphics_FocusMask"), 15, {}},
        {QStringLiteral("Graphics_FocusMask(1)"), 6, {}},
        {QStringLiteral("Width 5"), 31, {}},
        {QStringLiteral("Dim pts(5) As Integer\rpts(2) = 7\rDrawPolygon pts"), 0, {QStringLiteral("DrawPolygon([0 0 7 0 0 0])")}},
        {QStringLiteral("Dim pts(5) As Double\rDrawPolygon pts"), 9, {}},
        {QStringLiteral("TS_Log \"a\", \"b\""), 0, {QStringLiteral("Graphics.TS_Log(\"a\", \"b\")")}},
    };
    for (const BindCase& c : cases) {
        // A fresh context for each case keeps earlier rows out of the log.
        auto g = std::make_shared<FakeGraphicsContext>(4, 2);
        ZuRunResult r = RunZu(c.source, g);
        const std::string name = c.source.toStdString();
        if (c.error) {
            // One mistake must give one error, without follow-up errors from the same line.
            ASSERT_EQ(r.compileErrors.size(), 1u) << name;
            EXPECT_EQ(r.compileErrors[0].number, c.error) << name;
            continue;
        }
        // The message reads the first error, which is possible because gtest evaluates it only
        // when the assertion fails and the list is therefore not empty.
        ASSERT_TRUE(r.compileErrors.empty()) << name << ": " << r.compileErrors[0].number;
        EXPECT_EQ(r.outcome, ZuScript::Outcome::Normal) << name;
        EXPECT_EQ(g->log, c.log) << name;
    }
    // The ByRef colour and the field read back.
    EXPECT_EQ(RunZu(QStringLiteral("Dim c As Color\rRof(c) = 10\rPrint c"), std::make_shared<FakeGraphicsContext>()).printed,
              QStringLiteral("&c0A0000"));
    // Read back through the field, so the value was stored and not just logged.
    EXPECT_EQ(RunZu(QStringLiteral("TextSize = 160\rPrint TextSize"), std::make_shared<FakeGraphicsContext>()).printed,
              QStringLiteral("160"));
}

TEST(ZuScriptBinding, ASubclassMemberReplacesItsBasesOfTheSameTypesOnly) {
    // The global context's TS_Log is replaced in the graphics table; its one-argument
    // TS_RunScript stays beside the graphics two-argument form.
    const ZuHostClass& g = FakeGraphicsContext::Table();
    // Looked up in lower case, so member names ignore case. A count of 1 means the inherited entry
    // was replaced, not added to.
    ASSERT_EQ(g.Methods(QStringLiteral("ts_log")).size(), 1u);
    EXPECT_EQ(g.Methods(QStringLiteral("TS_RunScript")).size(), 2u);
    // The base's own table must stay as it was: the subclass's addition may not leak into it.
    EXPECT_EQ(FakeGlobalContext::Table().Methods(QStringLiteral("TS_RunScript")).size(), 1u);
    auto c = std::make_shared<FakeGraphicsContext>();
    // The two-argument form runs the inner script and returns what it printed, here "5".
    EXPECT_EQ(RunZu(QStringLiteral("Print TS_RunScript(\"Print 5\", False)"), c).printed, QStringLiteral("5"));
    // A plain object is no context: only built-ins bind.
    struct Plain : Object {};
    // The same compile step now has no host table to search, so the name stays unknown and gives
    // error 11.
    ZuRunResult plain = RunZu(QStringLiteral("TS_MsgBox \"a\""), std::make_shared<Plain>());
    ASSERT_EQ(plain.compileErrors.size(), 1u);
    EXPECT_EQ(plain.compileErrors[0].number, 11);
}

TEST(ZuScriptBinding, AMainThreadMemberFromAWorkerRunsOnTheMainThread) {
    // The hook decides how a call gets from a worker to the main thread. It is shared by all
    // engines, so the earlier one is kept to be put back.
    auto previous = ZuScript::MainThreadHook().Set(RunOnMainThreadBlocking);
    auto context = std::make_shared<FakeGlobalContext>();
    std::atomic<bool> done{false};
    QString printed;
    std::thread worker([&] {
        RecordingEngine engine;
        engine.Source = QStringLiteral("Print TS_OnMainThread()");
        engine.Context = context;
        engine.Run();
        printed = engine.prints.join(QLatin1Char('|'));
        done = true;
    });
    // The main thread must keep processing events here. Going straight to join would block it
    // while the worker waits for it to run the member, and neither would continue.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    ZuScript::MainThreadHook().Set(previous);
    // Read after the join, so the worker's write to the string is finished.
    EXPECT_EQ(printed, QStringLiteral("True"));
    // On the main thread itself the member is called directly.
    EXPECT_EQ(RunZu(QStringLiteral("Print TS_OnMainThread()"), context).printed, QStringLiteral("True"));
}

TEST(ZuScriptBinding, EightEnginesOnEightThreadsRunSideBySide) {
    auto previous = ZuScript::MainThreadHook().Set(RunOnMainThreadBlocking);
    std::atomic<int> finished{0};
    // One slot per thread, sized beforehand, so the threads write to different elements and the
    // vector never moves.
    std::vector<QString> printed(8);
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k) {
        threads.emplace_back([&, k] {
            RecordingEngine engine;
            engine.Context = std::make_shared<FakeGraphicsContext>(40, 20);
            // Engine 0 calls over to the main thread while the other seven compute, so a blocked
            // call must not hold up the rest. The added k makes each result distinct, which would
            // expose output landing in the wrong engine.
            engine.Source = k == 0 ? QStringLiteral("Print TS_OnMainThread()")
                                   : QStringLiteral("Dim x, y, s As Integer\rFor y = 0 To Height - 1\rFor x = 0 To Width - 1\r"
                                                    "Rof(x, y) = x + y\rs = s + Rof(x, y)\rNext\rNext\rPrint s + ") + QString::number(k);
            static_cast<FakeGraphicsContext*>(engine.Context.get())->logPixels = false;
            engine.Run();
            printed[size_t(k)] = engine.prints.join(QLatin1Char('|'));
            ++finished;
        });
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load() == 8; }, 20000));
    // The joins come before the hook is restored, so no running engine sees it change.
    for (std::thread& t : threads) t.join();
    ZuScript::MainThreadHook().Set(previous);
    EXPECT_EQ(printed[0], QStringLiteral("True"));
    // The script sums x + y over 40 by 20 pixels. The averages are 19.5 and 9.5, together 29, so
    // 800 pixels give 23200, and engine 1 prints 23201.
    for (int k = 1; k < 8; ++k) EXPECT_EQ(printed[size_t(k)], QString::number(800 * 29 + k));
}

}  // namespace
