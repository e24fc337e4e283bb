// The built-ins and RegEx: one table, resolved with the context's members.
#include "framework/ColorHSV.h"
#include "framework/Format.h"
#include "framework/zuscript/ZuHostClass.h"
#include "framework/zuscript/ZuRegEx.h"
#include "framework/zuscript/ZuScript.h"

#include <QColor>
#include <QRandomGenerator>
#include <cmath>

namespace {

constexpr int64_t kRegExCompileSteps = 10'000;

ZuParam I() { return ZuParam{ZuType::Integer}; }
ZuParam D() { return ZuParam{ZuType::Double}; }
ZuParam B() { return ZuParam{ZuType::Boolean}; }
ZuParam S() { return ZuParam{ZuType::String}; }
ZuParam C() { return ZuParam{ZuType::Color}; }
ZuParam O() { return ZuParam{ZuType::Object}; }

// The mask drops the top byte, so the text has exactly six digits: 0x00FF8000 gives &cFF8000.
QString ColorText(uint32_t c) {
    return QStringLiteral("&c") + QStringLiteral("%1").arg(c & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// The zero test also catches negative zero, which would print as "-0". Fifteen significant digits
// hide binary rounding, so 0.1 + 0.2 prints 0.3.
QString DoubleText(double d) {
    if (d == 0) return QStringLiteral("0");
    return QString::number(d, 'g', 15);
}

// A text of exactly the maximum length passes.
void CheckLength(qsizetype n) {
    if (n > kZuMaxStringLength) throw ZuRuntimeError(ZuR_StringLength);
}

// The cast gives null for an empty reference as well as for an object of another class, so both
// raise the same error.
ZuRegEx& RegExArg(ZuCallFrame& f) {
    auto* re = dynamic_cast<ZuRegEx*>(f.args[0].o.get());
    if (!re) throw ZuRuntimeError(ZuR_NotRegEx);
    return *re;
}

int32_t Clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// "\0" to "\9" in a replacement stand for groups; anything else is literal.
QString ExpandReplacement(const QString& repl, const QRegularExpressionMatch& m) {
    QString out;
    for (qsizetype k = 0; k < repl.size(); ++k) {
        // One digit is taken, so "\12" means group 1 followed by a literal 2. isDigit also accepts
        // digits of other scripts, which the comparison with '9' shuts out before the subtraction.
        // A backslash cannot be escaped: two of them before a 1 give one backslash and then group
        // 1. A group that took no part adds nothing.
        if (repl[k] == QLatin1Char('\\') && k + 1 < repl.size() && repl[k + 1].isDigit() &&
            repl[k + 1].unicode() <= '9') {
            out += m.captured(repl[k + 1].unicode() - '0');
            ++k;
        } else {
            out += repl[k];
        }
    }
    return out;
}

// A search that finds nothing is still valid. An invalid result means the engine gave up, and this
// keeps that from passing for "not found".
void CheckMatch(const QRegularExpressionMatch& m) {
    if (!m.isValid()) throw ZuRuntimeError(ZuR_MatchLimit);
}

// Registers handlers by name, parameter types and result type, so overloads such as the Str forms
// differ in their parameters alone. A handler reads f.args and writes the field of f.result that
// fits its declared type; one that returns early leaves the result as the frame had it. Text
// handlers whose work grows with the length charge for it, which a new handler of that kind should
// do too.
ZuHostClass MakeBuiltins() {
    ZuHostClass t;
    auto print = [](Object*, ZuCallFrame& f) { (void)f; };
    (void)print;
    t.Method(QStringLiteral("Print"), {I()}, ZuType::None, [](Object*, ZuCallFrame& f) { f.engine->PrintText(QString::number(f.args[0].i)); });
    t.Method(QStringLiteral("Print"), {D()}, ZuType::None, [](Object*, ZuCallFrame& f) { f.engine->PrintText(DoubleText(f.args[0].d)); });
    t.Method(QStringLiteral("Print"), {B()}, ZuType::None, [](Object*, ZuCallFrame& f) {
        f.engine->PrintText(f.args[0].i ? QStringLiteral("True") : QStringLiteral("False"));
    });
    t.Method(QStringLiteral("Print"), {S()}, ZuType::None, [](Object*, ZuCallFrame& f) { f.engine->PrintText(f.args[0].s); });
    t.Method(QStringLiteral("Print"), {C()}, ZuType::None, [](Object*, ZuCallFrame& f) { f.engine->PrintText(ColorText(f.args[0].c)); });

    t.Method(QStringLiteral("Str"), {I()}, ZuType::String, [](Object*, ZuCallFrame& f) { f.result.s = QString::number(f.args[0].i); });
    t.Method(QStringLiteral("Str"), {D()}, ZuType::String, [](Object*, ZuCallFrame& f) { f.result.s = DoubleText(f.args[0].d); });
    t.Method(QStringLiteral("Str"), {B()}, ZuType::String, [](Object*, ZuCallFrame& f) {
        f.result.s = f.args[0].i ? QStringLiteral("True") : QStringLiteral("False");
    });
    t.Method(QStringLiteral("Str"), {C()}, ZuType::String, [](Object*, ZuCallFrame& f) { f.result.s = ColorText(f.args[0].c); });
    t.Method(QStringLiteral("Val"), {S()}, ZuType::Double, [](Object*, ZuCallFrame& f) {
        const QString& s = f.args[0].s;
        // Leading white space and U+FEFF marks are skipped in any mix; isSpace does not cover the
        // mark. The charge counts the whole text, skipped part included.
        qsizetype k = 0;
        while (k < s.size() && (s[k].isSpace() || s[k].unicode() == 0xFEFF)) ++k;
        f.ChargeUnits(s.size());
        f.result.d = Val(k ? s.mid(k) : s);
    });
    t.Method(QStringLiteral("Chr"), {I()}, ZuType::String, [](Object*, ZuCallFrame& f) {
        const int32_t code = f.args[0].i;
        // Negative codes, codes past the Unicode range and lone surrogates are no characters, so
        // the result is left untouched.
        if (code < 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return;
        const char32_t cp = char32_t(code);
        // A code above 0xFFFF takes two UTF-16 units, so Len(Chr(128512)) is 2.
        f.result.s = QString::fromUcs4(&cp, 1);
    });
    t.Method(QStringLiteral("Asc"), {S()}, ZuType::Integer, [](Object*, ZuCallFrame& f) {
        const QString& s = f.args[0].s;
        if (s.isEmpty()) return;
        // A surrogate pair is joined into one code, which makes Asc undo Chr above 0xFFFF as well.
        // A lone surrogate gives its own unit value.
        if (s[0].isHighSurrogate() && s.size() > 1 && s[1].isLowSurrogate())
            f.result.i = int32_t(QChar::surrogateToUcs4(s[0], s[1]));
        else
            f.result.i = s[0].unicode();
    });
    t.Method(QStringLiteral("Len"), {S()}, ZuType::Integer, [](Object*, ZuCallFrame& f) { f.result.i = int32_t(f.args[0].s.size()); });
    t.Method(QStringLiteral("Left"), {S(), I()}, ZuType::String, [](Object*, ZuCallFrame& f) {
        // QString::left returns the whole text for a negative count, so the count is raised to 0
        // to give an empty text.
        f.result.s = f.args[0].s.left(std::max(0, f.args[1].i));
        f.ChargeUnits(f.result.s.size());
    });
    t.Method(QStringLiteral("Right"), {S(), I()}, ZuType::String, [](Object*, ZuCallFrame& f) {
        f.result.s = f.args[0].s.right(std::max(0, f.args[1].i));
        f.ChargeUnits(f.result.s.size());
    });
    t.Method(QStringLiteral("Mid"), {S(), I()}, ZuType::String, [](Object*, ZuCallFrame& f) {
        // Script positions count from 1, and lower ones are treated as 1: Mid("hello", 2) starts
        // at index 1 and gives "ello".
        const qsizetype start = std::max(1, f.args[1].i) - 1;
        f.result.s = start < f.args[0].s.size() ? f.args[0].s.mid(start) : QString();
        f.ChargeUnits(f.result.s.size());
    });
    t.Method(QStringLiteral("Mid"), {S(), I(), I()}, ZuType::String, [](Object*, ZuCallFrame& f) {
        const qsizetype start = std::max(1, f.args[1].i) - 1;
        // QString::mid takes a negative length as "to the end", so it is raised to 0. Moving a low
        // start up to 1 does not shorten the length: Mid("hello", -1, 2) gives "he".
        const qsizetype n = std::max(0, f.args[2].i);
        f.result.s = start < f.args[0].s.size() ? f.args[0].s.mid(start, n) : QString();
        f.ChargeUnits(f.result.s.size());
    });
    // Shared by both InStr forms; letter case is ignored. Positions count from 1 within the whole
    // text: InStr(3, "banana", "an") searches from index 2, finds index 3 and gives 4. A miss
    // gives -1 + 1 = 0.
    auto instr = [](ZuCallFrame& f, int32_t start, const QString& s, const QString& find) {
        const qsizetype from = std::max(1, start) - 1;
        f.ChargeUnits(s.size());
        if (from > s.size()) return;
        f.result.i = int32_t(s.indexOf(find, from, Qt::CaseInsensitive) + 1);
    };
    t.Method(QStringLiteral("InStr"), {S(), S()}, ZuType::Integer, [instr](Object*, ZuCallFrame& f) {
        instr(f, 1, f.args[0].s, f.args[1].s);
    });
    t.Method(QStringLiteral("InStr"), {I(), S(), S()}, ZuType::Integer, [instr](Object*, ZuCallFrame& f) {
        instr(f, f.args[0].i, f.args[1].s, f.args[2].s);
    });
    t.Method(QStringLiteral("ReplaceAll"), {S(), S(), S()}, ZuType::String, [](Object*, ZuCallFrame& f) {
        QString s = f.args[0].s;
        // An empty search text would match at every position, so the text is returned unchanged.
        if (!f.args[1].s.isEmpty()) {
            // Bound the result before building it: every occurrence could grow the text.
            const qsizetype count = s.count(f.args[1].s, Qt::CaseInsensitive);
            // Replacing "a" by "bcd" in "aXa" gives 3 + 2 * (3 - 1) = 7, the length of "bcdXbcd".
            // count includes overlapping occurrences, so for a longer replacement the figure is an
            // upper bound.
            CheckLength(s.size() + count * (f.args[2].s.size() - f.args[1].s.size()));
            s.replace(f.args[1].s, f.args[2].s, Qt::CaseInsensitive);
        }
        f.ChargeUnits(s.size() + f.args[0].s.size());
        f.result.s = s;
    });
    t.Method(QStringLiteral("Uppercase"), {S()}, ZuType::String, [](Object*, ZuCallFrame& f) {
        f.result.s = f.args[0].s.toUpper();
        // Changing case can lengthen a text, as "ß" becomes "SS", so the result is checked even
        // though the argument was within the limit.
        CheckLength(f.result.s.size());
        f.ChargeUnits(f.result.s.size());
    });
    t.Method(QStringLiteral("Lowercase"), {S()}, ZuType::String, [](Object*, ZuCallFrame& f) {
        f.result.s = f.args[0].s.toLower();
        CheckLength(f.result.s.size());
        f.ChargeUnits(f.result.s.size());
    });
    t.Method(QStringLiteral("Trim"), {S()}, ZuType::String, [](Object*, ZuCallFrame& f) {
        f.result.s = f.args[0].s.trimmed();
        f.ChargeUnits(f.result.s.size());
    });
    t.Method(QStringLiteral("StrComp"), {S(), S()}, ZuType::Integer, [](Object*, ZuCallFrame& f) {
        // Case counts here, unlike in InStr and ReplaceAll. QString::compare promises only a sign,
        // which the next step reduces to -1, 0 or 1.
        const int c = f.args[0].s.compare(f.args[1].s, Qt::CaseSensitive);
        f.result.i = c < 0 ? -1 : c > 0 ? 1 : 0;
        f.ChargeUnits(std::min(f.args[0].s.size(), f.args[1].s.size()));
    });
    t.Method(QStringLiteral("Abs"), {I()}, ZuType::Integer, [](Object*, ZuCallFrame& f) {
        // Negating as unsigned avoids signed overflow for the lowest Integer: Abs(-2147483648)
        // wraps and stays -2147483648.
        f.result.i = int32_t(uint32_t(f.args[0].i < 0 ? 0u - uint32_t(f.args[0].i) : uint32_t(f.args[0].i)));
    });
    t.Method(QStringLiteral("Abs"), {D()}, ZuType::Double, [](Object*, ZuCallFrame& f) { f.result.d = std::fabs(f.args[0].d); });
    t.Method(QStringLiteral("Min"), {I(), I()}, ZuType::Integer, [](Object*, ZuCallFrame& f) { f.result.i = std::min(f.args[0].i, f.args[1].i); });
    // fmin and fmax return the other argument when one is NaN, so NaN comes out only if both are.
    t.Method(QStringLiteral("Min"), {D(), D()}, ZuType::Double, [](Object*, ZuCallFrame& f) { f.result.d = std::fmin(f.args[0].d, f.args[1].d); });
    t.Method(QStringLiteral("Max"), {I(), I()}, ZuType::Integer, [](Object*, ZuCallFrame& f) { f.result.i = std::max(f.args[0].i, f.args[1].i); });
    t.Method(QStringLiteral("Max"), {D(), D()}, ZuType::Double, [](Object*, ZuCallFrame& f) { f.result.d = std::fmax(f.args[0].d, f.args[1].d); });
    using Fn1 = double (*)(double);
    // The lambdas capture nothing and so convert to plain function pointers, which also settles
    // the overloads of the std functions. Round takes halves away from zero, so -2.5 gives -3;
    // Sqrt and Log of a negative number give NaN and raise no error.
    const std::pair<const char*, Fn1> unary[] = {
        {"Sqrt", [](double x) { return std::sqrt(x); }},   {"Floor", [](double x) { return std::floor(x); }},
        {"Ceil", [](double x) { return std::ceil(x); }},   {"Round", [](double x) { return std::round(x); }},
        {"Sin", [](double x) { return std::sin(x); }},     {"Cos", [](double x) { return std::cos(x); }},
        {"Tan", [](double x) { return std::tan(x); }},     {"Exp", [](double x) { return std::exp(x); }},
        {"Log", [](double x) { return std::log(x); }},
    };
    for (const auto& [name, fn] : unary) {
        // The handler stores its own copy of the pointer, since the unary array is gone once
        // MakeBuiltins returns.
        Fn1 g = fn;
        t.Method(QString::fromLatin1(name), {D()}, ZuType::Double, [g](Object*, ZuCallFrame& f) { f.result.d = g(f.args[0].d); });
    }
    t.Method(QStringLiteral("Atan2"), {D(), D()}, ZuType::Double, [](Object*, ZuCallFrame& f) { f.result.d = std::atan2(f.args[0].d, f.args[1].d); });
    t.Method(QStringLiteral("Pow"), {D(), D()}, ZuType::Double, [](Object*, ZuCallFrame& f) { f.result.d = std::pow(f.args[0].d, f.args[1].d); });
    // The value is at least 0 and below 1.
    t.Method(QStringLiteral("Rnd"), {}, ZuType::Double, [](Object*, ZuCallFrame& f) { f.result.d = QRandomGenerator::global()->generateDouble(); });
    t.Method(QStringLiteral("RGB"), {I(), I(), I()}, ZuType::Color, [](Object*, ZuCallFrame& f) {
        // Each part is clamped so that it cannot spill into its neighbour's byte: RGB(255, 128,
        // 300) packs to 0xFF80FF.
        f.result.c = (uint32_t(Clamp255(f.args[0].i)) << 16) | (uint32_t(Clamp255(f.args[1].i)) << 8) | uint32_t(Clamp255(f.args[2].i));
    });
    t.Method(QStringLiteral("HSV"), {D(), D(), D()}, ZuType::Color, [](Object*, ZuCallFrame& f) {
        f.result.SetColor(ColorFromHSV(f.args[0].d, f.args[1].d, f.args[2].d));
    });

    // RegEx.
    auto makeRegEx = [](const QString& pattern, const QString& options, ZuCallFrame& f) {
        // The length is tested before the pattern is compiled, so an oversized one costs no
        // compile time.
        if (pattern.size() > ZuRegEx::kMaxPattern)
            throw ZuRuntimeError(ZuR_Pattern, QStringLiteral("4096文字を超えるパターン"));
        QRegularExpression::PatternOptions o = QRegularExpression::NoPatternOption;
        // Option letters may come in either case and any order; repeats change nothing, and
        // unknown letters are ignored.
        for (QChar c : options) {
            switch (c.toLower().unicode()) {
            case 'i': o |= QRegularExpression::CaseInsensitiveOption; break;
            case 'm': o |= QRegularExpression::MultilineOption; break;
            case 's': o |= QRegularExpression::DotMatchesEverythingOption; break;
            case 'x': o |= QRegularExpression::ExtendedPatternSyntaxOption; break;
            default: break;
            }
        }
        auto re = std::make_shared<ZuRegEx>();
        re->expression = QRegularExpression(pattern, o);
        if (!re->expression.isValid())
            throw ZuRuntimeError(ZuR_Pattern, re->expression.errorString() + QStringLiteral(" (") +
                                                  QString::number(re->expression.patternErrorOffset()) + QLatin1Char(')'));
        // Compiling a pattern (and its JIT code) costs as much as many thousand instructions: a
        // loop that makes one each round must not outlast its budget by orders of magnitude.
        f.charge += kRegExCompileSteps + pattern.size();
        f.result.o = re;
    };
    t.Method(QStringLiteral("RegEx_New"), {S()}, ZuType::Object, [makeRegEx](Object*, ZuCallFrame& f) {
        makeRegEx(f.args[0].s, QString(), f);
    });
    t.Method(QStringLiteral("RegEx_New"), {S(), S()}, ZuType::Object, [makeRegEx](Object*, ZuCallFrame& f) {
        makeRegEx(f.args[0].s, f.args[1].s, f);
    });
    // Leaves its outcome in the RegEx object, where RegEx_MatchStart, RegEx_MatchLength and
    // RegEx_SubMatch read it. A further search with the same object replaces it, so results must
    // be read before that.
    auto search = [](ZuCallFrame& f, int32_t start) {
        ZuRegEx& re = RegExArg(f);
        const QString& text = f.args[1].s;
        const qsizetype from = std::max(1, start) - 1;
        f.ChargeUnits(text.size());
        // Cleared before matching, so that if CheckMatch throws, the readers report no match and
        // not the previous one.
        re.matched = false;
        if (from > text.size()) {
            re.match = QRegularExpressionMatch();
            return;
        }
        re.match = re.expression.match(text, from);
        CheckMatch(re.match);
        re.matched = re.match.hasMatch();
        f.result.b = re.matched;
    };
    t.Method(QStringLiteral("RegEx_Search"), {O(), S()}, ZuType::Boolean, [search](Object*, ZuCallFrame& f) { search(f, 1); });
    t.Method(QStringLiteral("RegEx_Search"), {O(), S(), I()}, ZuType::Boolean, [search](Object*, ZuCallFrame& f) {
        search(f, f.args[2].i);
    });
    t.Method(QStringLiteral("RegEx_MatchStart"), {O()}, ZuType::Integer, [](Object*, ZuCallFrame& f) {
        ZuRegEx& re = RegExArg(f);
        // The position counts from 1 in the whole text, even when the search began further in; 0
        // means no match. A script can go on at start plus length, but after an empty match it
        // must step one further or it finds the same place again.
        f.result.i = re.matched ? int32_t(re.match.capturedStart(0) + 1) : 0;
    });
    t.Method(QStringLiteral("RegEx_MatchLength"), {O()}, ZuType::Integer, [](Object*, ZuCallFrame& f) {
        ZuRegEx& re = RegExArg(f);
        f.result.i = re.matched ? int32_t(re.match.capturedLength(0)) : 0;
    });
    t.Method(QStringLiteral("RegEx_SubMatch"), {O(), I()}, ZuType::String, [](Object*, ZuCallFrame& f) {
        ZuRegEx& re = RegExArg(f);
        const int n = f.args[1].i;
        // Group 0 is the whole match. lastCapturedIndex is the highest group that captured
        // something, so asking beyond it leaves the result untouched.
        if (re.matched && n >= 0 && n <= re.match.lastCapturedIndex()) f.result.s = re.match.captured(n);
    });
    t.Method(QStringLiteral("RegEx_SubMatchCount"), {O()}, ZuType::Integer, [](Object*, ZuCallFrame& f) {
        // Counts the groups in the pattern without group 0, so it needs no search first.
        f.result.i = RegExArg(f).expression.captureCount();
    });
    // Works with its own iterator and leaves the stored match alone, so RegEx_MatchStart still
    // describes the last search afterwards.
    t.Method(QStringLiteral("RegEx_Replace"), {O(), S(), S()}, ZuType::String, [](Object*, ZuCallFrame& f) {
        ZuRegEx& re = RegExArg(f);
        const QString& text = f.args[1].s;
        const QString& repl = f.args[2].s;
        QString out;
        qsizetype last = 0;
        QRegularExpressionMatchIterator it = re.expression.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            CheckMatch(m);
            // Copies the text between the previous match and this one. For "a1b22" with \d+ and
            // "<\0>", the rounds add "a<1>" and "b<22>", with last moving from 0 to 2 to 5.
            out += QStringView(text).mid(last, m.capturedStart(0) - last);
            out += ExpandReplacement(repl, m);
            last = m.capturedEnd(0);
            // Checked in each round, so a growing result is stopped early and not after the whole
            // text is done.
            CheckLength(out.size());
            // The fixed 16 makes empty matches cost something too.
            f.ChargeUnits(m.capturedLength(0) + 16);
        }
        // Adds the rest after the last match; without a match, last is still 0 and the whole text
        // is copied.
        out += QStringView(text).mid(last);
        CheckLength(out.size());
        f.ChargeUnits(text.size());
        f.result.s = out;
    });
    return t;
}

}  // namespace

// The table is built on the first call, once even with several threads, and is const from then on.
const ZuHostClass& ZuHostClass::Builtins() {
    static const ZuHostClass table = MakeBuiltins();
    return table;
}
