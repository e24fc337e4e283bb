/*
 * Turns doubles into patterned or plain text and reads numbers back out of text. Format splits its
 * pattern at semicolons, picks one section by the sign of the number, and has parseSection turn it
 * into a Section. formatSection then scales, rounds through splitDigits, trims or pads the digits
 * and places the sign. Val, Str, Round and SaturatedInt32 stand alone, and nothing here keeps
 * state between calls.
 */
#include "framework/Format.h"

#include <algorithm>

#include <cmath>
#include <cstdio>

namespace {
// One parsed form of a pattern: "#,##0.0#" gives minInt 1, minDec 1, maxDec 2, with hasPoint and
// grouping set.
struct Section {
    QString prefix;       // literal text before the number
    QString suffix;       // literal text after the number
    int minInt = 0;       // required integer digits
    int minDec = 0;       // required decimals
    int maxDec = 0;       // all decimal places
    bool hasPoint = false;
    bool grouping = false;
    bool percent = false;
    int signPos = -1;     // -1 none; 0 in prefix at prefixSignAt; 1 in suffix at suffixSignAt
    // Index into the prefix or suffix as stored, so after escapes are resolved and without the
    // sign character itself.
    int signAt = 0;
    bool signPlus = false;
};

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isNumberChar(QChar c) { return c == u'#' || c == u'0' || c == u',' || c == u'.'; }

// Reads in three stages: literals up to the first number character, the number run, then
// everything left as suffix. Number characters after that run are therefore plain text.
Section parseSection(const QString& p) {
    Section s;
    int i = 0;
    const int n = int(p.size());
    auto literal = [&](QString& into) {
        const QChar c = p[i];
        // A backslash as the very last character has nothing to escape and stays as text.
        if (c == u'\\' && i + 1 < n) {
            into += p[i + 1];
            i += 2;
            return;
        }
        if (c == u'%') s.percent = true;
        // The sign is remembered by position rather than stored, since what is printed there
        // depends on the number. With several signs the last one wins.
        if (c == u'+' || c == u'-') {
            s.signPos = (&into == &s.prefix) ? 0 : 1;
            s.signAt = int(into.size());
            s.signPlus = c == u'+';
            ++i;
            return;
        }
        into += c;
        ++i;
    };
    while (i < n && !isNumberChar(p[i])) literal(s.prefix);
    bool afterPoint = false;
    while (i < n && isNumberChar(p[i])) {
        const QChar c = p[i++];
        if (c == u'.') {
            if (afterPoint) break;
            afterPoint = true;
            s.hasPoint = true;
        } else if (c == u',') {
            if (!afterPoint) s.grouping = true;
        } else if (afterPoint) {
            ++s.maxDec;
            // A required decimal makes those before it required too: "#.#0#" gives minDec 2 and
            // maxDec 3.
            if (c == u'0') s.minDec = s.maxDec;
        } else if (c == u'0') {
            ++s.minInt;
        }
    }
    while (i < n) literal(s.suffix);
    return s;
}

// Digits of |value| rounded half away from zero to the given decimals: integer and fraction.
void splitDigits(double value, int decimals, QString& intPart, QString& decPart) {
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    QString all;
    if (scaled < 9.0e15) {
        // std::round rounds half away from zero exactly; floor(x + 0.5) would carry
        // 0.49999999999999994 up to 1.
        const double r = std::round(scaled);
        // A whole number below 2^53 prints exactly through the integer path, which is many times
        // quicker than the double conversion; a negative zero keeps its sign the slow way.
        all = r > 0 || (r == 0 && !std::signbit(r)) ? QString::number(qint64(r)) : QString::number(r, 'f', 0);
        // Pads so that at least one integer digit remains to split off: 0.05 at two decimals
        // rounds to "5", becomes "005", and splits into "0" and "05".
        if (all.size() <= decimals) all = QString(decimals - int(all.size()) + 1, u'0') + all;
        intPart = all.left(all.size() - decimals);
        decPart = all.right(decimals);
    } else {
        // From 9.0e15, just below 2^53, the scaled value is no longer rounded here; Qt prints the
        // unscaled one.
        all = QString::number(value, 'f', decimals);
        const qsizetype dot = all.indexOf(u'.');
        intPart = dot < 0 ? all : all.left(dot);
        decPart = dot < 0 ? QString() : all.mid(dot + 1);
    }
}

// Expects a value that is not negative, because the sign arrives separately in `negative`.
// `autoSign` allows a minus when the section places no sign itself.
QString formatSection(double value, const Section& s, bool negative, bool autoSign) {
    if (s.percent) value *= 100.0;
    QString intPart, decPart;
    splitDigits(value, s.maxDec, intPart, decPart);
    // Strip leading zeros down to the required integer digits.
    while (intPart.size() > 0 && intPart[0] == u'0' && intPart.size() > s.minInt) intPart.remove(0, 1);
    while (intPart.size() < s.minInt) intPart.prepend(u'0');
    if (s.grouping) {
        // Works from the right, so each insertion leaves the positions still to come valid:
        // "1234567" becomes "1234,567", then "1,234,567".
        for (qsizetype k = intPart.size() - 3; k > 0; k -= 3) intPart.insert(k, u',');
    }
    while (decPart.size() > s.minDec && decPart.endsWith(u'0')) decPart.chop(1);
    QString number = intPart;
    if (s.hasPoint) number += u'.' + decPart;

    QString prefix = s.prefix;
    QString suffix = s.suffix;
    // A negative number shows "-" even where the pattern has "+"; a positive one shows nothing at
    // a "-".
    const QString sign = negative ? QStringLiteral("-") : (s.signPlus ? QStringLiteral("+") : QString());
    // Without a placed sign the minus goes between prefix and digits: -5 under "$#" gives "$-5".
    if (s.signPos == 0) prefix.insert(s.signAt, sign);
    else if (s.signPos == 1) suffix.insert(s.signAt, sign);
    else if (negative && autoSign) number.prepend(u'-');
    return prefix + number + suffix;
}
}  // namespace

