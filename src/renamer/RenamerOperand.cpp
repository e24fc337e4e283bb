/*
 * Carries a name from its bytes on disk to text made of code points and back, and keeps the
 * working text of a rule together with its selection. Bytes enter through NameText and FromQString
 * and leave through ToQString and NameBytes, with a lone low surrogate standing for each byte that
 * is not valid UTF-8. The operand keeps a mask with one flag per character and a list of ranges
 * cut from it. The select and disselect calls change just the mask, so UpdateSelection has to
 * follow before the ranges show the change, while SetSelection edits text, mask and ranges
 * together. File properties come from one cached stat, or from given values for a fake file.
 */
#include "renamer/RenamerOperand.h"

#include <QChar>

#include <algorithm>

namespace RenamerChars {
RenamerText FromQString(const QString& text) {
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLowSurrogate(); })) return text.toStdU32String();
    RenamerText out;
    out.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A high unit followed by a low one is one character: D83D DE00 becomes U+1F600, and the
        // extra step skips the second unit. A low unit on its own, such as DC80, falls to the
        // other branch and stays as it is.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1).unicode()));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

QString ToQString(const RenamerText& text) {
    // Text holding a surrogate code point is built unit by unit below, so a mark such as U+DC80
    // comes out as the same single UTF-16 unit.
    if (std::none_of(text.begin(), text.end(), [](char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }))
        return QString::fromStdU32String(text);
    QString out;
    out.reserve(qsizetype(text.size()));
    for (char32_t c : text) {
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    }
    return out;
}

namespace {
// Added to a raw byte this gives its mark: 0xFF becomes U+DCFF. Every mark is a low surrogate, so
// two marks side by side cannot be taken for a pair.
constexpr char16_t kBadByteBase = 0xDC00;

// The length of the valid UTF-8 sequence at `at` (shortest form, no surrogate, at most
// U+10FFFF); 0 when the byte there starts none.
int validSequence(const QByteArray& bytes, qsizetype at) {
    // Reads past the end give 0, which is no continuation byte, so a sequence cut off by the end
    // of the name counts as invalid without further length checks.
    const auto b = [&](qsizetype i) { return i < bytes.size() ? uint8_t(bytes[i]) : uint8_t(0); };
    const uint8_t lead = b(at);
    const auto cont = [&](qsizetype i) { return (b(i) & 0xC0) == 0x80; };
    if (lead < 0x80) return 1;
    // C0 and C1 are left out: they could only begin a two-byte form of a character below U+0080,
    // which has a one-byte form.
    if (lead >= 0xC2 && lead <= 0xDF) return cont(at + 1) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        const uint8_t second = b(at + 1);
        // E0 with a second byte below A0 would spell a character below U+0800, which fits in two
        // bytes. ED with A0 or above would spell a surrogate.
        if (lead == 0xE0 && second < 0xA0) return 0;
        if (lead == 0xED && second >= 0xA0) return 0;
        return cont(at + 1) && cont(at + 2) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const uint8_t second = b(at + 1);
        // F0 with a second byte below 90 would spell a character below U+10000, which fits in
        // three bytes. F4 with 90 or above would go past U+10FFFF.
        if (lead == 0xF0 && second < 0x90) return 0;
        if (lead == 0xF4 && second >= 0x90) return 0;
        return cont(at + 1) && cont(at + 2) && cont(at + 3) ? 4 : 0;
    }
    return 0;
}
bool isBadByteMark(char16_t c) { return c >= kBadByteBase + 0x80 && c <= kBadByteBase + 0xFF; }
}  // namespace

QString NameText(const QByteArray& name) {
    if (std::all_of(name.begin(), name.end(), [](char c) { return uint8_t(c) < 0x80; })) return QString::fromLatin1(name);
    QString out;
    qsizetype runStart = 0;
    qsizetype at = 0;
    while (at < name.size()) {
        const int length = validSequence(name, at);
        if (length > 0) {
            at += length;
            continue;
        }
        // Decodes the valid run before the bad byte, then adds the mark and starts a new run after
        // it. For the bytes 61 FF 62 this adds "a", then U+DCFF, and the last run after the loop
        // adds "b".
        out += QString::fromUtf8(name.constData() + runStart, at - runStart);
        out += QChar(char16_t(kBadByteBase + uint8_t(name[at])));
        runStart = ++at;
    }
    out += QString::fromUtf8(name.constData() + runStart, at - runStart);
    return out;
}

QByteArray NameBytes(const QString& text) {
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); })) return text.toUtf8();
    QByteArray out;
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) { out += text.mid(runStart, end - runStart).toUtf8(); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A proper pair stays inside the current run, so toUtf8 sees both halves together and
        // writes one four-byte sequence.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (!QChar::isSurrogate(c)) continue;
        // The text before the lone surrogate has to go out first to keep the order; the surrogate
        // itself is left out of both runs.
        flush(i);
        if (isBadByteMark(c)) out += char(c - kBadByteBase);
        else out += "\xEF\xBF\xBD";
        runStart = i + 1;
    }
    flush(text.size());
    return out;
}

