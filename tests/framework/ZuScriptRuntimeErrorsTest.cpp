// Run-time errors R1 to R12: code, line, message; what was printed stays.
#include "ZuScriptTestRun.h"

#include <gtest/gtest.h>

namespace {

struct RuntimeCase {
    QString source;  // lines separated by " ~ "
    int code;
    int line;
    QString message;  // empty: the code's own message
    int lastLine = -1;  // R8 may stop on any line of its loop
};

TEST(ZuScriptRuntimeErrors, EachErrorStopsAtItsLineWithItsMessage) {
    const std::vector<RuntimeCase> cases = {
        {QStringLiteral("Dim a(2) As Integer ~ Print \"kept\" ~ a(3) = 1"), 1, 2, {}},
        {QStringLiteral("Dim a(2, 2) As Integer ~ Print \"kept\" ~ Print a(0, -1)"), 1, 2, {}},
        {QStringLiteral("Dim a(1) As Integer ~ Print \"kept\" ~ Dim n As Integer ~ Print 1 \\ n"), 2, 3, {}},
        {QStringLiteral("Print \"kept\" ~ Dim n As Integer ~ Print 5 Mod n"), 2, 2, {}},
        {QStringLiteral("Print \"kept\" ~ Dim i As Integer ~ For i = 1 To 2 Step 0 ~ Next"), 3, 2, {}},
        {QStringLiteral("Print \"kept\" ~ Sub R() ~ R ~ End Sub ~ R"), 4, 2, {}},
        {QStringLiteral("Print \"kept\" ~ Dim s As String ~ s = \"ab\" ~ While True ~ s = s + s ~ Wend"), 5, 4, {}},
        {QStringLiteral("Print \"kept\" ~ Dim a(-2) As Integer"), 6, 1, {}},
        {QStringLiteral("Print \"kept\" ~ Dim a(100000000) As Integer"), 6, 1, {}},
        {QStringLiteral("Print \"kept\" ~ Dim a(20000000) As Double ~ Dim b(20000000) As Double"), 7, 2, {}},
        {QStringLiteral("Print \"kept\" ~ Dim i As Integer ~ While True ~ i = i + 1 ~ Wend"), 8, 2, {}, 4},
        {QStringLiteral("Print \"kept\" ~ TS_Fail \"ディスクがありません\""), 9, 1, QStringLiteral("ディスクがありません")},
        {QStringLiteral("Print \"kept\" ~ TS_Fail \"\""), 9, 1, QStringLiteral("ホスト関数でエラーが発生しました")},
        {QStringLiteral("Print \"kept\" ~ Dim r As Object ~ r = RegEx_New(\"(a\")"), 10, 2, {}},
        {QStringLiteral("Print \"kept\" ~ Dim r As Object ~ r = RegEx_New(\"(a+)+$\") ~ Print RegEx_Search(r, \"") + QString(200000, QLatin1Char('a')) + QStringLiteral("b\")"), 11, 3, {}},
        {QStringLiteral("Print \"kept\" ~ Dim r As Object ~ Print RegEx_Search(r, \"a\")"), 12, 2, {}},
    };
    for (const RuntimeCase& c : cases) {
        ZuRunResult r = RunZu(c.source.split(QStringLiteral(" ~ ")).join(QLatin1Char('\r')), std::make_shared<FakeGlobalContext>());
        const std::string name = c.source.left(80).toStdString();
        // ASSERT leaves the whole test, so the rows after one that does not compile are not run.
        ASSERT_TRUE(r.compileErrors.empty()) << name << " " << r.compileErrors[0].message.toStdString();
        EXPECT_EQ(r.outcome, ZuScript::Outcome::RuntimeError) << name;
        EXPECT_EQ(r.errorCode, c.code) << name;
        if (c.lastLine < 0) {
            EXPECT_EQ(r.errorLine, c.line) << name;
        } else {
            EXPECT_GE(r.errorLine, c.line) << name;
            EXPECT_LE(r.errorLine, c.lastLine) << name;
        }
        EXPECT_EQ(r.printed, QStringLiteral("kept")) << name;
        // For a bad pattern just the fixed start of the message is compared; the detail after the
        // colon is left open.
        if (c.code == 10) EXPECT_TRUE(r.errorMessage.startsWith(QStringLiteral("正規表現が不正です："))) << r.errorMessage.toStdString();
        else if (!c.message.isEmpty()) EXPECT_EQ(r.errorMessage, c.message) << name;
        else EXPECT_EQ(r.errorMessage, ZuScript::RuntimeMessage(c.code)) << name;
    }
}

}  // namespace
