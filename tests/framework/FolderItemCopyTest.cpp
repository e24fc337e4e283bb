#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include "ChangeSandbox.h"

namespace {
class Copies : public ChangeSandbox {
protected:
    struct stat StatOf(const QString& relative) const {
        struct stat st {};
        EXPECT_EQ(::lstat(PathOf(relative).constData(), &st), 0) << relative.toStdString();
        return st;
    }
    int64_t ModifiedNs(const QString& relative) const { return At(relative).ModificationTimeNs(); }
    void SetModified(const QString& relative, int64_t ns) { ASSERT_TRUE(At(relative).SetModificationNs(ns)); }

    // Plays a move onto another file system: renames of the items themselves fail with EXDEV,
    // while the copy's own rename from its temporary name goes through.
    void CrossDevice() {
        FolderItemSeam::SetRename([](const QByteArray& from, const QByteArray& to, unsigned flags) {
            return from.contains("/.tavra-") ? FolderItemSeam::RealRename(from, to, flags) : EXDEV;
        });
    }
    static QByteArray Pattern(int size) {
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i) bytes[i] = char((unsigned(i) * 7919u) >> 3);
        return bytes;
    }
};

TEST_F(Copies, MoveWithinTheFileSystem) {
    Write(U("a.jpg"), "a");
    Write(U("b.jpg"), "b");
    Write(U("dest/a.jpg"), "old");
    Folder(U("album/sub"));

    FolderItem a = At(U("a.jpg"));
    EXPECT_FALSE(a.MoveFileTo(At(U("dest"))));
    EXPECT_EQ(a.LastErrorCode(), EEXIST);
    EXPECT_EQ(Read(U("a.jpg")), "a");
    EXPECT_EQ(Read(U("dest/a.jpg")), "old");

    FolderItem b = At(U("b.jpg"));
    EXPECT_TRUE(b.MoveFileTo(At(U("dest"))));
    EXPECT_EQ(b, At(U("dest/b.jpg")));
    EXPECT_EQ(Read(U("dest/b.jpg")), "b");
    EXPECT_FALSE(At(U("b.jpg")).Exists());

    EXPECT_TRUE(a.MoveFileTo(At(U("dest/renamed.jpg")))) << "a destination that is no folder is the new path";
    EXPECT_EQ(Read(U("dest/renamed.jpg")), "a");

    FolderItem album = At(U("album"));
    EXPECT_FALSE(album.MoveFileTo(At(U("album/sub"))));
    EXPECT_EQ(album.LastErrorCode(), EINVAL) << "not into itself";
    EXPECT_FALSE(album.MoveFileTo(At(U("missing/x"))));
    EXPECT_EQ(album.LastErrorCode(), ENOENT);
    EXPECT_TRUE(album.MoveFileTo(At(U("dest"))));
    EXPECT_TRUE(At(U("dest/album/sub")).Directory());
    EXPECT_TRUE(album.MoveFileTo(At(U("dest")))) << "already there";
    EXPECT_EQ(album, At(U("dest/album")));
}

