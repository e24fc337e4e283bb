// Compile errors: each rule with its number, line and message; order, skipping and the cap.
#include "ZuScriptTestRun.h"

#include "framework/zuscript/ZuCompiler.h"

#include <gtest/gtest.h>

namespace {

// Two forms of F whose parameter types mirror each other, so that F 1, 1 has no better match. With
// two Integer arguments each form needs exactly one conversion to Double, the second argument in
// one and the first in the other, and the table of cases expects error 24 for it.
class TieContext : public FakeGlobalContext {
public:
    // Starts from a copy of the global table, so the global members stay callable beside F. The
    // static is filled on the first call and shared by later contexts.
    static const ZuHostClass& Table() {
        static const ZuHostClass table = [] {
            ZuHostClass t(FakeGlobalContext::Table());
            // Rec gets an empty parameter list, so a call would be logged as F() without its
            // arguments. That is enough here, as the tie is expected to stop the script before it
            // runs.
            t.Method(QStringLiteral("F"), {ZuParam{ZuType::Integer}, ZuParam{ZuType::Double}}, ZuType::None, Rec(QStringLiteral("F"), {}));
            t.Method(QStringLiteral("F"), {ZuParam{ZuType::Double}, ZuParam{ZuType::Integer}}, ZuType::None, Rec(QStringLiteral("F"), {}));
            return t;
        }();
        return table;
    }
    // Needed although Table() has the same name in the base: Table() is static, so the inherited
    // HostClass() would go on returning the global table, without F.
    const ZuHostClass& HostClass() const override { return Table(); }
};

enum class Ctx { Global, Graphics, Tie, None };

// Gives a new context on each call, so no log or answer passes from one case to the next.
ObjectPtr Make(Ctx c) {
    switch (c) {
    case Ctx::Global: return std::make_shared<FakeGlobalContext>();
    case Ctx::Graphics: return std::make_shared<FakeGraphicsContext>();
    case Ctx::Tie: return std::make_shared<TieContext>();
    case Ctx::None: return nullptr;
    }
    // Reached only by a value outside the enumerators; it keeps the function returning on every
    // path.
    return nullptr;
}

// One script that must give exactly one error. Apart from the fault under test a source has to be
// correct, or the count check in the loop fails.
struct ErrorCase {
    QString source;  // lines separated by " / "
    int number;
    int line;
    QString token;  // expected in 「」, empty for none
    // The default lets a row leave the context out; only rows that need the graphics or the tie
    // members name one.
    Ctx context = Ctx::Global;
};

// Splits only at a slash with a blank on both sides, so the "/p" in the last case stays whole. A
// division in a source must therefore be written without blanks around it. The carriage return
// that joins the parts is one of the line ends the lexer accepts.
QString Lines(const QString& slashed) { return slashed.split(QStringLiteral(" / ")).join(QLatin1Char('\r')); }

TEST(ZuScriptCompileErrors, EachRuleGivesItsNumberLineAndMessage) {
    // With the string below it brackets the nesting limit: 65 parentheses must give error 5, 63
    // must compile.
    const QString deep = QStringLiteral("Print ") + QString(65, QLatin1Char('(')) + QStringLiteral("1") + QString(65, QLatin1Char(')'));
    const QString fine = QStringLiteral("Print ") + QString(63, QLatin1Char('(')) + QStringLiteral("1") + QString(63, QLatin1Char(')'));
    // Neighbouring rows often mark the border between two numbers. TS_MsgBox takes one text, so
    // two are too many (6); TS_Log takes two, so one is too few (7); DrawPicture has forms of
    // three and nine arguments, so five fit neither (8). A name used above its Dim is as unknown
    // as one never declared (11). Sub A and Sub a collide because case does not count, yet the
    // message shows the name as that line spells it (22). Return with a value outside a function
    // is 34, but Return without one inside a function is a plain syntax error (1).
    const std::vector<ErrorCase> cases = {
        {QStringLiteral("Dim x As Integer / x = (1"), 1, 1, QString()},
        {QStringLiteral("Dim s As String / s = \"a\" + 1"), 2, 1, QString()},
        {QStringLiteral("Dim b As Boolean / Select Case b / Case True / End Select"), 3, 1, QString()},
        {QStringLiteral("GoTo L"), 4, 0, QStringLiteral("GoTo")},
        {QStringLiteral("Dim x As Integer = 5"), 4, 0, QStringLiteral("=")},
        {QStringLiteral("Dim o As New Object"), 4, 0, QStringLiteral("New")},
        {QStringLiteral("Dim i As Integer / For Each i In a / Next"), 4, 1, QStringLiteral("Each")},
        {deep, 5, 0, QString()},
        {QStringLiteral("TS_MsgBox \"a\", \"b\""), 6, 0, QStringLiteral("TS_MsgBox")},
        {QStringLiteral("TS_Log \"a\""), 7, 0, QStringLiteral("TS_Log")},
        {QStringLiteral("DrawPicture \"bg\", 0, 0, 10, 10"), 8, 0, QStringLiteral("DrawPicture"), Ctx::Graphics},
        {QStringLiteral("Dim c As Color / TS_MsgBox c"), 9, 1, QStringLiteral("TS_MsgBox")},
        {QStringLiteral("Dim i As Integer / i = \"5\""), 10, 1, QStringLiteral("i")},
        {QStringLiteral("PictureCount = 2"), 10, 0, QStringLiteral("PictureCount"), Ctx::Graphics},
        {QStringLiteral("x = 1"), 11, 0, QStringLiteral("x")},
        {QStringLiteral("x = 1 / Dim x As Integer"), 11, 0, QStringLiteral("x")},
        {QStringLiteral("Dim v As Single"), 11, 0, QStringLiteral("Single")},
        {QStringLiteral("Dim s As String / s = \"a\" - \"b\""), 12, 1, QStringLiteral("-")},
        {QStringLiteral("Dim s As Integer / s = 2 ^ 3"), 12, 1, QStringLiteral("^")},
        {QStringLiteral("If 1 Then / End If"), 13, 0, QString()},
        {QStringLiteral("Dim a(2.5) As Integer"), 14, 0, QStringLiteral("a")},
        {QStringLiteral("Dim x As Integer / x 5"), 15, 1, QStringLiteral("x")},
        {QStringLiteral("Dim x As Integer / x = TS_MsgBox(\"a\")"), 15, 1, QStringLiteral("TS_MsgBox")},
        {QStringLiteral("Dim x As Integer / x(1) = 2"), 16, 1, QStringLiteral("x")},
        {QStringLiteral("Dim a(3) As Integer / a(1, 2) = 0"), 17, 1, QStringLiteral("a")},
        {QStringLiteral("Dim a() As Integer"), 17, 0, QStringLiteral("a")},
        {QStringLiteral("Dim a(2, 2, 2) As Integer"), 18, 0, QStringLiteral("a")},
        {QStringLiteral("Dim a(3) As Integer / a = 5"), 19, 1, QStringLiteral("a")},
        {QStringLiteral("Dim a(3) As Integer / Dim i As Integer / i = a + 1"), 20, 2, QStringLiteral("a")},
        {QStringLiteral("Sub Inc(ByRef n As Integer) / n = n + 1 / End Sub / Inc 5"), 21, 3, QStringLiteral("Inc")},
        {QStringLiteral("Dim c As Color / Vof(RGB(1, 2, 3), 0.5)"), 21, 1, QStringLiteral("Vof"), Ctx::Graphics},
        {QStringLiteral("Dim L As Integer / Dim L As Integer"), 22, 1, QStringLiteral("L")},
        {QStringLiteral("Dim IsPreviewRun as Boolean / Dim IsPreviewRun as Integer"), 22, 1, QStringLiteral("IsPreviewRun")},
        {QStringLiteral("Sub A() / End Sub / Sub a() / End Sub"), 22, 2, QStringLiteral("a")},
        {QStringLiteral("F 1, 1"), 24, 0, QStringLiteral("F"), Ctx::Tie},
        {QStringLiteral("RaiseEvent Done"), 30, 0, QStringLiteral("RaiseEvent")},
        {QStringLiteral("TS_YesNoBox \"ok?\""), 31, 0, QStringLiteral("TS_YesNoBox")},
        {QStringLiteral("Dim o As Object / o = Self"), 32, 1, QStringLiteral("Self")},
        {QStringLiteral("Dim o As Object / o = Me"), 33, 1, QStringLiteral("Me")},
        {QStringLiteral("Dim o As Object / o = Super"), 41, 1, QStringLiteral("Super")},
        {QStringLiteral("Sub S() / Return 1 / End Sub"), 34, 1, QStringLiteral("Return")},
        {QStringLiteral("Return 1"), 34, 0, QStringLiteral("Return")},
        {QStringLiteral("Function F() As Integer / Return / End Function"), 1, 1, QStringLiteral("Return")},
        {QStringLiteral("Exit For"), 1, 0, QStringLiteral("For")},
        {QStringLiteral("Next"), 1, 0, QStringLiteral("Next")},
        {QStringLiteral("If True Then Print 1 / End If"), 1, 0, QStringLiteral("Print")},
        {QStringLiteral("If True Then"), 1, 0, QString()},
        {QStringLiteral("Sub A() / Sub B() / End Sub / End Sub"), 1, 1, QStringLiteral("Sub")},
        {QStringLiteral("If True Then / Sub A() / End Sub / End If"), 1, 1, QStringLiteral("Sub")},
        {QStringLiteral("Select Case 1 / Print 2 / Case 1 / End Select"), 1, 1, QStringLiteral("Print")},
        {QStringLiteral("Dim Next As Integer"), 1, 0, QStringLiteral("Next")},
        {QStringLiteral("Dim s As String / s = \"open"), 1, 1, QStringLiteral("\"open")},
        {QStringLiteral("Dim i As Integer / For i = 1 To 2 / Next j"), 1, 2, QStringLiteral("j")},
        {QStringLiteral("Dim s As String / For s = 1 To 2 / Next"), 2, 1, QStringLiteral("s")},
        {QStringLiteral("Viewer_OpenNewViewer(\"/p\")"), 11, 0, QStringLiteral("Viewer_OpenNewViewer")},
    };
    for (const ErrorCase& c : cases) {
        ZuRunResult r = RunZu(Lines(c.source), Make(c.context));
        // An ASSERT, because the checks below index the first error. It ends the whole test, so
        // after a wrong count the remaining rows are not tried.
        ASSERT_EQ(r.compileErrors.size(), 1u) << c.source.toStdString();
        EXPECT_EQ(r.compileErrors[0].number, c.number) << c.source.toStdString();
        EXPECT_EQ(r.compileErrors[0].line, c.line) << c.source.toStdString();
        // The expected text is built from the compiler's own message for the number, so rewording
        // a message does not break this test. What is checked is that number and text belong
        // together and that the token follows in its brackets.
        QString message = ZuCompiler::Message(c.number);
        if (!c.token.isEmpty()) message += QStringLiteral("「") + c.token + QStringLiteral("」");
        EXPECT_EQ(r.compileErrors[0].message, message) << c.source.toStdString();
        EXPECT_EQ(r.outcome, ZuScript::Outcome::CompileFailed);
    }
    // 63 parentheses inside the argument list's own: 64 levels, which still compile.
    EXPECT_TRUE(RunZu(fine).compileErrors.empty());
    // "Print" resolves without a context: built-ins need none.
    EXPECT_EQ(RunZu(QStringLiteral("Print 1")).printed, QStringLiteral("1"));
}

// Each of the three lines must be refused by itself: the error on Class must neither swallow its
// body nor add a second error at End Class.
TEST(ZuScriptCompileErrors, ClassKeywordsGiveFourOnEveryLine) {
    ZuRunResult r = RunZu(Lines(QStringLiteral("Class A / Inherits B / End Class")));
    ASSERT_EQ(r.compileErrors.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.compileErrors[size_t(k)].number, 4);
        EXPECT_EQ(r.compileErrors[size_t(k)].line, k);
    }
}

