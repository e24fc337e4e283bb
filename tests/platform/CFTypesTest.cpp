/*
 * Checks the CF object types for their reference counts, container behaviour, number conversions,
 * URLs and bundles, then the conversion of a CFDictionary tree into a framework Dictionary of
 * Variants. An object made with new starts with one reference that belongs to the test. Append and
 * Set add references of the container's own, so the test still releases its own; SetTaking hands
 * the test's reference over instead. Trees are therefore built from the leaves up and freed by one
 * release of the root. sampleTree supplies the input for the tests of the conversion flags.
 */
#include <gtest/gtest.h>

#include "framework/Exceptions.h"
#include "framework/FolderItem.h"
#include "platform/CFBundle.h"
#include "platform/CFType.h"
#include "platform/CFTypes.h"
#include "platform/CFURL.h"
#include "platform/OSLib.h"

namespace {

TEST(CFObjects, RetainCountsAndImmortals) {
    auto* text = new CFString(QStringLiteral("a"));
    EXPECT_EQ(OSLib::CFGetRetainCount(text), 1);
    CFRetain(text);
    EXPECT_EQ(OSLib::CFGetRetainCount(text), 2);

    // Containers hold their own references and give them back when they go.
    auto* array = new CFArray;
    array->Append(text);
    auto* dict = new CFDictionary;
    dict->Set(text, text);
    // The test holds 2, the array adds 1 and the dictionary adds 2, because the same object is
    // both key and value.
    EXPECT_EQ(OSLib::CFGetRetainCount(text), 5);
    OSLib::CFRelease(array);
    OSLib::CFRelease(dict);
    EXPECT_EQ(OSLib::CFGetRetainCount(text), 2);
    OSLib::CFRelease(text);
    EXPECT_EQ(OSLib::CFGetRetainCount(text), 1);
    // This gives back the last reference, so text must not be read after it.
    OSLib::CFRelease(text);

    // Immortal objects report the all-ones count as -1 and survive any release.
    EXPECT_EQ(OSLib::CFGetRetainCount(kCFBooleanTrue()), -1);
    // These releases have no matching retain. The booleans are shared objects, and reading their
    // values afterwards shows that they are still there.
    OSLib::CFRelease(kCFBooleanTrue());
    OSLib::CFRelease(kCFBooleanFalse());
    EXPECT_TRUE(CFBooleanGetValue(kCFBooleanTrue()));
    EXPECT_FALSE(CFBooleanGetValue(kCFBooleanFalse()));

    OSLib::CFRelease(nullptr);  // nothing happens
}

TEST(CFObjects, DictionaryReplacesEqualKeysInPlace) {
    auto* dict = new CFDictionary;
    dict->SetTaking(QStringLiteral("a"), new CFNumber(int32_t(1)));
    dict->SetTaking(QStringLiteral("b"), new CFNumber(int32_t(2)));
    // The key is a new string with the same text, so keys match by content and not by address. The
    // value 1 gives way to 3, while "a" keeps its place in front of "b".
    dict->SetTaking(QStringLiteral("a"), new CFNumber(int32_t(3)));
    ASSERT_EQ(dict->Count(), 2);
    std::vector<CFObject*> keys, values;
    dict->GetKeysAndValues(&keys, &values);
    // The casts rely on what was stored above. The test does not release these pointers and reads
    // them before the dictionary goes.
    EXPECT_EQ(static_cast<CFString*>(keys[0])->Text(), QStringLiteral("a"));
    EXPECT_EQ(static_cast<CFNumber*>(values[0])->IntValue(), 3);
    EXPECT_EQ(dict->Get(QStringLiteral("missing")), nullptr);
    OSLib::CFRelease(dict);
}

TEST(CFObjects, NumberConversionsReportLoss) {
    // Each case owns its number until the loop releases it. The expected value is a double because
    // that holds every result in the table exactly, whatever the type asked for.
    struct Case {
        CFNumber* number;
        CFNumberType type;
        double expected;
        bool exact;
    };
    // A float has 24 significant bits, so 16777217 (2^24 + 1) becomes 16777216. A real too large
    // for an integer type stops at its limit, as 1e12 does at 2147483647, but an integer put into
    // a narrower one keeps its low bits: 300 - 256 = 44. Turning 0.1f into a double loses nothing,
    // though the result is not the double 0.1.
    const std::vector<Case> cases = {
        {new CFNumber(int32_t(3)), kCFNumberFloatType, 3.0, true},
        {new CFNumber(int64_t(16777217)), kCFNumberFloatType, 16777216.0, false},
        {new CFNumber(2.5), kCFNumberSInt32Type, 2.0, false},
        {new CFNumber(1e300), kCFNumberFloatType, std::numeric_limits<double>::infinity(), false},
        {new CFNumber(1e12), kCFNumberSInt32Type, 2147483647.0, false},
        {new CFNumber(0.1f), kCFNumberDoubleType, double(0.1f), true},
        {new CFNumber(int32_t(300)), kCFNumberSInt8Type, 44.0, false},
    };
    for (const Case& c : cases) {
        double got = 0;
        bool exact = false;
        // CFNumberGetValue writes through an untyped pointer, so the variable must have exactly
        // the width that the type names. The result is widened to double only afterwards.
        switch (c.type) {
        case kCFNumberFloatType: { float f = 0; exact = CFNumberGetValue(c.number, c.type, &f); got = f; break; }
        case kCFNumberSInt32Type: { int32_t i = 0; exact = CFNumberGetValue(c.number, c.type, &i); got = i; break; }
        case kCFNumberSInt8Type: { int8_t i = 0; exact = CFNumberGetValue(c.number, c.type, &i); got = i; break; }
        default: { double d = 0; exact = CFNumberGetValue(c.number, c.type, &d); got = d; break; }
        }
        EXPECT_EQ(got, c.expected) << c.number->DoubleValue();
        EXPECT_EQ(exact, c.exact) << c.number->DoubleValue();
        // The failure messages above read the number, so its release has to come last.
        OSLib::CFRelease(c.number);
    }
}

TEST(CFObjects, RealsTruncateToWholeNumbersWithinRange) {
    // The fraction is cut towards zero, so -2.9 gives -2 and not -3. Reals outside the int64 range
    // stop at the nearer limit and NaN gives 0; a bare C++ cast would be undefined for all of
    // these.
    const struct {
        double real;
        int64_t whole;
    } cases[] = {
        {2.9, 2}, {-2.9, -2}, {1e300, INT64_MAX}, {-1e300, INT64_MIN},
        {std::numeric_limits<double>::infinity(), INT64_MAX}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.real);
        auto* number = new CFNumber(c.real);
        EXPECT_EQ(number->IntValue(), c.whole);
        OSLib::CFRelease(number);
    }
}

