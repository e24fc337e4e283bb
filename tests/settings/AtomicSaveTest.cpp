// The one atomic save: full disks (a file-size limit, a small tmpfs where one can be mounted),
// links followed to their file on both sides, the temporary files of killed saves, permissions.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PrefsTestSupport.h"
#include "foundation/AtomicSave.h"
#include "settings/SettingsFile.h"
#include "support/Sandbox.h"

namespace {

enum class FullWay { FileSizeLimit, SmallTmpfs };

// A folder whose disk can be made full: by a limit on the size of the files this process writes
// (writes past it fail with EFBIG, a short write from the kernel), or by a 64 KiB tmpfs mounted
// there and filled up (ENOSPC), where the test may mount one.
class FullDisk {
public:
    FullDisk(FullWay way, const QString& folder) : m_way(way), m_folder(QFile::encodeName(folder)) {
        QDir().mkpath(folder);
        if (way == FullWay::SmallTmpfs)
            m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64k,mode=0755") == 0;
    }
    ~FullDisk() {
        Free();
        if (m_mounted) {
            EXPECT_EQ(::umount2(m_folder.constData(), MNT_DETACH), 0) << std::strerror(errno);
        }
    }
    bool Ready() const { return m_way == FullWay::FileSizeLimit || m_mounted; }

    void MakeFull() {
        if (m_way == FullWay::FileSizeLimit) {
            m_limit = std::make_unique<PrefsTest::FileSizeLimit>(100);
            return;
        }
        const QByteArray filler = m_folder + "/filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray chunk(4096, 'f');
        while (::write(fd, chunk.constData(), size_t(chunk.size())) > 0) {
        }
        while (::write(fd, "f", 1) > 0) {
        }
        EXPECT_EQ(errno, ENOSPC);
        ::close(fd);
    }
    void Free() {
        m_limit.reset();
        if (m_mounted) ::unlink((m_folder + "/filler").constData());
    }

private:
    FullWay m_way;
    QByteArray m_folder;
    bool m_mounted = false;
    std::unique_ptr<PrefsTest::FileSizeLimit> m_limit;
};

QStringList NamesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    names.removeAll(QStringLiteral("filler"));
    return names;
}

class FullDiskSave : public ::testing::TestWithParam<FullWay> {
protected:
    Sandbox sandbox;
};

