#pragma once
// The pieces every rename rule works with: one message (RenamerError), the receiver of a rule
// run's messages (RenamerErrorReportable), the file a rule is run for (RenamerFile), and the
// working text with its per-character selection (RenamerOperand).
//
// Characters are Unicode code points: a surrogate pair is one character and is never split.
// Threads: main thread; an operand belongs to the one rule run that made it.
#include "framework/Runtime.h"
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/FolderItem.h"

using RenamerText = std::u32string;

namespace RenamerChars {
// Both keep a lone surrogate as it is (a name's bad byte, see NameText).
RenamerText FromQString(const QString& text);
QString ToQString(const RenamerText& text);
// A name on disk as rule text, and back, byte for byte: valid UTF-8 reads as its characters and
// each byte that is no part of valid UTF-8 as the lone surrogate U+DC00 + byte (U+DC80 to
// U+DCFF), which valid UTF-8 never yields; NameBytes writes such a surrogate as its byte again
// (any other lone surrogate as U+FFFD). So a name a rule leaves alone keeps every byte.
QString NameText(const QByteArray& name);
QByteArray NameBytes(const QString& text);
// The text shown to the user: each bad byte as U+FFFD.
QString ShownName(const QString& text);
// Code points equal without regard to letter case (the framework's case folding).
bool SameIgnoringCase(char32_t a, char32_t b);
bool EqualIgnoringCase(const RenamerText& a, const RenamerText& b);
// The first occurrence of `needle` at or after `from`, letter case ignored; npos when none.
size_t FindIgnoringCase(const RenamerText& haystack, const RenamerText& needle, size_t from);
// Every occurrence replaced, left to right without overlap, letter case ignored.
RenamerText ReplaceAllIgnoringCase(const RenamerText& text, const RenamerText& find, const RenamerText& with);
}  // namespace RenamerChars

// Severities: 0 notice, 1 information, 2 warning, 3 error (the item keeps its name).
class RenamerError {
public:
    RenamerError(int32_t type, int32_t position, QString message)
        : PrType(type), PrPos(position), PrMsg(std::move(message)) {}
    const QString& Msg() const { return PrMsg; }
    int32_t Position() const { return PrPos; }
    int32_t Type() const { return PrType; }

protected:
    int32_t PrType;
    int32_t PrPos;
    QString PrMsg;
};
using RenamerErrorPtr = std::shared_ptr<const RenamerError>;

class RenamerErrorReportable {
public:
    virtual ~RenamerErrorReportable() = default;
    virtual void ReportError(const RenamerErrorPtr& error) = 0;
};

// The file a rule is run for. Its stat is read once, on the first question that needs it, so a
// rule with several date and size sources costs one statx per file and run. A fake file answers
// from the values it was made with (the fuzz target, tests of sources without a disk).
class RenamerFile {
public:
    RenamerFile() = default;
    explicit RenamerFile(FolderItem item);
    struct FakeValues {
        QString name;
        QString displayName;  // the name when empty
        QDateTime created;
        QDateTime modified;
        int64_t length = 0;
        QString macType;
        QString macCreator;
    };
    static RenamerFile Fake(const FakeValues& values);

    bool IsNull() const { return !m_fake && m_item.IsNull(); }
    const FolderItem& Item() const { return m_item; }
    // The name as rule text (RenamerChars::NameText of its bytes).
    QString Name() const;
    // The name the program shows elsewhere: without its extension while that is hidden.
    QString DisplayName() const;
    // Invalid when the item cannot be reached.
    QDateTime CreationDate() const;
    QDateTime ModificationDate() const;
    int64_t Length() const;
    // Four characters, or empty.
    QString MacType() const;
    QString MacCreator() const;

private:
    const FolderItem::Stat* stat() const;

    FolderItem m_item;
    bool m_fake = false;
    FakeValues m_values;
    mutable bool m_statRead = false;
    mutable std::optional<FolderItem::Stat> m_stat;
};

// The working text of one source with its selection: one flag per character, and the ranges
// (maximal runs of selected characters) as they stood at the last UpdateSelection. Mask changes
// become ranges only at UpdateSelection; selectors read the old ranges while they change the mask.
class RenamerOperand {
public:
    // The longest working text, in characters. A name holds at most 255 bytes; without a bound,
    // a rule that replaces every character by several, again and again, would grow its text
    // without end. Longer texts are cut there.
    static constexpr size_t kMaxLength = 4096;

    RenamerOperand(const RenamerText& text, RenamerFile file);

    const RenamerText& Source() const { return PrSource; }
    // Sets the text and selects all of it as one range; an empty text has no mask and no range.
    void SetSource(const RenamerText& text);
    const RenamerFile& File() const { return PrFile; }

    int32_t SelectionCount() const { return int32_t(PrSelectionString.size()); }
    RenamerText Selection(int32_t index) const;
    int32_t SelectionOffset(int32_t index) const;
    // Replaces the text of range `index`; later ranges move by the change of length.
    void SetSelection(int32_t index, const RenamerText& text);
    RenamerText ToString() const;

    void SelectRange(int64_t start, int64_t length);
    void DisselectRange(int64_t start, int64_t length);
    void SelectRange(int32_t index, int64_t start, int64_t length);
    void DisselectRange(int32_t index, int64_t start, int64_t length);
    void SelectAll();
    void SelectNone();
    void UpdateSelection();
    // The mask itself (tests): empty when there is none.
    const std::vector<uint8_t>& Mask() const { return PrSelection; }

private:
    void mark(int64_t start, int64_t length, uint8_t flag);

    RenamerText PrSource;
    bool PrHasMask = false;
    std::vector<uint8_t> PrSelection;
    RenamerFile PrFile;
    std::vector<RenamerText> PrSelectionString;
    std::vector<int32_t> PrSelectionOffset;
};

// The base of every rule element: its option and the last error of its latest run.
class RenamerElement : public RuntimeCounted<RenamerElement> {
public:
    enum class Kind { Source, Selector, Action };
    virtual ~RenamerElement() = default;
    virtual Kind ElementKind() const = 0;

    RenamerText Options;
    RenamerErrorPtr GetLastError() const { return LastErr; }

protected:
    void ReportError(int32_t type, const QString& message) { LastErr = std::make_shared<RenamerError>(type, 0, message); }
    void ClearErr() { LastErr.reset(); }

private:
    RenamerErrorPtr LastErr;
};
