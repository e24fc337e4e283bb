// Saving pickups on odd disks: a full disk reported to the caller and the user, a pickup file
// that is a link, the temporary files of killed saves in the working pickups folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

#include "PickupTestSupport.h"
#include "TavraFolderTestSupport.h"
#include "framework/Dictionary.h"
#include "model/TavraFile.h"
#include "model/TavraPickUpFolder.h"
#include "model/TavraPickupMng.h"
#include "settings/DictionaryServices.h"
#include "settings/PrefsTestSupport.h"

using namespace PickupTest;

namespace {

// The number of entries of the dictionary stored in a pickup file; -1 when it cannot be read.
int StoredCount(const QString& path) {
    // Answers -1 for a missing format line or an unreadable archive, so that it cannot be mistaken
    // for the 0 of a sound but empty pickup.
    const QByteArray bytes = ReadBytes(path);
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0 || bytes.left(end) != "!Format=[Dic]") return -1;
    const DictionaryPtr dict = DictionaryServices::Dictionary_InitDictWithArchive(bytes.mid(end + 1));
    return dict ? dict->Count() : -1;
}

// Hidden entries are included because the temporary files of a save begin with a dot; without them
// a leftover would go unnoticed. Sorting by name makes the result comparable as a list.
QStringList NamesIn(const QString& folder) { return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name); }

class PickupSaveTest : public PickupSandbox {};

TEST_F(PickupSaveTest, FailedSaveIsAnsweredAndToldAndKeepsTheFile) {
    const FolderItem a = MakeFile("a.png"), b = MakeFile("b.png");
    const QString path = Path(QStringLiteral("files/full.pickup"));
    auto pickup = TavraPickUpFolder::ForFile(FolderItem(path));
    ASSERT_EQ(pickup->MoveFInto({a}), 0);
    const QByteArray before = ReadBytes(path);
    ASSERT_EQ(StoredCount(path), 1);

    // Declared outside the block so that the answer outlives the limit; the checks run once
    // writing is possible again.
    int32_t answer = 0;
    {
        // Smaller than the pickup: the disk is full whatever the save writes.
        PrefsTest::FileSizeLimit limit(16);
        answer = pickup->MoveFInto({b});
    }
    // The answer is the system's error number for a file grown past its size limit, passed on
    // instead of a general failure code.
    EXPECT_EQ(answer, EFBIG) << "the caller learns the failure";
    EXPECT_EQ(ReadBytes(path), before) << "the file keeps what it held";
    // The exact listing also proves that the failed save left no temporary file behind.
    EXPECT_EQ(NamesIn(Path(QStringLiteral("files"))),
              (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("full.pickup")}));
    ASSERT_EQ(answers.asked.size(), 1u) << "and so does the user";
    EXPECT_EQ(answers.asked[0].message, QStringLiteral("ピックアップを保存できません"));
    EXPECT_TRUE(answers.asked[0].explanation.contains(QStringLiteral("full.pickup"))) << answers.asked[0].explanation.toStdString();
    EXPECT_EQ(pickup->Count(), 2) << "the items stay in the list";

    // Removing the selection saves too, and tells the same way.
    pickup->SetSelect(1, true);
    {
        PrefsTest::FileSizeLimit limit(16);
        // This method returns nothing, so the message box is the way its failure shows. The list
        // is down to b while the file still holds a.
        pickup->RemoveSelectionFromPickup();
    }
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(answers.asked.size(), 2u);

    // With room again the next save writes the list.
    EXPECT_EQ(pickup->MoveFInto({a}), 0);
    // The list held b after the removal and gets a again, so two entries are written.
    EXPECT_EQ(StoredCount(path), 2);
    EXPECT_EQ(answers.asked.size(), 2u);
}

