#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "foundation/AtomicSave.h"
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
    // The new file is written on the save thread.
    AtomicSave::WaitForBackgroundSaves();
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
    // A user's copies and notes beside the settings, some of them looking like the temporary
    // files of earlier versions.
    const QStringList users = {QStringLiteral("tavra4.pref.backup"), QStringLiteral("tavra4.pref.laptop"),
                               QStringLiteral("notes.txt"),          QStringLiteral("notes.txt.backup"),
                               QStringLiteral("tavra4.pref.Ab12Cd"), QStringLiteral("tavra4.pref.tmp"),
                               QStringLiteral("unknown.X9y8Z7")};
    for (const QString& name : users) WriteBytes(SettingsPath(name), "a user's file");
    for (const char* name : {".tavra-save-Ab12Cd.tavra4.pref.tavra-tmp", ".tavra-save-zzzzzz.tavra4.pref.tavra-tmp",
                             ".tavra-save-X9y8Z7.other.dic.tavra-tmp", ".tavra-save-X9y8Z7.gone.dic.tavra-tmp"})
        WriteBytes(SettingsPath(QString::fromLatin1(name)), "left behind");

    AppPref::InitAppPref();
    EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("AppPref:Kept")), QStringLiteral("x"));
    EXPECT_EQ(ReadBytes(SettingsPath(QStringLiteral("tavra4.pref"))), saved);
    QStringList expected = users;
    expected << QStringLiteral("other.dic") << QStringLiteral("tavra4.pref");
    expected.sort();
    EXPECT_EQ(QDir(SettingsPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    AppPref::AppPref_SetPref(QStringLiteral("AppPref:Later"), QStringLiteral("y"));
    AppPref::SaveAppPref();
    EXPECT_EQ(QDir(SettingsPath()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
    for (const QString& name : users) EXPECT_EQ(ReadBytes(SettingsPath(name)), QByteArray("a user's file")) << name.toStdString();
}

// Settings kept in a copy of their own, reached through a link of the settings' name: start-up
// reads them through the link, removes nothing and a save writes them through it.
TEST_F(AppPrefTest, SettingsThatAreALinkToAUsersCopyStay) {
    VersionApp app(400);
    AppPref::InitAppPref();
    AppPref::AppPref_SetPref(QStringLiteral("AppPref:Kept"), QStringLiteral("x"));
    AppPref::SaveAppPref();
    AppPref::ReleaseAppPref();
    ASSERT_TRUE(QFile::rename(SettingsPath(QStringLiteral("tavra4.pref")), SettingsPath(QStringLiteral("tavra4.pref.laptop"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("tavra4.pref.laptop"), SettingsPath(QStringLiteral("tavra4.pref"))));

    AppPref::InitAppPref();
    EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("AppPref:Kept")), QStringLiteral("x"));
    AppPref::AppPref_SetPref(QStringLiteral("AppPref:Later"), QStringLiteral("y"));
    AppPref::SaveAppPref();
    AppPref::ReleaseAppPref();
    EXPECT_TRUE(QFileInfo(SettingsPath(QStringLiteral("tavra4.pref"))).isSymLink());
    EXPECT_EQ(QDir(SettingsPath()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{QStringLiteral("tavra4.pref"), QStringLiteral("tavra4.pref.laptop")}));
    AppPref::InitAppPref();
    EXPECT_EQ(AppPref::AppPref_GetPref(QStringLiteral("AppPref:Later")), QStringLiteral("y"));
}

}  // namespace
