/*
 * Covers MoveFileTo and CopyFileTo, for single files and for whole trees. The fixture can make
 * renames fail with EXDEV, which forces a move to copy first and delete afterwards without a
 * second file system. The tests hold both operations to the same promises: an existing target is
 * never replaced, a failure leaves the source whole and no partial target, and the item names the
 * new place only after a successful move. Attributes, links, times and modes are compared between
 * source and copy.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include "ChangeSandbox.h"

namespace {
class Copies : public ChangeSandbox {
protected:
    // Uses lstat, so a link is described itself and not what it points to. When the call fails the
    // check is recorded and a zeroed struct comes back.
    struct stat StatOf(const QString& relative) const {
        struct stat st {};
        EXPECT_EQ(::lstat(PathBytes(relative).constData(), &st), 0) << relative.toStdString();
        return st;
    }
    int64_t ModifiedNs(const QString& relative) const { return Item(relative).ModificationTimeNs(); }
    // ASSERT_TRUE leaves only this helper when it fails; the calling test is marked as failed but
    // runs on.
    void SetModified(const QString& relative, int64_t ns) { ASSERT_TRUE(Item(relative).SetModificationNs(ns)); }

    // Plays a move onto another file system: renames of the items themselves fail with EXDEV,
    // while the copy's own rename from its temporary name goes through.
    void CrossDevice() {
        // The seam returns an errno value, with 0 for success. Only the source path is looked at,
        // because the temporary name is the source of the copy's last rename.
        FolderItemSeam::SetRename([](const QByteArray& from, const QByteArray& to, unsigned flags) {
            return from.contains("/.tavra-") ? FolderItemSeam::RealRename(from, to, flags) : EXDEV;
        });
    }
    static QByteArray Pattern(int size) {
        QByteArray bytes(size, '\0');
        // Neighbouring bytes always differ: the first three are 0, 221 and 187 (7919 >> 3 = 989,
        // and 989 mod 256 = 221). The product is unsigned because at 300'000 bytes it passes the
        // largest signed int.
        for (int i = 0; i < size; ++i) bytes[i] = char((unsigned(i) * 7919u) >> 3);
        return bytes;
    }
};

TEST_F(Copies, MoveWithinTheFileSystem) {
    MakeFile(U("a.jpg"), "a");
    MakeFile(U("b.jpg"), "b");
    MakeFile(U("dest/a.jpg"), "old");
    MakeFolder(U("album/sub"));

    FolderItem a = Item(U("a.jpg"));
    // A destination that is an existing folder means a place inside it, here dest/a.jpg, and that
    // name is taken.
    EXPECT_FALSE(a.MoveFileTo(Item(U("dest"))));
    EXPECT_EQ(a.LastErrorCode(), EEXIST);
    EXPECT_EQ(Read(U("a.jpg")), "a");
    EXPECT_EQ(Read(U("dest/a.jpg")), "old");

    FolderItem b = Item(U("b.jpg"));
    EXPECT_TRUE(b.MoveFileTo(Item(U("dest"))));
    EXPECT_EQ(b, Item(U("dest/b.jpg")));
    EXPECT_EQ(Read(U("dest/b.jpg")), "b");
    EXPECT_FALSE(Item(U("b.jpg")).Exists());

    // Works on the item whose first move was refused, which therefore must still name the old
    // path.
    EXPECT_TRUE(a.MoveFileTo(Item(U("dest/renamed.jpg")))) << "a destination that is no folder is the new path";
    EXPECT_EQ(Read(U("dest/renamed.jpg")), "a");

    FolderItem album = Item(U("album"));
    EXPECT_FALSE(album.MoveFileTo(Item(U("album/sub"))));
    EXPECT_EQ(album.LastErrorCode(), EINVAL) << "not into itself";
    // The parent folder must exist already; a move does not create it.
    EXPECT_FALSE(album.MoveFileTo(Item(U("missing/x"))));
    EXPECT_EQ(album.LastErrorCode(), ENOENT);
    EXPECT_TRUE(album.MoveFileTo(Item(U("dest"))));
    EXPECT_TRUE(Item(U("dest/album/sub")).Directory());
    // Here the target works out as the item's own path. For a move that counts as done, whereas
    // CopyFileTo onto itself is an EEXIST error.
    EXPECT_TRUE(album.MoveFileTo(Item(U("dest")))) << "already there";
    EXPECT_EQ(album, Item(U("dest/album")));
}

TEST_F(Copies, MoveAcrossDevicesCopiesThenRemovesTheSource) {
    const QByteArray big = Pattern(300'000);
    MakeFile(U("src/photo.jpg"), big);
    MakeFile(U("src/sub/deep.txt"), "deep");
    // Points back up to src, so a copy that followed links would go round in circles; the link's
    // text has to be carried over instead.
    MakeLink(U("src/sub/up"), QString::fromUtf8(".."));
    MakeFolder(U("src/empty"));
    MakeFile(U("single.jpg"), "single");
    MakeFolder(U("dest"));
    // Set after the content is written, since writing would move the time again. The odd
    // nanoseconds show whether the copy keeps full precision.
    SetModified(U("src/photo.jpg"), 1'600'000'000'987'654'321LL);
    CrossDevice();

    FolderItem tree = Item(U("src"));
    ASSERT_TRUE(tree.MoveFileTo(Item(U("dest")))) << tree.LastErrorCode();
    EXPECT_EQ(tree, Item(U("dest/src")));
    EXPECT_FALSE(Item(U("src")).Exists());
    EXPECT_EQ(Read(U("dest/src/photo.jpg")), big);
    EXPECT_EQ(Read(U("dest/src/sub/deep.txt")), "deep");
    EXPECT_EQ(LinkTarget(U("dest/src/sub/up")), "..");
    EXPECT_TRUE(Item(U("dest/src/empty")).Directory());
    EXPECT_EQ(ModifiedNs(U("dest/src/photo.jpg")), 1'600'000'000'987'654'321LL);

    FolderItem single = Item(U("single.jpg"));
    ASSERT_TRUE(single.MoveFileTo(Item(U("dest/moved.jpg"))));
    EXPECT_EQ(Read(U("dest/moved.jpg")), "single");
    EXPECT_FALSE(Item(U("single.jpg")).Exists());
    EXPECT_TRUE(Leftovers(U("dest")).isEmpty()) << Leftovers(U("dest")).join(' ').toStdString();
}

TEST_F(Copies, MoveAcrossDevicesKeepsTheSourceWhenTheCopyFails) {
    // An ordinary file stands beside the socket, so the tree is partly copyable and anything made
    // before the failure has to be taken away again.
    MakeFile(U("src/a.txt"), "a");
    MakeSocket(U("src/socket"));
    MakeFile(U("other/x.txt"), "x");
    MakeFile(U("dest/other/x.txt"), "there");
    CrossDevice();

    FolderItem tree = Item(U("src"));
    EXPECT_FALSE(tree.MoveFileTo(Item(U("dest"))));
    EXPECT_EQ(tree.LastErrorCode(), EOPNOTSUPP) << "a socket cannot be copied";
    EXPECT_EQ(tree, Item(U("src")));
    EXPECT_EQ(Read(U("src/a.txt")), "a");
    EXPECT_TRUE(Item(U("src/socket")).Exists());
    EXPECT_FALSE(Item(U("dest/src")).Exists());

    // Both folders are called other: an existing folder at the target is a clash, and the two are
    // not merged even though the refusal concerns only the name.
    FolderItem other = Item(U("other"));
    EXPECT_FALSE(other.MoveFileTo(Item(U("dest"))));
    EXPECT_EQ(other.LastErrorCode(), EEXIST);
    EXPECT_EQ(Read(U("other/x.txt")), "x");
    EXPECT_EQ(Read(U("dest/other/x.txt")), "there");
    EXPECT_TRUE(Leftovers(U("dest")).isEmpty()) << Leftovers(U("dest")).join(' ').toStdString();
}

// A source that could not be deleted after its copy is found out before anything is copied: both
// sides stay as they were (the copy used to stay beside a half-deleted source).
TEST_F(Copies, MoveAcrossDevicesLeavesBothSidesWhenTheSourceCannotGo) {
    // The obstacle sits one level down, so looking at the top folder alone would not find it.
    MakeFile(U("src/keep/stone.jpg"), "stone");
    MakeFile(U("src/a.txt"), "a");
    MakeFolder(U("dest"));
    // Something in the source that cannot be deleted: an immutable file (as root), else a
    // folder without write permission.
    const QByteArray stone = PathBytes(U("src/keep/stone.jpg"));
    // Opened before the obstacle is set up and kept open past the move, so the same descriptor can
    // put the file's flags back.
    const int fd = ::open(stone.constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    bool immutable = false;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
        // The changed value goes into its own variable; flags keeps the original for the restoring
        // call after the move.
        int set = flags | FS_IMMUTABLE_FL;
        immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &set) == 0;
    }
    // Permission bits do not hold root back, so for root only the immutable flag can serve as the
    // obstacle, and without it the test has nothing to show.
    if (!immutable && ::geteuid() == 0) {
        ::close(fd);
        GTEST_SKIP() << "nothing here stops root from deleting";
    }
    if (!immutable) {
        // Deleting a file needs write permission on its folder, not on the file itself, hence the
        // mode is taken from keep.
        ASSERT_EQ(::chmod(PathBytes(U("src/keep")).constData(), 0555), 0);
    }
    CrossDevice();

    FolderItem tree = Item(U("src"));
    // Result and error are stored first and checked only after flag or mode is restored. A check
    // that ended the test earlier would leave behind a file that cannot be deleted.
    const bool moved = tree.MoveFileTo(Item(U("dest")));
    const int error = tree.LastErrorCode();
    if (immutable)
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    else
        ::chmod(PathBytes(U("src/keep")).constData(), 0755);
    ::close(fd);

    EXPECT_FALSE(moved);
    // The immutable flag gives EPERM, the folder without write permission EACCES.
    EXPECT_TRUE(error == EPERM || error == EACCES) << error;
    EXPECT_EQ(tree, Item(U("src"))) << "the item still names the source";
    EXPECT_EQ(Read(U("src/keep/stone.jpg")), "stone");
    EXPECT_EQ(Read(U("src/a.txt")), "a") << "nothing of the source went";
    EXPECT_FALSE(Item(U("dest/src")).Exists()) << "nothing was copied";
    EXPECT_TRUE(Leftovers(U("dest")).isEmpty()) << Leftovers(U("dest")).join(' ').toStdString();
}

TEST_F(Copies, CopyKeepsTheTreeWithLinksTimesModesAndAttributes) {
    MakeFile(U("src/a.txt"), "a");
    MakeFile(U("src/sub/b.bin"), Pattern(100'000));
    MakeFile(U("src/sub/ro/r.txt"), "r");
    MakeLink(U("src/sub/loop"), QString::fromUtf8(".."));
    // An absolute link to the tree's own root. Followed, it would make the copy endless; copied,
    // it must still name the source folder and not the new one.
    MakeLink(U("src/self"), QString::fromUtf8(PathBytes(U("src")).constData()));
    // Opening a FIFO for reading normally waits for a writer, so it has to be created anew at the
    // target, not read like a file.
    ASSERT_EQ(::mkfifo(PathBytes(U("src/fifo")).constData(), 0600), 0);
    MakeFolder(U("dest"));
    ASSERT_EQ(::chmod(PathBytes(U("src/a.txt")).constData(), 0640), 0);
    // Done only after r.txt exists, as an ordinary user could not create it later. The copy faces
    // the same order: it must fill the folder before giving it this mode.
    ASSERT_EQ(::chmod(PathBytes(U("src/sub/ro")).constData(), 0555), 0);
    FolderItem a = Item(U("src/a.txt"));
    // Storing the type may fail on this file system; the result decides whether the copy's type is
    // checked further down.
    const bool attributes = a.SetMacType(QStringLiteral("TEXT"));
    SetModified(U("src/a.txt"), 1'500'000'000'000'000'001LL);
    // Comes after the last entry made in src/sub, because adding an entry changes a folder's
    // modification time.
    SetModified(U("src/sub"), 1'400'000'000'500'000'000LL);

    const FolderItem tree = Item(U("src"));
    ASSERT_TRUE(tree.CopyFileTo(Item(U("dest")))) << tree.LastErrorCode();
    // Unlike a move, a copy leaves the item naming the source.
    EXPECT_EQ(tree, Item(U("src")));
    EXPECT_EQ(tree.LastErrorCode(), 0);
    EXPECT_EQ(Read(U("dest/src/a.txt")), "a");
    EXPECT_EQ(Read(U("dest/src/sub/b.bin")), Pattern(100'000));
    EXPECT_EQ(Read(U("dest/src/sub/ro/r.txt")), "r");
    EXPECT_EQ(LinkTarget(U("dest/src/sub/loop")), "..") << "links are copied as links";
    EXPECT_EQ(LinkTarget(U("dest/src/self")), PathBytes(U("src")));
    EXPECT_TRUE(S_ISFIFO(StatOf(U("dest/src/fifo")).st_mode));
    // The mask drops the file type bits, leaving the permissions with the setuid, setgid and
    // sticky bits.
    EXPECT_EQ(StatOf(U("dest/src/a.txt")).st_mode & 07777, 0640u);
    EXPECT_EQ(StatOf(U("dest/src/sub/ro")).st_mode & 07777, 0555u);
    EXPECT_EQ(ModifiedNs(U("dest/src/a.txt")), 1'500'000'000'000'000'001LL);
    EXPECT_EQ(ModifiedNs(U("dest/src/sub")), 1'400'000'000'500'000'000LL) << "a folder's time survives its children";
    if (attributes) {
        EXPECT_EQ(Item(U("dest/src/a.txt")).MacType(), QStringLiteral("TEXT"));
    }
    EXPECT_TRUE(Leftovers(U("dest")).isEmpty()) << Leftovers(U("dest")).join(' ').toStdString();
    EXPECT_EQ(LinkTarget(U("src/sub/loop")), "..") << "the source is untouched";

    // A link on its own is copied as the link, not as the folder it points to.
    MakeFolder(U("dest2"));
    ASSERT_TRUE(Item(U("src/self")).CopyFileTo(Item(U("dest2"))));
    EXPECT_TRUE(Item(U("dest2/self")).IsAlias());
    // A destination that is no folder names the copy.
    ASSERT_TRUE(a.CopyFileTo(Item(U("dest2/copy.txt"))));
    EXPECT_EQ(Read(U("dest2/copy.txt")), "a");
    EXPECT_EQ(Read(U("src/a.txt")), "a");
    ::chmod(PathBytes(U("src/sub/ro")).constData(), 0755);
    ::chmod(PathBytes(U("dest/src/sub/ro")).constData(), 0755);
}

TEST_F(Copies, CopyNeverReplacesAndLeavesNothingHalfDone) {
    MakeFile(U("a.txt"), "mine");
    MakeFile(U("dest/a.txt"), "theirs");
    MakeFile(U("tree/x.txt"), "x");
    // Makes the copy of the tree fail with EOPNOTSUPP, whatever else in it could be copied.
    MakeSocket(U("tree/socket"));
    MakeFile(U("race.txt"), "race");

    const FolderItem a = Item(U("a.txt"));
    EXPECT_FALSE(a.CopyFileTo(Item(U("dest"))));
    EXPECT_EQ(a.LastErrorCode(), EEXIST);
    EXPECT_EQ(Read(U("dest/a.txt")), "theirs");
    // Root is the folder a.txt already lies in, so the target is the source file itself; it must
    // be refused before anything is written.
    EXPECT_FALSE(a.CopyFileTo(Root())) << "onto itself";
    EXPECT_EQ(a.LastErrorCode(), EEXIST);

    const FolderItem tree = Item(U("tree"));
    MakeFolder(U("tree/inner"));
    EXPECT_FALSE(tree.CopyFileTo(Item(U("tree/inner"))));
    EXPECT_EQ(tree.LastErrorCode(), EINVAL) << "not into itself";
    EXPECT_FALSE(tree.CopyFileTo(Item(U("dest"))));
    EXPECT_EQ(tree.LastErrorCode(), EOPNOTSUPP);
    EXPECT_FALSE(Item(U("dest/tree")).Exists());

    // The target appears while the copy is being made.
    const QByteArray late = PathBytes(U("dest/race.txt"));
    // Creates the target just before the finished copy is renamed into place, when any earlier
    // look has found the name free. Only the no-replace flag of that last rename can still protect
    // the file.
    FolderItemSeam::SetRename([&](const QByteArray& from, const QByteArray& to, unsigned flags) {
        QFile f(QFile::decodeName(late));
        if (f.open(QIODevice::WriteOnly)) f.write("late");
        f.close();
        return FolderItemSeam::RealRename(from, to, flags);
    });
    const FolderItem race = Item(U("race.txt"));
    EXPECT_FALSE(race.CopyFileTo(Item(U("dest"))));
    EXPECT_EQ(race.LastErrorCode(), EEXIST);
    EXPECT_EQ(Read(U("dest/race.txt")), "late");
    // The copy that lost the race must be removed under its temporary name too.
    EXPECT_TRUE(Leftovers(U("dest")).isEmpty()) << Leftovers(U("dest")).join(' ').toStdString();
    EXPECT_TRUE(Leftovers(U("tree/inner")).isEmpty());
}
}  // namespace
