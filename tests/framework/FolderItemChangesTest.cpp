/*
 * Exercises the operations of FolderItem that change a single entry in place: Rename, Delete and
 * SetModificationNs. Each test builds its files in the sandbox, calls the operation, then checks
 * three things together: the returned bool, LastErrorCode as an errno value, and what is really on
 * disk. Two tests put their own function into FolderItemSeam to reach cases a plain call cannot
 * bring about on demand, a target that appears late and a rename without no-replace support.
 */
#include <stdio.h>

#include "ChangeSandbox.h"

namespace {
class Changes : public ChangeSandbox {};

TEST_F(Changes, RenameRefusesBadNamesAndNeverReplaces) {
    MakeFile(U("photo.jpg"), "photo");
    MakeFile(U("taken.jpg"), "taken");
    // 86 characters of 3 bytes each make 258, and the extension adds 4; Linux file systems
    // commonly stop at 255 bytes a name, although the text has only 90 characters.
    const QString tooLong = QString(86, QChar(0x3042)) + U(".jpg");  // 262 bytes in UTF-8
    const struct {
        QString name;
        int error;  // 0: renamed
    } cases[] = {
        {QString(), EINVAL},
        {U("."), EINVAL},
        {U(".."), EINVAL},
        {U("/"), EINVAL},
        {U("a/b"), EINVAL},
        {U("a") + QChar(0) + U("b"), EINVAL},
        {U("taken.jpg"), EEXIST},
        {tooLong, ENAMETOOLONG},
        {U("photo.jpg"), 0},  // its own name: nothing to do
        {U(".photo.jpg"), 0},  // a leading dot is a name like any other here
        {U("PHOTO.JPG"), 0},  // only the case changes
        {U("写真 1.jpg"), 0},
    };
    for (const auto& c : cases) {
        const std::string label = c.name.toStdString();
        // Each turn starts from a file called photo.jpg: a refused rename leaves it alone, and an
        // accepted one is undone at the end of the loop body.
        FolderItem item = Root().Child(U("photo.jpg"));
        EXPECT_EQ(item.Rename(c.name), c.error == 0) << label;
        EXPECT_EQ(item.LastErrorCode(), c.error) << label;
        EXPECT_EQ(Read(U("taken.jpg")), "taken") << label;
        if (c.error != 0) {
            EXPECT_EQ(item, Root().Child(U("photo.jpg"))) << label << ": the item still names the file";
            EXPECT_EQ(Read(U("photo.jpg")), "photo") << label;
            continue;
        }
        EXPECT_EQ(item.Name(), c.name) << label;
        EXPECT_EQ(Read(c.name), "photo") << label;
        // Still just the renamed file and taken.jpg, so no second name was left behind.
        EXPECT_EQ(Root().Children().size(), 2u) << label;
        ASSERT_TRUE(item.Rename(U("photo.jpg"))) << label << ": back again";
    }
    FolderItem absent = Root().Child(U("absent"));
    EXPECT_FALSE(absent.Rename(U("b")));
    EXPECT_EQ(absent.LastErrorCode(), ENOENT);
}

TEST_F(Changes, RenameFailsWhenTheTargetAppearsAfterTheCheck) {
    MakeFile(U("a.jpg"), "mine");
    const QByteArray intruder = PathBytes(U("b.jpg"));
    // Runs when Rename has already found the target name free, and creates that file just before
    // the real call. Passing flags on unchanged matters: without the no-replace flag the kernel
    // would overwrite the new file.
    FolderItemSeam::SetRename([&](const QByteArray& from, const QByteArray& to, unsigned flags) {
        QFile f(QFile::decodeName(intruder));
        if (f.open(QIODevice::WriteOnly)) f.write("theirs");
        f.close();
        return FolderItemSeam::RealRename(from, to, flags);
    });
    FolderItem item = Item(U("a.jpg"));
    EXPECT_FALSE(item.Rename(U("b.jpg")));
    EXPECT_EQ(item.LastErrorCode(), EEXIST);
    EXPECT_EQ(Read(U("a.jpg")), "mine");
    EXPECT_EQ(Read(U("b.jpg")), "theirs");
}

TEST_F(Changes, WithoutNoReplaceRenamesFilesByLinkAndRefusesFolders) {
    MakeFile(U("a.jpg"), "a");
    MakeFile(U("b.jpg"), "b");
    MakeFolder(U("album/inner"));
    int calls = 0;
    // Answers as a file system without RENAME_NOREPLACE does, with EINVAL. A hard link still fails
    // with EEXIST when the name is taken, which gives files a way round; folders cannot be
    // hard-linked, so they have to be refused.
    FolderItemSeam::SetRename([&](const QByteArray& from, const QByteArray& to, unsigned flags) {
        ++calls;
        return (flags & RENAME_NOREPLACE) ? EINVAL : FolderItemSeam::RealRename(from, to, flags);
    });
    FolderItem file = Item(U("a.jpg"));
    EXPECT_FALSE(file.Rename(U("b.jpg")));
    EXPECT_EQ(file.LastErrorCode(), EEXIST);
    EXPECT_EQ(Read(U("a.jpg")), "a");
    EXPECT_EQ(Read(U("b.jpg")), "b");

    EXPECT_TRUE(file.Rename(U("A.JPG")));
    EXPECT_EQ(Read(U("A.JPG")), "a");
    // A link followed by no removal would leave the file under both names.
    EXPECT_FALSE(Item(U("a.jpg")).Exists());

    FolderItem folder = Item(U("album"));
    EXPECT_FALSE(folder.Rename(U("Album")));
    EXPECT_EQ(folder.LastErrorCode(), EINVAL);
    EXPECT_TRUE(Item(U("album/inner")).Directory());
    // Guards the test itself: with no call through the seam, the results above would say nothing
    // about the fallback.
    EXPECT_GT(calls, 0);

    FolderItemSeam::SetRename({});
    // The same item that was just refused now succeeds, so the failure had left its path as it
    // was.
    EXPECT_TRUE(folder.Rename(U("Album")));
    EXPECT_TRUE(Item(U("Album/inner")).Directory());
    EXPECT_EQ(folder, Item(U("Album")));
}

TEST_F(Changes, DeleteRemovesFilesLinksAndEmptyFolders) {
    MakeFile(U("file"), "x");
    MakeFolder(U("empty"));
    MakeFolder(U("full/child"));
    MakeLink(U("link"), QString::fromUtf8("file"));
    FolderItem link = Item(U("link"));
    EXPECT_TRUE(link.Delete());
    EXPECT_EQ(Read(U("file")), "x") << "the link's target stays";
    FolderItem file = Item(U("file"));
    EXPECT_TRUE(file.Delete());
    EXPECT_FALSE(file.Exists());
    FolderItem empty = Item(U("empty"));
    EXPECT_TRUE(empty.Delete());
    FolderItem full = Item(U("full"));
    // Delete does not go down into a folder; the child must survive the refusal.
    EXPECT_FALSE(full.Delete());
    EXPECT_EQ(full.LastErrorCode(), ENOTEMPTY);
    EXPECT_TRUE(Item(U("full/child")).Directory());
    EXPECT_FALSE(file.Delete());
    EXPECT_EQ(file.LastErrorCode(), ENOENT);
}

TEST_F(Changes, SetModificationKeepsNanoseconds) {
    MakeFile(U("a"), "");
    FolderItem item = Item(U("a"));
    // A time before 1970 is the awkward one: -1'500'000'000 ns has to be stored as -2 s plus
    // 500'000'000 ns, since the nanosecond part of a timespec cannot be negative. Zero is the
    // epoch itself and must count as a time like the others.
    for (int64_t ns : {1'700'000'000'123'456'789LL, -1'500'000'000LL, 0LL}) {
        ASSERT_TRUE(item.SetModificationNs(ns));
        EXPECT_EQ(item.ModificationTimeNs(), ns);
    }
    FolderItem absent = Item(U("none"));
    EXPECT_FALSE(absent.SetModificationNs(0));
    EXPECT_EQ(absent.LastErrorCode(), ENOENT);
}
}  // namespace
