/*
 * Drives a fresh Dictionary in each test through SetValue and reads it back by key, by index and
 * as a list of keys. Together the tests fix which keys count as equal (text without regard to
 * case, numbers by value, objects by identity), that a replaced entry keeps its first key and its
 * place, and that removals leave the order and the lookups of the rest intact. Reading or removing
 * what is absent must raise, while HasKey and Lookup answer without an exception.
 */
#include "framework/Dictionary.h"
#include "framework/Exceptions.h"

#include <gtest/gtest.h>

namespace {
QStringList keyTexts(const Dictionary& d) {
    QStringList texts;
    for (const Variant& k : d.Keys()) texts << k.StringValue();
    return texts;
}

TEST(Dictionary, TextKeysFoldCaseAndKeepFirstSpelling) {
    Dictionary d;
    d.SetValue("Script", 1);
    d.SetValue("script", 2);
    d.SetValue("SCRIPT", 3);
    d.SetValue("ＡＢＣ", 4);
    d.SetValue("ａｂｃ", 5);
    // Five writes leave two entries: the three ASCII spellings share one and the two full-width
    // spellings share the other, so folding has to reach beyond ASCII.
    ASSERT_EQ(d.Count(), 2);
    EXPECT_EQ(d.Key(0).StringValue(), QStringLiteral("Script"));
    EXPECT_EQ(d.Value("sCrIpT").Int32Value(), 3);
    EXPECT_EQ(d.Key(1).StringValue(), QStringLiteral("ＡＢＣ"));
    EXPECT_EQ(d.Value("ａＢｃ").Int32Value(), 5);
}

TEST(Dictionary, NumericKeysCompareByValue) {
    Dictionary d;
    d.SetValue(int32_t(1), "one");
    d.SetValue(1.0, "uno");
    d.SetValue(int64_t(1), "ichi");
    d.SetValue(1.5, "half");
    d.SetValue("1", "text");
    ASSERT_EQ(d.Count(), 3) << "1, 1.0 and Int64 1 are one key; 1.5 and \"1\" are others";
    // Writing under 1.0 and then Int64 1 replaces only the value, so the entry ends with an Int32
    // key and the last text, "ichi".
    EXPECT_EQ(d.Key(0).VarType(), Variant::TypeInt32) << "the first key stays";
    EXPECT_EQ(d.Value(int32_t(1)).StringValue(), QStringLiteral("ichi"));
    EXPECT_EQ(d.Value(1.5).StringValue(), QStringLiteral("half"));
    EXPECT_EQ(d.Value("1").StringValue(), QStringLiteral("text"));
    EXPECT_FALSE(d.HasKey(2.0));
}

TEST(Dictionary, KeepsInsertionOrderThroughReplaceAndRemove) {
    Dictionary d;
    for (const char* k : {"c", "a", "d", "b", "e"}) d.SetValue(k, QString::fromLatin1(k).toUpper());
    d.SetValue("A", "again");
    EXPECT_EQ(keyTexts(d), QStringList({"c", "a", "d", "b", "e"})) << "replacing keeps the place";
    d.Remove("D");
    d.Remove("c");
    // "D" removes the entry stored as "d". Taking out "c", the first entry, shifts all the others
    // down, so an index that kept old positions would now miss them.
    EXPECT_EQ(keyTexts(d), QStringList({"a", "b", "e"}));
    // The index still finds every entry after the removals moved them.
    EXPECT_EQ(d.Value("a").StringValue(), QStringLiteral("again"));
    EXPECT_EQ(d.Value("b").StringValue(), QStringLiteral("B"));
    EXPECT_EQ(d.Value("e").StringValue(), QStringLiteral("E"));
    EXPECT_EQ(d.ValueAt(2).StringValue(), QStringLiteral("E"));
    d.SetValue("c", "new");
    EXPECT_EQ(keyTexts(d), QStringList({"a", "b", "e", "c"})) << "a removed key comes back at the end";
    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    EXPECT_FALSE(d.HasKey("a"));
}

TEST(Dictionary, MissingKeysAndIndexesRaise) {
    Dictionary d;
    d.SetValue("k", 1);
    EXPECT_THROW(d.Value("missing"), KeyNotFoundException);
    EXPECT_THROW(d.Remove("missing"), KeyNotFoundException);
    EXPECT_THROW(d.Key(1), OutOfBoundsException);
    EXPECT_THROW(d.Key(-1), OutOfBoundsException);
    EXPECT_THROW(d.ValueAt(1), OutOfBoundsException);
    EXPECT_EQ(d.Lookup("missing", "default").StringValue(), QStringLiteral("default"));
    // Lookup folds case as Value does: "K" finds the entry stored under "k", and the default is
    // left aside.
    EXPECT_EQ(d.Lookup("K", "default").Int32Value(), 1);
    try {
        d.Value("gone");
        FAIL() << "no exception";
    } catch (const KeyNotFoundException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("gone")));
    }
}

TEST(Dictionary, OtherKeyKindsStayApart) {
    Dictionary d;
    auto obj = std::make_shared<Dictionary>();
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);
    d.SetValue(true, "bool");
    d.SetValue(Variant(), "nil");
    d.SetValue(obj, "object");
    d.SetValue(RGB(1, 2, 3), "colour");
    d.SetValue(t, "date");
    // One millisecond makes another key, so dates must be compared at full millisecond precision.
    d.SetValue(t.addMSecs(1), "date+1ms");
    d.SetValue(StructValue{QStringLiteral("Coodinates.sRect"), QByteArray(4, '\1')}, "rect1");
    // Both structures carry the same type name and differ only in their bytes, so the bytes must
    // be part of the key.
    d.SetValue(StructValue{QStringLiteral("Coodinates.sRect"), QByteArray(4, '\2')}, "rect2");
    EXPECT_EQ(d.Count(), 8);
    EXPECT_EQ(d.Value(t).StringValue(), QStringLiteral("date"));
    EXPECT_EQ(d.Value(t.addMSecs(1)).StringValue(), QStringLiteral("date+1ms"));
    EXPECT_EQ(d.Value(StructValue{QStringLiteral("Coodinates.sRect"), QByteArray(4, '\2')}).StringValue(),
              QStringLiteral("rect2"));
    EXPECT_EQ(d.Value(obj).StringValue(), QStringLiteral("object"));
    // Both dictionaries are empty, so a comparison by content would wrongly find the new one.
    EXPECT_FALSE(d.HasKey(std::make_shared<Dictionary>())) << "objects are keys by identity";
    EXPECT_FALSE(d.HasKey(int32_t(1))) << "true is not the number 1";
}
}  // namespace