TEST(ZuScriptCompileErrors, ThreeBadLinesGiveThreeEventsInLineOrderAndNothingRuns) {
    // The procedure's error comes first in the text but is compiled after the main program.
    const QString source = Lines(QStringLiteral("Print \"before\" / Sub S() / y = 1 / End Sub / x = 1 / Print \"a\" - 1 / Print \"after\""));
    ZuRunResult r = RunZu(source, std::make_shared<FakeGlobalContext>());
    ASSERT_EQ(r.compileErrors.size(), 3u);
    EXPECT_EQ(r.compileErrors[0].line, 2);
    EXPECT_EQ(r.compileErrors[1].line, 4);
    EXPECT_EQ(r.compileErrors[2].line, 5);
    // Text minus number is a type mismatch (2), whereas "a" - "b" in the cases above is an
    // operator that texts do not have (12).
    EXPECT_EQ(r.compileErrors[2].number, 2);
    // The first Print is correct and stands before every error, yet it must not run: one error
    // anywhere holds back the whole script.
    EXPECT_EQ(r.printed, QString());
}

TEST(ZuScriptCompileErrors, TheCompilerStopsAtOneHundredErrors) {
    QStringList lines;
    // Every line assigns to a different undeclared name, so each gives one error of its own and
    // the 150 lines would give 150 errors without the cap.
    for (int k = 0; k < 150; ++k) lines << QStringLiteral("x%1 = 1").arg(k);
    ZuRunResult r = RunZu(lines.join(QLatin1Char('\r')));
    ASSERT_EQ(r.compileErrors.size(), 100u);
    EXPECT_EQ(r.compileErrors.back().line, 99);
}