TEST(CFType, TypeNamesInTableOrder) {
    auto* url = CFURLCreateFromFolderItem(FolderItem(QStringLiteral("/tmp/a b.jpg")));
    ASSERT_NE(url, nullptr);
    struct Case {
        CFObject* object;
        const char* name;
    };
    // The loop releases every object alike, so the shared boolean is retained first to keep its
    // count balanced. A URL has no name in this scheme and yields an empty string.
    const std::vector<Case> cases = {
        {new CFString(QStringLiteral("x")), "CFString"}, {new CFNumber(1.5), "CFNumber"},
        {CFRetain(kCFBooleanTrue()), "CFBoolean"},      {new CFDate(QDateTime::currentDateTimeUtc()), "CFDate"},
        {new CFArray, "CFArray"},                       {new CFDictionary, "CFDictionary"},
        {url, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OSLib::CFType::GetType(c.object), QString::fromLatin1(c.name));
        OSLib::CFRelease(c.object);
    }
    // QString equality treats null and empty strings alike, so either would pass here.
    EXPECT_EQ(OSLib::CFType::GetType(nullptr), QString());
}

TEST(CFURL, FromFileAndOwnership) {
    OSLib::CFURL url(FolderItem(QStringLiteral("/tmp/a b/写真.jpg")));
    ASSERT_NE(url.GetPointer(), nullptr);
    // The space is percent-encoded in the URL text and decoded again by LocalFilePath. The file
    // name outside ASCII is checked only through that way back.
    EXPECT_TRUE(url.GetPointer()->Text().startsWith(QStringLiteral("file:///tmp/a%20b/")));
    EXPECT_EQ(url.GetPointer()->LocalFilePath(), QStringLiteral("/tmp/a b/写真.jpg"));
    // The wrapper holds the one reference, so the test has nothing to release.
    EXPECT_EQ(OSLib::CFGetRetainCount(url.GetPointer()), 1);

    // The braces matter: with parentheses the statement would declare a function named FolderItem
    // and construct nothing.
    EXPECT_THROW(OSLib::CFURL{FolderItem()}, NilObjectException);

    // No URL comes back, and the string still belongs to the test.
    auto* text = new CFString(QStringLiteral("no scheme"));
    EXPECT_EQ(CFURLCreateWithString(text), nullptr);
    OSLib::CFRelease(text);
}

