// The editing settings store: reading on first use, the stored dictionaries themselves, replacing
// and creating entries, writing only when a store exists, and a file that is no dictionary
// archive kept aside (the user told once) instead of being replaced.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "framework/Variant.h"
#include "picedit/PicEditPrefCenter.h"
#include "PicEditSettingsSandbox.h"

namespace {

// Builds a dictionary from pairs written in place. A value may itself be a dictionary wrapped in a
// Variant, which is how the tests build a whole store: function name to that function's
// dictionary.
DictionaryPtr PrefCenterDict(std::initializer_list<std::pair<const char*, Variant>> entries) {
    DictionaryPtr d = NewDictionary();
    for (const auto& [key, value] : entries) d->SetValue(Variant(key), value);
    return d;
}

// Gives the bytes a settings file would hold for this store, so a test can lay down a file without
// going through the code it tests.
QByteArray PrefCenterArchive(const DictionaryPtr& store) { return DictionaryServices::Dictionary_Description(store); }

// The sandbox supplies the settings folder and its helpers, and records in messages what the user
// would have been told.
class PicEditPrefCenterTest : public ::testing::Test, public PicEditSettingsSandbox {};

TEST_F(PicEditPrefCenterTest, WithoutAFileNothingIsFoundAndTheFirstAnswerIsTheWholeFile) {
    for (const char* name : {"TurnPictureWithRadian", "ChangeColorHSV", "FilterCustom", "PictureResizer"})
        EXPECT_EQ(PicEditPrefCenter::GetDict(QString::fromLatin1(name)), nullptr) << name;
    // Looking for entries must not create the file.
    EXPECT_FALSE(QFile::exists(PrefsPath()));

    const DictionaryPtr resizer = PicEditPrefCenter::CreateDict(QStringLiteral("PictureResizer"));
    // Added after CreateDict, so the saved entry should hold two values: the function's name and
    // this one.
    resizer->SetValue(Variant("Resizer"), Variant(QStringLiteral("rule")));
    PicEditPrefCenter::SetDict(QStringLiteral("PictureResizer"), resizer);
    PicEditPrefCenter::SavePicEditPrefCenter();

    const DictionaryPtr file = FileStore();
    ASSERT_NE(file, nullptr);
    // One entry and no more: the four lookups at the top must not have left empty entries behind
    // for the names they asked about.
    ASSERT_EQ(file->Count(), 1);
    EXPECT_EQ(file->Key(0).StringValue(), QStringLiteral("PictureResizer"));
    const auto stored = file->Value(Variant("PictureResizer")).ObjectAs<Dictionary>();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Value(Variant("EditFunctionName")).StringValue(), QStringLiteral("PictureResizer"));
    EXPECT_EQ(stored->Value(Variant("Resizer")).StringValue(), QStringLiteral("rule"));
    // A missing file is the normal first start, not a damaged file, so the user hears nothing.
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(PicEditPrefCenterTest, GetDictAnswersTheStoredObjectSoChangesToItAreSaved) {
    // Two functions are stored, so the save at the end can show that changing one leaves the other
    // as it was.
    const DictionaryPtr turn = PrefCenterDict({{"EditFunctionName", Variant("TurnPictureWithRadian")}, {"R", Variant(int32_t(45))}});
    const DictionaryPtr hsv = PrefCenterDict({{"EditFunctionName", Variant("ChangeColorHSV")}, {"H", Variant(0.25)}});
    WritePrefs(PrefCenterArchive(PrefCenterDict({{"TurnPictureWithRadian", Variant(turn)}, {"ChangeColorHSV", Variant(hsv)}})));

    const DictionaryPtr got = PicEditPrefCenter::GetDict(QStringLiteral("turnpicturewithradian"));
    ASSERT_NE(got, nullptr) << "function names match without regard to case";
    EXPECT_EQ(got->Value(Variant("R")).Int32Value(), 45);
    EXPECT_EQ(PicEditPrefCenter::GetDict(QStringLiteral("TurnPictureWithRadian")), got) << "the same object each time";
    // Changes the answered object in place and never calls SetDict. The save can pick up -30 only
    // if GetDict handed out the stored object and not a copy.
    got->SetValue(Variant("R"), Variant(int32_t(-30)));
    PicEditPrefCenter::Save();

    const DictionaryPtr file = FileStore();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Value(Variant("TurnPictureWithRadian")).ObjectAs<Dictionary>()->Value(Variant("R")).Int32Value(), -30);
    EXPECT_DOUBLE_EQ(file->Value(Variant("ChangeColorHSV")).ObjectAs<Dictionary>()->Value(Variant("H")).DoubleValue(), 0.25)
        << "the other function's answer stays";
}

