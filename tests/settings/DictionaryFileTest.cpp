/*
 * Exercises DictionaryFile on real files in a test folder: a text format line followed by a binary
 * archive is read into a dictionary, changed and written back. Save and Load answer true when they
 * fail or have no file to work on, so EXPECT_FALSE on them means success. Tests usually save
 * through one object and then check the bytes on disk, or open a second object on the same path.
 * messages.asked collects what the user was told and has to stay empty unless a file could not be
 * read.
 */
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "PrefsTestSupport.h"
#include "framework/Exceptions.h"
#include "settings/DictionaryFile.h"
#include "settings/DictionaryServices.h"
#include "settings/SettingsFile.h"

using namespace PrefsTest;

namespace {

// Gives the tests one shared path. Nothing is created there, so a test that needs an existing file
// saves or writes it first.
class DictionaryFileTest : public SandboxTest {
protected:
    QString FilePath() const { return Path(QStringLiteral("list.pickup")); }
    FolderItem Item() const { return FolderItem(FilePath()); }
};

// A null FolderItem still yields a usable empty dictionary, so callers need no null check. Save
// and Load both report failure, and Delete has nothing to remove but must not disturb the object.
TEST_F(DictionaryFileTest, WithoutFileEverythingFailsSoftly) {
    DictionaryFile file{FolderItem()};
    ASSERT_NE(file.GetDictionary(), nullptr);
    EXPECT_EQ(file.GetDictionary()->Count(), 0);
    EXPECT_TRUE(file.Save());
    EXPECT_TRUE(file.Load());
    file.Delete();
    EXPECT_TRUE(file.File().IsNull());
}

TEST_F(DictionaryFileTest, MissingFileIsMadeByTheFirstSave) {
    DictionaryFile file(Item());
    EXPECT_EQ(file.GetDictionary()->Count(), 0);
    EXPECT_FALSE(QFileInfo::exists(FilePath())) << "loading creates nothing";
    // A missing file counts as an empty dictionary, yet an explicit Load still answers true
    // because nothing was read. The Save after it answers false, for success, and writes the
    // format line plus an empty archive.
    EXPECT_TRUE(file.Load());
    EXPECT_FALSE(file.Save());
    EXPECT_EQ(ReadBytes(FilePath()), QByteArray("!Format=[Dic]\n") + EmptyArchive());
    file.Delete();
    EXPECT_FALSE(QFileInfo::exists(FilePath()));
    EXPECT_EQ(file.GetDictionary()->Count(), 0);
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(DictionaryFileTest, SavedDictionaryLoadsBackWithAnyFormatLineCaseAndLineEnd) {
    {
        DictionaryFile file(Item());
        // The keys are made as int32_t on purpose: the type is stored with the key, and the checks
        // below expect Int32 back and look entries up with int32_t keys.
        for (int32_t k = 1; k <= 3; ++k) file.Set(Variant(k), Variant(QStringLiteral("パス%1").arg(k)));
        EXPECT_FALSE(file.Save());
    }
    // The format line "!Format=[Dic]\n" is 14 bytes long (13 characters and the line feed), so
    // mid(14) leaves the bare archive, ready to be put behind other spellings of that line.
    const QByteArray archive = ReadBytes(FilePath()).mid(14);
    const std::vector<QByteArray> firstLines = {"!Format=[Dic]\n", "!format=[DIC]\n", "!Format=[Dic]\r\n", "!Format=[Dic]\r"};
    // The archive is binary, so the reader has to find exactly where the first line ends. LF, CR
    // LF and a lone CR each have to leave the archive starting at its first byte, or the three
    // entries would not come back.
    for (const QByteArray& first : firstLines) {
        SCOPED_TRACE(first.toStdString());
        WriteBytes(FilePath(), first + archive);
        DictionaryFile file(Item());
        EXPECT_FALSE(file.Load());
        const DictionaryPtr dict = file.GetDictionary();
        ASSERT_EQ(dict->Count(), 3);
        for (int32_t k = 1; k <= 3; ++k) {
            EXPECT_EQ(dict->Key(k - 1).VarType(), Variant::TypeInt32);
            EXPECT_EQ(file.Get(Variant(k)).StringValue(), QStringLiteral("パス%1").arg(k));
        }
        EXPECT_EQ(file.GetDictionary(), dict) << "the same object until the next Load";
        // Load replaces the dictionary object instead of refilling it, so a pointer taken earlier
        // no longer shows what the file object holds. Get throws for an absent key such as 9 and
        // does not answer with an empty value.
        file.Load();
        EXPECT_NE(file.GetDictionary(), dict);
        EXPECT_THROW(file.Get(Variant(int32_t(9))), KeyNotFoundException);
    }
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(DictionaryFileTest, UnreadableFileIsMovedAsideAndNeverWrittenOver) {
    // A valid archive with one entry, built in memory. The first case below puts it behind the
    // wrong format line, so only that line can be the reason for refusal; the second cuts off its
    // last two bytes.
    const QByteArray archive = DictionaryServices::Dictionary_Description([] {
        auto d = NewDictionary();
        d->SetValue(Variant(int32_t(1)), Variant(QStringLiteral("/home/a/b.jpg")));
        return d;
    }());
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"wrong format line", QByteArray("!Format=[PlanePrefs]\n") + archive},
        {"damaged archive", QByteArray("!Format=[Dic]\n") + archive.left(archive.size() - 2)},
        {"no dictionary", QByteArray("!Format=[Dic]\n") + QByteArray::fromHex("0000000a00020000002a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = Path(QString::fromLatin1(c.name));
        // Each case has its own folder, so exactly one moved file can be expected in it. The
        // Japanese file name also checks that the aside name and the message carry non-ASCII text
        // intact.
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/お気に入り.pickup");
        WriteBytes(path, c.bytes);
        // Messages pile up over the loop, so they are cleared here for the count of one to hold in
        // every case.
        messages.asked.clear();

        DictionaryFile file{FolderItem(path)};
        EXPECT_EQ(file.GetDictionary()->Count(), 0);
        const QStringList aside = FilesStartingWith(folder, QStringLiteral("お気に入り.pickup.bad-"));
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(ReadBytes(folder + QLatin1Char('/') + aside[0]), c.bytes);
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_TRUE(messages.asked[0].message.contains(QStringLiteral("「お気に入り.pickup」を読み込めませんでした")));

        // Once the bad file is out of the way its old path is free, and saving there is allowed.
        // The moved copy has to keep its bytes, and the second object reads the new file without
        // another message.
        file.Set(Variant(int32_t(1)), Variant(QStringLiteral("/new")));
        EXPECT_FALSE(file.Save());
        EXPECT_EQ(ReadBytes(folder + QLatin1Char('/') + aside[0]), c.bytes);
        DictionaryFile again{FolderItem(path)};
        EXPECT_EQ(again.Get(Variant(int32_t(1))).StringValue(), QStringLiteral("/new"));
        EXPECT_EQ(messages.asked.size(), 1u) << "told once";
    }

    // Where the file cannot be moved aside (its aside name would be too long), Save refuses.
    const QString longPath = Path(QString(240, QLatin1Char('d')) + QStringLiteral(".pickup"));
    // The name is 240 + 7 = 247 bytes, within the usual limit of 255 for a file name. Adding
    // ".bad-" makes 252 and leaves room for only three more characters. Since the unreadable file
    // stays where it is, saving would destroy it, so Save answers true and the bytes remain.
    WriteBytes(longPath, cases[0].bytes);
    DictionaryFile kept{FolderItem(longPath)};
    EXPECT_TRUE(kept.Save());
    EXPECT_EQ(ReadBytes(longPath), cases[0].bytes);
}

TEST_F(DictionaryFileTest, SaveKeepsAttributesAndAFailedSaveKeepsTheOldFile) {
    DictionaryFile file(Item());
    // The first save creates the file, because attributes can only be set on one that exists. The
    // next save has to carry over all three, including one that SettingsFile has no constant for
    // here.
    ASSERT_FALSE(file.Save());
    ASSERT_TRUE(SettingsFile::SetAttribute(FilePath(), SettingsFile::TypeAttribute, "PkUp"));
    ASSERT_TRUE(SettingsFile::SetAttribute(FilePath(), SettingsFile::CreatorAttribute, "Tvr4"));
    ASSERT_TRUE(SettingsFile::SetAttribute(FilePath(), "user.tavra.hideext", "1"));
    file.Set(Variant(int32_t(1)), Variant(QStringLiteral("/a")));
    EXPECT_FALSE(file.Save());
    EXPECT_EQ(SettingsFile::Attribute(FilePath(), SettingsFile::TypeAttribute), QByteArray("PkUp"));
    EXPECT_EQ(SettingsFile::Attribute(FilePath(), SettingsFile::CreatorAttribute), QByteArray("Tvr4"));
    EXPECT_EQ(SettingsFile::Attribute(FilePath(), "user.tavra.hideext"), QByteArray("1"));

    const QByteArray before = ReadBytes(FilePath());
    // Adds 1998 entries whose paths have at least 33 characters each, over 65,000 characters in
    // total, so the archive cannot fit under the 4096-byte limit set below and the save must fail
    // partway.
    for (int32_t k = 2; k < 2000; ++k) file.Set(Variant(k), Variant(QStringLiteral("/some/long/path/to/a/picture%1.jpg").arg(k)));
    {
        FileSizeLimit limit(4096);
        EXPECT_TRUE(file.Save());
    }
    // The limit ended with the block above. The old file must be byte for byte the same,
    // attributes included, so a failed save costs only the new entries.
    EXPECT_EQ(ReadBytes(FilePath()), before);
    EXPECT_EQ(FilesStartingWith(dir.path(), QStringLiteral("list.pickup")), QStringList{QStringLiteral("list.pickup")});
    EXPECT_EQ(SettingsFile::Attribute(FilePath(), SettingsFile::TypeAttribute), QByteArray("PkUp"));
}

}  // namespace

namespace {

// A new file whose first save meets a full disk used to be left as 0 bytes, which the next load
// took for a damaged file: moved aside, with a message.
TEST_F(DictionaryFileTest, FirstSaveOnAFullDiskLeavesNoFileThatLaterReadsAsDamaged) {
    {
        DictionaryFile file(Item());
        file.Set(Variant(int32_t(1)), Variant(QStringLiteral("/a")));
        // With a limit of 0 not even the format line can be written. The error number and text are
        // read from the same object that failed, since they describe its own save.
        FileSizeLimit limit(0);
        EXPECT_TRUE(file.Save()) << "the failure is answered";
        EXPECT_NE(file.SaveError(), 0);
        EXPECT_FALSE(file.SaveErrorText().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(FilePath()));
    EXPECT_TRUE(FilesStartingWith(dir.path(), QStringLiteral("list.pickup")).isEmpty());

    // A fresh object stands for the next run: it finds no file, starts empty without a message,
    // and its successful save reports error 0.
    DictionaryFile next(Item());
    EXPECT_EQ(next.GetDictionary()->Count(), 0);
    EXPECT_FALSE(next.Save());
    EXPECT_EQ(next.SaveError(), 0);
    EXPECT_TRUE(messages.asked.empty()) << "nothing read as damaged";
    EXPECT_EQ(ReadBytes(FilePath()), QByteArray("!Format=[Dic]\n") + EmptyArchive());
}

TEST_F(DictionaryFileTest, FileThatIsALinkIsReadAndSavedThroughIt) {
    QDir().mkpath(Path("real"));
    const FolderItem target(Path("real/list.pickup"));
    {
        DictionaryFile file(target);
        file.Set(Variant(int32_t(1)), Variant(QStringLiteral("/a")));
        ASSERT_FALSE(file.Save());
    }
    // The link takes the usual path while the data lies in the real folder, so the next object
    // only ever sees the link.
    ASSERT_EQ(::symlink(target.NativePathBytes().constData(), QFile::encodeName(FilePath()).constData()), 0);
    {
        DictionaryFile file(Item());
        ASSERT_EQ(file.GetDictionary()->Count(), 1) << "read through the link";
        file.Set(Variant(int32_t(2)), Variant(QStringLiteral("/b")));
        EXPECT_FALSE(file.Save());
    }
    // Writing a new file over the link's own name would turn it into a regular file and leave the
    // target with one entry. The link must remain and the target must hold both entries.
    EXPECT_TRUE(QFileInfo(FilePath()).isSymLink());
    DictionaryFile back(target);
    EXPECT_EQ(back.GetDictionary()->Count(), 2);
    EXPECT_TRUE(messages.asked.empty());
}

// The first reading of a file in a run removes the temporary files of its killed saves (names of
// the program's reserved form for this file, nothing else).
TEST_F(DictionaryFileTest, ReadingRemovesTheTemporaryFilesOfItsKilledSaves) {
    WriteBytes(FilePath(), QByteArray("!Format=[Dic]\n") + EmptyArchive());
    const QStringList users = {QStringLiteral("list.pickup.backup"), QStringLiteral("list.pickup.X9y8Z7"),
                               QStringLiteral("notes.txt")};
    // These names resemble leftovers, and one even ends in the same six characters as the
    // temporary file below, but they lack the reserved prefix and suffix and must survive.
    for (const QString& name : users) WriteBytes(Path(name), "a user's file");
    WriteBytes(Path(".tavra-save-X9y8Z7.list.pickup.tavra-tmp"), "half a save");
    WriteBytes(Path(".tavra-save-X9y8Z7.notes.txt.tavra-tmp"), "another file's");
    DictionaryFile file(Item());
    ASSERT_TRUE(file.GetDictionary());
    EXPECT_EQ(file.GetDictionary()->Count(), 0);
    // Hidden is needed because the reserved names begin with a dot. Sorting by QDir::Name is
    // case-sensitive, so the capital X comes before the small b of backup. Only this file's own
    // temporary is gone; the one for notes.txt stays.
    EXPECT_EQ(QDir(Path(QString())).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{QStringLiteral(".tavra-save-X9y8Z7.notes.txt.tavra-tmp"), QStringLiteral("list.pickup"),
                           QStringLiteral("list.pickup.X9y8Z7"), QStringLiteral("list.pickup.backup"),
                           QStringLiteral("notes.txt")}));
}

}  // namespace
