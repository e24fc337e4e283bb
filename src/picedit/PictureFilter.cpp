/*
 * Turns a filter's settings into comma-separated text and back. InitWithArchive takes the text
 * from a string and InitWithFolderItem from a file's first line; both hand it to ParseText, which
 * draws fields from a FilterFieldReader and fills its target only after the last check.
 * ArchiveBytes writes the fields in the order ParseText reads them, so the two must change
 * together.
 */
#include "picedit/PictureFilter.h"

#include <QFile>

#include <charconv>
#include <cmath>

#include "framework/FolderItem.h"

PictureFilter::PictureFilter(int32_t size) {
    if (size <= 0) return;
    // Rounds an even size down, then caps it: 4 gives 2 × (3 / 2) + 1 = 3, and 20 gives 19, held
    // to 15.
    m_size = std::min(kMaxSize, 2 * ((size - 1) / 2) + 1);
    m_table.assign(size_t(m_size) * size_t(m_size), 0);
    const int32_t centre = (m_size - 1) / 2;
    // With only the centre tap at 1, and Weight left at 0 (the run then divides by 1), every pixel
    // keeps its colour.
    SetTap(centre, centre, 1);
}

// Written out because the atomic members cannot be copied; a field added to the class must be
// added here, in operator= and in SameSettings.
PictureFilter::PictureFilter(const PictureFilter& other)
    : Weight(other.Weight), PaintMode(other.PaintMode), Alpher(other.Alpher), m_size(other.m_size), m_table(other.m_table) {}

// This filter's own Progress and ShouldStop stay as they are.
PictureFilter& PictureFilter::operator=(const PictureFilter& other) {
    if (this == &other) return *this;
    Weight = other.Weight;
    PaintMode = other.PaintMode;
    Alpher = other.Alpher;
    m_size = other.m_size;
    m_table = other.m_table;
    return *this;
}

// Alpher is compared at full precision although the text form keeps three decimals: 0.1234 set in
// code differs from the 0.123 read back.
bool PictureFilter::SameSettings(const PictureFilter& other) const {
    return m_size == other.m_size && m_table == other.m_table && Weight == other.Weight &&
           PaintMode == other.PaintMode && Alpher == other.Alpher;
}

QString PictureFilter::WeightText(double weight) {
    if (weight == 0) return QStringLiteral("0");  // also -0, which Val reads as 0 anyway
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), weight);
    // to_chars writes no terminating zero, so the length comes from its end pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QByteArray PictureFilter::ArchiveBytes() const {
    QByteArray text;
    text += QByteArray::number(m_size) + ',';
    text += WeightText(Weight).toLatin1() + ',';
    for (int32_t weight : m_table) text += QByteArray::number(weight) + ',';
    text += QByteArray::number(PaintMode) + ',';
    // Three decimals, rounded; an amount that rounds to zero is written without a sign.
    const double amount = std::isfinite(Alpher) ? std::round(Alpher * 1000.0) / 1000.0 : 0.0;
    text += QByteArray::number(amount == 0 ? 0.0 : amount, 'f', 3) + ',';
    return text;
}

QString PictureFilter::Archive() const { return QString::fromLatin1(ArchiveBytes()); }

