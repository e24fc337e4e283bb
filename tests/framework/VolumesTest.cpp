/*
 * Checks which volumes are listed, which volume and trash an item belongs to, and which mounts
 * count as the user's or as removable. Most tests install fake volumes, from which Volumes,
 * SpecialFolder and FolderItem::Volume all answer, so they work on a boot volume and a card made
 * for the test. The last two set a null provider to read the system's real mounts instead, one of
 * them in a child process that mounts and unmounts a folder.
 */
#include "framework/Hook.h"
#include "framework/Volumes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/FakeVolumes.h"

namespace {
// Uses lstat, so a symbolic link is judged itself and not its target. The mask keeps the
// permission, set-id and sticky bits. An item that cannot be read gives 0, which cannot pass for
// 0700.
mode_t modeOf(const FolderItem& item) {
    struct stat st {};
    return ::lstat(item.NativePathBytes().constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(Volumes, FakeVolumesAnswerVolumesAndSpecialFolders) {
    ScopedFakeVolumes fake;
    ASSERT_TRUE(fake->IsValid());
    const std::vector<VolumeInfo> volumes = Volumes::List();
    // Stops the test on another size, since the lines below index both entries.
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_EQ(volumes[0].root, fake->BootVolume());
    EXPECT_EQ(volumes[1].name, QStringLiteral("CARD"));
    EXPECT_TRUE(volumes[1].removable);

    EXPECT_EQ(FolderItem::VolumeCount(), 2);
    EXPECT_EQ(FolderItem::Volume(0), fake->BootVolume());
    EXPECT_EQ(FolderItem::Volume(1), fake->SecondVolume());
    // An index past either end gives a null item.
    EXPECT_TRUE(FolderItem::Volume(2).IsNull());
    EXPECT_TRUE(FolderItem::Volume(-1).IsNull());
    // List had both entries, but VolumeCount counts the visible ones. The edit shows at the next
    // call, so the count is not kept from before.
    fake->EditVolumes()[1].visible = false;
    EXPECT_EQ(FolderItem::VolumeCount(), 1) << "system volumes are left out";

    const FolderItem home = fake->BootVolume().Child(QStringLiteral("home")).Child(QStringLiteral("user"));
    EXPECT_EQ(SpecialFolder::Home(), home);
    EXPECT_EQ(SpecialFolder::Desktop(), home.Child(QStringLiteral("Desktop")));
    EXPECT_EQ(SpecialFolder::Pictures(), home.Child(QStringLiteral("Pictures")));
    EXPECT_EQ(SpecialFolder::Documents(), home.Child(QStringLiteral("Documents")));
    EXPECT_EQ(SpecialFolder::Trash().NativePath(), home.NativePath() + QStringLiteral("/.local/share/Trash/files"));
    EXPECT_EQ(SpecialFolder::Temporary(), fake->BootVolume().Child(QStringLiteral("tmp")));
    EXPECT_TRUE(SpecialFolder::Desktop().Directory());
}

TEST(Volumes, VolumeOfTakesTheLongestMountPoint) {
    ScopedFakeVolumes fake;
    const FolderItem card = fake->SecondVolume();
    const FolderItem boot = fake->BootVolume();
    ASSERT_TRUE(QDir().mkpath(card.NativePath() + QStringLiteral("/DCIM/100")));
    // This folder lies beside the card's mount point, and its name begins with the same letters. A
    // bare prefix comparison would put it on the card.
    ASSERT_TRUE(QDir().mkpath(fake->Base().NativePath() + QStringLiteral("/cardboard")));
    const struct {
        FolderItem item;
        FolderItem volume;
        const char* what;
    } cases[] = {
        {card, card, "the mount point itself"},
        {card.Child(QStringLiteral("DCIM")).Child(QStringLiteral("100")), card, "a folder on it"},
        {card.Child(QStringLiteral("not yet")).Child(QStringLiteral("x.jpg")), card, "a path not made yet"},
        {SpecialFolder::Desktop(), boot, "the Desktop"},
        {fake->Base().Child(QStringLiteral("cardboard")), boot, "a name that only begins like the mount point"},
        {FolderItem(QStringLiteral("/")), boot, "outside every volume: the first"},
    };
    // The card's paths have to match the deeper mount point. A path under no mount point falls
    // back to the first volume, and one not made yet is placed by its name.
    for (const auto& c : cases) EXPECT_EQ(Volumes::VolumeOf(c.item).root, c.volume) << c.what;
}

TEST(Volumes, TrashForUsesTheHomeTrashOrMakesAPrivateOneOnTheVolume) {
    ScopedFakeVolumes fake;
    const FolderItem photo = fake->SecondVolume().Child(QStringLiteral("photo.jpg"));
    // The name ends in the user's number, such as .Trash-1000 for user 1000, so each user gets a
    // trash of their own on the volume.
    const FolderItem trash = fake->SecondVolume().Child(QStringLiteral(".Trash-%1").arg(::getuid()));

    // The second argument says whether a trash may be made. With false, the call gives a null item
    // and leaves the volume as it was.
    EXPECT_TRUE(Volumes::TrashFor(photo, false).IsNull()) << "not made when not asked to";
    EXPECT_TRUE(photo.TrashFolder().IsNull());
    EXPECT_FALSE(trash.Exists());
    ASSERT_EQ(Volumes::TrashFor(photo, true), trash);
    // TrashFor gives the trash itself, while TrashFolder gives the files folder inside it. That
    // one was null before the trash was made.
    EXPECT_EQ(photo.TrashFolder(), trash.Child(QStringLiteral("files")));
    EXPECT_EQ(modeOf(trash), mode_t(0700));
    EXPECT_TRUE(trash.Child(QStringLiteral("files")).Directory());
    EXPECT_TRUE(trash.Child(QStringLiteral("info")).Directory());
    EXPECT_EQ(Volumes::TrashFor(photo, false), trash) << "found again once made";

    const FolderItem homeTrash = fake->HomeTrash();
    // Pictures is on the volume that holds the home folder, so the home trash is used and no
    // .Trash folder is made for it.
    EXPECT_EQ(Volumes::TrashFor(SpecialFolder::Pictures().Child(QStringLiteral("a.jpg")), true), homeTrash);
    EXPECT_EQ(modeOf(homeTrash), mode_t(0700));
    EXPECT_TRUE(SpecialFolder::Trash().Directory());
    EXPECT_TRUE(Volumes::TrashFor(FolderItem(), true).IsNull());
}

TEST(Volumes, TrashForRefusesWhatIsNotAPrivateFolder) {
    ScopedFakeVolumes fake;
    const FolderItem photo = fake->SecondVolume().Child(QStringLiteral("photo.jpg"));
    const FolderItem trash = fake->SecondVolume().Child(QStringLiteral(".Trash-%1").arg(::getuid()));
    const FolderItem elsewhere = fake->Base().Child(QStringLiteral("elsewhere"));
    ASSERT_TRUE(FolderItem(elsewhere).CreateAsFolder());

    // The link leads to a real folder, so a check that followed links would accept it.
    ASSERT_EQ(::symlink(elsewhere.NativePathBytes().constData(), trash.NativePathBytes().constData()), 0);
    EXPECT_TRUE(Volumes::TrashFor(photo, true).IsNull()) << "a link is never taken as a trash";
    // The refusal has to come before the subfolders are made, or files would appear in the link's
    // target.
    EXPECT_FALSE(elsewhere.Child(QStringLiteral("files")).Exists());

    // unlink takes away the link and leaves its target, which frees the name for a real folder.
    ASSERT_EQ(::unlink(trash.NativePathBytes().constData()), 0);
    ASSERT_EQ(::mkdir(trash.NativePathBytes().constData(), 0777), 0);
    // mkdir's mode is cut by the umask, for instance to 0755 under 022. chmod is not, so the
    // folder is open to others under any umask.
    ASSERT_EQ(::chmod(trash.NativePathBytes().constData(), 0777), 0);
    EXPECT_TRUE(Volumes::TrashFor(photo, true).IsNull()) << "a trash others may enter";
}

// Kept by a trash: what lies in the files and info folders of the home trash or of a volume's own
// trash; those folders themselves, and names that only look alike, are not.
TEST(Volumes, IsInTrashByThePathAlone) {
    ScopedFakeVolumes fake;
    const QString home = fake->HomeTrash().NativePath();
    const QString card = fake->SecondVolume().NativePath();
    const QString uid = QString::number(::getuid());
    // The paths are not created, so the answer has to come from their text. Whole names must
    // match: for user 1000, .Trash-10000 is a different trash, and so is a home trash with an x
    // added. The shared form .Trash/1000 counts as well as .Trash-1000.
    const struct {
        QString path;
        bool inside;
    } cases[] = {
        {home + QStringLiteral("/files/café.jpg"), true},
        {home + QStringLiteral("/files/folder/deep.txt"), true},
        {home + QStringLiteral("/info/café.jpg.trashinfo"), true},
        {home + QStringLiteral("/files"), false},
        {home + QStringLiteral("/info"), false},
        {home, false},
        {home + QStringLiteral("x/files/a.jpg"), false},
        {card + QStringLiteral("/.Trash-") + uid + QStringLiteral("/files/a.jpg"), true},
        {card + QStringLiteral("/.Trash-") + uid, false},
        {card + QStringLiteral("/.Trash-") + uid + QStringLiteral("/files"), false},
        {card + QStringLiteral("/.Trash-") + uid + QStringLiteral("/info/a.jpg.trashinfo"), true},
        {card + QStringLiteral("/.Trash-") + uid + QStringLiteral("0/files/a.jpg"), false},
        {card + QStringLiteral("/.Trash/") + uid + QStringLiteral("/files/a.jpg"), true},
        {card + QStringLiteral("/Trash/files/a.jpg"), false},
        {fake->Home().NativePath() + QStringLiteral("/Pictures/a.jpg"), false},
    };
    for (const auto& c : cases) {
        const FolderItem item(c.path);
        EXPECT_EQ(Volumes::IsInTrash(item), c.inside) << c.path.toStdString();
        // The second form is handed the home trash by the caller and has to agree with the first
        // on every path, including those on the card.
        EXPECT_EQ(Volumes::IsInTrash(item, fake->HomeTrash()), c.inside) << c.path.toStdString();
    }
    EXPECT_FALSE(Volumes::IsInTrash(FolderItem()));
}

TEST(Volumes, MountRules) {
    // Neither the type nor the path decides alone: overlay counts at / but not below
    // /var/lib/docker, and vfat counts on a card but not at /boot/efi. Removable goes by the path,
    // so ext4 at /mnt/data is removable, while /mediafiles is not, as it merely begins like
    // /media.
    const struct {
        const char* mount;
        const char* type;
        bool user, removable;
    } cases[] = {
        {"/", "ext4", true, false},
        {"/", "overlay", true, false},
        {"/home", "ext4", true, false},
        {"/proc", "proc", false, false},
        {"/sys/fs/cgroup", "cgroup2", false, false},
        {"/dev/shm", "tmpfs", false, false},
        {"/run/user/1000", "tmpfs", false, false},
        {"/boot/efi", "vfat", false, false},
        {"/var/lib/docker/overlay2/x/merged", "overlay", false, false},
        {"/media/user/CARD", "vfat", true, true},
        {"/run/media/user/DISK", "exfat", true, true},
        {"/mnt/data", "ext4", true, true},
        {"/mediafiles", "ext4", true, false},
    };
    for (const auto& c : cases) {
        const QString mount = QString::fromLatin1(c.mount);
        EXPECT_EQ(Volumes::IsUserVolume(mount, c.type), c.user) << c.mount << " " << c.type;
        EXPECT_EQ(Volumes::IsRemovableMount(mount), c.removable) << c.mount;
    }
}

TEST(Volumes, TheRealProviderPutsTheRootFirst) {
    // A null provider stands for the real mount table.
    ScopedHook<&Volumes::SetProvider> scoped(nullptr);
    const std::vector<VolumeInfo> volumes = Volumes::List();
    ASSERT_FALSE(volumes.empty());
    EXPECT_EQ(volumes[0].root, FolderItem(QStringLiteral("/")));
    EXPECT_TRUE(volumes[0].visible);
    EXPECT_EQ(FolderItem::Volume(0), FolderItem(QStringLiteral("/")));
    // Starts at 2 because the root at index 0 is outside the order, so the first pair compared is
    // 1 and 2. The comparison is by bytes and strict, so the same mount point listed twice would
    // fail too. With one or two volumes the loop does not run.
    for (size_t i = 2; i < volumes.size(); ++i)
        EXPECT_LT(volumes[i - 1].root.NativePathBytes(), volumes[i].root.NativePathBytes());
    EXPECT_EQ(Volumes::VolumeOf(FolderItem(QStringLiteral("/"))).root, FolderItem(QStringLiteral("/")));
    EXPECT_FALSE(SpecialFolder::Home().IsNull());
    EXPECT_FALSE(SpecialFolder::Temporary().IsNull());
}
// The real list follows the mount table: a folder mounted or unmounted after a reading shows in the
// next one. In a child process with a mount table of its own, so nothing outside sees the mount;
// skipped where the system allows no such table.
TEST(Volumes, TheRealListFollowsMountsAndUnmounts) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray point = QFile::encodeName(folder.path());
    // The folder is made before the fork, so both processes know its path.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on each path, so it does not run the test framework's end or
    // remove the folder that the parent still owns. Its mounts are made private because a new
    // table can still pass changes on to the one it was copied from.
    if (child == 0) {
        // 2: no mount table of its own here; 3: a list was wrong.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(2);
        Volumes::SetProvider(nullptr);
        const FolderItem mounted(folder.path());
        // Calls List afresh each time, so every use below compares a new reading with the mounts
        // of that moment.
        auto listed = [&] {
            for (const VolumeInfo& volume : Volumes::List())
                if (volume.root == mounted) return true;
            return false;
        };
        if (listed()) ::_exit(3);
        if (listed()) ::_exit(3);  // read again from what the first reading kept
        // A refused mount ends with 2, like a refused table, since it says nothing about the list.
        if (::mount("tavra-test", point.constData(), "tmpfs", 0, "size=64k") != 0) ::_exit(2);
        if (!listed()) ::_exit(3);
        // The order matters: umount runs first, and then the folder must be gone from the next
        // reading.
        if (::umount(point.constData()) != 0 || listed()) ::_exit(3);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this has to hold before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    // The skip is decided here because the child can report only through its exit code.
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no private mount table here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
}  // namespace