QString Format(double number, const QString& pattern) {
    if (std::isnan(number)) return QStringLiteral("NAN");
    if (std::isinf(number)) return number > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Split into sections at unescaped ";".
    QStringList sections;
    QString current;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'\\' && i + 1 < pattern.size()) {
            // The backslash is kept, as parseSection resolves the escape later.
            current += pattern[i];
            current += pattern[++i];
        } else if (pattern[i] == u';') {
            sections << current;
            current.clear();
        } else {
            current += pattern[i];
        }
    }
    sections << current;

    const bool negative = number < 0;
    const double magnitude = std::fabs(number);
    if (number == 0 && sections.size() >= 3) return formatSection(0, parseSection(sections[2]), false, false);
    // The second form carries its own marking, so the magnitude goes in unsigned: -5 under "#;(#)"
    // gives "(5)".
    if (negative && sections.size() >= 2) return formatSection(magnitude, parseSection(sections[1]), false, false);
    const Section s = parseSection(sections[0]);
    // A value that rounds to zero prints without a minus sign.
    QString ip, dp;
    // Must scale and round just as formatSection does, or the sign could disagree with the digits.
    // -0.004 under "0.00" yields only zeros and prints "0.00".
    splitDigits(magnitude * (s.percent ? 100.0 : 1.0), s.maxDec, ip, dp);
    const bool roundsToZero = QString(ip + dp).count(u'0') == ip.size() + dp.size();
    return formatSection(magnitude, s, negative && !roundsToZero, true);
}

double Val(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;
    if (i + 1 < n && text[i] == u'&') {
        const QChar k = text[i + 1].toLower();
        int base = k == u'h' ? 16 : k == u'o' ? 8 : k == u'b' ? 2 : 0;
        if (base) {
            i += 2;
            uint64_t v = 0;
            for (; i < n; ++i) {
                const char16_t c = text[i].unicode();
                int d = -1;
                if (c >= u'0' && c <= u'9') d = c - u'0';
                else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
                else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
                // Stops at the first character that is no digit of the base: "&b102" reads as 2.
                if (d < 0 || d >= base) break;
                v = v * uint64_t(base) + uint64_t(d);
            }
            // The 64 bits are taken as signed, so "&h" followed by sixteen F gives -1.
            return double(int64_t(v));
        }
    }
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    qsizetype digits = 0;
    while (i < n && isAsciiDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(text[i])) ++i, ++digits;
    }
    // A lone sign or point has no digits; ".5" and "5." both pass.
    if (digits == 0) return 0.0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) ++j;
        // The exponent counts only if a digit follows, so "2em" reads as 2.
        if (j < n && isAsciiDigit(text[j])) {
            while (j < n && isAsciiDigit(text[j])) ++j;
            i = j;
        }
    }
    return text.mid(start, i - start).toDouble();
}

QString Str(double number) {
    if (std::isnan(number)) return QStringLiteral("NAN");
    if (std::isinf(number)) return number > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (number == 0) return QStringLiteral("0");  // also -0
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7g", number);
    QString s = QString::fromLatin1(buf);
    // "1.234568e+07" -> "1.234568e+7"
    const qsizetype e = s.indexOf(u'e');
    if (e >= 0) {
        QString mant = s.left(e);
        QString exp = s.mid(e + 1);
        // "%g" writes a sign after the "e" every time, so the first character can be taken off
        // unchecked.
        const QChar sign = exp[0];
        exp = exp.mid(1);
        while (exp.size() > 1 && exp.startsWith(u'0')) exp.remove(0, 1);
        s = mant + u'e' + sign + exp;
    }
    return s;
}

QString Str(int64_t number) { return QString::number(number); }
QString Str(int32_t number) { return QString::number(number); }

double Round(double number) { return std::round(number); }

int32_t SaturatedInt32(double number) {
    if (std::isnan(number)) return 0;
    // Clamping comes before the cast, since converting an out-of-range double to an integer is
    // undefined.
    return int32_t(std::clamp(std::trunc(number), -2147483648.0, 2147483647.0));
}
