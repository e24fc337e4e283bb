#pragma once
// Sorts objects (any values) by a key given with each, in ascending key order. The key kind is
// fixed when the sorter is made: 2 Int32, 5 Double (which also takes Int32 keys) or 8 text
// (compared without regard to letter case). Fill with AddObjWithKey, call Sort once, read back
// with Count and GetObjAtIndex. The order of equal keys is not kept; numeric keys of a range
// that had to be reordered read back as Doubles. Not thread-safe: one thread uses a sorter.
#include "framework/Variant.h"

#include <QString>
#include <cstdint>
#include <vector>

class ObjectSort {
public:
    explicit ObjectSort(int32_t keyKind);
    virtual ~ObjectSort() = default;

    // Sorts all pairs and logs the time taken.
    void Sort();
    // Appends the pair when the key's kind is the sorter's (or an Int32 key for a Double sorter);
    // any other pair is dropped and logged as an error.
    void AddObjWithKey(const Variant& obj, const Variant& key);
    // nil outside 0 … Count − 1.
    Variant GetObjAtIndex(int32_t index) const;
    int32_t Count() const;
    Variant GetKeyAtIndex(int32_t index) const;

protected:
    // Sorts the pairs from first to last inclusive. Ranges are visited in the order of a
    // quicksort that recurses on the lower part before the upper part, from a stack on the heap,
    // so unbalanced partitions cannot exhaust the thread's stack. A range reaching outside the
    // pairs raises OutOfBoundsException.
    void Sort(int32_t first, int32_t last);
    // Where the sorter's progress rows go: the debug log with the sender "ObjectSort".
    virtual void Log(const QString& message);

    std::vector<Variant> ListObj;
    std::vector<Variant> ListKey;
    int32_t VarTypeOfKey = 0;

private:
    bool isInOrder(int32_t first, int32_t last) const;
    // Partitions first … last around the middle pair and answers the pivot's new index.
    int32_t partition(int32_t first, int32_t last);
};
