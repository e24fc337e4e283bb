/*
 * Cuts a source into lines and each line into tokens, dropping blanks and comments. Split hands
 * every line to a LineLexer, whose Run looks at the next character and calls the matching scanner;
 * a scanner takes the index where its token starts and returns the index just past what it
 * consumed. Errors do not stop the scan: the line keeps its first fault beside the tokens that
 * could be read, so a caller has to check lexError as well as the tokens.
 */
#include "framework/zuscript/ZuLexer.h"

#include <cmath>

namespace {

// QChar::isSpace does not cover the byte order mark U+FEFF; untested, it would fall through to
// Operator and fault the line.
bool IsBlank(QChar c) { return c.isSpace() || c.unicode() == 0xFEFF; }

// Letter test over whole code points, so letters beyond the basic plane count.
bool CodePointAt(const QString& s, qsizetype at, char32_t& cp, int& width) {
    const QChar c = s[at];
    if (c.isHighSurrogate() && at + 1 < s.size() && s[at + 1].isLowSurrogate()) {
        cp = QChar::surrogateToUcs4(c, s[at + 1]);
        width = 2;
        return true;
    }
    // An unpaired surrogate also lands here and counts as one unit, so the scan still moves
    // forward.
    cp = c.unicode();
    width = 1;
    return true;
}

bool IsNameStart(char32_t cp) { return cp == '_' || QChar::isLetter(cp); }
// Marks are accepted so that a letter written with a separate combining accent stays inside one
// name.
bool IsNamePart(char32_t cp) { return cp == '_' || QChar::isLetter(cp) || QChar::isDigit(cp) || QChar::isMark(cp); }

int HexValue(QChar c) {
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

class LineLexer {
public:
    LineLexer(const QString& text, ZuLine& out) : s(text), line(out) {}

    void Run() {
        qsizetype i = 0;
        bool first = true;
        const qsizetype n = s.size();
        while (i < n) {
            const QChar c = s[i];
            if (IsBlank(c)) { ++i; continue; }
            const ushort u = c.unicode();
            if (u == '\'' || (u == '/' && i + 1 < n && s[i + 1] == QLatin1Char('/')))
                break;
            // Remembers whether this is the line's first non-blank character, which decides the
            // error number Operator gives for '#'.
            const bool wasFirst = first;
            first = false;
            char32_t cp;
            int width;
            CodePointAt(s, i, cp, width);
            if (IsNameStart(cp)) { i = Name(i); continue; }
            // A dot starts a number only when a digit follows: ".5" is the Double 0.5, while a
            // lone "." goes to Operator and faults.
            if ((u >= '0' && u <= '9') || (u == '.' && i + 1 < n && s[i + 1].unicode() >= '0' && s[i + 1].unicode() <= '9')) {
                i = Number(i);
                continue;
            }
            if (u == '"') { i = String(i); continue; }
            if (u == '&') { i = Ampersand(i); continue; }
            i = Operator(i, wasFirst);
        }
    }

private:
    void Fault(int number, const QString& token) {
        // Later faults on the line are dropped, so scanners may report freely without hiding the
        // first cause.
        if (!line.lexError) {
            line.lexError = number;
            line.lexToken = token;
        }
    }

    qsizetype Name(qsizetype i) {
        const qsizetype start = i;
        while (i < s.size()) {
            char32_t cp;
            int width;
            CodePointAt(s, i, cp, width);
            if (!IsNamePart(cp)) break;
            i += width;
        }
        ZuToken t;
        t.kind = ZuTok::Name;
        t.text = s.mid(start, i - start);
        t.key = t.text.toCaseFolded();
        // The length counts UTF-16 units. An overlong name is still pushed as a token, and the
        // fault quotes only its first 32 units.
        if (t.text.size() > 255)
            Fault(1, t.text.left(32));
        line.tokens.push_back(std::move(t));
        return i;
    }

    qsizetype Number(qsizetype i) {
        const qsizetype start = i;
        const qsizetype n = s.size();
        auto digit = [&](qsizetype k) { return k < n && s[k].unicode() >= '0' && s[k].unicode() <= '9'; };
        bool isDouble = false;
        while (digit(i)) ++i;
        if (i < n && s[i] == QLatin1Char('.')) {
            isDouble = true;
            ++i;
            while (digit(i)) ++i;
        }
        if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
            qsizetype k = i + 1;
            if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'))) ++k;
            // The exponent is taken only if a digit follows it: "2e3" is the Double 2000, but "2e"
            // gives the Integer 2 and then the name "e".
            if (digit(k)) {
                isDouble = true;
                i = k;
                while (digit(i)) ++i;
            }
        }
        const QString text = s.mid(start, i - start);
        ZuToken t;
        t.text = text;
        bool ok = false;
        const double value = text.toDouble(&ok);
        // A literal too large for a double, such as 1e999, faults but still leaves a Double token
        // in its place.
        if (!ok || !std::isfinite(value)) {
            Fault(1, text);
            t.kind = ZuTok::Double;
        } else if (!isDouble && value <= 2147483647.0) {
            // The sign is a separate token, so the limit applies to the bare digits: 2147483647 is
            // an Integer, while 2147483648 becomes a Double even after a minus.
            t.kind = ZuTok::Integer;
            t.integer = text.toLongLong();
        } else {
            t.kind = ZuTok::Double;
            t.number = value;
        }
        line.tokens.push_back(std::move(t));
        return i;
    }

    qsizetype String(qsizetype i) {
        const qsizetype n = s.size();
        QString value;
        qsizetype k = i + 1;
        for (;;) {
            if (k >= n) {
                // No closing quote before the end of the line: no token is pushed, and returning n
                // ends the scan of this line.
                Fault(1, s.mid(i, 32));
                return n;
            }
            if (s[k] == QLatin1Char('"')) {
                // A doubled quote stands for one quote in the value, so "a""b" yields a"b.
                if (k + 1 < n && s[k + 1] == QLatin1Char('"')) {
                    value += QLatin1Char('"');
                    k += 2;
                    continue;
                }
                break;
            }
            value += s[k];
            ++k;
        }
        ZuToken t;
        t.kind = ZuTok::String;
        t.text = value;
        line.tokens.push_back(std::move(t));
        return k + 1;
    }

    qsizetype Ampersand(qsizetype i) {
        const qsizetype n = s.size();
        if (i + 1 < n && (s[i + 1] == QLatin1Char('h') || s[i + 1] == QLatin1Char('H') ||
                          s[i + 1] == QLatin1Char('c') || s[i + 1] == QLatin1Char('C'))) {
            const bool color = s[i + 1].toLower() == QLatin1Char('c');
            qsizetype k = i + 2;
            uint64_t v = 0;
            while (k < n && HexValue(s[k]) >= 0) {
                v = (v << 4) | uint64_t(HexValue(s[k]));
                ++k;
                // Stops after 17 digits, already too many for either form; the loop below swallows
                // the rest so that the literal is reported whole.
                if (k - i - 2 > 16) break;
            }
            // Letters and digits glued to the literal belong to it (so "&h1G" is one bad literal).
            qsizetype end = k;
            while (end < n && (s[end].isLetterOrNumber() || s[end] == QLatin1Char('_'))) ++end;
            const qsizetype digits = k - i - 2;
            ZuToken t;
            t.text = s.mid(i, end - i);
            // A color needs exactly six digits, a hex integer one to eight. The token is pushed
            // even after a fault.
            if (end != k || (color ? digits != 6 : (digits < 1 || digits > 8))) {
                Fault(1, t.text);
            }
            t.kind = color ? ZuTok::Color : ZuTok::Integer;
            // Eight hex digits fill all 32 bits and wrap to a signed value: &hFF is 255,
            // &hFFFFFFFF is -1.
            t.integer = color ? int64_t(v & 0xFFFFFF) : int64_t(int32_t(uint32_t(v)));
            line.tokens.push_back(std::move(t));
            return end;
        }
        // "&&" is reported as a pair but only one character is consumed; a fault from the second
        // is ignored because the first is kept.
        Fault(12, i + 1 < n && s[i + 1] == QLatin1Char('&') ? QStringLiteral("&&") : QStringLiteral("&"));
        return i + 1;
    }

    qsizetype Operator(qsizetype i, bool firstOnLine) {
        const qsizetype n = s.size();
        const QChar c = s[i];
        const QChar next = i + 1 < n ? s[i + 1] : QChar();
        // Pushes an operator token of the given width and returns the index after it.
        auto push = [&](ZuOp op, int width) {
            ZuToken t;
            t.kind = ZuTok::Op;
            t.op = op;
            t.text = s.mid(i, width);
            line.tokens.push_back(std::move(t));
            return i + width;
        };
        switch (c.unicode()) {
        case '+': case '-': case '*': case '/': case '\\':
            // Compound assignments are consumed whole and leave no token, so the '=' is not read
            // as an operator of its own.
            if (next == QLatin1Char('=')) { Fault(12, s.mid(i, 2)); return i + 2; }
            return push(c == QLatin1Char('+') ? ZuOp_Plus : c == QLatin1Char('-') ? ZuOp_Minus
                        : c == QLatin1Char('*') ? ZuOp_Star : c == QLatin1Char('/') ? ZuOp_Slash : ZuOp_Backslash, 1);
        case '=':
            if (next == QLatin1Char('=')) { Fault(12, QStringLiteral("==")); return i + 2; }
            return push(ZuOp_Eq, 1);
        case '<':
            if (next == QLatin1Char('>')) return push(ZuOp_Ne, 2);
            if (next == QLatin1Char('=')) return push(ZuOp_Le, 2);
            if (next == QLatin1Char('<')) { Fault(12, QStringLiteral("<<")); return i + 2; }
            return push(ZuOp_Lt, 1);
        case '>':
            if (next == QLatin1Char('=')) return push(ZuOp_Ge, 2);
            if (next == QLatin1Char('>')) { Fault(12, QStringLiteral(">>")); return i + 2; }
            return push(ZuOp_Gt, 1);
        case '(': return push(ZuOp_LParen, 1);
        case ')': return push(ZuOp_RParen, 1);
        case ',': return push(ZuOp_Comma, 1);
        case '^': case '%': case '!': case '?': case '~': case '|': case '.':
            // Quotes a pair such as "!=" or "||" in full but steps over one character, so the '='
            // of "!=" still becomes a token.
            Fault(12, next == QLatin1Char('=') || next == c ? s.mid(i, 2) : s.mid(i, 1));
            return i + 1;
        case '#':
            Fault(firstOnLine ? 4 : 1, QStringLiteral("#"));
            return i + 1;
        default: {
            char32_t cp;
            int width;
            CodePointAt(s, i, cp, width);
            Fault(1, s.mid(i, width));
            return i + width;
        }
        }
    }

    const QString& s;
    ZuLine& line;
};

}  // namespace

std::vector<ZuLine> ZuLexer::Split(const QString& source) {
    std::vector<ZuLine> lines;
    qsizetype start = 0;
    const qsizetype n = source.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && source[i] != QLatin1Char('\r') && source[i] != QLatin1Char('\n'))
            continue;
        lines.emplace_back();
        const QString text = source.mid(start, i - start);
        LineLexer(text, lines.back()).Run();
        // Skips the second half of a CR LF pair, which would otherwise count as an extra empty
        // line.
        if (i < n && source[i] == QLatin1Char('\r') && i + 1 < n && source[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    return lines;
}
