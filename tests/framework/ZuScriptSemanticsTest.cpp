// What snippets print: arithmetic, comparisons, control flow, procedures, conversions, RegEx.
#include "ZuScriptTestRun.h"

#include <gtest/gtest.h>

namespace {

// Runs a table of short scripts and compares what they print, then checks separately how a Dim and
// a context member of the same name share that name. A row's source is split at its separators,
// joined with carriage returns and passed to RunZu without a context. The pieces that the Print
// statements give come back as one text with a bar between them, which is the form of the expected
// texts. A row must also compile without errors and end normally.
struct Snippet {
    const char* name;
    QString source;  // lines separated by " ~ "
    QString printed;
};

// Integer arithmetic wraps but conversion to Integer saturates, and the rows pin both. 2147483647
// + 1 gives -2147483648; negating that wraps to the same value, and doubling it gives 0. Storing
// 1E10 in an Integer gives 2147483647 instead, NaN gives 0, and 2.9 and -2.9 are cut towards zero
// to 2 and -2. Round goes the other way for halves: 2.5 gives 3 and -2.5 gives -3.
TEST(ZuScriptSemantics, SnippetsPrintWhatTheLanguageSays) {
    // After a For ends by itself its variable stands one step past the limit: 3 To 1 Step -1
    // leaves 0. At the top of the Integer range there is no next value, so the loop runs 3 times
    // and leaves 2147483647 instead of wrapping and going on. String and RegEx positions count
    // from 1: in "ab 12-345" the match starts at 4 and has length 6. A search from 6 starts past
    // the first digits, fails, and sets the match start back to 0. In P ("a") + "b" the
    // parentheses belong to the argument, so P gets "ab".
    const std::vector<Snippet> cases = {
        {"Integer wraps", QStringLiteral("Dim i As Integer ~ i = 2147483647 ~ i = i + 1 ~ Print i ~ Print -i * 2"),
         QStringLiteral("-2147483648|0")},
        {"backslash and Mod take the dividend's sign", QStringLiteral("Print 7 \\ 2 ~ Print -7 \\ 2 ~ Print 7 Mod -3 ~ Print -7 Mod 3 ~ Print 7.9 \\ 2"),
         QStringLiteral("3|-3|1|-1|3")},
        {"slash gives a Double", QStringLiteral("Print 1 / 4 ~ Print 3 / 3 ~ Print 1 / 0"), QStringLiteral("0.25|1|inf")},
        {"saturation and NaN", QStringLiteral("Dim i As Integer ~ i = 1E10 ~ Print i ~ i = -1E10 ~ Print i ~ i = 0 / 0 ~ Print i ~ i = 2.9 ~ Print i ~ i = -2.9 ~ Print i"),
         QStringLiteral("2147483647|-2147483648|0|2|-2")},
        {"case-blind comparison", QStringLiteral("Print \"abc\" = \"ABC\" ~ Print \"a\" < \"B\" ~ Print StrComp(\"a\", \"A\")"),
         QStringLiteral("True|True|1")},
        {"precedence", QStringLiteral("Print 2 + 3 * 4 ~ Print -2 * 3 ~ Print 10 - 4 - 3 ~ Print 7 Mod 4 + 1 ~ Print Not 1 = 2 And True"),
         QStringLiteral("14|-6|3|4|True")},
        {"Select Case items",
         QStringLiteral("Dim k As Integer ~ For k = 0 To 5 ~ Select Case k ~ Case 0 ~ Print \"zero\" ~ Case 1, 2 ~ Print \"small\" ~ Case 3 To 4 ~ Print \"mid\" ~ Case Is > 4 ~ Print \"big\" ~ End Select ~ Next"),
         QStringLiteral("zero|small|small|mid|mid|big")},
        {"Select Case Else and Strings",
         QStringLiteral("Dim s As String ~ s = \"B\" ~ Select Case s ~ Case \"a\" ~ Print 1 ~ Case \"b\" ~ Print 2 ~ Case Else ~ Print 3 ~ End Select"),
         QStringLiteral("2")},
        {"For with negative step", QStringLiteral("Dim i As Integer ~ For i = 3 To 1 Step -1 ~ Print i ~ Next ~ Print i"), QStringLiteral("3|2|1|0")},
        {"For with a Double step", QStringLiteral("Dim d As Double ~ For d = 0 To 1 Step 0.5 ~ Print d ~ Next"), QStringLiteral("0|0.5|1")},
        {"For up to the Integer limit", QStringLiteral("Dim i As Integer ~ Dim n As Integer ~ For i = 2147483645 To 2147483647 ~ n = n + 1 ~ Next ~ Print n ~ Print i"),
         QStringLiteral("3|2147483647")},
        {"For that never runs", QStringLiteral("Dim i As Integer ~ For i = 5 To 1 ~ Print i ~ Next ~ Print i"), QStringLiteral("5")},
        {"Exit For and While", QStringLiteral("Dim i As Integer ~ For i = 1 To 10 ~ If i = 3 Then ~ Exit For ~ End If ~ Next ~ Print i ~ While True ~ i = i + 1 ~ If i > 5 Then ~ Exit While ~ End If ~ Wend ~ Print i"),
         QStringLiteral("3|6")},
        {"Return defaults", QStringLiteral("Function F() As Integer ~ End Function ~ Function G() As String ~ End Function ~ Print F() ~ Print \"[\" + G() + \"]\""),
         QStringLiteral("0|[]")},
        {"Function returns", QStringLiteral("Function Sq(x As Double) As Double ~ Return x * x ~ End Function ~ Print Sq(3) ~ Print Sq(1.5)"),
         QStringLiteral("9|2.25")},
        {"ByRef and ByVal", QStringLiteral("Sub Inc(ByRef n As Integer, m As Integer) ~ n = n + 1 ~ m = m + 1 ~ End Sub ~ Dim a As Integer ~ Dim b As Integer ~ Inc a, b ~ Inc(a, b) ~ Print a ~ Print b"),
         QStringLiteral("2|0")},
        {"ByRef element", QStringLiteral("Sub Inc(ByRef n As Integer) ~ n = n + 10 ~ End Sub ~ Dim a(2) As Integer ~ Inc a(1) ~ Print a(1)"), QStringLiteral("10")},
        {"array parameter", QStringLiteral("Sub Fill(a() As Integer) ~ a(0) = 7 ~ End Sub ~ Dim x(1) As Integer ~ Fill x ~ Print x(0)"), QStringLiteral("7")},
        {"array Dim run twice", QStringLiteral("Dim i As Integer ~ For i = 1 To 2 ~ Dim a(i) As Integer ~ a(i) = i ~ Print a(i) + a(0) ~ Next"), QStringLiteral("1|2")},
        {"empty array", QStringLiteral("Dim a(-1) As String ~ Print 1"), QStringLiteral("1")},
        {"two dimensions", QStringLiteral("Dim g(2, 3) As Double ~ g(2, 3) = 1.5 ~ g(1, 1) = 2 ~ Print g(2, 3) + g(1, 1)"), QStringLiteral("3.5")},
        {"globals in procedures", QStringLiteral("Sub Show() ~ Print G ~ G = G + 1 ~ End Sub ~ Dim G As Integer ~ G = 4 ~ Show ~ Show ~ Print G"),
         QStringLiteral("4|5|6")},
        {"recursion", QStringLiteral("Function Fib(n As Integer) As Integer ~ If n < 2 Then ~ Return n ~ End If ~ Return Fib(n - 1) + Fib(n - 2) ~ End Function ~ Print Fib(15)"),
         QStringLiteral("610")},
        {"Str formats", QStringLiteral("Print Str(0.5) ~ Print Str(100.0) ~ Print Str(1E21) ~ Print Str(1 / 3) ~ Print Str(True) ~ Print Str(RGB(255, 128, 1)) ~ Print Str(-7)"),
         QStringLiteral("0.5|100|1e+21|0.333333333333333|True|&cFF8001|-7")},
        {"Val forms", QStringLiteral("Print Val(\"255)\") ~ Print Val(\"  -1.5e2x\") ~ Print Val(\"abc\") ~ Print Val(\"&hFF\")"),
         QStringLiteral("255|-150|0|255")},
        {"string built-ins", QStringLiteral("Print Left(\"abcdef\", 2) + Right(\"abcdef\", 2) + Mid(\"abcdef\", 2, 3) + Mid(\"abcdef\", 5) ~ Print InStr(\"abcABC\", \"C\") ~ Print InStr(4, \"abcabc\", \"b\") ~ Print ReplaceAll(\"aXbx\", \"x\", \"-\") ~ Print Len(Trim(\"  a b  \")) ~ Print Uppercase(\"ab\") + Lowercase(\"CD\") ~ Print Asc(\"A\") ~ Print Chr(12354) ~ Print Left(\"ab\", -1) + Mid(\"ab\", 0, 1)"),
         QString::fromUtf8("abefbcdef|3|5|a-b-|3|ABcd|65|あ|a")},
        {"numeric built-ins", QStringLiteral("Print Abs(-3) ~ Print Abs(-2.5) ~ Print Min(3, 2) ~ Print Max(1, 2.5) ~ Print Round(2.5) ~ Print Round(-2.5) ~ Print Floor(-1.5) ~ Print Sqrt(16)"),
         QStringLiteral("3|2.5|2|2.5|3|-3|-2|4")},
        {"colours", QStringLiteral("Dim c As Color ~ c = RGB(300, -5, 16) ~ Print c ~ Print c = &cFF0010 ~ Print HSV(0, 1, 1)"), QStringLiteral("&cFF0010|True|&cFF0000")},
        {"short-circuit", QStringLiteral("Function Loud() As Boolean ~ Print \"called\" ~ Return True ~ End Function ~ Print False And Loud() ~ Print True Or Loud() ~ Print True Xor True"),
         QStringLiteral("False|True|False")},
        {"strings appended in place", QStringLiteral("Dim s As String ~ Dim i As Integer ~ For i = 1 To 3 ~ s = s + Str(i) + \";\" ~ Next ~ Print s"), QStringLiteral("1;2;3;")},
        {"Not with parentheses", QStringLiteral("Dim Path As String ~ If NOT(Path = \"\") Then ~ Print 1 ~ Else ~ Print 2 ~ End If"), QStringLiteral("2")},
        {"ElseIf chain", QStringLiteral("Dim i As Integer ~ For i = 1 To 3 ~ If i = 1 Then ~ Print \"a\" ~ ElseIf i = 2 Then ~ Print \"b\" ~ Else ~ Print \"c\" ~ End If ~ Next"), QStringLiteral("a|b|c")},
        {"top-level Return", QStringLiteral("Print 1 ~ Return ~ Print 2"), QStringLiteral("1")},
        {"call forms", QStringLiteral("Sub P(s As String) ~ Print s ~ End Sub ~ P (\"a\") + \"b\" ~ P(\"c\") ~ P \"d\""), QStringLiteral("ab|c|d")},
        {"objects compare by identity", QStringLiteral("Dim a As Object ~ Dim b As Object ~ Print a = Nil ~ a = RegEx_New(\"x\") ~ b = a ~ Print a = b ~ b = RegEx_New(\"x\") ~ Print a <> b"),
         QStringLiteral("True|True|True")},
        {"RegEx search and groups", QStringLiteral("Dim r As Object ~ r = RegEx_New(\"(\\d+)-(\\d+)\") ~ Print RegEx_Search(r, \"ab 12-345\") ~ Print RegEx_MatchStart(r) ~ Print RegEx_MatchLength(r) ~ Print RegEx_SubMatch(r, 2) ~ Print RegEx_SubMatchCount(r) ~ Print RegEx_Search(r, \"ab 12-345\", 6) ~ Print RegEx_MatchStart(r)"),
         QStringLiteral("True|4|6|345|2|False|0")},
        {"RegEx options and replace", QStringLiteral("Dim r As Object ~ r = RegEx_New(\"a(b)\", \"i\") ~ Print RegEx_Replace(r, \"xAbyab\", \"[\\1\\0]\") ~ Print RegEx_Search(RegEx_New(\"A\"), \"a\")"),
         QStringLiteral("x[bAb]y[bab]|False")},
    };
    for (const Snippet& c : cases) {
        // The separator is cut out wherever it stands, even inside quotes, so a snippet's own
        // texts must not contain a tilde between spaces.
        QString source = c.source.split(QStringLiteral(" ~ ")).join(QLatin1Char('\r'));
        ZuRunResult r = RunZu(source);
        // EXPECT lets the loop go on, so one bad row does not hide the results of the rows after
        // it.
        EXPECT_TRUE(r.compileErrors.empty()) << c.name << ": " << (r.compileErrors.empty() ? "" : r.compileErrors[0].message.toStdString())
                                             << " line " << (r.compileErrors.empty() ? -1 : r.compileErrors[0].line);
        // A Print of an empty text would still add its bar, so the number of Prints is compared as
        // well as their texts.
        EXPECT_EQ(r.printed, c.printed) << c.name;
        // Matching output alone is not enough, as a script could print everything and then fail. A
        // top-level Return also counts as a normal end.
        EXPECT_EQ(r.outcome, ZuScript::Outcome::Normal) << c.name << " " << r.errorMessage.toStdString();
    }
}

// The three runs share one context, and the name Width resolves by what the script has declared up
// to that point. In the main program this goes by line order. A procedure is different: the row
// "globals in procedures" uses G in a Sub that stands above the Dim of G.
TEST(ZuScriptSemantics, ADimHidesTheContextMemberOfItsName) {
    auto g = std::make_shared<FakeGraphicsContext>(4, 2);
    // The context is 4 wide and 2 high, so an answer of 4 can come from the member alone.
    ZuRunResult member = RunZu(QStringLiteral("Print Width"), g);
    EXPECT_EQ(member.printed, QStringLiteral("4"));
    // The assignment must reach the script's own variable too, or the Print would not give 9.
    ZuRunResult hidden = RunZu(QStringLiteral("Dim Width As Integer\rWidth = 9\rPrint Width"), g);
    EXPECT_EQ(hidden.printed, QStringLiteral("9"));
    // Above its Dim the global is not yet known, so the member answers.
    ZuRunResult above = RunZu(QStringLiteral("Print Width\rDim Width As Integer\rPrint Width"), g);
    // The 4 is the member's value. The 0 is the start value of the new Integer, which does not
    // take over what the member held.
    EXPECT_EQ(above.printed, QStringLiteral("4|0"));
}

}  // namespace
