#pragma once
// The framework dictionary: keys are Int32, Int64, Double or text; text keys compare without
// regard to letter case and keep the spelling they were first stored with; numeric keys compare
// by value (1 and 1.0 are one key). Entries keep their insertion order, so walking the keys and
// writing archives is deterministic. Shared through DictionaryPtr; not thread-safe by itself.
#include "framework/Object.h"
#include "framework/Variant.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

class Dictionary : public Object, public RuntimeCounted<Dictionary> {
public:
    Dictionary() = default;
    QString ClassName() const override { return QStringLiteral("Dictionary"); }

    int32_t Count() const { return int32_t(m_entries.size()); }
    bool HasKey(const Variant& key) const;
    // Raises KeyNotFoundException when the key is missing.
    Variant Value(const Variant& key) const;
    // The value, or the default when the key is missing.
    Variant Lookup(const Variant& key, const Variant& defaultValue) const;
    // Replaces the value of an existing key (keeping the key's first spelling and its place)
    // or appends a new entry.
    void SetValue(const Variant& key, const Variant& value);
    // Raises KeyNotFoundException when the key is missing.
    void Remove(const Variant& key);
    void Clear();

    // Keys and values by 0-based index in insertion order; raises OutOfBoundsException outside.
    Variant Key(int32_t index) const;
    Variant ValueAt(int32_t index) const;
    std::vector<Variant> Keys() const;
    std::vector<Variant> Values() const;

private:
    struct Entry {
        Variant key;
        Variant value;
        QString hash;  // hashKey(key), kept so that removals re-index without recomputing it
    };
    // The normalised form a key is looked up by.
    static QString hashKey(const Variant& key);
    int indexOf(const Variant& key) const;
    void reindexFrom(size_t first);

    std::vector<Entry> m_entries;
    QHash<QString, int> m_index;
};

using DictionaryPtr = std::shared_ptr<Dictionary>;
inline DictionaryPtr NewDictionary() { return std::make_shared<Dictionary>(); }
