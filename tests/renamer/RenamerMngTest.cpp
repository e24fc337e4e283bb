// The rule library's settings file: presets, unchanged runs, rewrites and damaged files.
#include <QFileInfo>

#include <gtest/gtest.h>

#include "renamer/RenamerMng.h"
#include "settings/DictionaryServices.h"
#include "settings/PrefsTestSupport.h"
#include "support/ScopedReset.h"

namespace {
// Fixture for whole program runs: tests go through run() and then judge the result by the file on
// disk or by what the next run loads.
class RenamerMngTest : public PrefsTest::SandboxTest {
protected:
    QString file() const { return SettingsPath(QStringLiteral("RenamerLib.pref")); }
    // One run of the program: start, whatever it does, quit.
    void run(const std::function<void()>& work = {}) {
        // The order matters: work needs a loaded library, and saving must come before the release
        // that drops it. A failed ASSERT inside work only leaves that lambda, so the save and
        // release still happen.
        RenamerMng::InitRenamerMng();
        if (work) work();
        RenamerMng::SaveRenamerMng();
        RenamerMng::ReleaseRenamerMng();
    }
    DictionaryPtr stored() const {
        // Parses the file directly instead of asking RenamerMng, so the checks see what was really
        // written.
        return DictionaryServices::Dictionary_InitDictWithArchive(PrefsTest::ReadBytes(file()));
    }
    ScopedReset<&RenamerMng::ReleaseRenamerMng> freshLibrary;
};
}  // namespace

TEST_F(RenamerMngTest, AFirstRunHasThePresetsAndWritesThemAtQuit) {
    run([] {
        const DictionaryPtr library = RenamerMng::ScriptLibrary();
        // ASSERT, because the checks below index up to entry 10, the last of 11.
        ASSERT_EQ(library->Count(), 11);
        EXPECT_EQ(library->Key(0).StringValue(), QStringLiteral("拡張子を小文字にする"));
        EXPECT_EQ(library->ValueAt(10).StringValue(), QStringLiteral("[連番:0001から]「.」[拡張子]"));
        // Both calls must hand out the same object; other tests edit the library through one call
        // and expect the save to see it.
        EXPECT_EQ(RenamerMng::ScriptLibrary().get(), library.get());
    });
    const DictionaryPtr d = stored();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Value(Variant("ClassName")).StringValue(), QStringLiteral("RenamerMng"));
    EXPECT_EQ(d->Value(Variant("Version")).Int32Value(), 100);
    EXPECT_EQ(d->Value(Variant("CompVer")).Int32Value(), 100);
    EXPECT_EQ(d->Value(Variant("ScriptLibrary")).ObjectAs<Dictionary>()->Count(), 11);
}

TEST_F(RenamerMngTest, AnUnchangedRunLeavesTheFileAloneAndAnEditRewritesIt) {
    run([] { RenamerMng::ScriptLibrary(); });
    const QByteArray first = PrefsTest::ReadBytes(file());
    // An old time: a rewrite would give it a new one.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        // The inner block closes the file before the next run opens it.
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    run([] { RenamerMng::ScriptLibrary(); });
    EXPECT_EQ(PrefsTest::ReadBytes(file()), first);
    // Compared in whole seconds, as a file system may not keep the finer part of the time.
    EXPECT_EQ(QFileInfo(file()).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());

    // A change of letter case alone is a change; a name differing only in case names the same rule.
    run([] {
        const DictionaryPtr library = RenamerMng::ScriptLibrary();
        library->SetValue(Variant(QStringLiteral("作成日を頭に加える")), Variant(QStringLiteral("[作成日:YYMMDD_][ファイル名]")));
    });
    EXPECT_NE(PrefsTest::ReadBytes(file()), first);
    const DictionaryPtr library = stored()->Value(Variant("ScriptLibrary")).ObjectAs<Dictionary>();
    // Still 11, so the key met an existing rule and replaced its value instead of adding a
    // twelfth.
    EXPECT_EQ(library->Count(), 11);
}

