/*
 * Keeps names end to end in one buffer, with an end offset and a kind byte per entry at matching
 * positions, so Append must grow all three together.
 */
#include "panels/KiriFolderTreeChildren.h"

#include <cstring>

void KiriFolderTreeChildren::Clear() {
    m_names.clear();
    m_ends.clear();
    m_kinds.clear();
}

void KiriFolderTreeChildren::Reserve(size_t count) {
    m_ends.reserve(m_ends.size() + count);
    m_kinds.reserve(m_kinds.size() + count);
    // Names of cameras and downloads run about 16 bytes: one guess spares most regrowing.
    m_names.reserve(m_names.size() + count * 16);
}

void KiriFolderTreeChildren::Append(QByteArrayView name, bool directory, bool alias) {
    m_names.append(name.data(), size_t(name.size()));
    m_ends.push_back(uint32_t(m_names.size()));
    m_kinds.push_back(uint8_t((directory ? kDirectory : 0) | (alias ? kAlias : 0)));
}

// Expects an index from 0 to Count() - 1, unchecked. After "ab" and "c" the ends are 2 and 3, so
// entry 1 starts at 2 with length 1.
QByteArrayView KiriFolderTreeChildren::NameBytes(int32_t index) const {
    const size_t start = index == 0 ? 0 : m_ends[size_t(index) - 1];
    return QByteArrayView(m_names.data() + start, qsizetype(m_ends[size_t(index)] - start));
}

bool KiriFolderTreeChildren::SameEntries(const KiriFolderTreeChildren& other) const {
    // Ends matter too: "ab", "c" and "a", "bc" share the same bytes. Equal ends also keep the loop
    // below in range.
    if (m_ends != other.m_ends || m_names != other.m_names) return false;
    for (size_t i = 0; i < m_kinds.size(); ++i) {
        if ((m_kinds[i] & kDirectory) != (other.m_kinds[i] & kDirectory)) return false;
    }
    return true;
}
