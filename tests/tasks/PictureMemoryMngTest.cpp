/*
 * Checks the memory budget for pictures: read from a stored dictionary, saved back to it, or
 * worked out from physical memory when nothing usable is stored. AppPref holds the dictionary and
 * CPicMng the budget in force, so a test fills one, calls the load or save, and looks at the
 * other. The last test checks that the totals add managed pictures to native registered ones
 * without counting a picture twice.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "CPicTestSupport.h"
#include "settings/PrefsTestSupport.h"
#include "tasks/CPicMng.h"
#include "tasks/MPicMng.h"
#include "tasks/PictureMemoryMng.h"

namespace {

// Used twice: as the name under which the dictionary is stored, and as the marker key inside it.
const QString kKey = QStringLiteral("Class:PictureMemoryMng");

class PictureMemorySettingTest : public PrefsTest::SandboxTest {
protected:
    // The sandbox comes first, then the preferences that these tests write to. The budget is set
    // last, so a test starts from a known value.
    void SetUp() override {
        PrefsTest::SandboxTest::SetUp();
        AppPref::InitAppPref();
        ASSERT_NE(AppPref::PM(), nullptr);
        CPicMng::SetMaxMemSizeByte(CPicMng::kDefaultMaxMemSize);
    }
    void TearDown() override {
        // The budget is kept by CPicMng, outside the preferences, so it has to be put back by hand
        // for later tests.
        CPicMng::SetMaxMemSizeByte(CPicMng::kDefaultMaxMemSize);
        PrefsTest::SandboxTest::TearDown();
    }
};

// The expected budget when nothing usable is stored: this machine's default.
constexpr int64_t kMachineDefault = -1;
// Depends on the machine, so the table carries -1 in its place and the test puts this value in
// when it compares.
int64_t MachineDefault() { return PictureMemoryMng::DefaultBudgetByte(PictureMemoryMng::PhysicalMemoryByte()); }

struct StoredCase {
    const char* name;
    std::function<void(Dictionary&)> fill;  // nullptr: nothing stored
    int64_t budget;
};

// Adds WithParamInterface, not TestWithParam, because the fixture already brings in
// ::testing::Test and a second copy of that base would be ambiguous.
class PictureMemoryReadTest : public PictureMemorySettingTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(PictureMemoryReadTest, ReadsOnlyItsOwnKnownVersions) {
    const StoredCase c = GetParam();
    if (c.fill) {
        auto dict = std::make_shared<Dictionary>();
        c.fill(*dict);
        AppPref::AppPref_SetDict(kKey, dict);
    }
    PictureMemoryMng::InitPictureMemoryMng();
    EXPECT_EQ(CPicMng::GetMaxMemSizeByte(), c.budget == kMachineDefault ? MachineDefault() : c.budget);
}

// Fills in a complete dictionary. The cases then spoil one part, through an argument or a Remove,
// so that a refusal has a single cause. memMax is a Variant so that a case can store text.
void Valid(Dictionary& d, const Variant& compVer, const Variant& memMax) {
    d.SetValue(kKey, Variant(true));
    d.SetValue(QStringLiteral("Version"), Variant(int32_t(100)));
    d.SetValue(QStringLiteral("CompVer"), compVer);
    d.SetValue(QStringLiteral("MemMax"), memMax);
}

// CompVer decides whether the entry can be read: 99 and 100 are taken, 101 is refused. A MemMax of
// 4,000,000 is usable but too small, so it becomes the least budget of 8,388,608 and not the
// default.
INSTANTIATE_TEST_SUITE_P(
    Settings, PictureMemoryReadTest,
    ::testing::Values(
        StoredCase{"Nothing", nullptr, kMachineDefault},
        StoredCase{"SmallIsRaised", [](Dictionary& d) { Valid(d, int32_t(100), int32_t(4'000'000)); }, 8'388'608},
        StoredCase{"Taken", [](Dictionary& d) { Valid(d, int32_t(100), int32_t(209'715'200)); }, 209'715'200},
        StoredCase{"OlderVersion", [](Dictionary& d) { Valid(d, int32_t(99), int32_t(209'715'200)); }, 209'715'200},
        StoredCase{"NewerVersion", [](Dictionary& d) { Valid(d, int32_t(101), int32_t(209'715'200)); },
                   kMachineDefault},
        StoredCase{"NoCompVer",
                   [](Dictionary& d) {
                       Valid(d, int32_t(100), int32_t(209'715'200));
                       d.Remove(QStringLiteral("CompVer"));
                   },
                   kMachineDefault},
        StoredCase{"NoMarker",
                   [](Dictionary& d) {
                       Valid(d, int32_t(100), int32_t(209'715'200));
                       d.Remove(kKey);
                   },
                   kMachineDefault},
        StoredCase{"MemMaxMissing",
                   [](Dictionary& d) {
                       Valid(d, int32_t(100), int32_t(1));
                       // A missing number read as 0 would be raised to 8,388,608; the default
                       // expected here tells missing apart from small.
                       d.Remove(QStringLiteral("MemMax"));
                   },
                   kMachineDefault},
        StoredCase{"MemMaxText", [](Dictionary& d) { Valid(d, int32_t(100), QStringLiteral("lots")); },
                   kMachineDefault}),
    [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

TEST_F(PictureMemorySettingTest, SavesFourKeysInOrderWithinTheInt32Range) {
    struct Case {
        int64_t budget;
        int32_t stored;
    };
    // 6,442,450,944 does not fit an int32 and must be stored as 2,147,483,647. A plain cast would
    // wrap it to -2,147,483,648. The second pass saves over the first, so the count of 4 also
    // shows that no keys pile up.
    for (const Case c : {Case{209'715'200, 209'715'200}, Case{6'442'450'944, std::numeric_limits<int32_t>::max()}}) {
        CPicMng::SetMaxMemSizeByte(c.budget);
        PictureMemoryMng::SavePictureMemoryMng();
        const DictionaryPtr dict = AppPref::AppPref_GetDict(kKey);
        ASSERT_NE(dict, nullptr);
        ASSERT_EQ(dict->Count(), 4);
        EXPECT_EQ(dict->Key(0).StringValue(), kKey);
        EXPECT_EQ(dict->ValueAt(0).VarType(), 11);
        EXPECT_TRUE(dict->ValueAt(0).BooleanValue());
        EXPECT_EQ(dict->Key(1).StringValue(), QStringLiteral("Version"));
        EXPECT_EQ(dict->ValueAt(1).Int32Value(), 100);
        EXPECT_EQ(dict->Key(2).StringValue(), QStringLiteral("CompVer"));
        EXPECT_EQ(dict->ValueAt(2).Int32Value(), 100);
        EXPECT_EQ(dict->Key(3).StringValue(), QStringLiteral("MemMax"));
        EXPECT_EQ(dict->ValueAt(3).VarType(), 2) << "archived as an Int32";
        EXPECT_EQ(dict->ValueAt(3).Int32Value(), c.stored);
    }
}

TEST(PictureMemoryDefault, AnEighthOfPhysicalMemoryWithinHalfAGibibyteAndTwo) {
    constexpr int64_t MiB = 1024LL * 1024;
    struct Case {
        int64_t physical;
        int64_t budget;
    };
    // An eighth, held between 512 and 2048 MiB: 12000 / 8 is 1500, while 65536 / 8 is 8192 and is
    // cut to 2048. Eight bytes above 4096 MiB give one byte above the lower bound, so the division
    // is done in bytes. Zero and negative input give the lower bound.
    for (const Case c : {Case{0, 512 * MiB}, Case{-5, 512 * MiB}, Case{1024 * MiB, 512 * MiB},
                         Case{4096 * MiB, 512 * MiB}, Case{4096 * MiB + 8, 512 * MiB + 1}, Case{8192 * MiB, 1024 * MiB},
                         Case{12000 * MiB, 1500 * MiB}, Case{16384 * MiB, 2048 * MiB}, Case{65536 * MiB, 2048 * MiB}}) {
        EXPECT_EQ(PictureMemoryMng::DefaultBudgetByte(c.physical), c.budget) << c.physical;
    }
    EXPECT_GT(PictureMemoryMng::PhysicalMemoryByte(), 0);
}

TEST(PictureMemoryTotals, ManagedPlusNativeRegistered) {
    QTemporaryDir dir;
    CPicMng::InitCPicMngAt(FolderItem(dir.path() + QStringLiteral("/c")));
    const int64_t bytes0 = PictureMemoryMng::GetTotalAllocatedMemoryByte();
    const int64_t count0 = PictureMemoryMng::GetTotalPictureCount();
    {
        const std::shared_ptr<MPicture> managed = MPicMng::NewMPicture(10, 10, 32);  // 400
        CPicture managedHandle(managed);                                       // counted once
        CPicture native(CPicTest::PatternPicture(20, 10, 1));                  // 800
        // 400 + 800, and two pictures for three objects: the handle around the managed picture
        // adds nothing of its own.
        EXPECT_EQ(PictureMemoryMng::GetTotalAllocatedMemoryByte() - bytes0, 1200);
        EXPECT_EQ(PictureMemoryMng::GetTotalPictureCount() - count0, 2);
        // Once released, the native picture's 800 bytes leave the totals although its handle is
        // still alive.
        ASSERT_TRUE(native.ReleaseNow());
        EXPECT_EQ(PictureMemoryMng::GetTotalAllocatedMemoryByte() - bytes0, 400);
        EXPECT_EQ(PictureMemoryMng::GetTotalPictureCount() - count0, 1);
    }
    EXPECT_EQ(PictureMemoryMng::GetTotalAllocatedMemoryByte(), bytes0);
    // Comes after the block, so the handles are gone before the registry is shut down and the
    // temporary folder is removed.
    CPicMng::TerminateCPicMng();
}

}  // namespace