TEST(CFBundle, FindsRegisteredBundlesAndDataPointers) {
    // The registered addresses are handed out again by DataPointer and nothing here unregisters
    // them, so both variables are static to outlive the test body. The pointer value is only
    // compared, never followed.
    static void* const value = reinterpret_cast<void*>(0x1234);
    static int plain = 7;
    RegisterDataSymbol(QStringLiteral("test.bundle.one"), QStringLiteral("kValuePointer"), const_cast<void**>(&value));
    RegisterDataSymbol(QStringLiteral("test.bundle.one"), QStringLiteral("plain"), &plain);
    ::CFBundle* registered = RegisterBundle(QStringLiteral("test.bundle.one"));
    // The count is taken as a starting point, so the test does not depend on how many references
    // the registry itself holds.
    const int32_t before = OSLib::CFGetRetainCount(registered);
    {
        OSLib::CFBundle bundle(QStringLiteral("test.bundle.one"));
        ASSERT_EQ(bundle.GetPointer(), registered);
        EXPECT_EQ(OSLib::CFGetRetainCount(registered), before + 1);
        EXPECT_EQ(bundle.DataPointer(QStringLiteral("plain"), false), &plain);
        // With false the result is the address of the symbol; with true it is the pointer stored
        // at that address. A missing symbol gives null even with true, as there is nothing to
        // read.
        EXPECT_EQ(bundle.DataPointer(QStringLiteral("kValuePointer"), false), &value);
        EXPECT_EQ(bundle.DataPointer(QStringLiteral("kValuePointer"), true), value);
        EXPECT_EQ(bundle.DataPointer(QStringLiteral("missing"), true), nullptr);
    }
    EXPECT_EQ(OSLib::CFGetRetainCount(registered), before);

    OSLib::CFBundle none(QStringLiteral("test.bundle.none"));
    EXPECT_EQ(none.GetPointer(), nullptr);
    EXPECT_EQ(none.DataPointer(QStringLiteral("plain"), true), nullptr);
    auto* id = new CFString(QStringLiteral("test.bundle.none"));
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(id), nullptr);
    OSLib::CFRelease(id);
}

// A dictionary tree like the image properties: top-level numbers, a boolean, a string and a group.
CFDictionary* sampleTree(bool arrayInGroup, bool dateAtTop) {
    // The caller owns the returned tree.
    auto* root = new CFDictionary;
    root->SetTaking(QStringLiteral("PixelWidth"), new CFNumber(int32_t(4000)));
    root->SetTaking(QStringLiteral("DPIWidth"), new CFNumber(72.0));
    // SetTaking uses up a reference, so the shared boolean needs one of its own to give away.
    root->SetTaking(QStringLiteral("HasAlpha"), CFRetain(kCFBooleanFalse()));
    root->SetTaking(QStringLiteral("ColorModel"), new CFString(QStringLiteral("RGB")));
    auto* key3 = new CFNumber(int32_t(3));
    auto* three = new CFString(QStringLiteral("three"));
    // Set takes its own references to key and value, which is why both local ones are released
    // next.
    root->Set(key3, three);
    OSLib::CFRelease(key3);
    OSLib::CFRelease(three);
    auto* group = new CFDictionary;
    group->SetTaking(QStringLiteral("Make"), new CFString(QStringLiteral("Maker")));
    if (arrayInGroup) group->SetTaking(QStringLiteral("ISOSpeedRatings"), new CFArray);
    root->SetTaking(QStringLiteral("{Exif}"), group);
    if (dateAtTop) root->SetTaking(QStringLiteral("When"), new CFDate(QDateTime::currentDateTimeUtc()));
    return root;
}

