/*
 * Reads and writes settings documents as lines of text. ReadDocument checks the format line, then
 * sorts the other lines into tags, which set the public fields, and settings, which go into
 * PrefDict; DocumentText turns the same state back into lines. The setters change memory alone,
 * and Save checks the content for line ends before it hands the text to SettingsFile. Since the
 * reader strips blanks and the closing bracket by position, a change to the written form has to be
 * matched in ReadDocument.
 */
#include "settings/PlanePrefs.h"

#include "foundation/ErrMng.h"
#include "framework/Format.h"
#include "settings/SettingsFile.h"

#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace {
const QByteArray PlanePrefsFormatLine = QByteArrayLiteral("!Format=[PlanePrefs]");
const QByteArray Bom = QByteArrayLiteral("\xEF\xBB\xBF");

QByteArray WithoutBlanks(QByteArray text) {
    text.replace(' ', QByteArray());
    return text;
}

// Lines end with LF, CR LF or CR, so documents from any editor read.
std::vector<QByteArray> SplitLines(const QByteArray& bytes) {
    // The bytes "a\r\nb" give "a" and "b". An empty line between two line ends is kept as an empty
    // entry, but a line end at the very end adds none.
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r') continue;
        lines.push_back(bytes.mid(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise count as an additional empty line.
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < bytes.size()) lines.push_back(bytes.mid(start));
    return lines;
}

// Drops the last character, which should be the closing "]". A multi-byte character is dropped
// whole, so a value that lacks its "]" never ends in a broken UTF-8 sequence.
void ChopLastCharacter(QByteArray& text) {
    if (text.isEmpty()) return;
    const qsizetype size = text.size();
    qsizetype cut = size - 1;
    // A byte of the form 10xxxxxx continues a multi-byte character, so the loop looks back at most
    // three bytes for its lead byte. For E3 81 82 it stops at E3, which announces three bytes.
    if ((uchar(text[cut]) & 0xC0) == 0x80) {
        qsizetype lead = cut;
        while (lead > 0 && (uchar(text[lead]) & 0xC0) == 0x80 && size - lead < 4) --lead;
        const uchar first = uchar(text[lead]);
        const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        // Cuts at the lead byte when its announced length ends exactly at the end of the text.
        // Otherwise the sequence was already broken, and a single byte is dropped.
        if ((first & 0xC0) == 0xC0 && lead + length == size) cut = lead;
    }
    text.truncate(cut);
}

// Converting a double outside the int32_t range is undefined in C++, so such numbers are held at
// the limits and NaN becomes 0. Fractions are cut towards zero: 2.9 gives 2.
int32_t ToInt32(double number) {
    if (std::isnan(number)) return 0;
    if (number >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (number <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(number);
}

// Keys and values keep a leading U+FEFF: QString::fromUtf8 would drop it, and the text written
// back would then read as another key.
QString FromUtf8KeepingBom(const QByteArray& bytes) {
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(bytes);
}

bool HasLineEnd(const QString& text) {
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}
}  // namespace

PlanePrefs::PlanePrefs() : PlanePrefs(FolderItem()) {}

PlanePrefs::PlanePrefs(const FolderItem& item) : PrefFile(item) {
    if (item.IsNull()) return;
    if (const auto bytes = SettingsFile::ReadAll(item.AbsolutePath(), MaxFileBytes)) ReadDocument(*bytes);
}

void PlanePrefs::ReadDocument(const QByteArray& bytes) {
    const std::vector<QByteArray> lines = SplitLines(bytes);
    if (lines.empty()) return;
    QByteArray first = lines.front();
    if (first.startsWith(Bom)) first.remove(0, Bom.size());
    // Spaces and letter case do not count here, so "! format = [planeprefs]" also passes. On a
    // mismatch nothing has been changed yet.
    if (WithoutBlanks(first).compare(PlanePrefsFormatLine, Qt::CaseInsensitive) != 0) return;

    for (size_t n = 1; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        line.replace('\t', ' ');
        qsizetype lead = 0;
        while (lead < line.size() && line[lead] == ' ') ++lead;
        line.remove(0, lead);
        if (line.isEmpty() || line[0] == '%') continue;

        const qsizetype equals = line.indexOf('=');
        // Blanks are taken out of the whole key but stay inside the value: "My Key =[a b]" gives
        // the key "MyKey" and the value "a b". A line without "=" has the empty key.
        const QString key = FromUtf8KeepingBom(equals < 0 ? QByteArray() : WithoutBlanks(line.left(equals)));
        const qsizetype bracket = line.indexOf('[');
        // The value starts after the first "[" of the line. Trailing blanks go first, so that the
        // character chopped next is the "]" and not a blank behind it.
        QByteArray rawValue = bracket < 0 ? line : line.mid(bracket + 1);
        while (!rawValue.isEmpty() && rawValue.back() == ' ') rawValue.chop(1);
        ChopLastCharacter(rawValue);
        const QString value = FromUtf8KeepingBom(rawValue);

        // The first character alone separates settings from tags; a tag's key still carries its
        // "!", as the comparisons below expect.
        if (line[0] != '!') {
            PrefDict.SetValue(Variant(key), Variant(value));
        } else if (key.compare(QLatin1String("!DocumentName"), Qt::CaseInsensitive) == 0) {
            Name = value;
        } else if (key.compare(QLatin1String("!DocumentVersion"), Qt::CaseInsensitive) == 0) {
            Version = ToInt32(Val(value));
        } else if (key.compare(QLatin1String("!CompVersion"), Qt::CaseInsensitive) == 0) {
            CompVersion = ToInt32(Val(value));
        } else {
            ErrMng::LogError(QStringLiteral("PlanePrefs"),
                             QStringLiteral("不明なタグ ") + key + QLatin1Char('=') + value + QStringLiteral(" です"));
        }
    }
    // Done after the loop because the two version tags may come in either order.
    if (CompVersion == 0) CompVersion = Version;
}

// The format line has to come first, since ReadDocument looks for it there. Values need no
// escaping for "]": the reader removes just the last character, so "k=[x]y]" gives back "x]y".
QByteArray PlanePrefs::DocumentText() const {
    QByteArray text;
    auto line = [&text](const QString& content) {
        text += content.toUtf8();
        text += '\n';
    };
    line(QStringLiteral("!Format=[PlanePrefs]"));
    line(QStringLiteral("!DocumentName=[") + Name + QLatin1Char(']'));
    line(QStringLiteral("!DocumentVersion=[") + QString::number(Version) + QLatin1Char(']'));
    line(QStringLiteral("% Tavra3 PlanePrefs document"));
    line(QStringLiteral("% この書類は必要に応じて編集することができます"));
    line(QStringLiteral("% 編集した書類は必ず「標準テキスト」として保存して下さい"));
    for (int32_t i = 0; i < PrefDict.Count(); ++i)
        line(PrefDict.Key(i).StringValue() + QStringLiteral("=[") + PrefDict.ValueAt(i).StringValue() + QLatin1Char(']'));
    return text;
}

void PlanePrefs::SetPrefWithKey(const QString& value, const QString& key) { PrefDict.SetValue(Variant(key), Variant(value)); }

QString PlanePrefs::GetPrefForKey(const QString& key) const {
    return PrefDict.Lookup(Variant(key), Variant(QString())).StringValue();
}

bool PlanePrefs::HasKey(const QString& key) const { return PrefDict.HasKey(Variant(key)); }

int32_t PlanePrefs::Count() const { return PrefDict.Count(); }

QString PlanePrefs::GetKeyAtIndex(int32_t index) const {
    if (index < 0 || index >= PrefDict.Count()) return QString();
    return PrefDict.Key(index).StringValue();
}

void PlanePrefs::DeleteAll() { PrefDict.Clear(); }

bool PlanePrefs::Save() {
    if (PrefFile.IsNull()) return false;
    // A line end inside a key or value would read back as further lines: other settings or tags.
    if (HasLineEnd(Name)) {
        ErrMng::LogError(QStringLiteral("PlanePrefs"), QStringLiteral("書類名に改行が含まれているため保存できません"));
        return false;
    }
    // All entries are checked before the file is touched, so a refused document leaves the old
    // file as it was.
    for (int32_t i = 0; i < PrefDict.Count(); ++i) {
        const QString key = PrefDict.Key(i).StringValue();
        if (HasLineEnd(key) || HasLineEnd(PrefDict.ValueAt(i).StringValue())) {
            // The key is logged with its line ends turned into blanks, which keeps the message on
            // one line.
            ErrMng::LogError(QStringLiteral("PlanePrefs"),
                             QStringLiteral("改行を含む設定は保存できません：") + QString(key).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' ')));
            return false;
        }
    }
    QString error;
    if (!SettingsFile::WriteAll(PrefFile.AbsolutePath(), DocumentText(), &error)) {
        ErrMng::LogError(QStringLiteral("PlanePrefs"), PrefFile.Name() + QStringLiteral("を保存できません：") + error);
        return false;
    }
    return true;
}