namespace {

// The text form's fields, one after another: the bytes up to the next comma, or the rest when no
// comma follows (the last field).
class FilterFieldReader {
public:
    explicit FilterFieldReader(const QByteArray& text) : m_text(text) {}
    // A text that ends in a comma yields one last empty field: "1,2," gives "1", "2" and "", then
    // false.
    bool Next(QByteArrayView& field) {
        if (m_pos > m_text.size() || m_done) return false;
        const qsizetype comma = m_text.indexOf(',', m_pos);
        if (comma < 0) {
            field = QByteArrayView(m_text).sliced(m_pos);
            m_done = true;
        } else {
            field = QByteArrayView(m_text).sliced(m_pos, comma - m_pos);
            m_pos = comma + 1;
        }
        return true;
    }

private:
    // A reference, as the fields handed out are views: the text must outlive both.
    const QByteArray& m_text;
    qsizetype m_pos = 0;
    bool m_done = false;
};

bool FilterWholeNumber(QByteArrayView field, int64_t limit, int32_t& value) {
    // from_chars takes no leading plus, so one is dropped here; a second one is refused below.
    if (field.startsWith('+')) field = field.sliced(1);
    if (field.isEmpty() || field.size() > 12 || field.startsWith('+')) return false;
    int64_t number = 0;
    const auto result = std::from_chars(field.data(), field.data() + field.size(), number);
    // The number must fill the field, so "3x" and "3.0" are refused.
    if (result.ec != std::errc() || result.ptr != field.data() + field.size()) return false;
    if (number < -limit || number > limit) return false;
    value = int32_t(number);
    return true;
}

bool FilterFiniteNumber(QByteArrayView field, double& value) {
    if (field.startsWith('+')) field = field.sliced(1);
    if (field.isEmpty() || field.size() > 64 || field.startsWith('+') || (field.startsWith('-') && field.size() == 1))
        return false;
    // Digits, a point, a sign and an exponent only: no "inf", "nan" or hexadecimal forms.
    for (char c : field)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    double number = 0;
    const auto result = std::from_chars(field.data(), field.data() + field.size(), number, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != field.data() + field.size() || !std::isfinite(number)) return false;
    value = number;
    return true;
}

}  // namespace

// For example "3,9,1,1,1,1,1,1,1,1,1,0,0.000," is a size of 3, a divisor of 9, nine taps of 1,
// mode 0 and amount 0: the mean of nine pixels.
bool PictureFilter::ParseText(const QByteArray& text, PictureFilter& out) {
    FilterFieldReader fields(text);
    QByteArrayView field;
    int32_t size = 0;
    if (!fields.Next(field) || !FilterWholeNumber(field, kMaxSize, size) || size < 1 || size % 2 == 0) return false;
    double weight = 0;
    if (!fields.Next(field) || !FilterFiniteNumber(field, weight)) return false;
    // The size is already checked, so this holds at most 15 × 15 = 225 taps.
    std::vector<int32_t> table(size_t(size) * size_t(size));
    for (int32_t& tap : table)
        if (!fields.Next(field) || !FilterWholeNumber(field, kMaxTap, tap)) return false;
    int32_t mode = 0;
    if (!fields.Next(field) || !FilterWholeNumber(field, 4, mode) || mode < 0) return false;
    double amount = 0;
    if (!fields.Next(field) || !FilterFiniteNumber(field, amount) || amount < 0 || amount > 1) return false;
    out.m_size = size;
    out.m_table = std::move(table);
    out.Weight = weight == 0 ? 0.0 : weight;
    out.PaintMode = mode;
    out.Alpher = amount;
    return true;
}

bool PictureFilter::InitWithArchive(const QString& text) {
    if (ParseText(text.toUtf8(), *this)) return true;
    // Only the kernel is dropped; Weight, PaintMode and Alpher keep their earlier values.
    m_size = 0;
    m_table.clear();
    return false;
}

bool PictureFilter::ReadFileText(const FolderItem& file, QByteArray& text) {
    if (file.IsNull() || file.Directory()) return false;
    QFile f(QFile::decodeName(file.NativePathBytes()));
    if (!f.open(QIODevice::ReadOnly)) return false;
    // A first line longer than the limit is cut there, and the cut text is what gets parsed.
    const QByteArray bytes = f.read(kMaxFileBytes);
    // A failed read also returns empty bytes; the error state tells it from an empty file, which
    // succeeds with an empty text.
    if (f.error() != QFileDevice::NoError) return false;
    qsizetype end = bytes.size();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            end = i;
            break;
        }
    text = bytes.left(end);
    return true;
}

bool PictureFilter::InitWithFolderItem(const FolderItem& file) {
    QByteArray text;
    // Returning here keeps the present kernel, whereas a file that was read but does not parse
    // clears it below.
    if (!ReadFileText(file, text)) return false;
    if (ParseText(text, *this)) return true;
    m_size = 0;
    m_table.clear();
    return false;
}