TEST(CFType, DictionaryConversionFlags) {
    using OSLib::CFType::CFDictionaryRefToDictionary;
    CFDictionary* tree = sampleTree(true, false);

    // The first flag asks for nested containers to be converted, the second for strictness.
    // Without strictness an entry that cannot be converted is dropped; with it the whole result is
    // null.
    DictionaryPtr flat = CFDictionaryRefToDictionary(tree, false, false);
    ASSERT_NE(flat, nullptr);
    // Numbers keep their value: whole ones as Int32.
    EXPECT_EQ(flat->Value("PixelWidth").VarType(), Variant::TypeInt32);
    // The lookup ignores case: the key was stored as "PixelWidth".
    EXPECT_EQ(flat->Value("pixelwidth").DoubleValue(), 4000.0);
    // The source was the real 72.0; being whole and within range, it becomes an Int32.
    EXPECT_EQ(flat->Value("DPIWidth").VarType(), Variant::TypeInt32);
    EXPECT_EQ(flat->Value("HasAlpha").VarType(), Variant::TypeBoolean);
    EXPECT_EQ(flat->Value("ColorModel").StringValue(), QStringLiteral("RGB"));
    EXPECT_FALSE(flat->HasKey("{Exif}"));
    // A number key arrives as the Int32 3.
    ASSERT_TRUE(flat->HasKey(Variant(int32_t(3))));
    // Entries keep their order: four string keys take the indices 0 to 3, so the number key is at
    // 4.
    EXPECT_EQ(flat->Key(4).VarType(), Variant::TypeInt32);

    DictionaryPtr deep = CFDictionaryRefToDictionary(tree, true, false);
    ASSERT_NE(deep, nullptr);
    auto group = deep->Value("{Exif}").ObjectAs<Dictionary>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Value("Make").StringValue(), QStringLiteral("Maker"));
    // An array arrives as a dictionary keyed by its indices (here empty).
    ASSERT_TRUE(group->HasKey("ISOSpeedRatings"));
    EXPECT_EQ(group->Value("ISOSpeedRatings").ObjectAs<Dictionary>()->Count(), 0);

    // Strict: arrays convert too, so the group stays.
    DictionaryPtr strictDeep = CFDictionaryRefToDictionary(tree, true, true);
    ASSERT_NE(strictDeep, nullptr);
    EXPECT_TRUE(strictDeep->HasKey("{Exif}"));
    EXPECT_TRUE(strictDeep->HasKey("PixelWidth"));
    OSLib::CFRelease(tree);

    CFDictionary* withDate = sampleTree(false, true);
    EXPECT_EQ(CFDictionaryRefToDictionary(withDate, false, true), nullptr);
    // With recursion on and no array in the group, the date is what makes the strict conversion
    // fail.
    EXPECT_EQ(CFDictionaryRefToDictionary(withDate, true, true), nullptr);
    DictionaryPtr lax = CFDictionaryRefToDictionary(withDate, true, false);
    ASSERT_NE(lax, nullptr);
    EXPECT_FALSE(lax->HasKey("When"));
    EXPECT_TRUE(lax->Value("{Exif}").ObjectAs<Dictionary>()->HasKey("Make"));
    OSLib::CFRelease(withDate);

    // A boolean key: left out, or the whole conversion fails when strict.
    auto* boolKeyed = new CFDictionary;
    // The same object serves as key and value. A boolean value converts, as HasAlpha showed, so
    // only the key can be the obstacle.
    boolKeyed->Set(kCFBooleanTrue(), kCFBooleanTrue());
    EXPECT_EQ(CFDictionaryRefToDictionary(boolKeyed, false, false)->Count(), 0);
    EXPECT_EQ(CFDictionaryRefToDictionary(boolKeyed, false, true), nullptr);
    OSLib::CFRelease(boolKeyed);

    EXPECT_EQ(CFDictionaryRefToDictionary(nullptr, true, true), nullptr);
    // For a null source this variant throws where the one above returns null.
    EXPECT_THROW(OSLib::CFType::CFDictionaryPtrToDictionary(nullptr, true, false), NilObjectException);
}

