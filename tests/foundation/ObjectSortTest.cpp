/*
 * Checks the pair sorter from outside: which keys it takes, which ranges it reports, where each
 * object ends up and how it copes with long or badly ordered lists. A sorter subclass keeps the
 * logged rows, so a test can read the path the sort took as well as its result. The larger tests
 * use each pair's original index as its object and compare the sorted keys with std::sort over the
 * same values. Timing is asserted where a fake clock is installed, and there the clock moves from
 * inside the log call while the sort is still running.
 */
#include "foundation/ObjectSort.h"
#include "foundation/StringUtil.h"
#include "framework/Exceptions.h"
#include "framework/Clock.h"
#include "framework/Hook.h"
#include "platform/SystemLog.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {
// Reads the sorter's rows; a pre-check row moves the fake clock on by 1234 µs so the time row
// has something to show.
class RecordingSort : public ObjectSort {
public:
    // Without a clock the rows are still kept but time is not moved, so tests built that way leave
    // the text of the time row unchecked.
    explicit RecordingSort(int32_t kind, FakeClock* clock = nullptr) : ObjectSort(kind), m_clock(clock) {}
    QStringList rows;
    using ObjectSort::Sort;
    // Gives the tests a way to pass bounds of their own; both ends are inclusive.
    void SortRange(int32_t first, int32_t last) { Sort(first, last); }

protected:
    void Log(const QString& message) override {
        rows.append(message);
        if (m_clock && message.startsWith(QStringLiteral("並べ替え不要"))) m_clock->Advance(1234);
    }

private:
    FakeClock* m_clock;
};

std::vector<double> keysOf(const ObjectSort& s) {
    std::vector<double> keys;
    // Reading through DoubleValue lets Int32 and Double keys be compared by value, whichever type
    // a key has after the sort.
    for (int32_t i = 0; i < s.Count(); ++i) keys.push_back(s.GetKeyAtIndex(i).DoubleValue());
    return keys;
}

// Objects are the keys' original indices; checks that every object still sits with its key.
void expectPairsKept(const ObjectSort& s, const std::vector<Variant>& originalKeys) {
    // One flag per original pair, so an object that turns up twice is caught even when its key
    // happens to match.
    std::vector<bool> seen(originalKeys.size(), false);
    for (int32_t i = 0; i < s.Count(); ++i) {
        const int32_t origin = s.GetObjAtIndex(i).Int32Value();
        // A failed ASSERT leaves this helper only, before the index is used on the vectors; the
        // calling test goes on.
        ASSERT_GE(origin, 0);
        ASSERT_LT(size_t(origin), originalKeys.size());
        EXPECT_FALSE(seen[size_t(origin)]) << origin;
        seen[size_t(origin)] = true;
        // Partitioned keys come back as Doubles, so this relies on Equals holding between an Int32
        // and a Double of the same value.
        EXPECT_TRUE(s.GetKeyAtIndex(i).Equals(originalKeys[size_t(origin)])) << i;
    }
}

TEST(ObjectSort, KeyKindDecidesWhatIsTaken) {
    QStringList lines;
    // The lambda writes to lines, which is declared first and so outlives the hook.
    ScopedHook<&SystemLog::SetSink> scoped([&](int32_t, const QString& text) { lines.append(text); });
    ObjectSort doubles(5);
    doubles.AddObjWithKey(QStringLiteral("a"), QStringLiteral("1.5"));
    doubles.AddObjWithKey(QStringLiteral("b"), int32_t(3));
    doubles.AddObjWithKey(QStringLiteral("c"), 2.5);
    ObjectSort ints(2);
    ints.AddObjWithKey(QStringLiteral("d"), 2.5);
    ints.AddObjWithKey(QStringLiteral("e"), int32_t(4));

    // The message names the list's kind first, then the kind of the refused key. Text "1.5" is not
    // parsed for a Double list, and 2.5 is not cut to 2 for an Int32 list.
    EXPECT_EQ(lines, QStringList({QStringLiteral("[err] sender=ObjectSort,msg=不正なキータイプ：5に対する8です"),
                                  QStringLiteral("[err] sender=ObjectSort,msg=不正なキータイプ：2に対する5です")}));
    ASSERT_EQ(doubles.Count(), 2);
    EXPECT_EQ(doubles.GetObjAtIndex(0).StringValue(), QStringLiteral("b"));
    // A Double list takes an Int32 key and stores it with its own type.
    EXPECT_EQ(doubles.GetKeyAtIndex(0).VarType(), Variant::TypeInt32);
    ASSERT_EQ(ints.Count(), 1);
    EXPECT_EQ(ints.GetObjAtIndex(0).StringValue(), QStringLiteral("e"));
    // With two pairs held, -1 and 2 are the nearest indices outside; they read as null and do not
    // throw.
    for (int32_t bad : {-1, 2}) {
        EXPECT_TRUE(doubles.GetObjAtIndex(bad).IsNull()) << bad;
        EXPECT_TRUE(doubles.GetKeyAtIndex(bad).IsNull()) << bad;
    }
}