// Replaces unit for unit, so length and positions stay those of the input. The bad byte's value is
// lost here, so the result is for display and cannot be turned back into the name.
QString ShownName(const QString& text) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (isBadByteMark(out.at(i).unicode())) out[i] = QChar(QChar::ReplacementCharacter);
    return out;
}

bool SameIgnoringCase(char32_t a, char32_t b) {
    // Folding maps one code point to one code point, so "ß" does not match "ss". EqualIgnoringCase
    // relies on this when it compares lengths first.
    return a == b || QChar::toCaseFolded(a) == QChar::toCaseFolded(b);
}

bool EqualIgnoringCase(const RenamerText& a, const RenamerText& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameIgnoringCase(a[i], b[i])) return false;
    return true;
}

size_t FindIgnoringCase(const RenamerText& haystack, const RenamerText& needle, size_t from) {
    // An empty needle finds nothing instead of matching everywhere; the size test also spares a
    // search that cannot succeed.
    if (needle.empty() || needle.size() > haystack.size()) return RenamerText::npos;
    for (size_t i = from; i + needle.size() <= haystack.size(); ++i) {
        size_t j = 0;
        while (j < needle.size() && SameIgnoringCase(haystack[i + j], needle[j])) ++j;
        if (j == needle.size()) return i;
    }
    return RenamerText::npos;
}

RenamerText ReplaceAllIgnoringCase(const RenamerText& text, const RenamerText& find, const RenamerText& with) {
    if (find.empty()) return text;
    RenamerText out;
    size_t at = 0;
    // The search goes on in the original text after each hit, so inserted text is not searched
    // again: replacing "a" by "aa" in "aba" gives "aabaa" and ends.
    for (size_t hit = FindIgnoringCase(text, find, 0); hit != RenamerText::npos; hit = FindIgnoringCase(text, find, at)) {
        out.append(text, at, hit - at);
        out += with;
        at = hit + find.size();
    }
    out.append(text, at, RenamerText::npos);
    return out;
}
}  // namespace RenamerChars

// ---- RenamerFile --------------------------------------------------------------------------------

RenamerFile::RenamerFile(FolderItem item) : m_item(std::move(item)) {}

RenamerFile RenamerFile::Fake(const FakeValues& values) {
    RenamerFile file;
    file.m_fake = true;
    file.m_values = values;
    return file;
}

QString RenamerFile::Name() const { return m_fake ? m_values.name : RenamerChars::NameText(m_item.NameBytes()); }

QString RenamerFile::DisplayName() const {
    if (m_fake) return m_values.displayName.isEmpty() ? m_values.name : m_values.displayName;
    if (m_item.IsNull()) return QString();
    return FolderItem::DisplayNameOf(Name(), !m_item.ExtensionVisible());
}

// The flag is set before the read, so a failed read is remembered too and not tried again. The
// pointer leads into this object and is good only while the object lives.
const FolderItem::Stat* RenamerFile::stat() const {
    if (!m_statRead) {
        m_statRead = true;
        if (!m_item.IsNull()) m_stat = m_item.Info();
    }
    return m_stat ? &*m_stat : nullptr;
}

namespace {
QDateTime fromNs(int64_t ns) { return QDateTime::fromMSecsSinceEpoch(ns / 1'000'000); }
}  // namespace

QDateTime RenamerFile::CreationDate() const {
    if (m_fake) return m_values.created;
    const FolderItem::Stat* s = stat();
    return s ? fromNs(s->createdNs) : QDateTime();
}

QDateTime RenamerFile::ModificationDate() const {
    if (m_fake) return m_values.modified;
    const FolderItem::Stat* s = stat();
    return s ? fromNs(s->modifiedNs) : QDateTime();
}

// Gives 0 for an item that cannot be reached as well, so a caller cannot tell it from an empty
// file.
int64_t RenamerFile::Length() const {
    if (m_fake) return m_values.length;
    const FolderItem::Stat* s = stat();
    return s ? s->length : 0;
}

QString RenamerFile::MacType() const { return m_fake ? m_values.macType : m_item.MacType(); }
QString RenamerFile::MacCreator() const { return m_fake ? m_values.macCreator : m_item.MacCreator(); }

// ---- RenamerOperand -----------------------------------------------------------------------------

RenamerOperand::RenamerOperand(const RenamerText& text, RenamerFile file) : PrFile(std::move(file)) { SetSource(text); }

void RenamerOperand::SetSource(const RenamerText& whole) {
    // The copy is taken before the members are cleared, so `whole` may refer to one of the
    // operand's own texts.
    const RenamerText text = whole.substr(0, kMaxLength);
    PrSource = text;
    PrHasMask = false;
    PrSelection.clear();
    PrSelectionString.clear();
    PrSelectionOffset.clear();
    if (text.empty()) return;
    PrHasMask = true;
    PrSelection.assign(text.size(), 0);
    SelectAll();
    UpdateSelection();
}