TEST_F(PickupSaveTest, PickupFileThatIsALinkIsReadAndSavedThroughIt) {
    const FolderItem a = MakeFile("a.png"), b = MakeFile("b.png"), c = MakeFile("c.png");
    const QString target = Path(QStringLiteral("elsewhere/real.pickup"));
    QDir().mkpath(Path(QStringLiteral("elsewhere")));
    {
        // The block closes this pickup, so the one opened through the link has to read the file
        // and cannot share a living list.
        auto real = TavraPickUpFolder::ForFile(FolderItem(target));
        ASSERT_EQ(real->MoveFInto({a, b}), 0);
    }
    ASSERT_EQ(StoredCount(target), 2);
    const QString link = Path(QStringLiteral("files/link.pickup"));
    // The system call takes bytes, hence both paths are encoded the way Qt encodes file names.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    {
        auto pickup = TavraPickUpFolder::ForFile(FolderItem(link));
        EXPECT_FALSE(pickup->IsPickupFileUnreadable());
        EXPECT_EQ(ItemPaths(*pickup), (QStringList{a.NativePath(), b.NativePath()})) << "read through the link";
        EXPECT_EQ(pickup->MoveFInto({c}), 0);
    }
    // Replacing the path itself would turn the link into a plain file and leave the target at two
    // entries, so both are checked.
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays";
    EXPECT_EQ(StoredCount(target), 3) << "the target keeps its entries and gets the new one";
    // Nothing but the target may remain in its folder, so a temporary file made beside it must be
    // gone.
    EXPECT_EQ(NamesIn(Path(QStringLiteral("elsewhere"))), QStringList{QStringLiteral("real.pickup")});
    EXPECT_TRUE(answers.asked.empty());
}

TEST_F(PickupSaveTest, StartUpRemovesTheTemporaryFilesOfKilledSavesBesideTheWorkingPickups) {
    const QString working = Working().NativePath();
    WriteBytes(working + QStringLiteral("/作業.pickup"), "!Format=[Dic]\n");
    // The first two names have the dot prefix and the ending of a save's temporary file and go,
    // even the one whose pickup does not exist. The other three merely begin with the pickup's
    // name and stay.
    for (const char* name : {".tavra-save-Ab12Cd.作業.pickup.tavra-tmp", ".tavra-save-Ab12Cd.gone.pickup.tavra-tmp",
                             "作業.pickup.Ab12Cd", "作業.pickup.bad-20240101-000000", "作業.pickup.backup"})
        WriteBytes(working + QLatin1Char('/') + QString::fromUtf8(name), "left behind");
    TavraPickupMng::InitTavraPickupMng();
    EXPECT_EQ(NamesIn(working), (QStringList{QStringLiteral("作業.pickup"), QStringLiteral("作業.pickup.Ab12Cd"),
                                             QStringLiteral("作業.pickup.backup"),
                                             QStringLiteral("作業.pickup.bad-20240101-000000")}));
}

// A pickup outside the working folder: the first save of the run removes the temporary files
// its killed saves left beside it, and nothing else.
TEST_F(PickupSaveTest, SavingAPickupRemovesTheTemporaryFilesOfItsKilledSaves) {
    const FolderItem a = MakeFile("a.png");
    const QString folder = Path(QStringLiteral("kept"));
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/mine.pickup");
    // Written by hand, so that no save of this pickup has run before the one under test.
    WriteBytes(path, "!Format=[Dic]\n" + PrefsTest::EmptyArchive());
    // These names resemble leftovers of a save but lack the dot prefix and the ending, so they
    // count as the user's own.
    const QStringList users = {QStringLiteral("mine.pickup.Ab12Cd"), QStringLiteral("mine.pickup.backup")};
    for (const QString& name : users) WriteBytes(folder + QLatin1Char('/') + name, "a user's file");
    WriteBytes(folder + QStringLiteral("/.tavra-save-Ab12Cd.mine.pickup.tavra-tmp"), QByteArray(4096, 'k'));
    // It has the same prefix and ending but names another pickup. A save cleans up after its own
    // file alone, since the other may be in use.
    WriteBytes(folder + QStringLiteral("/.tavra-save-Ab12Cd.other.pickup.tavra-tmp"), "another pickup's");
    auto pickup = TavraPickUpFolder::ForFile(FolderItem(path));
    // Registering saves, and that first save does the cleaning. Opening the pickup is not relied
    // on for it.
    ASSERT_EQ(pickup->MoveFInto({a}), 0);
    EXPECT_EQ(NamesIn(folder), (QStringList{QStringLiteral(".tavra-save-Ab12Cd.other.pickup.tavra-tmp"),
                                            QStringLiteral("mine.pickup"), QStringLiteral("mine.pickup.Ab12Cd"),
                                            QStringLiteral("mine.pickup.backup")}));
    EXPECT_EQ(StoredCount(path), 1);
}

}  // namespace