TEST_F(Copies, MoveAcrossDevicesCopiesThenRemovesTheSource) {
    const QByteArray big = Pattern(300'000);
    Write(U("src/photo.jpg"), big);
    Write(U("src/sub/deep.txt"), "deep");
    Link("..", U("src/sub/up"));
    Folder(U("src/empty"));
    Write(U("single.jpg"), "single");
    Folder(U("dest"));
    SetModified(U("src/photo.jpg"), 1'600'000'000'987'654'321LL);
    CrossDevice();

    FolderItem tree = At(U("src"));
    ASSERT_TRUE(tree.MoveFileTo(At(U("dest")))) << tree.LastErrorCode();
    EXPECT_EQ(tree, At(U("dest/src")));
    EXPECT_FALSE(At(U("src")).Exists());
    EXPECT_EQ(Read(U("dest/src/photo.jpg")), big);
    EXPECT_EQ(Read(U("dest/src/sub/deep.txt")), "deep");
    EXPECT_EQ(LinkTarget(U("dest/src/sub/up")), "..");
    EXPECT_TRUE(At(U("dest/src/empty")).Directory());
    EXPECT_EQ(ModifiedNs(U("dest/src/photo.jpg")), 1'600'000'000'987'654'321LL);

    FolderItem single = At(U("single.jpg"));
    ASSERT_TRUE(single.MoveFileTo(At(U("dest/moved.jpg"))));
    EXPECT_EQ(Read(U("dest/moved.jpg")), "single");
    EXPECT_FALSE(At(U("single.jpg")).Exists());
    EXPECT_TRUE(Leftovers(U("dest")).isEmpty()) << Leftovers(U("dest")).join(' ').toStdString();
}

TEST_F(Copies, MoveAcrossDevicesKeepsTheSourceWhenTheCopyFails) {
    Write(U("src/a.txt"), "a");
    Socket(U("src/socket"));
    Write(U("other/x.txt"), "x");
    Write(U("dest/other/x.txt"), "there");
    CrossDevice();

    FolderItem tree = At(U("src"));
    EXPECT_FALSE(tree.MoveFileTo(At(U("dest"))));
    EXPECT_EQ(tree.LastErrorCode(), EOPNOTSUPP) << "a socket cannot be copied";
    EXPECT_EQ(tree, At(U("src")));
    EXPECT_EQ(Read(U("src/a.txt")), "a");
    EXPECT_TRUE(At(U("src/socket")).Exists());
    EXPECT_FALSE(At(U("dest/src")).Exists());

    FolderItem other = At(U("other"));
    EXPECT_FALSE(other.MoveFileTo(At(U("dest"))));
    EXPECT_EQ(other.LastErrorCode(), EEXIST);
    EXPECT_EQ(Read(U("other/x.txt")), "x");
    EXPECT_EQ(Read(U("dest/other/x.txt")), "there");
    EXPECT_TRUE(Leftovers(U("dest")).isEmpty()) << Leftovers(U("dest")).join(' ').toStdString();
}

TEST_F(Copies, MoveAcrossDevicesKeepsTheCopyWhenTheSourceCannotGo) {
    Write(U("src/keep/stone.jpg"), "stone");
    Write(U("src/a.txt"), "a");
    Folder(U("dest"));
    // Something in the source that cannot be deleted: an immutable file (as root), else a
    // folder without write permission.
    const QByteArray stone = PathOf(U("src/keep/stone.jpg"));
    const int fd = ::open(stone.constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    bool immutable = false;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        int set = flags | FS_IMMUTABLE_FL;
        immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &set) == 0;
    }
    if (!immutable && ::geteuid() == 0) {
        ::close(fd);
        GTEST_SKIP() << "nothing here stops root from deleting";
    }
    if (!immutable) {
        ASSERT_EQ(::chmod(PathOf(U("src/keep")).constData(), 0555), 0);
    }
    CrossDevice();

    FolderItem tree = At(U("src"));
    const bool moved = tree.MoveFileTo(At(U("dest")));
    const int error = tree.LastErrorCode();
    if (immutable)
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    else
        ::chmod(PathOf(U("src/keep")).constData(), 0755);
    ::close(fd);

    EXPECT_FALSE(moved);
    EXPECT_TRUE(error == EPERM || error == EACCES) << error;
    EXPECT_EQ(tree, At(U("src"))) << "the item still names the source";
    EXPECT_EQ(Read(U("src/keep/stone.jpg")), "stone");
    EXPECT_EQ(Read(U("dest/src/keep/stone.jpg")), "stone") << "the whole copy stays";
    EXPECT_EQ(Read(U("dest/src/a.txt")), "a");
}

