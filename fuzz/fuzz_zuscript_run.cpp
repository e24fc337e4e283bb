// Small script programs generated from the input along the grammar (most compile), run against a
// fake context under 10^5 steps and 16 MiB: every run ends, and every failure is a compile error
// or one of the run-time errors R1 to R12.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QStringList>

#include "ZuFuzzContext.h"
#include "framework/zuscript/ZuScript.h"

namespace {

// Turns the fuzz input into script source, one byte per choice. Expression methods return text
// with its operands in place and Statement appends finished lines, so the same bytes give the same
// program in one build. Program appends to m_lines without clearing it, so a Generator serves for
// one call.
class Generator {
public:
    Generator(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // The declarations come first because the expression and statement methods use these names
    // unconditionally. P and G are optional, yet Statement can call them either way.
    QString Program() {
        Line("Dim i, j, k As Integer");
        Line("Dim d As Double");
        Line("Dim s, t As String");
        Line("Dim b As Boolean");
        Line("Dim c As Color");
        Line("Dim o As Object");
        Line("Dim a(7) As Integer");
        Line("Dim m(3, 3) As Double");
        Line("Dim sa(4) As String");
        if (Pick(2)) {
            Line("Sub P(ByRef x As Integer, y As String)");
            Statements(2, 1);
            Line("End Sub");
        }
        if (Pick(2)) {
            // The guard ends the recursion for a small n: G(2) calls G(1), then G(0), which
            // returns 0. Statements in the body may themselves call G with an unrelated argument,
            // and n may start at 2147483647, so the engine's limits must bound the rest.
            Line("Function G(n As Integer) As Integer");
            Line("If n < 1 Then");
            Line("Return 0");
            Line("End If");
            Statements(2, 1);
            Line(QStringLiteral("Return G(n - 1) + ") + Int(1));
            Line("End Function");
        }
        Statements(8, 0);
        return m_lines.join(QLatin1Char('\r'));
    }

private:
    // Past the end this yields 0 without moving on, so each later choice takes its case 0. That
    // case is a plain leaf in Int, Dbl, Str and Bool, which closes any half-built expression.
    int Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Needs k from 1 to 256, since one byte cannot reach a larger choice. Byte 200 with k = 16
    // gives 8, the InStr case of Int.
    int Pick(int k) { return Byte() % k; }
    bool More() const { return m_at < m_size; }
    void Line(const QString& text) { m_lines << text; }
    void Line(const char* text) { m_lines << QString::fromLatin1(text); }

    // Beyond depth 3 the result is a literal from -2 to 6, which ends the recursion. As these
    // texts also serve as indexes, negative ones and ones too large for m or sa occur.
    QString Int(int depth) {
        if (depth > 3) return QString::number(Pick(9) - 2);
        switch (Pick(16)) {
        // Gives -20 to 235; with the input used up it is -20.
        case 0: return QString::number(Pick(256) - 20);
        case 1: return QStringLiteral("2147483647");
        case 2: return QStringLiteral("i");
        case 3: return QStringLiteral("j");
        case 4: return QStringLiteral("a(") + Int(depth + 1) + QLatin1Char(')');
        case 5: return QStringLiteral("Len(") + Str(depth + 1) + QLatin1Char(')');
        // The parentheses keep the operands grouped when the text lands inside a larger
        // expression. The right operand may be 0, so the division and Mod cases also meet a zero
        // divisor.
        case 6: {
            static const char* ops[] = {" + ", " - ", " * ", " \\ ", " Mod "};
            return QLatin1Char('(') + Int(depth + 1) + QLatin1String(ops[Pick(5)]) + Int(depth + 1) + QLatin1Char(')');
        }
        case 7: return QStringLiteral("Rof(") + Int(depth + 1) + QStringLiteral(", ") + Int(depth + 1) + QLatin1Char(')');
        case 8: return QStringLiteral("InStr(") + Str(depth + 1) + QStringLiteral(", ") + Str(depth + 1) + QLatin1Char(')');
        case 9: return QStringLiteral("Asc(") + Str(depth + 1) + QLatin1Char(')');
        // No parentheses here: an operand of -20 gives the text --20.
        case 10: return QStringLiteral("-") + Int(depth + 1);
        case 11: return QStringLiteral("Width");
        case 12: return QStringLiteral("TextSize");
        case 13: return QStringLiteral("RegEx_MatchStart(o)");
        case 14: return QStringLiteral("&hFFFFFFFF");
        default: return QStringLiteral("k");
        }
    }
    QString Dbl(int depth) {
        if (depth > 3) return QStringLiteral("0.5");
        switch (Pick(8)) {
        case 0: return QStringLiteral("1E10");
        case 1: return QStringLiteral("d");
        case 2: return QStringLiteral("m(") + Int(depth + 1) + QStringLiteral(", ") + Int(depth + 1) + QLatin1Char(')');
        // Either operand can be 0, as byte 20 in Int's literal case gives 20 - 20, so division by
        // zero is reached here too.
        case 3: return QLatin1Char('(') + Int(depth + 1) + QStringLiteral(" / ") + Int(depth + 1) + QLatin1Char(')');
        case 4: return QStringLiteral("Sqrt(") + Dbl(depth + 1) + QLatin1Char(')');
        case 5: return QStringLiteral("Val(") + Str(depth + 1) + QLatin1Char(')');
        case 6: return QStringLiteral("F(") + Int(depth + 1) + QStringLiteral(", 1.5)");
        default: return QLatin1Char('(') + Dbl(depth + 1) + QStringLiteral(" * ") + Dbl(depth + 1) + QLatin1Char(')');
        }
    }
    QString Str(int depth) {
        if (depth > 3) return QStringLiteral("\"x\"");
        switch (Pick(11)) {
        case 0: return QStringLiteral("\"ab\"\"c\"");
        case 1: return QStringLiteral("s");
        case 2: return QStringLiteral("t");
        case 3: return QStringLiteral("sa(") + Int(depth + 1) + QLatin1Char(')');
        case 4: return QStringLiteral("Str(") + (Pick(2) ? Int(depth + 1) : Dbl(depth + 1)) + QLatin1Char(')');
        case 5: return QStringLiteral("Mid(") + Str(depth + 1) + QStringLiteral(", ") + Int(depth + 1) + QStringLiteral(", ") + Int(depth + 1) + QLatin1Char(')');
        case 6: return QLatin1Char('(') + Str(depth + 1) + QStringLiteral(" + ") + Str(depth + 1) + QLatin1Char(')');
        case 7: return QStringLiteral("Chr(") + Int(depth + 1) + QLatin1Char(')');
        case 8: return QStringLiteral("ReplaceAll(") + Str(depth + 1) + QStringLiteral(", \"a\", ") + Str(depth + 1) + QLatin1Char(')');
        // Program declares o without assigning it, so the RegEx calls can run before any RegEx_New
        // has given it an object.
        case 9: return QStringLiteral("RegEx_Replace(o, ") + Str(depth + 1) + QStringLiteral(", \"<\\0>\")");
        default: return QStringLiteral("RegEx_SubMatch(o, ") + Int(depth + 1) + QLatin1Char(')');
        }
    }
    QString Bool(int depth) {
        if (depth > 3) return QStringLiteral("True");
        switch (Pick(8)) {
        case 0: return QStringLiteral("b");
        case 1: return Int(depth + 1) + QStringLiteral(" < ") + Int(depth + 1);
        case 2: return Str(depth + 1) + QStringLiteral(" = ") + Str(depth + 1);
        case 3: return QStringLiteral("Not ") + Bool(depth + 1);
        case 4: return QLatin1Char('(') + Bool(depth + 1) + (Pick(2) ? QStringLiteral(" And ") : QStringLiteral(" Or ")) + Bool(depth + 1) + QLatin1Char(')');
        case 5: return QStringLiteral("RegEx_Search(o, ") + Str(depth + 1) + QLatin1Char(')');
        case 6: return Dbl(depth + 1) + QStringLiteral(" >= ") + Int(depth + 1);
        // Inside a condition the equals sign compares the colours; it assigns nothing.
        default: return QStringLiteral("c = RGB(") + Int(depth + 1) + QStringLiteral(", 2, 3)");
        }
    }
    // A raw piece the grammar does not make, so error paths get their share.
    QString Noise() {
        // A stray Next, Wend or End If can land inside a generated block and upset its nesting.
        static const char* pieces[] = {"x = 1", "If 1 Then", "Next", "Wend", "End If", "Dim a(2, 2, 2) As Integer",
                                       "Print (((", "GoTo L", "o = Self", "F 1, 1", "TS_MsgBox 1", "Vof(RGB(1, 2, 3), 0.5)",
                                       "s = \"open", "Dim q() As Integer", "Return 1", "Case 1", "i = a"};
        return QString::fromLatin1(pieces[Pick(int(sizeof pieces / sizeof *pieces))]);
    }
    // Stops early once the bytes are gone; otherwise the remaining count would be filled with
    // lines reading i = -20.
    void Statements(int count, int depth) {
        for (int n = 0; n < count && More(); ++n) Statement(depth);
    }
    void Statement(int depth) {
        // Cases 10 and up hold the block statements, so above depth 2 the choice is cut to the
        // first ten. A new block case must go after them, or nesting loses its bound.
        switch (Pick(depth > 2 ? 10 : 18)) {
        case 0: Line(QStringLiteral("i = ") + Int(0)); break;
        case 1: Line(QStringLiteral("d = ") + Dbl(0)); break;
        case 2: Line(QStringLiteral("s = ") + Str(0)); break;
        case 3: Line(QStringLiteral("a(") + Int(1) + QStringLiteral(") = ") + Int(0)); break;
        case 4: Line(QStringLiteral("Rof(") + Int(1) + QStringLiteral(", ") + Int(1) + QStringLiteral(") = ") + Dbl(0)); break;
        case 5: Line(QStringLiteral("Print ") + (Pick(2) ? Str(0) : Int(0))); break;
        case 6: Line(QStringLiteral("b = ") + Bool(0)); break;
        case 7: Line(QStringLiteral("o = RegEx_New(") + Str(0) + (Pick(2) ? QStringLiteral(", \"i\")") : QStringLiteral(")"))); break;
        case 8: Line(QStringLiteral("sa(") + Int(1) + QStringLiteral(") = ") + Str(0)); break;
        // Repeated in a loop, t = t + s makes the string grow, which puts the memory limit to
        // work.
        case 9: Line(Pick(4) ? QStringLiteral("t = t + s") : Noise()); break;
        case 10:
            Line(QStringLiteral("If ") + Bool(0) + QStringLiteral(" Then"));
            Statements(2, depth + 1);
            if (Pick(2)) {
                Line(QStringLiteral("Else"));
                Statements(2, depth + 1);
            }
            // Written outside Statements, so the block is closed even when the input ends within
            // its body. The other blocks do the same.
            Line(QStringLiteral("End If"));
            break;
        case 11:
            // With no bytes left this reads For j = -20 To -20 Step -20. A step may be 0, and
            // nested loops share j, so a loop need not end by itself.
            Line(QStringLiteral("For j = ") + Int(1) + QStringLiteral(" To ") + Int(1) + (Pick(3) ? QString() : QStringLiteral(" Step ") + Int(1)));
            Statements(2, depth + 1);
            if (!Pick(4)) Line(QStringLiteral("Exit For"));
            Line(QStringLiteral("Next"));
            break;
        case 12:
            Line(QStringLiteral("While ") + Bool(0));
            Statements(2, depth + 1);
            // Gives conditions that read k a chance to change; other conditions may hold forever
            // and rely on the step limit.
            Line(QStringLiteral("k = k + 1"));
            Line(QStringLiteral("Wend"));
            break;
        case 13:
            Line(QStringLiteral("Select Case ") + Int(0));
            Line(QStringLiteral("Case 1, 2"));
            Statements(1, depth + 1);
            // The upper end may lie below 3, which makes an empty range such as 3 To -20.
            Line(QStringLiteral("Case 3 To ") + Int(1));
            Statements(1, depth + 1);
            Line(QStringLiteral("Case Is > 7"));
            Line(QStringLiteral("Case Else"));
            Statements(1, depth + 1);
            Line(QStringLiteral("End Select"));
            break;
        case 14: Line(QStringLiteral("Dim a(") + Int(1) + QStringLiteral(") As Integer")); break;
        case 15:
            Line(Pick(2) ? QStringLiteral("Vof(c, ") + Dbl(1) + QLatin1Char(')') : QStringLiteral("DrawPolygon a"));
            break;
        case 16: Line(QStringLiteral("Boom ") + Int(0)); break;
        default:
            Line(Pick(2) ? QStringLiteral("i = G(") + Int(1) + QLatin1Char(')') : QStringLiteral("P i, ") + Str(1));
            break;
        }
    }

    // Borrowed from the caller, so the buffer must outlive the Generator.
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    QStringList m_lines;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZuScript engine;
    engine.Source = Generator(data, size).Program();
    engine.Context = std::make_shared<ZuFuzzContext>();
    ZuScript::Limits limits;
    limits.steps = 100'000;
    limits.memoryBytes = int64_t(16) << 20;
    // The limits must be in place before Run, because generated loops and recursion may have no
    // end of their own.
    engine.SetLimits(limits);
    engine.Run();
    switch (engine.LastOutcome()) {
    case ZuScript::Outcome::Normal:
    case ZuScript::Outcome::CompileFailed:
        break;
    case ZuScript::Outcome::RuntimeError:
        if (engine.RuntimeErrorCode() < 1 || engine.RuntimeErrorCode() > 12) std::abort();
        break;
    // Any other outcome counts as a failure, so a run cut off by a limit must also be reported as
    // one of the numbered run-time errors.
    default:
        std::abort();
    }
    return 0;
}
