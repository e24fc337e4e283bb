/*
 * Sorts two parallel lists, objects and keys, with a quicksort that keeps its open ranges on an
 * explicit stack. AddObjWithKey fills both lists together, so one index names a pair throughout.
 * The public Sort times the ranged Sort, which skips ranges isInOrder accepts and splits the
 * others with partition; partition collects the pairs in temporary lists and writeBack returns
 * them. Numeric keys are compared as doubles and text without regard to case, in the order test
 * and the split alike.
 */
#include "foundation/ObjectSort.h"

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Clock.h"
#include "framework/Exceptions.h"
#include "framework/Format.h"

#include <utility>

namespace {
bool isNumericKind(int32_t kind) { return kind == Variant::TypeInt32 || kind == Variant::TypeDouble; }

int textCompare(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive); }

// Moves the lower pairs, the pivot and the upper pairs back into place from index first on.
template <class Key>
int32_t writeBack(std::vector<Variant>& objs, std::vector<Variant>& keys, int32_t first,
                  std::vector<std::pair<Variant, Key>>& lower, std::pair<Variant, Key>& pivot,
                  std::vector<std::pair<Variant, Key>>& upper) {
    // The lower pairs, the pivot and the upper pairs together are as many as the range holds, so
    // exactly its slots are refilled. With first 4 and two lower pairs, the pivot lands at 6. Keys
    // are rebuilt from Key, which is how Int32 keys turn into Doubles.
    size_t i = size_t(first);
    auto put = [&](std::pair<Variant, Key>& pair) {
        objs[i] = std::move(pair.first);
        keys[i] = Variant(pair.second);
        ++i;
    };
    for (auto& pair : lower) put(pair);
    const int32_t p = first + int32_t(lower.size());
    put(pivot);
    for (auto& pair : upper) put(pair);
    return p;
}
}  // namespace

ObjectSort::ObjectSort(int32_t keyKind) : VarTypeOfKey(keyKind) {}

void ObjectSort::Sort() {
    const double started = Microseconds();
    // With no pairs this is the range 0 to -1, which the ranged Sort drops; the time is logged all
    // the same.
    Sort(0, Count() - 1);
    Log(Format((Microseconds() - started) / 1000.0, QStringLiteral("#####.0ms")));
}

void ObjectSort::AddObjWithKey(const Variant& obj, const Variant& key) {
    const int32_t kind = key.VarType();
    // Only widening is accepted: a Double sorter takes an Int32 key, but an Int32 sorter refuses a
    // Double one.
    if (kind == VarTypeOfKey || (VarTypeOfKey == Variant::TypeDouble && kind == Variant::TypeInt32)) {
        ListKey.push_back(key);
        ListObj.push_back(obj);
        return;
    }
    ErrMng::LogError(QStringLiteral("ObjectSort"), QStringLiteral("不正なキータイプ：") + QString::number(VarTypeOfKey) +
                                                       QStringLiteral("に対する") + QString::number(kind) +
                                                       QStringLiteral("です"));
}

Variant ObjectSort::GetObjAtIndex(int32_t index) const {
    if (index < 0 || index >= Count()) return Variant();
    return ListObj[size_t(index)];
}

int32_t ObjectSort::Count() const { return int32_t(ListObj.size()); }

Variant ObjectSort::GetKeyAtIndex(int32_t index) const {
    if (index < 0 || index >= Count()) return Variant();
    return ListKey[size_t(index)];
}

void ObjectSort::Sort(int32_t first, int32_t last) {
    // Only ranges of two or more are checked. An empty or single range passes whatever its bounds,
    // because the loop drops it before touching the lists.
    if (first < last && (first < 0 || last >= Count()))
        throw OutOfBoundsException(QStringLiteral("ObjectSort: range %1-%2 outside 0-%3").arg(first).arg(last).arg(Count() - 1));
    // Ranges still to sort; the top is the next one. Pushing the upper part below the lower part
    // visits them in the order of the recursive form: all of first … p − 1, then p + 1 … last.
    std::vector<std::pair<int32_t, int32_t>> pending{{first, last}};
    while (!pending.empty()) {
        const auto [lo, hi] = pending.back();
        pending.pop_back();
        if (lo >= hi) continue;
        if (isInOrder(lo, hi)) {
            Log(QStringLiteral("並べ替え不要@区間:") + QString::number(lo) + QStringLiteral("-") + QString::number(hi));
            continue;
        }
        // The pivot at p is final and belongs to neither new range, so ranges shrink and the loop
        // ends. Keys 3, 1, 2: the pivot 1 gives 1, 3, 2 with p = 0; range 1-2 then takes pivot 3
        // and gives 2, 3 with p = 2.
        const int32_t p = partition(lo, hi);
        pending.emplace_back(p + 1, hi);
        pending.emplace_back(lo, p - 1);
    }
}

