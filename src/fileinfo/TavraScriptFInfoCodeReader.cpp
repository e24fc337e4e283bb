/*
 * Compiles the user's template text into the form that TavraScriptFInfo runs. The constructor does
 * all the work through compile: the text becomes Shift-JIS, quoted literals are moved to ArrCom
 * and replaced by references, the remaining words are exchanged for 4-byte codes, and code and
 * table are joined behind a header. Position lists run alongside the bytes so that a fault can
 * point into the source. Afterwards the object holds either a form in MBEscr or an error message
 * with its position; the getters only report them.
 */
#include "fileinfo/TavraScriptFInfoCodeReader.h"

#include <exception>

#include "fileinfo/ShiftJis.h"
#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Format.h"

namespace {

const QString kSender = QStringLiteral("TScrFInfoCR");

// Shift-JIS bytes of the characters the word pass treats specially.
const QByteArray kOpenQuote = QByteArrayLiteral("\x81\x75");    // 「
const QByteArray kCloseQuote = QByteArrayLiteral("\x81\x76");   // 」
const QByteArray kWideOpen = QByteArrayLiteral("\x81\x6D");     // ［
const QByteArray kWideClose = QByteArrayLiteral("\x81\x6E");    // ］

// Each code must be exactly four bytes, because the interpreter cuts the code into fours; a longer
// or shorter one would shift every token after it.
struct Keyword {
    const char* word;
    const char* code;
};
// Whole words are compared, so the order does not matter and several words may share a code.
const Keyword kKeywords[] = {
    {"ファイル名", "NAME"}, {"元のファイル名", "NAME"}, {"製作日", "CRDA"}, {"作成日", "CRDA"},
    {"修正日", "MDDA"},     {"ファイルの種類", "KIND"}, {"タイプ", "TYPE"}, {"クリエーター", "CRAT"},
    {"ラベル", "LABE"},     {"サイズ", "SIZE"},         {"画像サイズ", "PSIZ"}, {"コメント", "COMM"},
    {"元のコメント", "COMM"}, {"改行", "C013"},
};

// The first `needle` at a character boundary of `bytes` from `from`, so a trail byte followed
// by a lead byte is never taken for a bracket; -1 when there is none.
qsizetype findChar(const QByteArray& bytes, const QByteArray& needle, qsizetype from = 0) {
    for (qsizetype at = from; at < bytes.size(); at += ShiftJis::CharLength(bytes, at))
        if (bytes.mid(at, needle.size()) == needle) return at;
    return -1;
}

// Separators become "/", full-width digits ASCII ones; character by character. `at` holds the
// source position of each byte of `text`; `outAt` gets the source position of each byte made.
QByteArray normalise(const QByteArray& text, const int* at, std::vector<int>& outAt) {
    // Example: "［" becomes the single byte "/", and "２" (82 51) becomes "2", as 0x51 - 0x4F is 2.
    // Other two-byte characters are copied whole.
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const int n = ShiftJis::CharLength(text, i);
        const char c = text[i];
        const qsizetype before = out.size();
        if (n == 1) {
            out.append((c == '[' || c == ']' || c == '.') ? '/' : c);
        } else {
            const QByteArray ch = text.mid(i, 2);
            if (ch == kWideOpen || ch == kWideClose) out.append('/');
            else if (uchar(ch[0]) == 0x82 && uchar(ch[1]) >= 0x4F && uchar(ch[1]) <= 0x58)
                out.append(char('0' + (uchar(ch[1]) - 0x4F)));
            else out.append(ch);
        }
        // Adds one entry for each byte just written, not for each byte read, so outAt stays as
        // long as the output even where two bytes shrink to one.
        outAt.insert(outAt.end(), size_t(out.size() - before), at[i]);
        i += n;
    }
    return out;
}

// Pads with zeros but does not cut a longer number, so callers must keep the value within the
// width.
QByteArray digits(int value, int width) { return QByteArray::number(value).rightJustified(width, '0'); }

}  // namespace

TavraScriptFInfoCodeReader::TavraScriptFInfoCodeReader(const QString& source) : OrgScr(source) {
    LogMng::AddToLog(kSender, QStringLiteral("ソースの解釈を開始します"));
    try {
        compile();
    } catch (const std::exception&) {
        ErrMng::LogError(kSender, QStringLiteral("TavraScriptFInfoCodeReader"));
        // An exception is not a fault of the script, so no error message is left, only the absence
        // of a form, which GetInterpretedSourceAsText logs when asked.
        PrHasErr = false;
        PrErrMsg.clear();
        PrErrPos = -1;
        MBEscr.reset();
    }
}

// Records the fault and drops the form, but does not stop the compilation; the caller has to
// return right after it.
void TavraScriptFInfoCodeReader::fail(const QString& message, int position) {
    PrHasErr = true;
    PrErrMsg = message;
    PrErrPos = position;
    MBEscr.reset();
    LogMng::AddToLog(kSender, message);
}

