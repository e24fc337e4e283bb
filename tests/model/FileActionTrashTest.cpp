/*
 * Checks MoveFilesToTrash on fake boot and card volumes, reading back both halves of a trash: the
 * moved item under files and its .trashinfo record under info. The fixture builds paths on the
 * volumes and collects log lines, MakeFileAt puts files there, and parseInfo turns a record back
 * into a path and date. The tests go from a plain move through name collisions, the card's own
 * trash, refused items and items already trashed to a move that fails halfway.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "FileActionTestSupport.h"
#include "framework/FolderItem.h"
#include "framework/FolderItemSeam.h"
#include "framework/Hook.h"
#include "model/FileAction.h"
#include "support/FakeVolumes.h"

namespace {

// Hidden entries are included so that names like .profile count, and sorting makes two listings
// comparable with ==. A folder that does not exist gives an empty list too.
QStringList names(const FolderItem& folder) {
    return QDir(folder.NativePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A .trashinfo record read back: the original path and the deletion date, or empty values when
// the text is not a record.
struct TrashInfo {
    QString path;
    QDateTime deleted;
};

TrashInfo parseInfo(const FolderItem& file) {
    TrashInfo info;
    const QList<QByteArray> lines = ReadItem(file).split('\n');
    if (lines.isEmpty() || lines.front() != "[Trash Info]") return info;
    for (const QByteArray& line : lines) {
        if (line.startsWith("Path=")) info.path = QFile::decodeName(QByteArray::fromPercentEncoding(line.mid(5)));
        if (line.startsWith("DeletionDate="))
            info.deleted = QDateTime::fromString(QString::fromLatin1(line.mid(13)), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    return info;
}

class TrashTest : public ::testing::Test {
protected:
    FolderItem Boot(const QString& relative) const { return item(QStringLiteral("boot/") + relative); }
    // An empty path stands for the volume's root itself, which one test tries to trash.
    FolderItem Card(const QString& relative) const {
        return relative.isEmpty() ? m_volumes->SecondVolume() : item(QStringLiteral("card/") + relative);
    }
    FolderItem HomeTrash() const { return m_volumes->HomeTrash(); }
    FolderItem CardTrash() const { return Card(QStringLiteral(".Trash-%1").arg(::getuid())); }

    mutable ScopedFakeVolumes m_volumes;
    LogLines m_log;

private:
    FolderItem item(const QString& relative) const { return FolderItem(m_volumes->Base().NativePath() + '/' + relative); }
};

TEST_F(TrashTest, RecordsParseBackWithPathAndDate) {
    const FolderItem photo = MakeFileAt(Boot(QStringLiteral("home/user/Pictures/写 真%#.jpg")), "P");
    const QString original = photo.NativePath();
    // The record holds whole seconds: a move at 12:00:00.7 is written as 12:00:00, earlier than
    // the moment before the call. The extra second allows for that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    EXPECT_EQ(FileAction::MoveFilesToTrash({photo}), 0);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    const FolderItem trash = HomeTrash();
    EXPECT_FALSE(photo.Exists());
    EXPECT_EQ(ReadItem(trash.Child(QStringLiteral("files")).Child(photo.Name())), "P");
    const FolderItem record = trash.Child(QStringLiteral("info")).Child(photo.Name() + QStringLiteral(".trashinfo"));
    const TrashInfo info = parseInfo(record);
    EXPECT_EQ(info.path, original);
    ASSERT_TRUE(info.deleted.isValid()) << ReadItem(record).toStdString();
    EXPECT_GE(info.deleted, before);
    EXPECT_LE(info.deleted, after);
    // The path is escaped as in URLs: no blank or "%" as it stands.
    const QByteArray pathLine = ReadItem(record).split('\n').value(1);
    EXPECT_TRUE(pathLine.startsWith("Path=/"));
    EXPECT_FALSE(pathLine.contains(' '));
    EXPECT_TRUE(pathLine.endsWith("%25%23.jpg"));
    EXPECT_TRUE(m_log.Empty());
}

// A name must be free in both files and info, as one name links the item to its record. The second
// photo becomes photo_2.jpg; photo_3 is held by a lone record, so the third becomes photo_4.jpg.
TEST_F(TrashTest, CollisionsGetFreeNamesInFilesAndInfo) {
    const FolderItem info = HomeTrash().Child(QStringLiteral("info"));
    const FolderItem files = HomeTrash().Child(QStringLiteral("files"));
    MakeFileAt(Boot(QStringLiteral("home/user/a/photo.jpg")), "1");
    ASSERT_EQ(FileAction::MoveFilesToTrash({Boot(QStringLiteral("home/user/a/photo.jpg"))}), 0);
    MakeFileAt(Boot(QStringLiteral("home/user/b/photo.jpg")), "2");
    // A record left without its file holds its name too.
    MakeFileAt(info.Child(QStringLiteral("photo_3.jpg.trashinfo")), "[Trash Info]\n");
    MakeFileAt(Boot(QStringLiteral("home/user/c/photo.jpg")), "3");
    MakeFileAt(Boot(QStringLiteral("home/user/c/.profile")), "dot");
    EXPECT_EQ(FileAction::MoveFilesToTrash({Boot(QStringLiteral("home/user/b/photo.jpg")), Boot(QStringLiteral("home/user/c/photo.jpg")),
                                            Boot(QStringLiteral("home/user/c/.profile"))}),
              0);
    EXPECT_EQ(ReadItem(files.Child(QStringLiteral("photo.jpg"))), "1");
    EXPECT_EQ(ReadItem(files.Child(QStringLiteral("photo_2.jpg"))), "2");
    EXPECT_EQ(ReadItem(files.Child(QStringLiteral("photo_4.jpg"))), "3");
    EXPECT_EQ(ReadItem(files.Child(QStringLiteral(".profile"))), "dot");
    EXPECT_EQ(parseInfo(info.Child(QStringLiteral("photo_2.jpg.trashinfo"))).path, Boot(QStringLiteral("home/user/b/photo.jpg")).NativePath());
    EXPECT_EQ(parseInfo(info.Child(QStringLiteral("photo_4.jpg.trashinfo"))).path, Boot(QStringLiteral("home/user/c/photo.jpg")).NativePath());
    // Four trashed items and the lone photo_3 record.
    EXPECT_EQ(names(info).size(), 5);
}

// A folder goes as one item with a single record, DCIM.trashinfo, and its contents move along
// unrecorded. The trash made on the card is open to its owner alone, and the home trash is not
// even created.
TEST_F(TrashTest, SecondVolumeUsesItsOwnTrash) {
    const FolderItem folder = MakeFileAt(Card(QStringLiteral("DCIM/p.jpg")), "p").Parent();
    EXPECT_EQ(FileAction::MoveFilesToTrash({folder}), 0);
    const FolderItem trash = CardTrash();
    EXPECT_EQ(ReadItem(trash.Child(QStringLiteral("files")).Child(QStringLiteral("DCIM")).Child(QStringLiteral("p.jpg"))), "p");
    EXPECT_EQ(parseInfo(trash.Child(QStringLiteral("info")).Child(QStringLiteral("DCIM.trashinfo"))).path, folder.NativePath());
    struct stat st {};
    ASSERT_EQ(::stat(trash.NativePathBytes().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(HomeTrash().Exists());
}

// Items that cannot go are logged one by one with their own code and do not stop the rest:
// loose.jpg comes last in the list and is still moved. The call as a whole then answers kLocked,
// not 0.
TEST_F(TrashTest, SkippedItemsAreReportedAndTheOthersGo) {
    EXPECT_EQ(FileAction::MoveFilesToTrash({}), FileAction::kBadInput);
    FolderItem locked = MakeFileAt(Boot(QStringLiteral("home/user/locked.jpg")), "L");
    ASSERT_TRUE(locked.SetLocked(true));
    const FolderItem loose = MakeFileAt(Boot(QStringLiteral("home/user/loose.jpg")), "x");
    const FolderItem missing = Boot(QStringLiteral("home/user/missing.jpg"));
    EXPECT_EQ(FileAction::MoveFilesToTrash({locked, missing, Card(QString()), FolderItem(), loose}), FileAction::kLocked);
    EXPECT_TRUE(locked.Exists());
    EXPECT_FALSE(loose.Exists());
    EXPECT_EQ(ReadItem(HomeTrash().Child(QStringLiteral("files")).Child(QStringLiteral("loose.jpg"))), "x");
    EXPECT_TRUE(m_log.Has(QStringLiteral("ゴミ箱に移動できませんでした -- errcode=6,Path=") + locked.NativePath()));
    EXPECT_TRUE(m_log.Has(QStringLiteral("ゴミ箱に移動できませんでした -- errcode=1,Path=") + missing.NativePath()));
    EXPECT_TRUE(m_log.Has(QStringLiteral("ゴミ箱に移動できませんでした -- errcode=2,Path=") + m_volumes->SecondVolume().NativePath()));
    locked.SetLocked(false);
    // The trash itself (or a folder holding it) cannot go into it.
    EXPECT_EQ(FileAction::MoveFilesToTrash({Boot(QStringLiteral("home/user/.local"))}), EINVAL);
    EXPECT_TRUE(HomeTrash().Exists());
}

// What the trash keeps stays where it is, with its record: trashing it again would orphan the
// record of its true origin and write one whose origin is the trash itself.
TEST_F(TrashTest, ItemsAlreadyInATrashStayWithTheirRecords) {
    const FolderItem photo = MakeFileAt(Boot(QStringLiteral("home/user/Pictures/caf\u00e9.jpg")), "P");
    const FolderItem onCard = MakeFileAt(Card(QStringLiteral("DCIM/c.jpg")), "C");
    const QString origin = photo.NativePath();
    ASSERT_EQ(FileAction::MoveFilesToTrash({photo, onCard}), 0);
    const FolderItem files = HomeTrash().Child(QStringLiteral("files"));
    const FolderItem info = HomeTrash().Child(QStringLiteral("info"));
    const FolderItem trashed = files.Child(photo.Name());
    const FolderItem record = info.Child(photo.Name() + QStringLiteral(".trashinfo"));
    const FolderItem cardTrashed = CardTrash().Child(QStringLiteral("files")).Child(QStringLiteral("c.jpg"));
    ASSERT_TRUE(trashed.Exists());
    ASSERT_TRUE(cardTrashed.Exists());
    const QByteArray recordText = ReadItem(record);
    const QStringList filesBefore = names(files);
    const QStringList infoBefore = names(info);

    const struct {
        const char* what;
        std::vector<FolderItem> items;
    } cases[] = {
        {"a trashed file", {trashed}},
        {"its record", {record}},
        {"a file in a volume's trash", {cardTrashed}},
        {"all of them at once", {trashed, record, cardTrashed}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that the log check below speaks of this call alone.
        m_log.Clear();
        // Items left where they are count as success, so the answer is 0 and not an error code.
        EXPECT_EQ(FileAction::MoveFilesToTrash(c.items), 0);
        EXPECT_EQ(names(files), filesBefore);
        EXPECT_EQ(names(info), infoBefore);
        EXPECT_EQ(ReadItem(trashed), "P");
        EXPECT_EQ(ReadItem(record), recordText);
        EXPECT_EQ(parseInfo(record).path, origin);
        EXPECT_EQ(ReadItem(cardTrashed), "C");
        EXPECT_FALSE(m_log.Has(QStringLiteral("ゴミ箱に移動できませんでした"))) << "nothing failed";
    }
    // Beside an item from elsewhere, which still goes.
    const FolderItem other = MakeFileAt(Boot(QStringLiteral("home/user/other.jpg")), "O");
    EXPECT_EQ(FileAction::MoveFilesToTrash({trashed, other}), 0);
    EXPECT_FALSE(other.Exists());
    // The count alone would also fit if the trashed file had been given a new name, so the next
    // line looks for it in its old place.
    EXPECT_EQ(names(files).size(), filesBefore.size() + 1);
    EXPECT_EQ(ReadItem(trashed), "P");
}

TEST_F(TrashTest, FailedMoveTakesItsRecordBack) {
    const FolderItem photo = MakeFileAt(Boot(QStringLiteral("home/user/p.jpg")), "p");
    // Fails only renames into the home trash's files folder. Others reach the real call, so any
    // rename needed elsewhere, as for the record, still works and just the move of the photo
    // breaks.
    ScopedHook<&FolderItemSeam::SetRename> scoped([](const QByteArray& from, const QByteArray& to, unsigned flags) {
        return to.contains("/Trash/files/") ? EIO : FolderItemSeam::RealRename(from, to, flags);
    });
    const int32_t code = FileAction::MoveFilesToTrash({photo});
    EXPECT_EQ(code, EIO);
    EXPECT_EQ(ReadItem(photo), "p");
    // A record left behind would name a file the trash does not hold and, as in the collision
    // test, block its name.
    EXPECT_TRUE(names(HomeTrash().Child(QStringLiteral("info"))).isEmpty());
    EXPECT_TRUE(names(HomeTrash().Child(QStringLiteral("files"))).isEmpty());
    EXPECT_TRUE(m_log.Has(QStringLiteral("ゴミ箱に移動できませんでした -- errcode=%1,Path=").arg(EIO) + photo.NativePath()));
}

}  // namespace