TEST_F(PicEditPrefCenterTest, SetDictReplacesAnEntryAndANullDictionaryStoresNothing) {
    const DictionaryPtr first = PicEditPrefCenter::CreateDict(QStringLiteral("FilterCustom"));
    // Two dictionaries for one function, told apart by the FilterString that the second holds.
    const DictionaryPtr second = PicEditPrefCenter::CreateDict(QStringLiteral("FilterCustom"));
    second->SetValue(Variant("FilterString"), Variant(QStringLiteral("3,1,")));
    PicEditPrefCenter::SetDict(QStringLiteral("FilterCustom"), first);
    PicEditPrefCenter::SetDict(QStringLiteral("FilterCustom"), second);
    // Compares pointers: the store must hold the second object itself.
    EXPECT_EQ(PicEditPrefCenter::GetDict(QStringLiteral("FilterCustom")), second);
    // Setting null for a name that has no entry must not create one. The count of 1 in the file
    // below confirms that no empty entry was written either.
    PicEditPrefCenter::SetDict(QStringLiteral("ChangeColorHSV"), nullptr);
    EXPECT_EQ(PicEditPrefCenter::GetDict(QStringLiteral("ChangeColorHSV")), nullptr);
    PicEditPrefCenter::Save();

    const DictionaryPtr file = FileStore();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Count(), 1);
    EXPECT_EQ(file->Value(Variant("FilterCustom")).ObjectAs<Dictionary>()->Value(Variant("FilterString")).StringValue(),
              QStringLiteral("3,1,"));
}

TEST_F(PicEditPrefCenterTest, CreateDictHoldsOnlyTheNameAndLeavesTheStoreAlone) {
    const DictionaryPtr made = PicEditPrefCenter::CreateDict(QStringLiteral("TurnPictureWithRadian"));
    // The name is the sole entry, so a caller has to fill in every other setting itself.
    ASSERT_EQ(made->Count(), 1);
    EXPECT_EQ(made->Key(0).StringValue(), QStringLiteral("EditFunctionName"));
    EXPECT_EQ(made->Value(Variant("EditFunctionName")).StringValue(), QStringLiteral("TurnPictureWithRadian"));
    // Creating does not register the dictionary; it enters the store through SetDict. That is why
    // the save below has nothing to write.
    EXPECT_EQ(PicEditPrefCenter::GetDict(QStringLiteral("TurnPictureWithRadian")), nullptr);
    PicEditPrefCenter::Save();
    EXPECT_FALSE(QFile::exists(PrefsPath())) << "nothing was set: nothing is written";
}

TEST_F(PicEditPrefCenterTest, ARunThatOpenedNoDialogLeavesTheFileUntouched) {
    const QByteArray bytes =
        PrefCenterArchive(PrefCenterDict({{"PictureResizer", Variant(PicEditPrefCenter::CreateDict(QStringLiteral("PictureResizer")))}}));
    WritePrefs(bytes);
    // A billion seconds in nanoseconds, 10^18, which is long past, so any write would give the
    // file a different time.
    const int64_t before = 1000000000LL * 1000000000LL;
    SetModifiedNs(QStringLiteral("config/com.korvane.tavra4/PictureEditPrefs.pref"), before);
    PicEditPrefCenter::SavePicEditPrefCenter();
    // Equal bytes alone could come from rewriting the same content. The unchanged time rules that
    // out.
    EXPECT_EQ(ReadFile(PrefsPath()), bytes);
    EXPECT_EQ(FolderItem(PrefsPath()).ModificationTimeNs(), before);
}

TEST_F(PicEditPrefCenterTest, ASetBeforeAnyReadKeepsTheOtherAnswersOfTheFile) {
    WritePrefs(PrefCenterArchive(
        PrefCenterDict({{"ChangeColorHSV", Variant(PicEditPrefCenter::CreateDict(QStringLiteral("ChangeColorHSV")))}})));
    // The first call of this test into the store is a set, not a get. SetDict therefore has to
    // read the file first; starting from an empty store, the save would drop ChangeColorHSV.
    PicEditPrefCenter::SetDict(QStringLiteral("PictureResizer"), PicEditPrefCenter::CreateDict(QStringLiteral("PictureResizer")));
    PicEditPrefCenter::Save();
    const DictionaryPtr file = FileStore();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->HasKey(Variant("ChangeColorHSV")));
    EXPECT_TRUE(file->HasKey(Variant("PictureResizer")));
}

