// The picture-window settings: defaults, reading by stored version, the compatibility gate, the
// failures, the ranges kept on reading, and what is written at quit.
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "picturewindow/PVTPref.h"
#include "settings/AppPref.h"
#include "settings/PrefsTestSupport.h"
#include "support/LogRows.h"
#include "support/ScopedReset.h"

namespace {

// Puts hand-built dictionaries into AppPref under the PVTPref key, runs the start-up read and the
// quit-time save, and checks the getters, the log and the dictionary left in the store.
// StoredOthers makes the input, with each value unlike its default, so a getter shows whether its
// key was read. ExpectGroups then compares the getters with the version groups a test expects. A
// test must store its dictionary before it calls Init, since that is when the settings are read;
// SavePVTPref writes only to AppPref, and the file needs SaveAppPref as well.
const QString kKey = QStringLiteral("Class:PVTPref");

// Every setting with a value other than its default, as the store holds them.
DictionaryPtr StoredOthers(const Variant& version, const Variant& compVersion) {
    // A null Variant leaves its key out entirely, which is how the tests build a dictionary with
    // no Version or no CompVersion. The marker key is always set here; a test that wants it gone
    // removes it afterwards.
    auto d = NewDictionary();
    d->SetValue(kKey, true);
    if (!version.IsNull()) d->SetValue("Version", version);
    if (!compVersion.IsNull()) d->SetValue("CompVersion", compVersion);
    d->SetValue("ShouldEnableEdit", false);
    d->SetValue("ShouldEnableOverWriteExifPhoto", true);
    d->SetValue("ShouldHidePanelWhenTabCountIs1", true);
    d->SetValue("ShouldModifyExif", true);
    d->SetValue("ShouldUseMultiThread", true);
    d->SetValue("ShouldUseTab", false);
    d->SetValue("TabSize", 1);
    d->SetValue("MaxTabCountPerWindow", 7);
    d->SetValue("MaxUndoCount", 5);
    d->SetValue("DefaultWindowWidth", 900);
    d->SetValue("DefaultWindowHeight", 640);
    d->SetValue("ShouldUseToolbar", true);
    d->SetValue("ShouldUseDefaultOpenAsPicture", true);
    d->SetValue("ShouldShowGuide", true);
    return d;
}

// Which groups hold the stored (other) values.
struct Groups {
    // Each flag stands for the settings that came in with that stored version: v100 the first
    // nine, v101 the window size, v102 the toolbar, open-as-picture and guide switches. A new
    // setting needs a line in both StoredOthers and ExpectGroups.
    bool v100, v101, v102;
};

// A false flag is checked too: its settings must still show their defaults. ShouldEnableEdit and
// ShouldUseTab are negated because they default to true and are stored as false.
void ExpectGroups(const Groups& g) {
    EXPECT_EQ(PVTPref::ShouldEnableEdit(), !g.v100);
    EXPECT_EQ(PVTPref::ShouldEnableOverWriteExifPhoto(), g.v100);
    EXPECT_EQ(PVTPref::ShouldHidePanelWhenTabCountIs1(), g.v100);
    EXPECT_EQ(PVTPref::ShouldModifyExif(), g.v100);
    EXPECT_EQ(PVTPref::ShouldUseMultiThread(), g.v100);
    EXPECT_EQ(PVTPref::ShouldUseTab(), !g.v100);
    EXPECT_EQ(PVTPref::TabSize(), g.v100 ? 1 : 0);
    EXPECT_EQ(PVTPref::MaxTabCountPerWindow(), g.v100 ? 7 : 20);
    EXPECT_EQ(PVTPref::MaxUndoCount(), g.v100 ? 5 : 3);
    EXPECT_EQ(PVTPref::DefaultWindowWidth(), g.v101 ? 900 : 720);
    EXPECT_EQ(PVTPref::DefaultWindowHeight(), g.v101 ? 640 : 580);
    EXPECT_EQ(PVTPref::ShouldUseToolbar(), g.v102);
    EXPECT_EQ(PVTPref::ShouldUseDefaultOpenAsPicture(), g.v102);
    EXPECT_EQ(PVTPref::ShouldShowGuide(), g.v102);
}

class PVTPrefTest : public PrefsTest::SandboxTest {
protected:
    void SetUp() override {
        PrefsTest::SandboxTest::SetUp();
        // InitPVTPref takes its dictionary from AppPref, so the store has to be up before a test
        // fills it or calls Init().
        AppPref::InitAppPref();
    }
    // Init as at start-up, with the log rows of this module.
    void Init() {
        // Several tests call Init() more than once. Without the clear, a success row from an
        // earlier read would still satisfy Completed() after a later one failed.
        log.Clear();
        PVTPref::InitPVTPref();
    }
    // This text and the one in Failed() are matched literally against the module's log, so
    // rewording a message there means changing it here.
    bool Completed() const { return log.Rows(QStringLiteral("PVTPref")).contains(QStringLiteral("PVTの初期設定読み込みが完了しました")); }
    bool Failed() const { return log.Rows(QStringLiteral("PVTPref")).contains(QStringLiteral("PVTの初期設定読み込みに失敗しました")); }
    DictionaryPtr Stored() const { return AppPref::AppPref_GetDict(kKey); }