TEST_F(RenamerMngTest, ForeignMarkersAreReplacedAndTheLibraryKept) {
    QDir().mkpath(SettingsPath());
    DictionaryPtr d = NewDictionary();
    d->SetValue(Variant("ClassName"), Variant("RenamerMng"));
    d->SetValue(Variant("Version"), Variant(int32_t(100)));
    // The only marker that differs from what a run writes (100), so it alone must cause the
    // rewrite checked below.
    d->SetValue(Variant("CompVer"), Variant(int32_t(101)));
    DictionaryPtr own = NewDictionary();
    own->SetValue(Variant("mine"), Variant("[ファイル名]"));
    d->SetValue(Variant("ScriptLibrary"), Variant(own));
    PrefsTest::WriteBytes(file(), DictionaryServices::Dictionary_Description(d));
    run([] {
        const DictionaryPtr library = RenamerMng::ScriptLibrary();
        ASSERT_EQ(library->Count(), 1);
        EXPECT_EQ(library->Key(0).StringValue(), QStringLiteral("mine"));
    });
    EXPECT_EQ(stored()->Value(Variant("CompVer")).Int32Value(), 100);

    // An emptied library stays empty.
    run([] { RenamerMng::ScriptLibrary()->Clear(); });
    // Two runs are needed: the first saves the emptied library, the second shows that an empty
    // dictionary is loaded as such and not swapped for the presets.
    run([] { EXPECT_EQ(RenamerMng::ScriptLibrary()->Count(), 0); });

    // A "ScriptLibrary" that is no dictionary gives way to the presets.
    d->SetValue(Variant("CompVer"), Variant(int32_t(100)));
    // CompVer is back at 100, which leaves the wrong value type as the only oddity in the file.
    d->SetValue(Variant("ScriptLibrary"), Variant("not a library"));
    PrefsTest::WriteBytes(file(), DictionaryServices::Dictionary_Description(d));
    run([] { EXPECT_EQ(RenamerMng::ScriptLibrary()->Count(), 11); });
}

TEST_F(RenamerMngTest, ADamagedFileIsKeptAside) {
    QDir().mkpath(SettingsPath());
    DictionaryPtr d = NewDictionary();
    d->SetValue(Variant("ClassName"), Variant("RenamerMng"));
    const QByteArray whole = DictionaryServices::Dictionary_Description(d);
    // Cutting the last three bytes leaves an archive that breaks off before its end.
    PrefsTest::WriteBytes(file(), whole.left(whole.size() - 3));
    run([] { EXPECT_EQ(RenamerMng::ScriptLibrary()->Count(), 11); });
    const QStringList aside = QDir(SettingsPath()).entryList({QStringLiteral("RenamerLib.pref.bad-*")});
    EXPECT_EQ(aside.size(), 1);
    // The usual file name holds a readable file again, written at the quit of the same run.
    EXPECT_EQ(stored()->Value(Variant("ScriptLibrary")).ObjectAs<Dictionary>()->Count(), 11);
}

TEST_F(RenamerMngTest, WithoutASettingsFolderStartAndQuitGoOn) {
    // Neither the settings folder nor the fallback can be made.
    PrefsTest::WriteBytes(Path("config-file"), "x");
    // A regular file stands where the configuration folder should be, so no folder can be created
    // beneath it.
    env.Set("XDG_CONFIG_HOME", Path("config-file").toUtf8());
    env.Unset("XDG_RUNTIME_DIR");
    // Stops here if a path was found after all, since the run below would then prove nothing.
    ASSERT_TRUE(RenamerMng::GetPrefFile().IsNull());
    run([] { EXPECT_EQ(RenamerMng::ScriptLibrary()->Count(), 11); });
    EXPECT_TRUE(RenamerMng::GetPrefFile().IsNull());
    EXPECT_FALSE(QFileInfo::exists(SettingsPath(QStringLiteral("RenamerLib.pref"))));
}