TEST_F(PicEditPrefCenterTest, AnEntryThatIsNoDictionaryIsNotFound) {
    // The file is a sound archive, but the value under the function's name is a number. The lookup
    // answers null for that entry, and the file is not treated as damaged.
    WritePrefs(PrefCenterArchive(PrefCenterDict({{"TurnPictureWithRadian", Variant(int32_t(7))}})));
    EXPECT_EQ(PicEditPrefCenter::GetDict(QStringLiteral("TurnPictureWithRadian")), nullptr);
    EXPECT_TRUE(messages.asked.empty()) << "the file itself is a dictionary archive";
}

// A file that is no dictionary archive is kept aside, the user is told once, the store starts
// empty and the kept bytes are never overwritten.
TEST_F(PicEditPrefCenterTest, ADamagedFileIsKeptAsideAndTheUserToldOnce) {
    // A valid store with a dictionary inside; the first case cuts its last three bytes off, so the
    // archive ends too early.
    const QByteArray nested = PrefCenterArchive(PrefCenterDict({{"PictureResizer", Variant(NewDictionary())}}));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"truncated archive", nested.left(nested.size() - 3)},
        {"first block is an Int32", QByteArray::fromHex("0000000a00020000002a")},
        {"length below the header", QByteArray::fromHex("0000000303840000")},
        {"text", QByteArray("R=45\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store outlives a pass of this loop, so it is released to make the next lookup read
        // the new file. The files and messages of the previous case are cleared as well, or the
        // counts of one below would fail from the second case on.
        PicEditPrefCenter::ReleasePicEditPrefCenter();
        for (const QString& old : SettingsFilesStartingWith(QStringLiteral("PictureEditPrefs")))
            QFile::remove(SettingsFolder() + QLatin1Char('/') + old);
        messages.asked.clear();
        WritePrefs(c.bytes);

        QString failure;
        // ReadStore reports the failure through its result and the text alone. Telling the user
        // belongs to the lookup below, which is why one message is expected after both calls.
        EXPECT_EQ(PicEditPrefCenter::ReadStore(c.bytes, &failure), nullptr);
        EXPECT_FALSE(failure.isEmpty());

        // The first lookup makes the store read the file, find it damaged, move it aside and tell
        // the user; the answer is still plain null.
        EXPECT_EQ(PicEditPrefCenter::GetDict(QStringLiteral("PictureResizer")), nullptr);
        const QStringList aside = SettingsFilesStartingWith(QStringLiteral("PictureEditPrefs.pref.bad-"));
        // Fatal, because the checks below index aside[0].
        ASSERT_EQ(aside.size(), 1);
        // The kept file's name ends in eight digits, a hyphen and six digits.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^PictureEditPrefs\\.pref\\.bad-\\d{8}-\\d{6}$")).match(aside[0]).hasMatch());
        EXPECT_EQ(ReadFile(SettingsFolder() + QLatin1Char('/') + aside[0]), c.bytes);
        ASSERT_EQ(messages.asked.size(), 1u);
        // The message must name both the settings file and the file it was kept as, so that the
        // user can find it.
        EXPECT_TRUE(messages.asked[0].message.contains(QStringLiteral("「PictureEditPrefs.pref」")));
        EXPECT_TRUE(messages.asked[0].message.contains(aside[0]));

        // A second lookup, a set and a save follow, and none of them may tell the user again or
        // touch the kept file.
        EXPECT_EQ(PicEditPrefCenter::GetDict(QStringLiteral("TurnPictureWithRadian")), nullptr);
        PicEditPrefCenter::SetDict(QStringLiteral("PictureResizer"), PicEditPrefCenter::CreateDict(QStringLiteral("PictureResizer")));
        PicEditPrefCenter::Save();
        EXPECT_EQ(ReadFile(SettingsFolder() + QLatin1Char('/') + aside[0]), c.bytes);
        const DictionaryPtr file = FileStore();
        ASSERT_NE(file, nullptr);
        // The new file starts from an empty store, so it holds just the entry set above and
        // nothing recovered from the damaged one.
        EXPECT_EQ(file->Count(), 1);
        EXPECT_EQ(messages.asked.size(), 1u) << "told once";
    }
}

// Works on bytes alone, so it needs no sandbox. Empty input must give a store with no entries, not
// null: null with a failure text is the answer for damaged data, and a caller tells the two apart
// by that.
TEST(PicEditPrefCenterReadStoreTest, EmptyBytesAreAnEmptyStore) {
    QString failure;
    const DictionaryPtr store = PicEditPrefCenter::ReadStore(QByteArray(), &failure);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Count(), 0);
    EXPECT_TRUE(failure.isEmpty());
}

}  // namespace
