/*
 * Carries out the steps of a rename rule on the text of one file name. A source turns a file into
 * an operand, selectors then shrink or move the operand's selected ranges, and actions rewrite the
 * text inside those ranges. The three base classes clear the element's earlier error and pass its
 * option to the subclass's Event_Request, which may report a new one. Elements keep their option
 * between files, and the running number also keeps its counter, so the order in which files are
 * evaluated decides which number each gets.
 */
#include "renamer/RenamerElements.h"

#include <cmath>

#include "framework/Format.h"

using namespace RenamerChars;

namespace {
RenamerText T(const char* utf8) { return FromQString(QString::fromUtf8(utf8)); }

RenamerText decimal(int64_t n) { return FromQString(QString::number(n)); }

bool isAsciiDigit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Every piece of `text` between the occurrences of `separator` (letter case ignored), left to
// right without overlap: k occurrences give k + 1 pieces.
std::vector<RenamerText> splitIgnoringCase(const RenamerText& text, const RenamerText& separator) {
    // The separator must not be empty, because the search resumes at hit + separator.size() and
    // would not advance; both callers return early on an empty option. "a.b.c" split at "." gives
    // "a", "b", "c", and a text without the separator comes back as one piece.
    std::vector<RenamerText> parts;
    size_t at = 0;
    for (size_t hit = FindIgnoringCase(text, separator, 0); hit != RenamerText::npos;
         hit = FindIgnoringCase(text, separator, at)) {
        parts.push_back(text.substr(at, hit - at));
        at = hit + separator.size();
    }
    parts.push_back(text.substr(at));
    return parts;
}

// The date written in the format; *badFormat tells that the format held no placeholder.
RenamerText dateText(const QDateTime& when, const RenamerText& option, bool* badFormat) {
    *badFormat = false;
    // A file without a usable date gives empty text and no bad-format report.
    if (!when.isValid()) return RenamerText();
    const QDate date = when.toLocalTime().date();
    const QString year = QString::number(date.year());
    // Longer placeholders must come before their shorter forms: with "yy" first, "yyyy" would be
    // filled as two short years. The inserted values are digits, so a later placeholder cannot
    // match inside them. For 5 March 2024, "yymmdd_" becomes "240305_".
    const RenamerText fills[6][2] = {
        {T("yyyy"), FromQString(year)},
        {T("yy"), FromQString(year.right(2))},
        {T("mm"), FromQString(QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')))},
        {T("m"), decimal(date.month())},
        {T("dd"), FromQString(QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')))},
        {T("d"), decimal(date.day())},
    };
    // Placeholders are replaced wherever they occur, so an "m" or "d" inside ordinary words of the
    // format is filled as well.
    auto apply = [&](const RenamerText& format) {
        RenamerText out = format;
        for (const auto& fill : fills) out = ReplaceAllIgnoringCase(out, fill[0], fill[1]);
        return out;
    };
    const RenamerText fallback = T("yy年mm月dd日");
    if (option.empty()) return apply(fallback);
    const RenamerText made = apply(option);
    // Filling a placeholder puts digits where letters stood, so a result equal to the option means
    // that none was found. The caller then reports it, and the default format is used instead.
    if (EqualIgnoringCase(made, option)) {
        *badFormat = true;
        return apply(fallback);
    }
    return made;
}

const char* kBadDateFormat =
    "オプションの指定が不適切です（yyyy,yy,mm,m,dd,dが一つもありません）。オプションの指定を無視します。";

// Spaces are dropped before reading, so "1 2文字" is read as 12. Text without a leading number gives
// 0, which the selectors below treat as a zero length.
int32_t lengthOption(const RenamerText& option) {
    RenamerText cleaned;
    for (char32_t c : option)
        if (c != U' ') cleaned += c;
    return SaturatedInt32(RenamerNumbers::LeadingNumber(cleaned));
}

const char* kZeroLength =
    "長さの指定が0文字と解釈されました。この指定はすべての選択を解除してしまいます。「:」以降の指定に誤りがないか確認してください";
}  // namespace

namespace RenamerNumbers {
double LeadingNumber(const RenamerText& text) {
    // The framework reads the whole text; a long run of digits cannot hold a number anyway.
    return Val(ToQString(text.substr(0, 64)));
}

// Never shortens: "7" to 4 places is "0007", while "12345" to 4 places stays as it is. The early
// return also covers zero and negative places and keeps the unsigned subtraction below from
// wrapping.
RenamerText Padded(const RenamerText& digits, int64_t places) {
    places = std::min(places, kMaxPlaces);
    if (int64_t(digits.size()) >= places) return digits;
    return RenamerText(size_t(places) - digits.size(), U'0') + digits;
}
}  // namespace RenamerNumbers

// ---- Bases ----------------------------------------------------------------------------------------

std::unique_ptr<RenamerOperand> RenamerSource::GetSourceOf(const RenamerFile& file) {
    // The same element serves one file after another, so the previous file's error must go before
    // this request can report its own.
    ClearErr();
    RenamerText text = Event_Request(file, Options);
    return std::make_unique<RenamerOperand>(text, file);
}

void RenamerSelector::MakeSelectionOf(RenamerOperand* operand) {
    ClearErr();
    if (!operand) {
        ReportError(2, QStringLiteral("オペランドがありません"));
        return;
    }
    // Selectors read range 0 or the last range without checking, so they are skipped when nothing
    // is selected. UpdateSelection still runs in that case.
    if (operand->SelectionCount() > 0) Event_Request(*operand, Options);
    operand->UpdateSelection();
}

void RenamerAction::RunActionFor(RenamerOperand* operand) {
    ClearErr();
    // A null operand is passed over silently here, unlike in MakeSelectionOf. Actions also run
    // when nothing is selected; those that loop over the ranges then do nothing.
    if (operand) Event_Request(*operand, Options);
}

// ---- Sources --------------------------------------------------------------------------------------

RenamerText RenamerSource_CrDate::Event_Request(const RenamerFile& file, const RenamerText& option) {
    if (file.IsNull()) return RenamerText();
    bool badFormat = false;
    RenamerText text = dateText(file.CreationDate(), option, &badFormat);
    // Reported as a note of type 1 only: the text is still usable, written in the default format.
    if (badFormat) ReportError(1, QString::fromUtf8(kBadDateFormat));
    return text;
}

RenamerText RenamerSource_ModDate::Event_Request(const RenamerFile& file, const RenamerText& option) {
    if (file.IsNull()) return RenamerText();
    bool badFormat = false;
    RenamerText text = dateText(file.ModificationDate(), option, &badFormat);
    if (badFormat) ReportError(1, QString::fromUtf8(kBadDateFormat));
    return text;
}

RenamerText RenamerSource_DispName::Event_Request(const RenamerFile& file, const RenamerText&) {
    return file.IsNull() ? RenamerText() : FromQString(file.DisplayName());
}

RenamerText RenamerSource_Name::Event_Request(const RenamerFile& file, const RenamerText&) {
    return file.IsNull() ? RenamerText() : FromQString(file.Name());
}

RenamerText RenamerSource_Extension::Event_Request(const RenamerFile& file, const RenamerText&) {
    if (file.IsNull()) return RenamerText();
    const RenamerText name = FromQString(file.Name());
    // The last dot decides: "a.tar.gz" gives "gz", and ".profile" gives "profile". A name without
    // a dot, or ending in one, gives empty text.
    const size_t dot = name.rfind(U'.');
    return dot == RenamerText::npos ? RenamerText() : name.substr(dot + 1);
}

RenamerText RenamerSource_FileSize::Event_Request(const RenamerFile& file, const RenamerText& option) {
    if (file.IsNull()) return RenamerText();
    static const char* const units[] = {"Byte", "KB", "MB", "GB", "TB"};
    int chosen = -1;
    if (!option.empty()) {
        // Spaces and the word for "unit" are removed first, so "KB単位" and "kb" both choose KB. An
        // option that still matches no unit is reported, and the size falls back to the automatic
        // unit.
        RenamerText cleaned = ReplaceAllIgnoringCase(option, T(" "), RenamerText());
        cleaned = ReplaceAllIgnoringCase(cleaned, T("単位"), RenamerText());
        const char* const names[] = {"byte", "KB", "MB", "GB", "TB"};
        for (int i = 0; i < 5 && chosen < 0; ++i)
            if (EqualIgnoringCase(cleaned, T(names[i]))) chosen = i;
        if (chosen < 0)
            ReportError(1, QStringLiteral("オプション「") + ToQString(cleaned) +
                               QStringLiteral("」は有効な単位ではありません。オプションの指定を無視します。"));
    }
    // A chosen unit divides a fixed number of times, so a small file in GB can come out as "0GB".
    // Without one, division goes on until the value is below 1024 or TB is reached.
    double value = double(file.Length());
    int unit = 0;
    if (chosen >= 0) {
        for (; unit < chosen; ++unit) value /= 1024.0;
    } else {
        while (value >= 1024.0 && unit < 4) {
            value /= 1024.0;
            ++unit;
        }
    }
    // Rounds halves up, after the unit is settled: 1536 bytes are 1.5 KB and give "2KB", and
    // 1048575 bytes give "1024KB" rather than "1MB".
    const int64_t rounded = int64_t(std::floor(value + 0.5));
    return decimal(rounded) + T(units[unit]);
}

namespace {
RenamerText fourCharCode(const QString& code) {
    // A code that is empty or starts with NUL counts as no code, which keeps its NUL out of the
    // new name.
    if (code.isEmpty() || code.at(0).unicode() == 0) return RenamerText();
    return FromQString(code);
}
}  // namespace

RenamerText RenamerSource_MacCreator::Event_Request(const RenamerFile& file, const RenamerText&) {
    return file.IsNull() ? RenamerText() : fourCharCode(file.MacCreator());
}

RenamerText RenamerSource_MacType::Event_Request(const RenamerFile& file, const RenamerText&) {
    return file.IsNull() ? RenamerText() : fourCharCode(file.MacType());
}

RenamerText RenamerSource_Text::Event_Request(const RenamerFile&, const RenamerText& option) { return option; }

void RenamerSource_Number::Reset() {
    // Start values beyond what the option can mean are held to 0 .. 2^31 - 1.
    Num = std::max<int64_t>(0, SaturatedInt32(RenamerNumbers::LeadingNumber(Options)));
}

RenamerText RenamerSource_Number::Event_Request(const RenamerFile&, const RenamerText& option) {
    // The initial -1 makes the first request read the start value from the option. Reset leaves 0
    // or more, so later requests just count on.
    if (Num < 0) Reset();
    // The width is the length of the option without its "から" suffix: "0001から" gives 4 places and
    // hands out "0001", "0002" and so on. After "9999" comes "10000", since padding never cuts. At
    // most 12 places are padded.
    const int64_t places = std::min<int64_t>(12, int64_t(ReplaceAllIgnoringCase(option, T("から"), RenamerText()).size()));
    const RenamerText text = RenamerNumbers::Padded(decimal(Num), places);
    ++Num;
    return text;
}

// ---- Selectors ------------------------------------------------------------------------------------

void RenamerSelector_After::Event_Request(RenamerOperand& operand, const RenamerText&) {
    // The end of the last range must be measured before SelectAll replaces the ranges. With "12"
    // selected in "IMG_12.jpg", offset 4 plus size 2 gives 6, and ".jpg" stays selected.
    const int32_t last = operand.SelectionCount() - 1;
    const int64_t end = int64_t(operand.SelectionOffset(last)) + int64_t(operand.Selection(last).size());
    operand.SelectAll();
    operand.DisselectRange(int64_t(0), end);
}

void RenamerSelector_Brfore::Event_Request(RenamerOperand& operand, const RenamerText&) {
    // Read before SelectNone drops the ranges. With "12" selected in "IMG_12.jpg" the start is 4,
    // so "IMG_" becomes the selection.
    const int64_t start = operand.SelectionOffset(0);
    operand.SelectNone();
    operand.SelectRange(int64_t(0), start);
}

void RenamerSelector_First::Event_Request(RenamerOperand& operand, const RenamerText&) {
    // A single range is already the first one. Otherwise its offset and length are saved before
    // SelectNone clears them.
    if (operand.SelectionCount() < 2) return;
    const int64_t start = operand.SelectionOffset(0);
    const int64_t length = int64_t(operand.Selection(0).size());
    operand.SelectNone();
    operand.SelectRange(start, length);
}

void RenamerSelector_Last::Event_Request(RenamerOperand& operand, const RenamerText&) {
    const int32_t n = operand.SelectionCount();
    if (n < 2) return;
    const int64_t start = operand.SelectionOffset(n - 1);
    const int64_t length = int64_t(operand.Selection(n - 1).size());
    operand.SelectNone();
    operand.SelectRange(start, length);
}

void RenamerSelector_Left::Event_Request(RenamerOperand& operand, const RenamerText& option) {
    int64_t keep = lengthOption(option);
    // A zero or negative length is reported but still carried out: keep becomes 0 and every range
    // is deselected in full.
    if (keep < 1) {
        ReportError(0, QString::fromUtf8(kZeroLength));
        keep = 0;
    }
    for (int32_t i = 0; i < operand.SelectionCount(); ++i) {
        const int64_t length = int64_t(operand.Selection(i).size());
        // Each range is cut on its own, and one no longer than keep stays whole. Keeping 1 of
        // "photo.jpg" drops 8 characters from offset 1.
        if (length > keep) operand.DisselectRange(i, keep, length - keep);
    }
}

void RenamerSelector_Right::Event_Request(RenamerOperand& operand, const RenamerText& option) {
    int64_t keep = lengthOption(option);
    if (keep < 1) {
        ReportError(0, QString::fromUtf8(kZeroLength));
        keep = 0;
    }
    for (int32_t i = 0; i < operand.SelectionCount(); ++i) {
        const int64_t length = int64_t(operand.Selection(i).size());
        // Drops the front and leaves the end: keeping 3 of "photo.jpg" drops the 6 characters from
        // offset 0 and leaves "jpg".
        if (length > keep) operand.DisselectRange(i, int64_t(0), length - keep);
    }
}

void RenamerSelector_Match::Event_Request(RenamerOperand& operand, const RenamerText& option) {
    if (option.empty()) return;
    for (int32_t i = 0; i < operand.SelectionCount(); ++i) {
        int64_t at = 0;
        // Deselects the pieces between the hits, so only the hits stay selected. For "a.b.c" and
        // "." the pieces lie at 0, 2 and 4, leaving the dots at 1 and 3. Without a hit the single
        // piece is the whole range, and nothing of it remains.
        for (const RenamerText& part : splitIgnoringCase(operand.Selection(i), option)) {
            operand.DisselectRange(i, at, int64_t(part.size()));
            at += int64_t(part.size() + option.size());
        }
    }
}

void RenamerSelector_UnMatch::Event_Request(RenamerOperand& operand, const RenamerText& option) {
    if (option.empty()) return;
    for (int32_t i = 0; i < operand.SelectionCount(); ++i) {
        const std::vector<RenamerText> parts = splitIgnoringCase(operand.Selection(i), option);
        int64_t at = 0;
        for (size_t k = 0; k < parts.size(); ++k) {
            at += int64_t(parts[k].size());
            // The last piece has no separator after it, hence the check. "Photo.JPG" with "."
            // loses only offset 5, leaving "Photo" and "JPG" as separate ranges that a following
            // first or last selector can pick from.
            if (k + 1 < parts.size()) {
                operand.DisselectRange(i, at, int64_t(option.size()));
                at += int64_t(option.size());
            }
        }
    }
}

void RenamerSelector_Number::Event_Request(RenamerOperand& operand, const RenamerText&) {
    for (int32_t i = 0; i < operand.SelectionCount(); ++i) {
        // Offsets refer to this copy, taken before the range is changed. Only ASCII digits stay
        // selected; full-width digits are dropped.
        const RenamerText text = operand.Selection(i);
        for (size_t j = 0; j < text.size(); ++j)
            if (!isAsciiDigit(text[j])) operand.DisselectRange(i, int64_t(j), int64_t(1));
    }
}

// ---- Actions --------------------------------------------------------------------------------------

void RenamerAction_Delete::Event_Request(RenamerOperand& operand, const RenamerText&) {
    const int32_t n = operand.SelectionCount();
    for (int32_t i = 0; i < n; ++i) operand.SetSelection(i, RenamerText());
}

void RenamerAction_Replace::Event_Request(RenamerOperand& operand, const RenamerText& option) {
    const int32_t n = operand.SelectionCount();
    // Each range receives the whole option, so three selected ranges produce three copies of it.
    for (int32_t i = 0; i < n; ++i) operand.SetSelection(i, option);
}

namespace {
// The text in the other case, run by run between the lone surrogates (a name's bad bytes), which
// keep their place: Qt's case mapping would turn them into U+FFFD.
RenamerText caseMapped(const RenamerText& text, bool upper) {
    RenamerText out;
    size_t runStart = 0;
    // Converts the run collected so far; runStart then skips the surrogate. The call after the
    // loop handles the tail, or the entire text when it holds no surrogate.
    auto flush = [&](size_t end) {
        const QString run = ToQString(text.substr(runStart, end - runStart));
        out += FromQString(upper ? run.toUpper() : run.toLower());
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] < 0xD800 || text[i] > 0xDFFF) continue;
        flush(i);
        out.push_back(text[i]);
        runStart = i + 1;
    }
    flush(text.size());
    return out;
}
}  // namespace

void RenamerAction_Lowercase::Event_Request(RenamerOperand& operand, const RenamerText&) {
    const int32_t n = operand.SelectionCount();
    for (int32_t i = 0; i < n; ++i) operand.SetSelection(i, caseMapped(operand.Selection(i), false));
}

void RenamerAction_Uppercae::Event_Request(RenamerOperand& operand, const RenamerText&) {
    const int32_t n = operand.SelectionCount();
    for (int32_t i = 0; i < n; ++i) operand.SetSelection(i, caseMapped(operand.Selection(i), true));
}

void RenamerAction_Format::Event_Request(RenamerOperand& operand, const RenamerText& option) {
    size_t lead = 0;
    while (lead < option.size() && (option[lead] == U' ' || option[lead] == U'\t')) ++lead;
    const int64_t places = std::clamp<int64_t>(SaturatedInt32(RenamerNumbers::LeadingNumber(option.substr(lead))), 0,
                                               RenamerNumbers::kMaxPlaces);
    const int32_t n = operand.SelectionCount();
    for (int32_t i = 0; i < n; ++i) {
        const RenamerText part = operand.Selection(i);
        // An empty range would pass the digit test below and be filled with zeros.
        if (part.empty()) continue;
        // Leading zeros go first, so a wider number can also become narrower: "00012" at 4 places
        // becomes "0012". The last character is always kept, so "000" becomes "0" before padding.
        size_t zeros = 0;
        while (zeros + 1 < part.size() && part[zeros] == U'0') ++zeros;
        const RenamerText rest = part.substr(zeros);
        // A range holding anything but digits is left unchanged, so "a12" is not padded.
        if (!std::all_of(rest.begin(), rest.end(), isAsciiDigit)) continue;
        operand.SetSelection(i, RenamerNumbers::Padded(rest, places));
    }
}

void RenamerAction_Get::Event_Request(RenamerOperand& operand, const RenamerText&) { operand.SetSource(operand.ToString()); }

void RenamerAction_ToSingleByte::Event_Request(RenamerOperand& operand, const RenamerText&) {
    operand.SetSource(operand.ToString());
}

void RenamerAction_Fix::Event_Request(RenamerOperand& operand, const RenamerText&) {
    const RenamerText text = operand.Source();
    operand.SetSource(text);
}
