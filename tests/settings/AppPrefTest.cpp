#include <QFileInfo>

#include <gtest/gtest.h>

#include "PrefsTestSupport.h"
#include "settings/AppPref.h"
#include "settings/DictionaryServices.h"
#include "settings/PrefMng.h"
#include "settings/SpFolders.h"

using namespace PrefsTest;

namespace {

class AppPrefTest : public SandboxTest {};

TEST_F(AppPrefTest, BeforeOpeningEveryCallIsNeutral) {
    AppPref::AppPref_SetPref(QStringLiteral("AppPref:Early"), QStringLiteral("x"));
    AppPref::AppPref_SetDict(QStringLiteral("Class:Early"), NewDictionary());
    EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("AppPref:Early")), QString());
    EXPECT_EQ(AppPref::AppPref_GetDict(QStringLiteral("Class:Early")), nullptr);
    EXPECT_EQ(AppPref::LastOpenVer(), 0);
    AppPref::SaveAppPref();
    EXPECT_FALSE(QFileInfo::exists(SettingsPath(QStringLiteral("tavra4.pref")))) << "nothing written before opening";

    AppPref::InitAppPref();
    ASSERT_NE(AppPref::PM(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(SettingsPath(QStringLiteral("tavra4.pref"))));
    EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("AppPref:Early")), QString()) << "stored nothing";
    EXPECT_EQ(AppPref::PM()->GetItemCount(QString()), 0);
}

TEST_F(AppPrefTest, ValuesAnswerByTheirKind) {
    AppPref::InitAppPref();
    ASSERT_NE(AppPref::PM(), nullptr);
    AppPref::PM()->SetPref(QStringLiteral("Int"), Variant(int32_t(5)));
    AppPref::AppPref_SetPref(QStringLiteral("Text"), QStringLiteral("テキスト"));
    auto dict = NewDictionary();
    dict->SetValue(Variant(QStringLiteral("a")), Variant(int32_t(1)));
    AppPref::AppPref_SetDict(QStringLiteral("Dict"), dict);
    AppPref::AppPref_SetDict(QStringLiteral("NilDict"), nullptr);

    EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("Int")), QStringLiteral("NOT String data"));
    EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("Dict")), QStringLiteral("NOT String data"));
    EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("text")), QStringLiteral("テキスト"));
    EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("Missing")), QString());
    EXPECT_EQ(AppPref::AppPref_GetDict(QStringLiteral("Text")), nullptr);
    EXPECT_EQ(AppPref::AppPref_GetDict(QStringLiteral("Dict")), dict);
    EXPECT_EQ(AppPref::AppPref_GetDict(QStringLiteral("NilDict")), nullptr);
    EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("NilDict")), QStringLiteral(" "));
    AppPref::AppPref_SetPref(QStringLiteral("AppPref:LastOpenVer"), QStringLiteral("not a number"));
    EXPECT_EQ(AppPref::LastOpenVer(), 0);
}

TEST_F(AppPrefTest, LastOpenVersionSurvivesAQuit) {
    VersionApp app(421);
    AppPref::InitAppPref();
    auto dict = NewDictionary();
    dict->SetValue(Variant(QStringLiteral("Visible")), Variant(true));
    AppPref::AppPref_SetDict(QStringLiteral("Class:PVTPref"), dict);
    AppPref::SaveAppPref();
    AppPref::ReleaseAppPref();

    const DictionaryPtr onDisk =
        DictionaryServices::Dictionary_InitDictWithArchive(ReadBytes(SettingsPath(QStringLiteral("tavra4.pref"))));
    ASSERT_NE(onDisk, nullptr);
    const Variant stored = onDisk->Lookup(Variant(QStringLiteral("AppPref:LastOpenVer")), Variant());
    EXPECT_EQ(stored.VarType(), Variant::TypeString);
    EXPECT_EQ(stored.StringValue(), QStringLiteral("421"));

    AppPref::InitAppPref();
    EXPECT_EQ(AppPref::LastOpenVer(), 421);
    const DictionaryPtr back = AppPref::AppPref_GetDict(QStringLiteral("Class:PVTPref"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Value(Variant(QStringLiteral("visible"))).BooleanValue());
}

TEST_F(AppPrefTest, WithoutSettingsFolderTheProgramRunsOnDefaults) {
    WriteBytes(Path("config-file"), "not a folder");
    env.Set("XDG_CONFIG_HOME", Path("config-file").toUtf8());
    env.Unset("XDG_RUNTIME_DIR");
    AppPref::InitAppPref();
    EXPECT_EQ(AppPref::PM(), nullptr);
    EXPECT_EQ(messages.CountHolding(QStringLiteral("設定フォルダを作成できません")), 1);
    AppPref::AppPref_SetPref(QStringLiteral("k"), QStringLiteral("v"));
    AppPref::SaveAppPref();
    EXPECT_EQ(AppPref::LastOpenVer(), 0);
    EXPECT_EQ(messages.asked.size(), 1u) << "saving without a file does nothing";
}

}  // namespace

namespace {

TEST_F(AppPrefTest, StartUpRemovesTheTemporaryFilesOfKilledSavesInTheSettingsFolder) {
    VersionApp app(400);
    AppPref::InitAppPref();
    AppPref::AppPref_SetPref(QStringLiteral("AppPref:Kept"), QStringLiteral("x"));
    AppPref::SaveAppPref();
    AppPref::ReleaseAppPref();
    const QByteArray saved = ReadBytes(SettingsPath(QStringLiteral("tavra4.pref")));
    WriteBytes(SettingsPath(QStringLiteral("other.dic")), "another store");
    for (const char* name : {"tavra4.pref.Ab12Cd", "tavra4.pref.zzzzzz", "other.dic.X9y8Z7", "unknown.X9y8Z7", "tavra4.pref.tmp"})
        WriteBytes(SettingsPath(QString::fromLatin1(name)), "left behind");

    AppPref::InitAppPref();
    EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("AppPref:Kept")), QStringLiteral("x"));
    EXPECT_EQ(ReadBytes(SettingsPath(QStringLiteral("tavra4.pref"))), saved);
    QStringList left = QDir(SettingsPath()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{QStringLiteral("other.dic"), QStringLiteral("tavra4.pref"), QStringLiteral("tavra4.pref.tmp"),
                                 QStringLiteral("unknown.X9y8Z7")}));
}

}  // namespace
