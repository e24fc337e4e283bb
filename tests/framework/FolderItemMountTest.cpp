// Moves across file systems that fail leave both sides as they were, and no removal of a tree
// crosses into another mount below it. Mounts are made in a child's own mount namespace
// (ForkedCheck.h), so nothing stays mounted whatever happens.
#include <QTemporaryDir>

#include <sys/stat.h>

#include "ChangeSandbox.h"
#include "framework/Hook.h"
#include "framework/MountGuard.h"
#include "support/ForkedCheck.h"

namespace {
class MountsAndDevices : public ChangeSandbox {
protected:
    // Plays a move onto another file system: renames of the items themselves fail with EXDEV,
    // while the copy's own rename from its temporary name goes through.
    static void CrossDevice() {
        FolderItemSeam::SetRename([](const QByteArray& from, const QByteArray& to, unsigned flags) {
            return from.contains("/.tavra-") ? FolderItemSeam::RealRename(from, to, flags) : EXDEV;
        });
    }
    // Whatever a test installs goes when it ends.
    ScopedHook<&FolderItemSeam::SetRemove> m_remove;
    std::string P(const char* relative) const { return PathBytes(U(relative)).toStdString(); }
};

struct MountCase {
    const char* title;
    bool bind;  // a bind mount of the sandbox's own file system, else a tmpfs
};
const MountCase kMounts[] = {{"bind mount of the same file system", true}, {"tmpfs", false}};

// In a child with the mount: "outside/keep.txt" is behind "src/mnt" (bind), or a file is made in
// the tmpfs there.
ChildSetup mountAt(const std::string& outside, const std::string& at, bool bind) {
    return [=] {
        std::string reason = PrivateMounts();
        if (reason.empty()) reason = MountInChild(bind ? outside : std::string(), at);
        if (reason.empty() && !bind) {
            QFile f(QString::fromStdString(at + "/keep.txt"));
            if (!f.open(QIODevice::WriteOnly) || f.write("keep") != 4) reason = "cannot write into the tmpfs";
        }
        return reason;
    };
}

TEST_F(MountsAndDevices, FindMountSeesOtherFileSystemsAndBindMounts) {
    for (const MountCase& c : kMounts) {
        SCOPED_TRACE(c.title);
        MakeFile(U("outside/keep.txt"), "keep");
        MakeFile(U("tree/a.txt"), "a");
        MakeFolder(U("tree/deep/mnt"));
        const QByteArray tree = PathBytes(U("tree"));
        const QByteArray at = PathBytes(U("tree/deep/mnt"));
        EXPECT_TRUE(MountGuard::FindMount(tree).isEmpty()) << "no mount yet";
        const ForkedReport report = RunForked(mountAt(P("outside"), at.toStdString(), c.bind), [&](ChildChecks& check) {
            check.Expect(MountGuard::FindMount(tree) == at, "the mount below the tree is found");
            check.Expect(MountGuard::FindMount(at) == at, "a mount's root is a mount itself");
            check.Expect(MountGuard::FindMount(PathBytes(U("tree/a.txt"))).isEmpty(), "a file holds no mount");
        });
        if (report.skipped) GTEST_SKIP() << report.text;
        EXPECT_TRUE(report.text.empty()) << report.text;
    }
}

TEST_F(MountsAndDevices, MoveAcrossDevicesRefusesASourceHoldingAMount) {
    for (const MountCase& c : kMounts) {
        SCOPED_TRACE(c.title);
        MakeFile(U("outside/keep.txt"), "keep");
        MakeFile(U("src/a.txt"), "a");
        MakeFolder(U("src/mnt"));
        MakeFolder(U("dest"));
        const ForkedReport report = RunForked(mountAt(P("outside"), P("src/mnt"), c.bind), [&](ChildChecks& check) {
            CrossDevice();
            FolderItem tree = Item(U("src"));
            check.Expect(!tree.MoveFileTo(Item(U("dest"))), "the move is refused");
            check.ExpectEq(tree.LastErrorCode(), EBUSY, "error");
            check.Expect(tree == Item(U("src")), "the item still names the source");
            check.Expect(Read(U("src/mnt/keep.txt")) == "keep", "what is behind the mount stays");
            check.Expect(Read(U("src/a.txt")) == "a", "the source stays whole");
            check.Expect(!Item(U("dest/src")).Exists(), "nothing was copied");
        });
        if (report.skipped) GTEST_SKIP() << report.text;
        EXPECT_TRUE(report.text.empty()) << report.text;
        EXPECT_EQ(Read(U("outside/keep.txt")), "keep");
        EXPECT_TRUE(Leftovers(U("dest")).isEmpty());
    }
}

// The source's removal fails midway (the tree changed after the check): what went is put back
// from the copy, with the folders' times, and the copy goes.
TEST_F(MountsAndDevices, FailedMoveAcrossDevicesPutsBackTheSourceAndRemovesTheCopy) {
    MakeFile(U("src/a.txt"), "a");
    MakeFile(U("src/sub/b.txt"), "b");
    MakeFile(U("src/sub/c.txt"), "c");
    MakeFile(U("src/sub/deeper/d.txt"), "d");
    MakeFile(U("src/z.txt"), "z");
    MakeFolder(U("dest"));
    ASSERT_TRUE(Item(U("src/sub")).SetModificationNs(1'400'000'000'500'000'000LL));
    ASSERT_TRUE(Item(U("src")).SetModificationNs(1'300'000'000'000'000'007LL));
    for (const int failAt : {1, 3, 6}) {
        SCOPED_TRACE(failAt);
        CrossDevice();
        int removals = 0;
        FolderItemSeam::SetRemove([&](const QByteArray& path, bool folder) {
            // Only the source's removal is made to fail, at its failAt-th item.
            if (path.contains("/src") && !path.contains("/dest/") && ++removals == failAt) return EIO;
            return FolderItemSeam::RealRemove(path, folder);
        });
        FolderItem tree = Item(U("src"));
        EXPECT_FALSE(tree.MoveFileTo(Item(U("dest"))));
        EXPECT_EQ(tree.LastErrorCode(), EIO);
        FolderItemSeam::SetRemove({});
        FolderItemSeam::SetRename({});
        EXPECT_EQ(tree, Item(U("src")));
        EXPECT_GE(removals, failAt);
        for (const char* file : {"src/a.txt", "src/sub/b.txt", "src/sub/c.txt", "src/sub/deeper/d.txt", "src/z.txt"}) {
            const QString name = U(file);
            EXPECT_EQ(Read(name), name.mid(name.lastIndexOf('/') + 1).left(1).toUtf8()) << file;
        }
        EXPECT_EQ(Item(U("src/sub")).ModificationTimeNs(), 1'400'000'000'500'000'000LL);
        EXPECT_EQ(Item(U("src")).ModificationTimeNs(), 1'300'000'000'000'000'007LL);
        EXPECT_FALSE(Item(U("dest/src")).Exists()) << "the copy is removed";
        EXPECT_TRUE(Item(U("dest")).Children().empty());
    }
}

// The same on two real file systems: the sandbox and /dev/shm (a tmpfs on most machines).
TEST_F(MountsAndDevices, MoveBetweenRealDevicesPutsBackOnFailureAndMovesOtherwise) {
    QTemporaryDir other(QStringLiteral("/dev/shm/tavra-test-XXXXXX"));
    struct stat here {}, there {};
    if (!other.isValid() || ::stat(PathBytes(QString()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    MakeFile(U("src/a.txt"), "a");
    MakeFile(U("src/sub/b.txt"), "b");
    const FolderItem dest(other.path());
    int removals = 0;
    FolderItemSeam::SetRemove([&](const QByteArray& path, bool folder) {
        if (++removals == 2) return EIO;
        return FolderItemSeam::RealRemove(path, folder);
    });
    FolderItem tree = Item(U("src"));
    EXPECT_FALSE(tree.MoveFileTo(dest));
    EXPECT_EQ(tree.LastErrorCode(), EIO);
    EXPECT_EQ(Read(U("src/a.txt")), "a");
    EXPECT_EQ(Read(U("src/sub/b.txt")), "b");
    EXPECT_TRUE(dest.Children().empty());

    FolderItemSeam::SetRemove({});
    ASSERT_TRUE(tree.MoveFileTo(dest)) << tree.LastErrorCode();
    EXPECT_EQ(tree, dest.Child(U("src")));
    EXPECT_FALSE(Item(U("src")).Exists());
    EXPECT_TRUE(dest.Child(U("src")).Child(U("sub")).Child(U("b.txt")).Exists());
}
}  // namespace