void ObjectSort::Log(const QString& message) { LogMng::AddToLog(QStringLiteral("ObjectSort"), message); }

bool ObjectSort::isInOrder(int32_t first, int32_t last) const {
    if (isNumericKind(VarTypeOfKey)) {
        const double lastKey = ListKey[size_t(last)].DoubleValue();
        double previous = ListKey[size_t(first)].DoubleValue();
        for (int32_t j = first + 1; j <= last; ++j) {
            const double key = ListKey[size_t(j)].DoubleValue();
            // Comparing with the last key as well ends the scan early: for 1, 5, 2 the 5 already
            // exceeds the final 2. Equal neighbours count as ordered, so a run of equal keys is
            // not split further.
            if (key < previous || key > lastKey) return false;
            previous = key;
        }
        return true;
    }
    if (VarTypeOfKey == Variant::TypeString) {
        const QString lastKey = ListKey[size_t(last)].StringValue();
        QString previous = ListKey[size_t(first)].StringValue();
        for (int32_t j = first + 1; j <= last; ++j) {
            QString key = ListKey[size_t(j)].StringValue();
            if (textCompare(key, previous) < 0 || textCompare(key, lastKey) > 0) return false;
            previous = std::move(key);
        }
        return true;
    }
    // Other key kinds are never reported as ordered, so Sort passes their ranges on to partition,
    // which returns the middle index and moves nothing.
    return false;
}

int32_t ObjectSort::partition(int32_t first, int32_t last) {
    // Halving the distance avoids the overflow that first + last could reach. The range 2-5 gives
    // 3.
    const int32_t middle = first + (last - first) / 2;
    if (isNumericKind(VarTypeOfKey)) {
        // The pivot is copied out and its index skipped in the loop, while the other objects are
        // moved out of ListObj. Those slots hold no usable value until writeBack refills them.
        std::pair<Variant, double> pivot{ListObj[size_t(middle)], ListKey[size_t(middle)].DoubleValue()};
        std::vector<std::pair<Variant, double>> lower;
        std::vector<std::pair<Variant, double>> upper;
        for (int32_t j = first; j <= last; ++j) {
            // Keys equal to the pivot go to the lower part even when they stood after it, so equal
            // keys can change places. With keys 2, 2, 2, 1 the second pair is the pivot, and the
            // third ends up in front of it.
            if (j == middle) continue;
            const double key = ListKey[size_t(j)].DoubleValue();
            (key > pivot.second ? upper : lower).emplace_back(std::move(ListObj[size_t(j)]), key);
        }
        return writeBack(ListObj, ListKey, first, lower, pivot, upper);
    }
    if (VarTypeOfKey == Variant::TypeString) {
        std::pair<Variant, QString> pivot{ListObj[size_t(middle)], ListKey[size_t(middle)].StringValue()};
        std::vector<std::pair<Variant, QString>> lower;
        std::vector<std::pair<Variant, QString>> upper;
        for (int32_t j = first; j <= last; ++j) {
            if (j == middle) continue;
            QString key = ListKey[size_t(j)].StringValue();
            // The side is settled here, before key is moved into the chosen list.
            const bool above = textCompare(key, pivot.second) > 0;
            (above ? upper : lower).emplace_back(std::move(ListObj[size_t(j)]), std::move(key));
        }
        return writeBack(ListObj, ListKey, first, lower, pivot, upper);
    }
    // Other key kinds are never reordered; the ranges are still visited as described.
    return middle;
}
