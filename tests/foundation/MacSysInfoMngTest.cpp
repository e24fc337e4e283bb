/*
 * Checks what the MacSys functions make of the platform's label and system services: label colours
 * are scaled from 16 to 8 bits, some system answers are cached, and a missing service is either
 * logged or reported by an exception. Fakes take the place of the real providers and count the
 * calls, which tells a cached answer from a fresh question. Providers, log sink and caches are
 * shared by the process, so the fixture sets them up and puts them back. A test that changes the
 * system's answer midway has to forget the cache first, unless the cache is what it checks. The
 * last test uses the default providers.
 */
#include "foundation/MacSysInfoMng.h"
#include "framework/Exceptions.h"
#include "platform/FinderLabels.h"
#include "platform/SystemInfo.h"
#include "platform/SystemLog.h"

#include <gtest/gtest.h>

using namespace MacSysInfoMng;

namespace {
// Knows label 3 only; other numbers get an empty label, black and without a name. Its three
// components are the top of the range, a middle value that does not divide evenly by 257, and
// zero.
class FakeLabels : public FinderLabels {
public:
    bool missing = false;
    int calls = 0;
    FinderLabel GetLabel(int16_t label) override {
        ++calls;
        if (missing) throw FunctionNotFoundException(QStringLiteral("GetLabel"));
        if (label == 3) return {0xFFFF, 0x8000, 0x0000, QStringLiteral("パープル")};
        return {};
    }
};

// Can fail in two ways that callers treat differently: with known off, Gestalt returns false and
// leaves the result alone, while with missing on, both functions throw.
class FakeSystem : public SystemInfo {
public:
    bool known = true;
    bool missing = false;
    int32_t version = 0x1049;
    int32_t freeMem = 5'000'000;
    int gestaltCalls = 0;
    int freeMemCalls = 0;
    bool Gestalt(const QString& selector, int32_t& result) override {
        // Counted before anything can fail, so a question that ends in an exception is counted
        // too.
        ++gestaltCalls;
        if (missing) throw FunctionNotFoundException(QStringLiteral("Gestalt"));
        if (!known || selector != QLatin1String("sysv")) return false;
        result = version;
        return true;
    }
    int32_t FreeMem() override {
        ++freeMemCalls;
        if (missing) throw FunctionNotFoundException(QStringLiteral("FreeMem"));
        return freeMem;
    }
};

// Installs the fakes, catches system-log lines, and leaves the caches empty on both sides.
class MacSysInfo : public ::testing::Test {
protected:
    void SetUp() override {
        MacSys_ForgetCache();
        FinderLabels::Install(&labels);
        SystemInfo::Install(&system);
        // The sink refers to this fixture object, so TearDown has to take it out again before the
        // object is destroyed.
        previousSink = SystemLog::SetSink([this](int32_t level, const QString& text) { lines.append({level, text}); });
    }
    void TearDown() override {
        SystemLog::SetSink(previousSink);
        // Without a fake the default provider answers again. The fakes are members of the fixture
        // and must not stay installed after it is gone.
        FinderLabels::Install(nullptr);
        SystemInfo::Install(nullptr);
        MacSys_ForgetCache();
    }
    bool logged(const QString& line) const {
        for (const auto& l : lines)
            if (l.first == 1006 && l.second == line) return true;
        return false;
    }