TEST(ObjectSort, OrderedKeysAreLeftAloneAndLogged) {
    ScopedFakeClock clock;
    RecordingSort s(2, &clock);
    for (int32_t k : {1, 2, 2, 5, 9}) s.AddObjWithKey(k * 10, k);
    s.Sort();
    // Equal neighbours count as in order, so 1, 2, 2, 5, 9 is one finished range. Its row moves
    // the clock by 1234 µs, which prints as 1.2ms.
    EXPECT_EQ(s.rows, QStringList({QStringLiteral("並べ替え不要@区間:0-4"), QStringLiteral("1.2ms")}));
    for (int32_t i = 0; i < s.Count(); ++i) EXPECT_EQ(s.GetKeyAtIndex(i).VarType(), Variant::TypeInt32) << i;

    // Fewer than two pairs give no pre-check row, so the shared clock stands still and zero prints
    // without a leading digit.
    RecordingSort empty(5, &clock), one(5, &clock);
    one.AddObjWithKey(QStringLiteral("only"), 1.0);
    empty.Sort();
    one.Sort();
    EXPECT_EQ(empty.rows, QStringList({QStringLiteral(".0ms")}));
    EXPECT_EQ(one.rows, QStringList({QStringLiteral(".0ms")}));
    EXPECT_EQ(one.GetObjAtIndex(0).StringValue(), QStringLiteral("only"));
}

TEST(ObjectSort, RangesAreVisitedLowerPartFirst) {
    ScopedFakeClock clock;
    RecordingSort s(5, &clock);
    // Pivot 5 (index 2): lower 1, 2, 4 and upper 6, 7 are each already in order.
    for (int32_t k : {1, 2, 5, 4, 6, 7}) s.AddObjWithKey(k, k);
    s.Sort();
    // The whole range 0-5 is out of order and gets no row. Partitioning puts 5 at index 3, leaving
    // 0-2 and 4-5; two rows make 2468 µs, shown as 2.5ms.
    EXPECT_EQ(s.rows, QStringList({QStringLiteral("並べ替え不要@区間:0-2"), QStringLiteral("並べ替え不要@区間:4-5"),
                                   QStringLiteral("2.5ms")}));
    EXPECT_EQ(keysOf(s), (std::vector<double>{1, 2, 4, 5, 6, 7}));
}

TEST(ObjectSort, EqualKeysMoveAsThePartitionSays) {
    RecordingSort s(2);
    s.AddObjWithKey(QStringLiteral("3"), int32_t(3));
    s.AddObjWithKey(QStringLiteral("first 2"), int32_t(2));
    s.AddObjWithKey(QStringLiteral("second 2"), int32_t(2));
    s.Sort();
    // The sort is not stable: the pivot is the first 2, at index 1, and the second 2 passes in
    // front of it when 3 moves to the upper side.
    EXPECT_EQ(s.GetObjAtIndex(0).StringValue(), QStringLiteral("second 2"));
    EXPECT_EQ(s.GetObjAtIndex(1).StringValue(), QStringLiteral("first 2"));
    EXPECT_EQ(s.GetObjAtIndex(2).StringValue(), QStringLiteral("3"));
    // Keys of a partitioned range come back as Doubles of the same value.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(s.GetKeyAtIndex(i).VarType(), Variant::TypeDouble) << i;
    EXPECT_EQ(keysOf(s), (std::vector<double>{2, 2, 3}));
    EXPECT_EQ(s.rows.size(), 1);  // only the time row
}

