// The script lexer: literals, comments, blanks, case and line ends.
#include "framework/zuscript/ZuLexer.h"

#include <gtest/gtest.h>

namespace {

// Writes the lexer's result as one line of text, so a case can compare kinds, values and errors at
// once. Names show their key, which is case-folded, and source lines are joined by " / ".
QString Dump(const QString& source) {
    QStringList lines;
    for (const ZuLine& line : ZuLexer::Split(source)) {
        QStringList parts;
        for (const ZuToken& t : line.tokens) {
            switch (t.kind) {
            case ZuTok::Name: parts << QStringLiteral("N:") + t.key; break;
            case ZuTok::Integer: parts << QStringLiteral("I:") + QString::number(t.integer); break;
            // Seventeen digits tell any two doubles apart, so a slightly wrong conversion would
            // show.
            case ZuTok::Double: parts << QStringLiteral("D:") + QString::number(t.number, 'g', 17); break;
            case ZuTok::String: parts << QStringLiteral("S:") + t.text; break;
            case ZuTok::Color: parts << QStringLiteral("C:") + QString::number(t.integer, 16); break;
            case ZuTok::Op: parts << QStringLiteral("O:") + t.text; break;
            }
        }
        // Comes after the tokens wherever the error was: "a ^ b" gives N:a N:b E12:^, which also
        // shows that the lexer goes on behind a bad character.
        if (line.lexError) parts << QStringLiteral("E%1:%2").arg(line.lexError).arg(line.lexToken);
        lines << parts.join(QLatin1Char(' '));
    }
    return lines.join(QStringLiteral(" / "));
}

struct LexCase {
    const char* name;
    QString source;
    QString tokens;
};

TEST(ZuScriptLexer, TokensOfEachForm) {
    // Several rows sit on a border. &hFFFFFFFF fills all 32 bits and reads as -1; nine digits give
    // an error and a token of the lowest 32 bits, &h23456789 = 591751049. 2147483647 is the last
    // Integer, and one more becomes a Double. A number beyond Double leaves a 0 in its place
    // beside the error. Comment marks inside a literal are text, and a doubled quote stands for
    // one.
    const std::vector<LexCase> cases = {
        {"hex two's complement", QStringLiteral("&hFF &hFFFFFFFF &h7fffffff"), QStringLiteral("I:255 I:-1 I:2147483647")},
        {"hex of nine digits", QStringLiteral("&h123456789"), QStringLiteral("I:591751049 E1:&h123456789")},
        {"colour red first", QStringLiteral("&cFF8000"), QStringLiteral("C:ff8000")},
        {"colour of five digits", QStringLiteral("&c12345"), QStringLiteral("C:12345 E1:&c12345")},
        {"doubled quote", QStringLiteral("\"a\"\"b\" \"\""), QStringLiteral("S:a\"b S:")},
        {"fractions and exponents", QStringLiteral(".5 2. 1.5 2E-3"), QStringLiteral("D:0.5 D:2 D:1.5 D:0.002")},
        {"Integer range", QStringLiteral("2147483647 2147483648"), QStringLiteral("I:2147483647 D:2147483648")},
        {"beyond Double", QStringLiteral("1E999"), QStringLiteral("D:0 E1:1E999")},
        {"comment after code", QStringLiteral("x = 1 // note \"q"), QStringLiteral("N:x O:= I:1")},
        {"apostrophe comment", QStringLiteral("x ' y"), QStringLiteral("N:x")},
        {"comment marks in a literal", QStringLiteral("\"a//b'c\""), QStringLiteral("S:a//b'c")},
        {"case folded", QStringLiteral("DIM Path"), QStringLiteral("N:dim N:path")},
        {"ideographic space and BOM", QString::fromUtf16(u"\uFEFFx\u3000=\u30001"), QStringLiteral("N:x O:= I:1")},
        {"Japanese names", QString::fromUtf16(u"画像 = 1"), QString::fromUtf16(u"N:画像 O:= I:1")},
        {"CR, LF and CRLF", QStringLiteral("a\rb\nc\r\nd"), QStringLiteral("N:a / N:b / N:c / N:d")},
        {"operators", QStringLiteral("<> <= >= \\ ,"), QStringLiteral("O:<> O:<= O:>= O:\\ O:,")},
        {"open literal", QStringLiteral("\"abc"), QStringLiteral("E1:\"abc")},
        {"operator characters", QStringLiteral("a ^ b"), QStringLiteral("N:a N:b E12:^")},
        {"double equals", QStringLiteral("a == b"), QStringLiteral("N:a N:b E12:==")},
        {"compound assignment", QStringLiteral("a += 1"), QStringLiteral("N:a I:1 E12:+=")},
        {"stray character", QStringLiteral("a ; b"), QStringLiteral("N:a N:b E1:;")},
        {"hash at line start", QStringLiteral("#If"), QStringLiteral("N:if E4:#")},
    };
    // EXPECT rather than ASSERT, so one failing form does not hide the others; the case name says
    // which it was.
    for (const LexCase& c : cases) EXPECT_EQ(Dump(c.source), c.tokens) << c.name;
}

}  // namespace
