#pragma once
// OneBasedList: the lists that folders and folder loaders hand around, counted from 1 as the
// program's folders count their items. Slot 0 always exists and holds the empty value (a null
// FolderItem, a null pointer); the entries stand at 1..UBound(), and an empty list has UBound 0.
// A plain value, one thread at a time. Reading outside 1..UBound answers the empty value;
// writing there is refused (false) and changes nothing.
#include <cstdint>
#include <utility>
#include <vector>

template <class T>
class OneBasedList {
public:
    OneBasedList() : m_slots(1) {}

    // The position of the last entry; 0 when there is none.
    int32_t UBound() const { return int32_t(m_slots.size()) - 1; }
    bool IsEmpty() const { return m_slots.size() == 1; }

    // The entry at 1..UBound; the empty value elsewhere, slot 0 included.
    const T& At(int32_t position) const {
        if (position < 1 || position > UBound()) return m_slots[0];
        return m_slots[size_t(position)];
    }
    const T& operator[](int32_t position) const { return At(position); }

    bool Set(int32_t position, T value) {
        if (position < 1 || position > UBound()) return false;
        m_slots[size_t(position)] = std::move(value);
        return true;
    }
    void Append(T value) { m_slots.push_back(std::move(value)); }
    // Puts the value at 1..UBound+1, moving the entries from there one place on.
    bool Insert(int32_t position, T value) {
        if (position < 1 || position > UBound() + 1) return false;
        m_slots.insert(m_slots.begin() + position, std::move(value));
        return true;
    }
    // Room for that many entries without another allocation.
    void Reserve(int32_t entries) { m_slots.reserve(size_t(entries > 0 ? entries : 0) + 1); }

    // The entries 1..UBound, for range-for.
    auto begin() const { return m_slots.begin() + 1; }
    auto end() const { return m_slots.end(); }

private:
    std::vector<T> m_slots;
};