// Below Qt's 16 KiB write buffer QSaveFile never noticed the failure; above it, it did.
TEST_P(FullDiskSave, FailsAndLeavesTheOldFileByteForByte) {
    struct Case {
        const char* what;
        std::optional<QByteArray> old;
        qsizetype newBytes;
    };
    const std::vector<Case> cases = {
        {"466 bytes over a store", QByteArray(300, 'o'), 466},
        {"12 KiB over a store", QByteArray(300, 'o'), 12 * 1024},
        {"20 KiB over a store", QByteArray(300, 'o'), 20 * 1024},
        {"a new store of 466 bytes", std::nullopt, 466},
        {"a new store of 12 KiB", std::nullopt, 12 * 1024},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = sandbox.Path(QStringLiteral("disk%1").arg(++n));
        FullDisk disk(GetParam(), folder);
        if (!disk.Ready()) GTEST_SKIP() << "no tmpfs can be mounted here";
        const QString path = folder + QStringLiteral("/store.pref");
        if (c.old) PrefsTest::WriteBytes(path, *c.old);
        const QByteArray bytes(c.newBytes, 'n');

        disk.MakeFull();
        QString error;
        int code = 0;
        EXPECT_FALSE(SettingsFile::WriteAll(path, bytes, &error, &code));
        disk.Free();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(code == EFBIG || code == ENOSPC) << code;
        if (c.old) {
            EXPECT_EQ(PrefsTest::ReadBytes(path), *c.old);
            EXPECT_EQ(NamesIn(folder), QStringList{QStringLiteral("store.pref")}) << "no temporary file is left";
        } else {
            EXPECT_EQ(NamesIn(folder), QStringList()) << "no empty or cut-short file is left";
        }

        // With room again the same save goes through whole.
        EXPECT_TRUE(SettingsFile::WriteAll(path, bytes, &error)) << error.toStdString();
        EXPECT_EQ(PrefsTest::ReadBytes(path), bytes);
        EXPECT_EQ(NamesIn(folder), QStringList{QStringLiteral("store.pref")});
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, FullDiskSave, ::testing::Values(FullWay::FileSizeLimit, FullWay::SmallTmpfs),
                         [](const auto& info) {
                             return std::string(info.param == FullWay::FileSizeLimit ? "FileSizeLimit" : "SmallTmpfs");
                         });

class AtomicSaveTest : public ::testing::Test {
protected:
    Sandbox sandbox;
};

TEST_F(AtomicSaveTest, LinksAreFollowedToTheirFileWhenReadingAndWriting) {
    const QByteArray old = "target's entries";
    sandbox.MakeFile(QStringLiteral("elsewhere/real.pref"), old);
    sandbox.MakeLink(QStringLiteral("store/link.pref"), sandbox.Path(QStringLiteral("elsewhere/real.pref")));
    sandbox.MakeLink(QStringLiteral("store/relative.pref"), QStringLiteral("link.pref"));
    const QString link = sandbox.Path(QStringLiteral("store/link.pref"));
    const QString chained = sandbox.Path(QStringLiteral("store/relative.pref"));

    for (const QString& path : {link, chained}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(SettingsFile::IsRegularFile(path));
        EXPECT_EQ(SettingsFile::ReadAll(path, 1 << 20).value_or("<none>"), sandbox.Read(QStringLiteral("elsewhere/real.pref")));
    }
    EXPECT_EQ(SettingsFile::ReadAll(link, 1 << 20).value_or("<none>"), old);

    QString error;
    ASSERT_TRUE(SettingsFile::WriteAll(chained, "new entries", &error)) << error.toStdString();
    EXPECT_EQ(sandbox.Read(QStringLiteral("elsewhere/real.pref")), QByteArray("new entries"));
    EXPECT_EQ(sandbox.LinkTarget(QStringLiteral("store/link.pref")), sandbox.PathBytes(QStringLiteral("elsewhere/real.pref")))
        << "the link stays a link";
    EXPECT_EQ(sandbox.LinkTarget(QStringLiteral("store/relative.pref")), QByteArray("link.pref"));
    EXPECT_EQ(NamesIn(sandbox.Path(QStringLiteral("elsewhere"))), QStringList{QStringLiteral("real.pref")});
    EXPECT_EQ(NamesIn(sandbox.Path(QStringLiteral("store"))), (QStringList{QStringLiteral("link.pref"), QStringLiteral("relative.pref")}));

    // A link to nothing or to a folder reads as nothing and is not written: said, nothing made.
    sandbox.MakeLink(QStringLiteral("store/dangling.pref"), sandbox.Path(QStringLiteral("elsewhere/none.pref")));
    sandbox.MakeFolder(QStringLiteral("elsewhere/folder"));
    sandbox.MakeLink(QStringLiteral("store/folder.pref"), sandbox.Path(QStringLiteral("elsewhere/folder")));
    for (const QString& name : {QStringLiteral("dangling.pref"), QStringLiteral("folder.pref")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = sandbox.Path(QStringLiteral("store/") + name);
        EXPECT_FALSE(SettingsFile::IsRegularFile(path));
        EXPECT_FALSE(SettingsFile::ReadAll(path, 1 << 20).has_value());
        error.clear();
        EXPECT_FALSE(SettingsFile::WriteAll(path, "x", &error));
        EXPECT_TRUE(error.contains(QStringLiteral("リンク先"))) << error.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(sandbox.Path(QStringLiteral("elsewhere/none.pref"))));
    EXPECT_TRUE(QDir(sandbox.Path(QStringLiteral("elsewhere/folder"))).isEmpty());
}

TEST_F(AtomicSaveTest, PermissionsAreKeptOrTakenFromTheUmask) {
    const FolderItem file = sandbox.MakeFile(QStringLiteral("private.pref"), "old");
    ASSERT_EQ(::chmod(file.NativePathBytes().constData(), 0600), 0);
    ASSERT_TRUE(AtomicSave::WriteFile(file.NativePathBytes(), "new").Ok());
    struct stat st {};
    ASSERT_EQ(::stat(file.NativePathBytes().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    const mode_t mask = ::umask(027);
    const QByteArray fresh = sandbox.PathBytes(QStringLiteral("fresh.pref"));
    const AtomicSave::Result made = AtomicSave::WriteFile(fresh, "new");
    ::umask(mask);
    ASSERT_TRUE(made.Ok());
    ASSERT_EQ(::stat(fresh.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Creating only: an existing name (a link too) is kept, and answered with EEXIST.
    sandbox.MakeLink(QStringLiteral("taken.txt"), QStringLiteral("nowhere"));
    for (const QString& name : {QStringLiteral("private.pref"), QStringLiteral("taken.txt")}) {
        const AtomicSave::Result kept = AtomicSave::WriteFile(sandbox.PathBytes(name), "other", AtomicSave::Existing::Keep);
        EXPECT_EQ(kept.error, EEXIST) << name.toStdString();
    }
    EXPECT_EQ(sandbox.Read(QStringLiteral("private.pref")), QByteArray("new"));
    EXPECT_EQ(sandbox.LinkTarget(QStringLiteral("taken.txt")), QByteArray("nowhere"));
    EXPECT_TRUE(AtomicSave::WriteFile(sandbox.PathBytes(QStringLiteral("made.txt")), "made", AtomicSave::Existing::Keep).Ok());
    EXPECT_EQ(sandbox.Read(QStringLiteral("made.txt")), QByteArray("made"));
}

TEST_F(AtomicSaveTest, OnlyExactLeftoversOfTheStoreAreRemoved) {
    struct Case {
        const char* entry;
        bool leftover;
    };
    const std::vector<Case> names = {
        {"tavra4.pref.Ab3xZ9", true},   {"tavra4.pref.000000", true},  {"tavra4.pref.abcde", false},
        {"tavra4.pref.abcdefg", false}, {"tavra4.pref.ab-de9", false}, {"tavra4.pref", false},
        {"tavra4.prefXAb3xZ9", false},  {"tavra4.pre.Ab3xZ9", false},  {"xtavra4.pref.Ab3xZ9", false},
        {"tavra4.pref.Ab3xZ9.", false}, {"tavra4.pref.bad-20240101", false},
    };
    for (const Case& c : names) {
        EXPECT_EQ(AtomicSave::IsLeftoverName(c.entry, "tavra4.pref"), c.leftover) << c.entry;
        sandbox.MakeFile(QString::fromLatin1(c.entry), "x");
    }
    // A link or a folder of a leftover's name is no leftover of ours.
    sandbox.MakeLink(QStringLiteral("tavra4.pref.Link00"), sandbox.Path(QStringLiteral("tavra4.pref")));
    sandbox.MakeFolder(QStringLiteral("tavra4.pref.Fold00"));
    sandbox.MakeFile(QStringLiteral("other.pref.Ab3xZ9"), "x");

    EXPECT_EQ(AtomicSave::RemoveLeftovers(sandbox.Root().NativePathBytes(), "tavra4.pref"), 2);
    QStringList expected;
    for (const Case& c : names)
        if (!c.leftover) expected << QString::fromLatin1(c.entry);
    expected << QStringLiteral("tavra4.pref.Link00") << QStringLiteral("tavra4.pref.Fold00") << QStringLiteral("other.pref.Ab3xZ9");
    expected.sort();
    EXPECT_EQ(NamesIn(sandbox.Path(QString())), expected);

    // The folder sweep takes the leftovers of every store that is there, and only those.
    sandbox.MakeFile(QStringLiteral("tavra4.pref.Qw12Er"), "x");
    sandbox.MakeFile(QStringLiteral("other.pref"), "store");
    sandbox.MakeFile(QStringLiteral("gone.pref.Ab3xZ9"), "x");
    EXPECT_EQ(AtomicSave::SweepFolder(sandbox.Root().NativePathBytes()), 2);
    EXPECT_FALSE(QFileInfo::exists(sandbox.Path(QStringLiteral("tavra4.pref.Qw12Er"))));
    EXPECT_FALSE(QFileInfo::exists(sandbox.Path(QStringLiteral("other.pref.Ab3xZ9"))));
    EXPECT_TRUE(QFileInfo::exists(sandbox.Path(QStringLiteral("gone.pref.Ab3xZ9")))) << "no store of that name";
    EXPECT_TRUE(QFileInfo(sandbox.Path(QStringLiteral("tavra4.pref.Fold00"))).isDir());
    EXPECT_TRUE(QFileInfo(sandbox.Path(QStringLiteral("tavra4.pref.Link00"))).isSymLink());
}

}  // namespace