    ::LogRows log;
    // The settings are static and outlive a fixture, so the reset is tied to the fixture to keep
    // one test's values out of the next.
    ScopedReset<&PVTPref::ResetPVTPref> freshPrefs;
};

TEST_F(PVTPrefTest, FirstStartGivesDefaultsAndQuitStoresANewDictionary) {
    Init();
    EXPECT_TRUE(Completed());
    // Having nothing stored counts as a completed read, not a failure, and no dictionary is held
    // until one is saved.
    EXPECT_EQ(PVTPref::PrefDict(), nullptr);
    ExpectGroups({false, false, false});

    PVTPref::SavePVTPref();
    const DictionaryPtr d = Stored();
    ASSERT_TRUE(d);
    QStringList keys;
    for (const Variant& k : d->Keys()) keys << k.StringValue();
    // List equality also compares order, so this pins the order in which keys are written, with
    // the marker first.
    EXPECT_EQ(keys, (QStringList{"Class:PVTPref", "Version", "CompVersion", "ShouldEnableEdit",
                                 "ShouldEnableOverWriteExifPhoto", "ShouldHidePanelWhenTabCountIs1", "ShouldModifyExif",
                                 "ShouldUseMultiThread", "ShouldUseTab", "TabSize", "MaxTabCountPerWindow",
                                 "MaxUndoCount", "DefaultWindowWidth", "DefaultWindowHeight", "ShouldUseToolbar",
                                 "ShouldUseDefaultOpenAsPicture", "ShouldShowGuide"}));
    EXPECT_EQ(d->Value("Version").VarType(), Variant::TypeInt32);
    EXPECT_EQ(d->Value("Version").Int32Value(), 102);
    EXPECT_EQ(d->Value("CompVersion").VarType(), Variant::TypeInt32);
    EXPECT_EQ(d->Value("CompVersion").Int32Value(), 100);
    EXPECT_EQ(d->Value("MaxUndoCount").VarType(), Variant::TypeInt32);
    EXPECT_EQ(d->Value("ShouldUseTab").VarType(), Variant::TypeBoolean);
}

TEST_F(PVTPrefTest, WrittenSettingsReadBackAndTheVersionBecomesADouble) {
    Init();
    PVTPref::SetMaxUndoCount(7);
    PVTPref::SetDefaultWindowWidth(1000);
    PVTPref::SetShouldShowGuide(true);
    PVTPref::SavePVTPref();
    // Through the file, as at the next start.
    AppPref::SaveAppPref();
    // Both the store and the settings are dropped from memory after the save, so the 7 and 1000
    // below can only have come from the file.
    AppPref::ReleaseAppPref();
    PVTPref::ResetPVTPref();
    AppPref::InitAppPref();
    Init();
    EXPECT_TRUE(Completed());
    EXPECT_EQ(PVTPref::MaxUndoCount(), 7);
    EXPECT_EQ(PVTPref::DefaultWindowWidth(), 1000);
    EXPECT_TRUE(PVTPref::ShouldShowGuide());
    PVTPref::SavePVTPref();
    // The number is unchanged but its type is not, so reading has to accept both; the 102 and
    // 102.0 rows of the next test cover that.
    EXPECT_EQ(Stored()->Value("Version").VarType(), Variant::TypeDouble);
    EXPECT_EQ(Stored()->Value("Version").DoubleValue(), 102.0);
}

TEST_F(PVTPrefTest, TheStoredVersionDecidesWhichGroupsAreRead) {
    struct Case {
        Variant version;
        Groups read;
    };
    // With 101, for example, TabSize reads 1 and the width 900, while the toolbar stays off. 99
    // reads nothing yet still completes, and 110 reads everything because its CompVersion is 100.
    // Init() runs without a reset in between, so the rows go upwards: no row expects a default
    // that an earlier row replaced.
    const std::vector<Case> cases = {
        {99, {false, false, false}},
        {100, {true, false, false}},
        {101, {true, true, false}},
        {102, {true, true, true}},
        {102.0, {true, true, true}},
        {110, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.DoubleValue());
        AppPref::AppPref_SetDict(kKey, StoredOthers(c.version, 100));
        Init();
        EXPECT_TRUE(Completed());
        ExpectGroups(c.read);
    }
}

TEST_F(PVTPrefTest, ANewerCompatibilityVersionIsNotReadAndIsKeptAtQuit) {
    // CompVersion 103 is above the 102 this program writes as its own Version, so no value is
    // taken, but the dictionary stays held for the save.
    const DictionaryPtr stored = StoredOthers(105.0, 103);
    stored->SetValue("FutureKey", "kept");
    AppPref::AppPref_SetDict(kKey, stored);
    Init();
    EXPECT_TRUE(Completed());
    ExpectGroups({false, false, false});
    EXPECT_TRUE(PVTPref::PrefDict());

    PVTPref::SetMaxUndoCount(9);
    PVTPref::SavePVTPref();
    const DictionaryPtr d = Stored();
    // Saving updates the held dictionary in place of a new one: neither version number is lowered,
    // the unknown key survives, and the undo count goes from 5 to 9.
    EXPECT_EQ(d->Value("CompVersion").Int32Value(), 103);
    EXPECT_EQ(d->Value("Version").DoubleValue(), 105.0);
    EXPECT_EQ(d->Value("FutureKey").StringValue(), QStringLiteral("kept"));
    EXPECT_EQ(d->Value("MaxUndoCount").Int32Value(), 9);
}

TEST_F(PVTPrefTest, AMarkedDictionaryWithoutCompVersionIsReadAgainAfterTheNextQuit) {
    AppPref::AppPref_SetDict(kKey, StoredOthers(102, Variant()));
    Init();
    ExpectGroups({false, false, false});
    PVTPref::SetMaxUndoCount(6);
    PVTPref::SavePVTPref();
    EXPECT_EQ(Stored()->Value("CompVersion").Int32Value(), 100);

    // Clears the 6 from memory, so reading it back proves that the CompVersion added by the save
    // now lets the dictionary through.
    PVTPref::ResetPVTPref();
    Init();
    EXPECT_EQ(PVTPref::MaxUndoCount(), 6);
}

TEST_F(PVTPrefTest, FailedReadsKeepWhatWasReadAndLogTheFailure) {
    // No "Version": nothing is read, the dictionary is still held.
    AppPref::AppPref_SetDict(kKey, StoredOthers(Variant(), 100));
    Init();
    EXPECT_TRUE(Failed());
    EXPECT_FALSE(Completed());
    ExpectGroups({false, false, false});
    EXPECT_TRUE(PVTPref::PrefDict());

    // A key the version promises is missing: the values before it stay.
    const DictionaryPtr partial = StoredOthers(102, 100);
    // Reading stops at the first missing key. TabSize comes earlier and becomes 1; MaxUndoCount
    // and the width come later and stay 3 and 720, although 5 and 900 are stored.
    partial->Remove("MaxTabCountPerWindow");
    AppPref::AppPref_SetDict(kKey, partial);
    Init();
    EXPECT_TRUE(Failed());
    EXPECT_FALSE(Completed());
    EXPECT_EQ(PVTPref::TabSize(), 1);
    EXPECT_FALSE(PVTPref::ShouldUseTab());
    EXPECT_EQ(PVTPref::MaxTabCountPerWindow(), 20);
    EXPECT_EQ(PVTPref::MaxUndoCount(), 3);
    EXPECT_EQ(PVTPref::DefaultWindowWidth(), 720);
}

TEST_F(PVTPrefTest, ValuesOutsideTheirRangesAreKeptWithinThemOnReading) {
    struct Case {
        const char* key;
        int32_t stored;
        int32_t (*setting)();
        int32_t read;
    };
    // The ranges are 1 to 10 for undo steps, 1 to 30 for tabs and 0 to 1 for the tab size. A value
    // outside moves to the nearer end, so 50 gives 10 and -4 gives 1, and an upper limit itself
    // passes unchanged.
    const std::vector<Case> cases = {
        {"MaxUndoCount", 50, &PVTPref::MaxUndoCount, 10},     {"MaxUndoCount", 0, &PVTPref::MaxUndoCount, 1},
        {"MaxUndoCount", -4, &PVTPref::MaxUndoCount, 1},      {"MaxUndoCount", 10, &PVTPref::MaxUndoCount, 10},
        {"MaxTabCountPerWindow", 0, &PVTPref::MaxTabCountPerWindow, 1},
        {"MaxTabCountPerWindow", 31, &PVTPref::MaxTabCountPerWindow, 30},
        {"MaxTabCountPerWindow", 30, &PVTPref::MaxTabCountPerWindow, 30},
        {"TabSize", 2, &PVTPref::TabSize, 1},                 {"TabSize", -1, &PVTPref::TabSize, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        const DictionaryPtr d = StoredOthers(102, 100);
        // Only one value in an otherwise full dictionary is replaced, so no key is missing and the
        // read still has to complete.
        d->SetValue(QString::fromLatin1(c.key), c.stored);
        AppPref::AppPref_SetDict(kKey, d);
        Init();
        EXPECT_TRUE(Completed());
        EXPECT_EQ(c.setting(), c.read);
    }
}

TEST_F(PVTPrefTest, ADictionaryWithoutTheMarkerIsIgnoredAndReplaced) {
    const DictionaryPtr d = StoredOthers(102, 100);
    // Version, CompVersion and all the settings remain, so the missing marker alone makes the
    // dictionary ignored. Nothing is held, and the save starts a new one without the stray key.
    d->Remove(kKey);
    d->SetValue("Stray", 1);
    AppPref::AppPref_SetDict(kKey, d);
    Init();
    EXPECT_TRUE(Completed());
    EXPECT_EQ(PVTPref::PrefDict(), nullptr);
    ExpectGroups({false, false, false});
    PVTPref::SavePVTPref();
    EXPECT_FALSE(Stored()->HasKey("Stray"));
    EXPECT_TRUE(Stored()->Value(kKey).BooleanValue());
}

}  // namespace
