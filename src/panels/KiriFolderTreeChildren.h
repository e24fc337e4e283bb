#pragma once
// The listed children of a folder of the folder tree in packed form: every name's bytes in one
// buffer, where each ends, and what kind of entry it is. A folder of 100,000 files listed this
// way is three allocations, not 100,000 item objects with a path, a text and an icon each; the
// rows a view shows ask their texts and icons by position, and item objects are made only for
// the few rows that need one (expanded, selected, dropped on).
// Main thread only, like the items that hold it.
#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <string>
#include <vector>

class KiriFolderTreeChildren {
public:
    void Clear();
    // Room for `count` more entries (the listing tells how many it hands).
    void Reserve(size_t count);
    void Append(QByteArrayView name, bool directory, bool alias);

    int32_t Count() const { return int32_t(m_ends.size()); }
    // The name's bytes in place (valid until the next Append or Clear).
    QByteArrayView NameBytes(int32_t index) const;
    bool IsDirectory(int32_t index) const { return (m_kinds[size_t(index)] & kDirectory) != 0; }
    bool IsAlias(int32_t index) const { return (m_kinds[size_t(index)] & kAlias) != 0; }
    // Same names in the same order, each a folder exactly where the other's is.
    bool SameEntries(const KiriFolderTreeChildren& other) const;

private:
    static constexpr uint8_t kDirectory = 1;
    static constexpr uint8_t kAlias = 2;

    std::string m_names;
    std::vector<uint32_t> m_ends;
    std::vector<uint8_t> m_kinds;
};