RenamerText RenamerOperand::Selection(int32_t index) const {
    if (index < 0 || index >= SelectionCount()) return RenamerText();
    return PrSelectionString[size_t(index)];
}

int32_t RenamerOperand::SelectionOffset(int32_t index) const {
    if (index < 0 || index >= SelectionCount()) return 0;
    return PrSelectionOffset[size_t(index)];
}

// Clips the span to the mask, so callers may pass spans that overhang either end. With ten
// characters, start -2 and length 5 set positions 0 to 2, and start 8 and length 5 set 8 and 9.
void RenamerOperand::mark(int64_t start, int64_t length, uint8_t flag) {
    if (!PrHasMask || length <= 0) return;
    const int64_t first = std::max<int64_t>(0, start);
    const int64_t last = std::min<int64_t>(start + length - 1, int64_t(PrSelection.size()) - 1);
    for (int64_t p = first; p <= last; ++p) PrSelection[size_t(p)] = flag;
}

void RenamerOperand::SelectRange(int64_t start, int64_t length) { mark(start, length, 1); }
void RenamerOperand::DisselectRange(int64_t start, int64_t length) { mark(start, length, 0); }
// `start` counts from the range's recorded offset, but the span is clipped to the whole text, not
// to the range, so it may reach into neighbouring characters.
void RenamerOperand::SelectRange(int32_t index, int64_t start, int64_t length) {
    mark(int64_t(SelectionOffset(index)) + start, length, 1);
}
void RenamerOperand::DisselectRange(int32_t index, int64_t start, int64_t length) {
    mark(int64_t(SelectionOffset(index)) + start, length, 0);
}
void RenamerOperand::SelectAll() {
    if (PrHasMask) mark(0, int64_t(PrSelection.size()), 1);
}
void RenamerOperand::SelectNone() {
    if (PrHasMask) mark(0, int64_t(PrSelection.size()), 0);
}

// Cuts the mask into runs: flags 0 1 1 0 1 over "abcde" give "bc" at 1 and "e" at 4. Selected
// spans that touch become one range, so indexes from before the call may no longer fit.
void RenamerOperand::UpdateSelection() {
    if (!PrHasMask) return;
    PrSelectionString.clear();
    PrSelectionOffset.clear();
    const size_t n = PrSelection.size();
    size_t p = 0;
    while (p < n) {
        if (!PrSelection[p]) {
            ++p;
            continue;
        }
        const size_t start = p;
        while (p < n && PrSelection[p]) ++p;
        PrSelectionString.push_back(PrSource.substr(start, p - start));
        PrSelectionOffset.push_back(int32_t(start));
    }
}

void RenamerOperand::SetSelection(int32_t index, const RenamerText& wanted) {
    if (index < 0 || index >= SelectionCount()) return;
    const RenamerText old = PrSelectionString[size_t(index)];
    const size_t rest = PrSource.size() - std::min(PrSource.size(), old.size());
    // The other characters keep their place and the new text gets what is left of the limit: in a
    // text of 4090 with a range of 10, the rest is 4080 and at most 16 characters go in.
    const RenamerText text = wanted.substr(0, kMaxLength - std::min(kMaxLength, rest));
    const size_t start = size_t(PrSelectionOffset[size_t(index)]);
    const int64_t d = int64_t(text.size()) - int64_t(old.size());
    // A range recorded before a shorter replacement may reach past the text's end; clip it.
    const size_t oldEnd = std::min(PrSource.size(), start + old.size());
    const size_t from = std::min(start, PrSource.size());
    PrSource = PrSource.substr(0, from) + text + PrSource.substr(oldEnd);
    PrSelectionString[size_t(index)] = text;
    if (d == 0) return;
    // With "b" at 1 and "d" at 3 in "abcde", putting "xyz" for "b" makes d 2, so "d" moves to 5 in
    // "axyzcde".
    for (size_t i = size_t(index) + 1; i < PrSelectionOffset.size(); ++i) PrSelectionOffset[i] += int32_t(d);
    // The mask is rebuilt from a copy of the old one: flags before the range stay, the new text is
    // selected, and later positions read their flag d places back. Mask changes not yet turned
    // into ranges are carried along outside the replaced text.
    const std::vector<uint8_t> oldMask = PrSelection;
    std::vector<uint8_t> mask(PrSource.size(), 0);
    for (size_t p = 0; p < mask.size(); ++p) {
        if (p < from)
            mask[p] = p < oldMask.size() ? oldMask[p] : 0;
        else if (p < from + text.size())
            mask[p] = 1;
        else {
            const int64_t q = int64_t(p) - d;
            mask[p] = q >= 0 && size_t(q) < oldMask.size() ? oldMask[size_t(q)] : 0;
        }
    }
    PrSelection = std::move(mask);
    PrHasMask = true;
}

// Joins the ranges, not the source: characters outside them are dropped, and with no range the
// result is empty.
RenamerText RenamerOperand::ToString() const {
    RenamerText out;
    for (const RenamerText& part : PrSelectionString) out += part;
    return out;
}
