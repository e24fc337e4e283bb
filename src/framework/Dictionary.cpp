/*
 * Keeps entries in an insertion-ordered vector and finds them through a hash from normalised key
 * text to vector position. Each lookup first turns its key into that text, so two keys are the
 * same exactly when their texts match. Index and vector must agree after each change: appending
 * adds one position, removal renumbers the entries behind the gap, and clearing empties both.
 */
#include "framework/Dictionary.h"

#include "framework/Exceptions.h"

#include <cmath>

// The leading letter keeps types apart: the text "1" becomes "s1" while the number 1 becomes "n1".
QString Dictionary::hashKey(const Variant& key) {
    switch (key.VarType()) {
    case Variant::TypeString:
        return QLatin1Char('s') + key.StringValue().toCaseFolded();
    case Variant::TypeInt32:
    case Variant::TypeInt64:
        return QLatin1Char('n') + QString::number(key.Int64Value());
    case Variant::TypeSingle:
    case Variant::TypeDouble: {
        const double d = key.DoubleValue();
        // Whole doubles take the integer form, so 1.0 and 1 both give "n1". The bound keeps the
        // cast inside int64_t, whose largest value is about 9.22e18.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
            return QLatin1Char('n') + QString::number(int64_t(d));
        // Seventeen significant digits keep different doubles apart. NaN also lands here and,
        // compared as text, matches itself.
        return QLatin1Char('d') + QString::number(d, 'g', 17);
    }
    case Variant::TypeBoolean:
        return key.BooleanValue() ? QStringLiteral("bT") : QStringLiteral("bF");
    case Variant::TypeNil:
        return QStringLiteral("0");
    case Variant::TypeObject:
        // Objects are compared by identity, not content.
        return QLatin1Char('o') + QString::number(quintptr(key.ObjectValue().get()));
    case Variant::TypeDate: {
        // To the millisecond: the text form would drop milliseconds and the time zone.
        const QDateTime d = key.DateValue();
        return d.isValid() ? QLatin1Char('t') + QString::number(d.toMSecsSinceEpoch()) : QStringLiteral("t");
    }
    case Variant::TypeStructure: {
        // Structures of one type are told apart by their bytes, not by the type name alone.
        const StructValue sv = key.StructureValue();
        return QStringLiteral("r") + sv.TypeName + QLatin1Char(':') + QString::fromLatin1(sv.Bytes.toHex());
    }
    default:
        return QString::number(key.VarType()) + QLatin1Char(':') + key.StringValue();
    }
}

int Dictionary::indexOf(const Variant& key) const { return m_index.value(hashKey(key), -1); }

bool Dictionary::HasKey(const Variant& key) const { return indexOf(key) >= 0; }

Variant Dictionary::Value(const Variant& key) const {
    const int i = indexOf(key);
    if (i < 0) throw KeyNotFoundException(QStringLiteral("key not found: ") + key.StringValue());
    return m_entries[size_t(i)].value;
}

Variant Dictionary::Lookup(const Variant& key, const Variant& defaultValue) const {
    const int i = indexOf(key);
    return i < 0 ? defaultValue : m_entries[size_t(i)].value;
}

void Dictionary::SetValue(const Variant& key, const Variant& value) {
    const QString h = hashKey(key);
    auto it = m_index.constFind(h);
    if (it != m_index.constEnd()) {
        m_entries[size_t(*it)].value = value;
        return;
    }
    // The size before the push is the position the new entry will get.
    m_index.insert(h, int(m_entries.size()));
    m_entries.push_back({key, value, h});
}

void Dictionary::reindexFrom(size_t first) {
    // Entries before first have not moved, so their positions still hold.
    for (size_t i = first; i < m_entries.size(); ++i) m_index[m_entries[i].hash] = int(i);
}

void Dictionary::Remove(const Variant& key) {
    const QString h = hashKey(key);
    auto it = m_index.find(h);
    if (it == m_index.end()) throw KeyNotFoundException(QStringLiteral("key not found: ") + key.StringValue());
    // Copied out because erasing from the index invalidates the iterator. Removing position 1 of 4
    // then shifts entries 2 and 3 to 1 and 2.
    const size_t i = size_t(*it);
    m_index.erase(it);
    m_entries.erase(m_entries.begin() + std::ptrdiff_t(i));
    reindexFrom(i);
}

void Dictionary::Clear() {
    m_entries.clear();
    m_index.clear();
}

Variant Dictionary::Key(int32_t index) const {
    if (index < 0 || index >= Count()) throw OutOfBoundsException(QStringLiteral("dictionary index %1").arg(index));
    return m_entries[size_t(index)].key;
}

Variant Dictionary::ValueAt(int32_t index) const {
    if (index < 0 || index >= Count()) throw OutOfBoundsException(QStringLiteral("dictionary index %1").arg(index));
    return m_entries[size_t(index)].value;
}

std::vector<Variant> Dictionary::Keys() const {
    std::vector<Variant> keys;
    keys.reserve(m_entries.size());
    for (const auto& e : m_entries) keys.push_back(e.key);
    return keys;
}

std::vector<Variant> Dictionary::Values() const {
    std::vector<Variant> values;
    values.reserve(m_entries.size());
    for (const auto& e : m_entries) values.push_back(e.value);
    return values;
}