    FakeLabels labels;
    FakeSystem system;
    SystemLog::Sink previousSink;
    QList<std::pair<int32_t, QString>> lines;
};

TEST_F(MacSysInfo, LabelComponentsAreDividedBy257AndTruncated) {
    const Color c = MacSys_GetLabelColorAtIndex(3);
    // The raw values are 0xFFFF, 0x8000 and 0: 65535 / 257 = 255 exactly, and 32768 / 257 = 127.5,
    // cut to 127.
    EXPECT_EQ(c.Red, 255);
    EXPECT_EQ(c.Green, 127);
    EXPECT_EQ(c.Blue, 0);
    EXPECT_EQ(MacSys_GetLabelStrAtIndex(3), QStringLiteral("パープル"));
    // A label the set lacks is no failure: black and no name, nothing logged.
    for (int32_t label : {0, 8, -1, 70000}) {
        // 70000 does not fit the 16-bit number GetLabel takes. Even cut down to 16 bits it would
        // be 4464, which is not label 3 either.
        EXPECT_EQ(MacSys_GetLabelColorAtIndex(label), Color(0, 0, 0)) << label;
        EXPECT_EQ(MacSys_GetLabelStrAtIndex(label), QString()) << label;
    }
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(MacSysInfo, MissingLabelServiceIsLoggedAndAnswersBlackAndNoName) {
    labels.missing = true;
    EXPECT_EQ(MacSys_GetLabelColorAtIndex(3), Color(0, 0, 0));
    EXPECT_TRUE(logged(QStringLiteral("[err] sender=MacSys,msg=GetLabelColor")));
    EXPECT_EQ(MacSys_GetLabelStrAtIndex(3), QString());
    EXPECT_TRUE(logged(QStringLiteral("[err] sender=MacSys,msg=GetLabelString")));
}

TEST_F(MacSysInfo, SystemIsAskedOnceAndTheAnswerCached) {
    struct Case {
        int32_t version;
        bool known;
        bool isOSX;
    };
    // Versions are compared as hexadecimal codes: 0x1049 and 0x1099 count as Mac OS X, 0x922 and 0
    // do not. In the last case Gestalt gives no answer, and that counts as Mac OS X as well.
    for (const Case& c : {Case{0x1049, true, true}, Case{0x1099, true, true}, Case{0x922, true, false},
                          Case{0x0, true, false}, Case{0x1049, false, true}}) {
        MacSys_ForgetCache();
        system.version = c.version;
        system.known = c.known;
        system.gestaltCalls = 0;
        EXPECT_EQ(MacSys_IsRunningOnMacOSX(), c.isOSX) << std::hex << c.version;
        system.version = c.isOSX ? 0x922 : 0x1049;  // a different answer must not be seen
        EXPECT_EQ(MacSys_IsRunningOnMacOSX(), c.isOSX) << std::hex << c.version;
        EXPECT_EQ(system.gestaltCalls, 1) << std::hex << c.version;
    }
}

TEST_F(MacSysInfo, FailingGestaltAnswersFalseOnceThenTheCache) {
    system.missing = true;
    EXPECT_FALSE(MacSys_IsRunningOnMacOSX());
    EXPECT_TRUE(logged(QStringLiteral("[err] sender=MacSys,msg=RunningOnMacOSX")));
    // The failed question is not repeated: the count stays at 1, and the second answer comes from
    // the cache.
    EXPECT_TRUE(MacSys_IsRunningOnMacOSX());
    EXPECT_EQ(system.gestaltCalls, 1);
}

TEST_F(MacSysInfo, MemoryIsShortOnlyOnAnOlderSystemWithLittleFreeMemory) {
    EXPECT_FALSE(MacSys_IsSysMemShort());
    // On Mac OS X the answer is false without looking at free memory at all.
    EXPECT_EQ(system.freeMemCalls, 0);

    MacSys_ForgetCache();
    system.version = 0x922;
    // One byte below the limit; 2,000,000 itself is already enough.
    system.freeMem = 1'999'999;
    EXPECT_TRUE(MacSys_IsSysMemShort());
    system.freeMem = 2'000'000;
    EXPECT_FALSE(MacSys_IsSysMemShort());
    // Free memory is read anew on each call, unlike the system version, which is why the second
    // answer could change without forgetting the cache.
    EXPECT_EQ(system.freeMemCalls, 2);

    MacSys_ForgetCache();
    // Fills the version cache while Gestalt still answers, so that the exception below comes from
    // FreeMem. That one is passed on to the caller.
    MacSys_IsRunningOnMacOSX();
    system.missing = true;
    EXPECT_THROW(MacSys_IsSysMemShort(), FunctionNotFoundException);
}

TEST_F(MacSysInfo, VersionIsAskedUntilGestaltAnswersOnce) {
    system.known = false;
    EXPECT_EQ(MacSys_GetSysVersion(), QString());
    EXPECT_EQ(MacSys_GetSysVersion(), QString());
    // An answer that failed is not cached, so both calls asked again.
    EXPECT_EQ(system.gestaltCalls, 2);
    system.known = true;
    system.version = 0x104A;
    // The version is written as its hexadecimal digits, with capital letters and no prefix.
    EXPECT_EQ(MacSys_GetSysVersion(), QStringLiteral("104A"));
    system.version = 0x1099;
    EXPECT_EQ(MacSys_GetSysVersion(), QStringLiteral("104A"));
    // Two failed questions and one that succeeded; the last call was served from the cache and did
    // not see 0x1099.
    EXPECT_EQ(system.gestaltCalls, 3);
    system.missing = true;
    // With the old answer still cached, Gestalt would not be asked and nothing would be thrown.
    MacSys_ForgetCache();
    EXPECT_THROW(MacSys_GetSysVersion(), FunctionNotFoundException);
}

TEST(MacSysInfoDefault, ProvidersAnswerAsACurrentMac) {
    MacSys_ForgetCache();
    EXPECT_TRUE(MacSys_IsRunningOnMacOSX());
    EXPECT_EQ(MacSys_GetSysVersion(), QStringLiteral("1099"));
    EXPECT_FALSE(MacSys_IsSysMemShort());
    const char* names[] = {"グレイ", "グリーン", "パープル", "ブルー", "イエロー", "レッド", "オレンジ"};
    for (int32_t label = 1; label <= 7; ++label) {
        EXPECT_EQ(MacSys_GetLabelStrAtIndex(label), QString::fromUtf8(names[label - 1])) << label;
        const Color c = MacSys_GetLabelColorAtIndex(label);
        EXPECT_NE(c, Color(0, 0, 0)) << label;
        // Every component survives the 16-bit round trip.
        const FinderLabel raw = FinderLabels::Current().GetLabel(int16_t(label));
        // Holds only for raw values that are multiples of 257. The fake's 0x8000 would fail here:
        // 127 * 257 = 32639, not 32768.
        EXPECT_EQ(c.Red * 257, raw.Red) << label;
        EXPECT_EQ(c.Green * 257, raw.Green) << label;
        EXPECT_EQ(c.Blue * 257, raw.Blue) << label;
    }
    // Gray has equal components, red leads with red, blue with blue.
    const Color gray = MacSys_GetLabelColorAtIndex(1);
    EXPECT_TRUE(gray.Red == gray.Green && gray.Green == gray.Blue);
    const Color red = MacSys_GetLabelColorAtIndex(6);
    EXPECT_GT(red.Red, red.Green);
    EXPECT_GT(red.Red, red.Blue);
    const Color blue = MacSys_GetLabelColorAtIndex(4);
    EXPECT_GT(blue.Blue, blue.Red);
    EXPECT_EQ(MacSys_GetLabelStrAtIndex(0), QString());
    MacSys_ForgetCache();
}
}  // namespace