// Example: "ファイル名/の左3" gives the code "NAME@000LEFT" and the table "00053". The total is 12 + 5 +
// 8 = 25, so the form is the 16-byte header, then "0025", "0012", the code and the table.
void TavraScriptFInfoCodeReader::compile() {
    // The Shift-JIS text with the source position (character index) of every byte, so that a
    // fault can say where it is. `base` counts the bytes the literal pass has consumed.
    QByteArray work;
    std::vector<int> workAt;
    for (qsizetype i = 0; i < OrgScr.size();) {
        // A surrogate pair is converted as one character; its halves mean nothing alone.
        const qsizetype n = (OrgScr[i].isHighSurrogate() && i + 1 < OrgScr.size() && OrgScr[i + 1].isLowSurrogate()) ? 2 : 1;
        const QByteArray bytes = ShiftJis::FromUnicode(OrgScr.mid(i, n));
        work.append(bytes);
        workAt.insert(workAt.end(), size_t(bytes.size()), int(i));
        i += n;
    }
    // One entry more than there are bytes, so that the end of the text has a position too.
    workAt.push_back(int(OrgScr.size()));
    qsizetype base = 0;

    // Literal pass. The word text is kept with a mark on every byte of a reference the pass wrote,
    // so that only those count as references in the word pass, not an "@" the user typed.
    QByteArray words;
    std::vector<bool> isReference;
    std::vector<int> wordAt;
    // Adds to words, isReference and wordAt together. The three must stay equally long, since the
    // word pass uses one index for all of them.
    auto appendText = [&](qsizetype length) {
        const QByteArray n = normalise(work.left(length), workAt.data() + base, wordAt);
        words.append(n);
        isReference.insert(isReference.end(), size_t(n.size()), false);
    };
    for (;;) {
        const qsizetype open = findChar(work, kOpenQuote);
        if (open < 0) break;
        appendText(open);
        // Has to be read before work and base move on, as base + open would then point elsewhere.
        const int openAt = workAt[size_t(base + open)];
        work.remove(0, open + kOpenQuote.size());
        base += open + kOpenQuote.size();
        // The first closing quote ends the literal, so quotes do not nest and a second 「 inside is
        // plain text.
        const qsizetype close = findChar(work, kCloseQuote);
        if (close < 0) {
            fail(QStringLiteral("「 に対応する 」 がありません。文字列は「」で閉じて下さい。"), openAt);
            return;
        }
        if (int(ArrCom.size()) >= kMaxLiterals) {
            fail(QStringLiteral("文字列と数値の指定が多すぎます（%1個まで）。").arg(kMaxLiterals), openAt);
            return;
        }
        // The index is the number of literals so far, so it must be made before the push below. A
        // token has room for three digits only.
        const QByteArray reference = '@' + digits(int(ArrCom.size()), 3);
        // Stored as typed, without normalise, so brackets, dots and wide digits inside a literal
        // survive.
        ArrCom.push_back(work.left(close));
        words.append(reference);
        isReference.insert(isReference.end(), size_t(reference.size()), true);
        wordAt.insert(wordAt.end(), size_t(reference.size()), openAt);
        work.remove(0, close + kCloseQuote.size());
        base += close + kCloseQuote.size();
    }
    appendText(work.size());

    // Word pass.
    QByteArray code;
    qsizetype start = 0;
    // Searching byte by byte for "/" is sound because 0x2F is never the second byte of a Shift-JIS
    // character. Empty fields, as from "//" or a bracket at either end, are skipped.
    while (start <= words.size()) {
        qsizetype end = start;
        while (end < words.size() && !(words[end] == '/' && !isReference[size_t(end)])) ++end;
        const QByteArray field = words.mid(start, end - start);
        if (!field.isEmpty()) {
            // A word is either references alone (「a」「b」) or a keyword: a reference glued to
            // other text would otherwise vanish into a modifier ("を詳しく「x」").
            bool allReferences = true, anyReference = false;
            for (qsizetype i = start; i < end; ++i) {
                allReferences = allReferences && isReference[size_t(i)];
                anyReference = anyReference || isReference[size_t(i)];
            }
            // Stays empty for a mixed word, for one that starts with a typed "@" and for an
            // unknown keyword; all three end in the error below.
            QByteArray token;
            if (allReferences) token = field;
            else if (!anyReference && field[0] != '@') token = ExchangeKey(ShiftJis::ToUnicode(field));
            if (token.isEmpty()) {
                // Where: the first character that is not a literal's reference.
                qsizetype at = start;
                while (at < end - 1 && isReference[size_t(at)]) ++at;
                fail(QStringLiteral("項目 ") + ShiftJis::ToUnicode(field) +
                         QStringLiteral(" は有効なキーワードではありません。文字列として扱うためにはこれを「」で囲って下さい。"),
                     wordAt[size_t(at)]);
                return;
            }
            // ExchangeKey may just have added a parameter to ArrCom, so the count is checked
            // afterwards, with > here where the literal pass, testing before its push, uses >=.
            // Both admit exactly kMaxLiterals entries.
            if (int(ArrCom.size()) > kMaxLiterals) {
                fail(QStringLiteral("文字列と数値の指定が多すぎます（%1個まで）。").arg(kMaxLiterals), wordAt[size_t(start)]);
                return;
            }
            code.append(token);
        }
        start = end + 1;
    }

    QByteArray table;
    for (const QByteArray& entry : ArrCom) {
        // The length is written as four digits and includes them: an empty literal becomes "0004",
        // and "abc" becomes "0007abc".
        if (entry.size() + 4 > kMaxFieldValue) {
            fail(QStringLiteral("スクリプトが長すぎます。"));
            return;
        }
        table.append(digits(int(entry.size() + 4), 4));
        table.append(entry);
    }
    // The 8 stands for the two four-digit length fields; the interpreter subtracts it again to
    // find the table's length.
    const qsizetype total = code.size() + table.size() + 8;
    if (code.size() > kMaxFieldValue || total > kMaxFieldValue) {
        fail(QStringLiteral("スクリプトが長すぎます。"));
        return;
    }
    QByteArray form = QByteArrayLiteral("TSCR0100TEXTFINF");
    form.append(digits(int(total), 4));
    form.append(digits(int(code.size()), 4));
    form.append(code);
    form.append(table);
    // Set only after every check has passed, so a form that is present is complete.
    MBEscr = form;
    LogMng::AddToLog(kSender, QStringLiteral("解釈を終了しました。エラーコード：") + PrErrMsg);
}

