#include "foundation/JapaneseWrap.h"

#include <vector>

namespace JapaneseWrap {
namespace {

bool IsOpening(QChar c) { return QStringView(u"「『（【〔").contains(c); }
bool IsClosing(QChar c) { return QStringView(u"」』）】〕").contains(c); }
bool EndsPhrase(QChar c) { return QStringView(u"、。，．！？").contains(c); }
bool IsHiragana(QChar c) { return c.unicode() >= 0x3041 && c.unicode() <= 0x309F; }
bool IsKanji(QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; }
bool IsSpaceLike(QChar c) { return c.isSpace() || c == QChar(13) || c == QChar(10); }
// The start of a new word after hiragana: kanji, katakana (not the long-vowel mark or small
// kana, which belong to the word before), Latin letters and digits.
bool StartsWord(QChar c) {
    const char16_t u = c.unicode();
    if (IsKanji(c)) return true;
    if (u >= 0x30A1 && u <= 0x30FA) return !QStringView(u"ァィゥェォッャュョヮヵヶ").contains(c);
    return c.isLetterOrNumber() && u < 0x3000;
}

// For each position between text[i-1] and text[i], whether a quoted span covers it.
std::vector<bool> InsideQuotes(const QString& text) {
    std::vector<bool> inside(size_t(text.size()) + 1, false);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar open = text[i];
        if (open != QChar(0x300C) && open != QChar(0x300E)) continue;
        const QChar close = open == QChar(0x300C) ? QChar(0x300D) : QChar(0x300F);
        const qsizetype end = text.indexOf(close, i + 1);
        if (end < 0 || text.mid(i + 1, end - i - 1).count(QChar(kJoiner)) < end - i - 1 - kLongestKept) continue;
        if (text.mid(i, end - i).contains(QChar(13)) || text.mid(i, end - i).contains(QChar(10))) continue;
        for (qsizetype k = i + 1; k <= end; ++k) inside[size_t(k)] = true;
        i = end;
    }
    return inside;
}

template <typename Allowed>
QString Join(const QString& text, Allowed allowed) {
    // Joiners already there stay; none is doubled.
    const QString& plain = text;
    const std::vector<bool> inside = InsideQuotes(plain);
    QString out;
    out.reserve(plain.size() * 2);
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (i > 0) {
            const QChar a = plain[i - 1], b = plain[i];
            const bool pair = a.isHighSurrogate() && b.isLowSurrogate();
            const bool atLine = IsSpaceLike(a) || IsSpaceLike(b) || a == QChar(kJoiner) || b == QChar(kJoiner);
            if (!pair && !atLine && (inside[size_t(i)] || !allowed(plain, i))) out += QChar(kJoiner);
        }
        out += plain[i];
    }
    return out;
}

}  // namespace

QString KeepQuotesWhole(const QString& text) {
    return Join(text, [](const QString&, qsizetype) { return true; });
}

QString BreakAtPhrases(const QString& text) {
    return Join(text, [](const QString& t, qsizetype i) {
        const QChar a = t[i - 1], b = t[i];
        if (EndsPhrase(a) || IsOpening(b)) return true;
        // A particle after a closing bracket belongs to the quoted phrase (「ぼかし」は).
        if (IsClosing(a)) return !IsHiragana(b);
        // Between Latin letters, digits and signs the toolkit's own word rule stands.
        if (a.unicode() < 0x3000 && b.unicode() < 0x3000) return true;
        if (!IsHiragana(a) || !StartsWord(b)) return false;
        // One kana between kanji is the inside of a compound (読み込む, 書き換える), not its end.
        qsizetype start = i - 1;
        while (start > 0 && (IsHiragana(t[start - 1]) || t[start - 1] == QChar(kJoiner))) --start;
        const qsizetype kana = i - start - t.mid(start, i - start).count(QChar(kJoiner));
        const QChar before = start > 0 ? t[start - 1] : QChar();
        return !(kana == 1 && IsKanji(before));
    });
}

QString KeepWhole(const QString& name) {
    if (Plain(name).size() > kLongestKept) return name;
    return Join(name, [](const QString&, qsizetype) { return false; });
}

QString Plain(QString text) {
    text.remove(QChar(kJoiner));
    return text;
}

}  // namespace JapaneseWrap