TEST_F(Copies, CopyKeepsTheTreeWithLinksTimesModesAndAttributes) {
    Write(U("src/a.txt"), "a");
    Write(U("src/sub/b.bin"), Pattern(100'000));
    Write(U("src/sub/ro/r.txt"), "r");
    Link("..", U("src/sub/loop"));
    Link(PathOf(U("src")).constData(), U("src/self"));
    ASSERT_EQ(::mkfifo(PathOf(U("src/fifo")).constData(), 0600), 0);
    Folder(U("dest"));
    ASSERT_EQ(::chmod(PathOf(U("src/a.txt")).constData(), 0640), 0);
    ASSERT_EQ(::chmod(PathOf(U("src/sub/ro")).constData(), 0555), 0);
    FolderItem a = At(U("src/a.txt"));
    const bool attributes = a.SetMacType(QStringLiteral("TEXT"));
    SetModified(U("src/a.txt"), 1'500'000'000'000'000'001LL);
    SetModified(U("src/sub"), 1'400'000'000'500'000'000LL);

    const FolderItem tree = At(U("src"));
    ASSERT_TRUE(tree.CopyFileTo(At(U("dest")))) << tree.LastErrorCode();
    EXPECT_EQ(tree, At(U("src")));
    EXPECT_EQ(tree.LastErrorCode(), 0);
    EXPECT_EQ(Read(U("dest/src/a.txt")), "a");
    EXPECT_EQ(Read(U("dest/src/sub/b.bin")), Pattern(100'000));
    EXPECT_EQ(Read(U("dest/src/sub/ro/r.txt")), "r");
    EXPECT_EQ(LinkTarget(U("dest/src/sub/loop")), "..") << "links are copied as links";
    EXPECT_EQ(LinkTarget(U("dest/src/self")), PathOf(U("src")));
    EXPECT_TRUE(S_ISFIFO(StatOf(U("dest/src/fifo")).st_mode));
    EXPECT_EQ(StatOf(U("dest/src/a.txt")).st_mode & 07777, 0640u);
    EXPECT_EQ(StatOf(U("dest/src/sub/ro")).st_mode & 07777, 0555u);
    EXPECT_EQ(ModifiedNs(U("dest/src/a.txt")), 1'500'000'000'000'000'001LL);
    EXPECT_EQ(ModifiedNs(U("dest/src/sub")), 1'400'000'000'500'000'000LL) << "a folder's time survives its children";
    if (attributes) {
        EXPECT_EQ(At(U("dest/src/a.txt")).MacType(), QStringLiteral("TEXT"));
    }
    EXPECT_TRUE(Leftovers(U("dest")).isEmpty()) << Leftovers(U("dest")).join(' ').toStdString();
    EXPECT_EQ(LinkTarget(U("src/sub/loop")), "..") << "the source is untouched";

    // A link on its own is copied as the link, not as the folder it points to.
    Folder(U("dest2"));
    ASSERT_TRUE(At(U("src/self")).CopyFileTo(At(U("dest2"))));
    EXPECT_TRUE(At(U("dest2/self")).IsAlias());
    // A destination that is no folder names the copy.
    ASSERT_TRUE(a.CopyFileTo(At(U("dest2/copy.txt"))));
    EXPECT_EQ(Read(U("dest2/copy.txt")), "a");
    EXPECT_EQ(Read(U("src/a.txt")), "a");
    ::chmod(PathOf(U("src/sub/ro")).constData(), 0755);
    ::chmod(PathOf(U("dest/src/sub/ro")).constData(), 0755);
}

TEST_F(Copies, CopyNeverReplacesAndLeavesNothingHalfDone) {
    Write(U("a.txt"), "mine");
    Write(U("dest/a.txt"), "theirs");
    Write(U("tree/x.txt"), "x");
    Socket(U("tree/socket"));
    Write(U("race.txt"), "race");

    const FolderItem a = At(U("a.txt"));
    EXPECT_FALSE(a.CopyFileTo(At(U("dest"))));
    EXPECT_EQ(a.LastErrorCode(), EEXIST);
    EXPECT_EQ(Read(U("dest/a.txt")), "theirs");
    EXPECT_FALSE(a.CopyFileTo(Root())) << "onto itself";
    EXPECT_EQ(a.LastErrorCode(), EEXIST);

    const FolderItem tree = At(U("tree"));
    Folder(U("tree/inner"));
    EXPECT_FALSE(tree.CopyFileTo(At(U("tree/inner"))));
    EXPECT_EQ(tree.LastErrorCode(), EINVAL) << "not into itself";
    EXPECT_FALSE(tree.CopyFileTo(At(U("dest"))));
    EXPECT_EQ(tree.LastErrorCode(), EOPNOTSUPP);
    EXPECT_FALSE(At(U("dest/tree")).Exists());

    // The target appears while the copy is being made.
    const QByteArray late = PathOf(U("dest/race.txt"));
    FolderItemSeam::SetRename([&](const QByteArray& from, const QByteArray& to, unsigned flags) {
        QFile f(QFile::decodeName(late));
        if (f.open(QIODevice::WriteOnly)) f.write("late");
        f.close();
        return FolderItemSeam::RealRename(from, to, flags);
    });
    const FolderItem race = At(U("race.txt"));
    EXPECT_FALSE(race.CopyFileTo(At(U("dest"))));
    EXPECT_EQ(race.LastErrorCode(), EEXIST);
    EXPECT_EQ(Read(U("dest/race.txt")), "late");
    EXPECT_TRUE(Leftovers(U("dest")).isEmpty()) << Leftovers(U("dest")).join(' ').toStdString();
    EXPECT_TRUE(Leftovers(U("tree/inner")).isEmpty());
}
}  // namespace