TEST(ObjectSort, TextKeysCompareWithoutLetterCase) {
    RecordingSort s(8);
    const QStringList keys{"b", "A", "C", "a", "B", "c", "aa", "Ab"};
    for (int32_t i = 0; i < keys.size(); ++i) s.AddObjWithKey(i, keys[i]);
    s.Sort();
    QStringList reference = keys;
    std::sort(reference.begin(), reference.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    for (int32_t i = 0; i < s.Count(); ++i) {
        EXPECT_EQ(s.GetKeyAtIndex(i).VarType(), Variant::TypeString);
        // Neither sort fixes the order of "a" and "A", so position by position the match ignores
        // case; the next check then holds each object to its key's exact letters.
        EXPECT_TRUE(Equals(s.GetKeyAtIndex(i).StringValue(), reference[i])) << i;
        EXPECT_EQ(keys[s.GetObjAtIndex(i).Int32Value()], s.GetKeyAtIndex(i).StringValue()) << i;
    }
    // "a" and "A" are one key: a range of them counts as in order.
    RecordingSort same(8);
    for (const char* k : {"a", "A", "a"}) same.AddObjWithKey(QString::fromUtf8(k), QString::fromUtf8(k));
    same.Sort();
    EXPECT_EQ(same.rows.first(), QStringLiteral("並べ替え不要@区間:0-2"));
}

TEST(ObjectSort, RandomKeysMatchAReferenceSort) {
    std::mt19937 random(20240607);
    for (int32_t size : {2, 3, 17, 500, 5000}) {
        // Range 3 gives whole keys from -3 to 3 and halves from -2.5 to 3.5, at most 14 distinct
        // values, so 5000 pairs are full of duplicates.
        for (int32_t range : {3, 1000000}) {
            RecordingSort s(5);
            std::vector<Variant> original;
            std::uniform_int_distribution<int32_t> pick(-range, range);
            for (int32_t i = 0; i < size; ++i) {
                // A mix of Int32 and Double keys, duplicates included when the range is small.
                const Variant key = (i % 3 == 0) ? Variant(pick(random) + 0.5) : Variant(pick(random));
                original.push_back(key);
                s.AddObjWithKey(i, key);
            }
            s.Sort();
            std::vector<double> reference;
            for (const Variant& k : original) reference.push_back(k.DoubleValue());
            std::sort(reference.begin(), reference.end());
            EXPECT_EQ(keysOf(s), reference) << size << "/" << range;
            // Matching keys alone would not show an object left behind when its key moved.
            expectPairsKept(s, original);
        }
    }
}

TEST(ObjectSort, LongListsFinishWithoutDeepRecursion) {
    const int32_t n = 100000;
    RecordingSort equal(5);
    for (int32_t i = 0; i < n; ++i) equal.AddObjWithKey(i, 7.0);
    equal.Sort();
    // The pre-check settles the whole list in one pass, so equal keys are never partitioned and
    // the last object stays last.
    EXPECT_EQ(equal.rows.first(), QStringLiteral("並べ替え不要@区間:0-99999"));
    EXPECT_EQ(equal.GetObjAtIndex(n - 1).Int32Value(), n - 1);

    RecordingSort descending(2);
    for (int32_t i = 0; i < n; ++i) descending.AddObjWithKey(i, n - i);
    descending.Sort();
    for (int32_t i = 0; i < n; ++i) {
        ASSERT_EQ(descending.GetKeyAtIndex(i).DoubleValue(), double(i + 1)) << i;
        // Object i came in with key n - i, so key i + 1 belongs to object n - 1 - i: index 0 holds
        // key 1 and object 99999.
        ASSERT_EQ(descending.GetObjAtIndex(i).Int32Value(), n - 1 - i) << i;
    }

    std::mt19937 random(7);
    RecordingSort shuffled(5);
    std::vector<double> reference;
    for (int32_t i = 0; i < n; ++i) {
        // Whole numbers below 1000 over 100000 pairs repeat each key about a hundred times, this
        // time in mixed order.
        const double key = double(random() % 1000);
        reference.push_back(key);
        shuffled.AddObjWithKey(i, key);
    }
    shuffled.Sort();
    std::sort(reference.begin(), reference.end());
    EXPECT_EQ(keysOf(shuffled), reference);
}

TEST(ObjectSort, WorstCaseOrderForTheMiddlePivotStillSorts) {
    // Every range's middle holds its largest key, so each partition peels off one pair only:
    // the range chain is as long as the list.
    const int32_t n = 3000;
    std::vector<int32_t> positions(n);
    for (int32_t i = 0; i < n; ++i) positions[size_t(i)] = i;
    std::vector<int32_t> keys(n);
    int32_t next = n;
    // Hands out the keys from the largest down, each to the middle of the positions still free.
    // With n = 5 the keys become 2, 4, 5, 3, 1. The middle must round down as the sorter's pivot
    // index does, or the list is no longer the worst case.
    while (!positions.empty()) {
        const size_t middle = (positions.size() - 1) / 2;
        keys[size_t(positions[middle])] = next--;
        positions.erase(positions.begin() + std::ptrdiff_t(middle));
    }
    RecordingSort s(2);
    std::vector<Variant> original;
    for (int32_t i = 0; i < n; ++i) {
        original.push_back(keys[size_t(i)]);
        s.AddObjWithKey(i, keys[size_t(i)]);
    }
    s.Sort();
    for (int32_t i = 0; i < n; ++i) ASSERT_EQ(s.GetKeyAtIndex(i).DoubleValue(), double(i + 1)) << i;
    expectPairsKept(s, original);
}

TEST(ObjectSort, OtherKeyKindsKeepTheirOrderAndRangesOutsideRaise) {
    RecordingSort s(11);
    for (bool b : {true, false, true}) s.AddObjWithKey(b ? 1 : 0, b);
    s.Sort();
    // Boolean keys are accepted but not ordered: true, false, true stays as it was, the key type
    // is kept, and the time row is the only one logged.
    EXPECT_EQ(s.GetObjAtIndex(0).Int32Value(), 1);
    EXPECT_EQ(s.GetObjAtIndex(1).Int32Value(), 0);
    EXPECT_EQ(s.GetKeyAtIndex(1).VarType(), Variant::TypeBoolean);
    EXPECT_EQ(s.rows.size(), 1);
    // Three pairs end at index 2, so a last index of 3 raises, as does a first index of -1.
    EXPECT_THROW(s.SortRange(0, 3), OutOfBoundsException);
    EXPECT_THROW(s.SortRange(-1, 2), OutOfBoundsException);
    // A range of one index has nothing to sort and returns without raising, even though index 5
    // lies past the end.
    EXPECT_NO_THROW(s.SortRange(5, 5));
}
}  // namespace
