// Stopping scripts: a script's message box and yes-or-no box stop the run through their stop
// button, Escape and the close box; every box costs the run steps, so a loop of boxes ends by
// its budget; a quit cancels the runs under way (nested ones with them) and shows no more boxes.
#include "ScriptingTestSupport.h"

#include "framework/zuscript/ZuScript.h"

namespace {

class ScriptStopTest : public ScriptingTest {
protected:
    ~ScriptStopTest() override { TavraZUScript::AllowRunsForTesting(); }
};

const char* const kEndlessBoxes = "Dim n As Integer\n"
                                  "While True\n"
                                  "  n = n + 1\n"
                                  "  Print Str(n)\n"
                                  "  TS_MsgBox \"箱\"\n"
                                  "Wend\n";

TEST_F(ScriptStopTest, TheStopButtonEscapeAndTheCloseBoxEndAnEndlessLoopOfBoxesAsCancelled) {
    // "中止" is the stop button; "" stands for Escape and the close box, which answer no button
    // of their own; a caption not shown counts the same.
    for (const char* answer : {"中止", "", "閉じる"}) {
        int shown = 0;
        MessageRecorder recorder([&](const MessageRequest& request) {
            ++shown;
            return shown < 3 ? request.action : QString::fromUtf8(answer);
        });
        ZuScript::Outcome outcome = ZuScript::Outcome::NotRun;
        EXPECT_EQ(RunScript(QString::fromUtf8(kEndlessBoxes), QString(), {}, &outcome), QStringLiteral("3")) << answer;
        EXPECT_EQ(outcome, ZuScript::Outcome::Cancelled) << answer;
        EXPECT_EQ(shown, 3) << answer;
        ASSERT_FALSE(recorder.Requests().empty());
        EXPECT_EQ(recorder.Requests().back().buttons, QStringList({QStringLiteral("OK"), QStringLiteral("中止")}));
        // A cancel is no error: no run-time error box follows.
        EXPECT_EQ(recorder.CountHolding(QStringLiteral("エラー")), 0);
    }
}

TEST_F(ScriptStopTest, TheYesNoBoxStopsTheRunOnItsStopButtonAndEscape) {
    for (const char* answer : {"中止", ""}) {
        messages.answer = QString::fromUtf8(answer);
        if (messages.answer.isEmpty()) messages.answer = QStringLiteral("(closed)");
        ZuScript::Outcome outcome = ZuScript::Outcome::NotRun;
        EXPECT_EQ(RunScript(QStringLiteral("Print \"before\"\nIf TS_YesNoBox(\"続けますか\") Then\nEnd If\nPrint \"after\""),
                            QString(), {}, &outcome),
                  QStringLiteral("before"))
            << answer;
        EXPECT_EQ(outcome, ZuScript::Outcome::Cancelled) << answer;
    }
}

TEST_F(ScriptStopTest, EveryBoxCostsTheRunStepsSoAnEndlessLoopOfBoxesEndsByItsBudget) {
    // Always answered OK: the budget ends the loop after its default steps' worth of boxes.
    ZuScript::Outcome outcome = ZuScript::Outcome::NotRun;
    const QString printed = RunScript(QString::fromUtf8(kEndlessBoxes), QString(), {}, &outcome);
    EXPECT_EQ(outcome, ZuScript::Outcome::RuntimeError);
    const int boxes = int(ZuRunChain::kDefaultSteps / TavraScriptGlobalContext::kBoxSteps);
    EXPECT_GE(printed.toInt(), boxes - 1);
    EXPECT_LE(printed.toInt(), boxes + 1);
    // The boxes of the loop and the run-time error's box.
    EXPECT_EQ(messages.CountHolding(QStringLiteral("箱")), printed.toInt());
    EXPECT_EQ(messages.CountHolding(QStringLiteral("スクリプトの実行中にエラーが発生しました")), 1);
}

TEST_F(ScriptStopTest, AQuitCancelsTheRunsUnderWayWithTheirNestedRunsAndShowsNoMoreBoxes) {
    // The quit is accepted while a nested run's box is up (as SIGTERM does while a box waits).
    int shown = 0;
    int runningAtTheBox = -1;
    MessageRecorder recorder([&](const MessageRequest& request) {
        if (++shown == 2) {
            runningAtTheBox = TavraZUScript::RunningCount();
            TavraZUScript::StopAllForQuit();
        }
        return request.action;
    });
    const QString nested = QStringLiteral("TS_RunScript(\"While True\" + Chr(13) + \"TS_MsgBox 'nested'\" + Chr(13) + \"Wend\", \"\")");
    ZuScript::Outcome outcome = ZuScript::Outcome::NotRun;
    RunScript(QStringLiteral("Dim s As String\nWhile True\n  Print \"outer\"\n  s = ") + nested +
                  QStringLiteral("\n  TS_MsgBox \"outer box\"\nWend"),
              QString(), {}, &outcome);
    EXPECT_EQ(outcome, ZuScript::Outcome::Cancelled);
    EXPECT_EQ(shown, 2);
    // One outermost run was registered (the nested run goes with its chain).
    EXPECT_EQ(runningAtTheBox, 1);
    EXPECT_EQ(TavraZUScript::RunningCount(), 0);

    // While the quit goes on, a run started now ends at once and shows nothing.
    RunScript(QStringLiteral("While True\nTS_MsgBox \"late\"\nWend"), QString(), {}, &outcome);
    EXPECT_EQ(outcome, ZuScript::Outcome::Cancelled);
    EXPECT_EQ(recorder.CountHolding(QStringLiteral("late")), 0);
}

TEST_F(ScriptStopTest, AQuitSetsTheCancelFlagAHostGaveTheRun) {
    std::atomic<bool> flag{false};
    MessageRecorder recorder([&](const MessageRequest& request) {
        TavraZUScript::StopAllForQuit();
        return request.action;
    });
    TavraZUScript runner{QString()};
    runner.SetRunCancelFlag(&flag);
    runner.Source = QStringLiteral("While True\nTS_MsgBox \"box\"\nWend");
    runner.Run();
    EXPECT_EQ(runner.LastOutcome(), ZuScript::Outcome::Cancelled);
    EXPECT_TRUE(flag.load());
    EXPECT_EQ(recorder.Requests().size(), 1u);
}

}  // namespace