TEST(CFType, ArraysAndNumbersKeepTheirValues) {
    auto* root = new CFDictionary;
    auto* iso = new CFArray;
    auto* n200 = new CFNumber(int32_t(200));
    auto* half = new CFNumber(0.5);
    auto* text = new CFString(QStringLiteral("x"));
    iso->Append(n200);
    iso->Append(half);
    iso->Append(text);
    // Append added the array's own references, so the local ones go now and the array alone keeps
    // the elements alive. The list type is spelled out because the three pointers differ in type.
    for (CFObject* o : std::initializer_list<CFObject*>{n200, half, text}) OSLib::CFRelease(o);
    root->SetTaking(QStringLiteral("ISOSpeedRatings"), iso);
    root->SetTaking(QStringLiteral("Exposure"), new CFNumber(1.0 / 3.0));
    root->SetTaking(QStringLiteral("Huge"), new CFNumber(int64_t(1) << 40));
    root->SetTaking(QStringLiteral("Float"), new CFNumber(2.0f));
    // Whole reals beyond Int32 (a damaged Exif rational gives such) and infinities stay Doubles.
    root->SetTaking(QStringLiteral("FarBelow"), new CFNumber(-5.89944e20));
    // 2^31 is one more than the largest Int32, while -2^31 below is the smallest one and still
    // fits. The two cases pin both ends of the range.
    root->SetTaking(QStringLiteral("JustAbove"), new CFNumber(2147483648.0));
    root->SetTaking(QStringLiteral("Infinite"), new CFNumber(std::numeric_limits<double>::infinity()));
    root->SetTaking(QStringLiteral("Lowest"), new CFNumber(-2147483648.0));
    // Strict mode would return null if a single entry failed, so a result shows that every value
    // here converts.
    DictionaryPtr d = OSLib::CFType::CFDictionaryRefToDictionary(root, true, true);
    ASSERT_NE(d, nullptr);
    auto array = d->Value("ISOSpeedRatings").ObjectAs<Dictionary>();
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->Count(), 3);
    EXPECT_EQ(array->Value(Variant(int32_t(0))).VarType(), Variant::TypeInt32);
    EXPECT_EQ(array->Value(Variant(int32_t(0))).Int32Value(), 200);
    EXPECT_EQ(array->Value(Variant(int32_t(1))).DoubleValue(), 0.5);
    EXPECT_EQ(array->Value(Variant(int32_t(2))).StringValue(), QStringLiteral("x"));
    EXPECT_EQ(d->Value("Exposure").VarType(), Variant::TypeDouble);
    EXPECT_EQ(d->Value("Exposure").DoubleValue(), 1.0 / 3.0);  // not rounded to single precision
    // 2^40 is a power of two, so a double holds it exactly and plain equality is fair.
    EXPECT_EQ(d->Value("Huge").DoubleValue(), double(int64_t(1) << 40));
    EXPECT_EQ(d->Value("Float").VarType(), Variant::TypeInt32);
    for (const char* key : {"FarBelow", "JustAbove", "Infinite"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(d->Value(key).VarType(), Variant::TypeDouble);
    }
    EXPECT_EQ(d->Value("FarBelow").DoubleValue(), -5.89944e20);
    EXPECT_EQ(d->Value("JustAbove").DoubleValue(), 2147483648.0);
    EXPECT_EQ(d->Value("Lowest").VarType(), Variant::TypeInt32);
    EXPECT_EQ(d->Value("Lowest").Int32Value(), INT32_MIN);
    // Not recursive: arrays are left out like dictionaries.
    EXPECT_FALSE(OSLib::CFType::CFDictionaryRefToDictionary(root, false, false)->HasKey("ISOSpeedRatings"));
    OSLib::CFRelease(root);
}

TEST(CFType, DeepNestingStopsAtTheDepthBound) {
    // 200 levels: converting them all would only risk the stack; the deep end is left out.
    CFDictionary* root = new CFDictionary;
    // Points at the innermost dictionary so far. It stays valid after SetTaking because the tree
    // now holds the reference.
    CFDictionary* at = root;
    for (int i = 0; i < 200; ++i) {
        auto* inner = new CFDictionary;
        at->SetTaking(QStringLiteral("next"), inner);
        at = inner;
    }
    DictionaryPtr d = OSLib::CFType::CFDictionaryRefToDictionary(root, true, false);
    ASSERT_NE(d, nullptr);
    int depth = 0;
    // Counts the links that survived; the walk ends at the first level without a "next" entry.
    while (d && d->HasKey("next")) {
        d = d->Value("next").ObjectAs<Dictionary>();
        ++depth;
    }
    // The exact bound is left open: 16 levels must come through, and fewer than 200 proves that
    // the conversion stopped early.
    EXPECT_GE(depth, 16);
    EXPECT_LT(depth, 200);
    OSLib::CFRelease(root);
}

}  // namespace