// Gives the code for one word, or an empty array when the word is unknown, which compile reports.
// Fixed keywords are compared whole; modifiers are matched by their beginning, since a parameter
// or other text may follow.
QByteArray TavraScriptFInfoCodeReader::ExchangeKey(const QString& word) {
    try {
        if (word.startsWith(QLatin1Char('@'))) return word.toLatin1();
        for (const Keyword& k : kKeywords)
            if (word == QString::fromUtf8(k.word)) return QByteArray(k.code);
        // Stores the parameter as a further literal and returns its reference followed by the
        // operator, so "の左3" with no earlier literals gives "@000LEFT". The interpreter thus
        // pushes the parameter just before the operator pops it.
        auto withParameter = [this](const QByteArray& parameter, const char* code) {
            ArrCom.push_back(parameter);
            return '@' + digits(int(ArrCom.size() - 1), 3) + code;
        };
        if (word.startsWith(QStringLiteral("の左")))
            return withParameter(Str(Val(word.mid(2))).toLatin1(), "LEFT");
        if (word.startsWith(QStringLiteral("の右")))
            return withParameter(Str(Val(word.mid(2))).toLatin1(), "RIGH");
        if (word.startsWith(QStringLiteral("を詳しく"))) return QByteArrayLiteral("COMP");
        if (word.startsWith(QStringLiteral("を簡単に"))) return QByteArrayLiteral("SIMP");
        if (word.startsWith(QStringLiteral("連番"))) {
            const QString rest = word.mid(2);
            // Drops the last two characters after the number: "連番001から" leaves "001". The lower
            // bound of 0 matters, since left with a negative length would return the whole rest.
            return withParameter(ShiftJis::FromUnicode(rest.left(qMax<qsizetype>(0, rest.size() - 2))), "INDX");
        }
        return QByteArray();
    } catch (const std::exception&) {
        ErrMng::LogError(kSender, QStringLiteral("ExchangeKey"));
        return QByteArray();
    }
}

// Writes the value as count raw bytes, highest first: 258 in 4 bytes is 00 00 01 02. Negative
// values count as 0, and bytes beyond count are lost from the high end.
QByteArray TavraScriptFInfoCodeReader::ExchangeIntToStr(int32_t value, int32_t count) {
    QByteArray out;
    uint32_t rest = value > 0 ? uint32_t(value) : 0;
    for (int32_t i = 0; i < count; ++i) {
        out.prepend(char(rest & 0xFF));
        rest >>= 8;
    }
    return out;
}

QString TavraScriptFInfoCodeReader::GetErrorString() const { return PrHasErr ? PrErrMsg : QString(); }

// Both failures give an empty array, but a script error is already recorded in the message, so
// only a missing form without one is logged here.
QByteArray TavraScriptFInfoCodeReader::GetInterpretedSourceAsText() const {
    if (PrHasErr) return QByteArray();
    if (!MBEscr) {
        ErrMng::LogError(kSender, QStringLiteral("GetInterPretedSourceAsText"));
        return QByteArray();
    }
    return *MBEscr;
}