TEST(ZuScriptCompileErrors, LimitsOfSizeAndNestingAnswerAtOnce) {
    // A source over 1,048,576 units: 23 on line 0 and nothing else.
    const QString huge = QStringLiteral("Print 1\r") + QString(ZuCompiler::kMaxSource, QLatin1Char(' '));
    ZuRunResult big = RunZu(huge);
    ASSERT_EQ(big.compileErrors.size(), 1u);
    EXPECT_EQ(big.compileErrors[0].number, 23);
    EXPECT_EQ(big.compileErrors[0].line, 0);
    // More than 65,535 constants: 23 on the line that passes the limit, and the compile stops.
    QStringList constants;
    // The same value each time, so the expected line also shows that equal constants each count. A
    // line is ten units with its end, about 700,000 in all, which stays below the source limit and
    // leaves the constants as the only one passed.
    for (int k = 0; k < 70000; ++k) constants << QStringLiteral("Print 1.5");
    // An undeclared name after the limit: a compiler that went on would report a second error
    // here, and the count of one below would fail.
    constants << QStringLiteral("x = 1");
    ZuRunResult many = RunZu(constants.join(QLatin1Char('\r')));
    ASSERT_EQ(many.compileErrors.size(), 1u);
    EXPECT_EQ(many.compileErrors[0].number, 23);
    EXPECT_EQ(many.compileErrors[0].line, ZuCompiler::kMaxConstants);
    // 100,000 nested parentheses: error 5 without walking them all.
    const QString parens = QStringLiteral("Print ") + QString(100000, QLatin1Char('(')) + QStringLiteral("1") +
                           QString(100000, QLatin1Char(')'));
    // About 200,000 units, well under the source limit, so the answer must come from the nesting
    // check.
    ZuRunResult p = RunZu(parens);
    ASSERT_EQ(p.compileErrors.size(), 1u);
    EXPECT_EQ(p.compileErrors[0].number, 5);
    // 60,000 nested blocks (as many as the source limit holds): error 5 at the 65th, at most
    // 100 events.
    QStringList blocks;
    // With the line ends, 11 units for each While True and 5 for each Wend make about 960,000,
    // just under the source limit; a larger count would give 23 instead of 5.
    for (int k = 0; k < 60000; ++k) blocks << QStringLiteral("While True");
    for (int k = 0; k < 60000; ++k) blocks << QStringLiteral("Wend");
    ZuRunResult b = RunZu(blocks.join(QLatin1Char('\r')));
    ASSERT_FALSE(b.compileErrors.empty());
    EXPECT_LE(b.compileErrors.size(), 100u);
    EXPECT_EQ(b.compileErrors[0].number, 5);
    EXPECT_EQ(b.compileErrors[0].line, 64);
}

}  // namespace
