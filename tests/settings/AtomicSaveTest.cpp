// The one atomic save: full disks (a file-size limit, a small tmpfs where one can be mounted),
// links followed to their file on both sides, the temporary files of killed saves, permissions.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PrefsTestSupport.h"
#include "foundation/AtomicSave.h"
#include "settings/SettingsFile.h"
#include "support/Sandbox.h"
#include "support/SyslogLines.h"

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

// The neighbours of a saved file "tavra4.pref": every file a user may have put there stays, and
// only the temporary files of the program's own killed saves go. RemoveLeftovers takes those of
// the file; the folder sweep takes those of every file.
TEST_F(AtomicSaveTest, OnlyTheProgramsOwnLeftoversGoFromBesideASavedFile) {
    enum class Kind { File, Link, Folder, Locked, OtherUser };
    struct Neighbour {
        const char* name;
        Kind kind;
        bool goesWithTheFile;  // RemoveLeftovers(folder, "tavra4.pref")
        bool goesInASweep;     // SweepFolder(folder)
    };
    const std::vector<Neighbour> table = {
        // A user's copies and notes, whatever they look like.
        {"tavra4.pref.backup", Kind::File, false, false},
        {"tavra4.pref.laptop", Kind::File, false, false},
        {"notes.txt", Kind::File, false, false},
        {"notes.txt.backup", Kind::File, false, false},
        {"tavra4.pref.Ab3xZ9", Kind::File, false, false},  // the form earlier versions used
        {"tavra4.pref.000000", Kind::File, false, false},
        {"tavra4.pref.bad-20240101-000000", Kind::File, false, false},
        {".tavra-save-Ab3xZ9.tavra4.pref", Kind::File, false, false},
        {"tavra-save-Ab3xZ9.tavra4.pref.tavra-tmp", Kind::File, false, false},
        {"x.tavra-save-Ab3xZ9.tavra4.pref.tavra-tmp", Kind::File, false, false},
        {".tavra-save-Ab3xZ.tavra4.pref.tavra-tmp", Kind::File, false, false},
        {".tavra-save-Ab3xZ90.tavra4.pref.tavra-tmp", Kind::File, false, false},
        {".tavra-save-Ab-xZ9.tavra4.pref.tavra-tmp", Kind::File, false, false},
        {".tavra-save-Ab3xZ9.tavra4.pref.tavra-tmp.old", Kind::File, false, false},
        {".tavra-save-Ab3xZ9.tavra4.pref.tavra-tmp~", Kind::File, false, false},
        {".tavra-save-Ab3xZ9tavra4.pref.tavra-tmp", Kind::File, false, false},
        // The program's own leftovers of the file.
        {".tavra-save-Ab3xZ9.tavra4.pref.tavra-tmp", Kind::File, true, true},
        {".tavra-save-000000.tavra4.pref.tavra-tmp", Kind::File, true, true},
        // ... of other files (and of a file no longer there).
        {".tavra-save-Qw12Er.other.pref.tavra-tmp", Kind::File, false, true},
        {".tavra-save-Qw12Er.tavra4.pre.tavra-tmp", Kind::File, false, true},
        {".tavra-save-Qw12Er.tavra4.pref.x.tavra-tmp", Kind::File, false, true},
        // Names of the form that are no leftover to take: a link (to the settings themselves), a
        // folder, the file of a save under way (locked), another user's file.
        {".tavra-save-Link00.tavra4.pref.tavra-tmp", Kind::Link, false, false},
        {".tavra-save-Fold00.tavra4.pref.tavra-tmp", Kind::Folder, false, false},
        {".tavra-save-Busy00.tavra4.pref.tavra-tmp", Kind::Locked, false, false},
        {".tavra-save-Theirs.tavra4.pref.tavra-tmp", Kind::OtherUser, false, false},
    };
    const bool asRoot = ::geteuid() == 0;
    for (const bool sweep : {false, true}) {
        SCOPED_TRACE(sweep ? "folder sweep" : "leftovers of the file");
        Sandbox box;
        box.MakeFile(QStringLiteral("tavra4.pref"), "the settings");
        int held = -1;
        for (const Neighbour& n : table) {
            const QString name = QString::fromLatin1(n.name);
            // Every entry that is no plain file carries the name of a leftover of the file.
            EXPECT_EQ(AtomicSave::IsLeftoverName(n.name, "tavra4.pref"), n.goesWithTheFile || n.kind != Kind::File) << n.name;
            switch (n.kind) {
            case Kind::File: box.MakeFile(name, "x"); break;
            case Kind::Link: box.MakeLink(name, box.Path(QStringLiteral("tavra4.pref"))); break;
            case Kind::Folder: box.MakeFolder(name); break;
            case Kind::Locked:
                box.MakeFile(name, "being written");
                held = ::open(box.PathBytes(name).constData(), O_RDONLY | O_CLOEXEC);
                ASSERT_GE(held, 0);
                ASSERT_EQ(::flock(held, LOCK_EX), 0);
                break;
            case Kind::OtherUser:
                box.MakeFile(name, "theirs");
                if (asRoot) {
                    ASSERT_EQ(::chown(box.PathBytes(name).constData(), 65534, 65534), 0);
                }
                break;
            }
        }
        SyslogLines log;
        const int removed = sweep ? AtomicSave::SweepFolder(box.Root().NativePathBytes())
                                  : AtomicSave::RemoveLeftovers(box.Root().NativePathBytes(), "tavra4.pref");
        QStringList expected{QStringLiteral("tavra4.pref")};
        QStringList gone;
        for (const Neighbour& n : table) {
            const bool goes = sweep ? n.goesInASweep : n.goesWithTheFile;
            // Without root the "other user's" file is this user's own, and a leftover like any.
            const bool ownLeftover = n.kind == Kind::OtherUser && !asRoot;
            (goes || ownLeftover ? gone : expected) << QString::fromLatin1(n.name);
        }
        expected.sort();
        EXPECT_EQ(NamesIn(box.Path(QString())), expected);
        EXPECT_EQ(removed, gone.size());
        EXPECT_EQ(box.Read(QStringLiteral("tavra4.pref")), QByteArray("the settings"));
        // Each removal is logged with the file's path, and nothing else is.
        const QStringList lines = log.Lines();
        EXPECT_EQ(lines.size(), gone.size()) << lines.join(QLatin1Char('\n')).toStdString();
        for (const QString& name : gone) EXPECT_EQ(lines.filter(box.Path(name)).size(), 1) << name.toStdString();
        if (held >= 0) ::close(held);
    }
}

// A name near the 255-byte limit still saves: its temporary name takes as much of it as fits,
// and the clean-up finds that form again.
TEST_F(AtomicSaveTest, LongNamesSaveAndTheirLeftoversAreKnown) {
    const QByteArray name = QByteArray(250, 'n') + ".pref";
    ASSERT_EQ(name.size(), 255);
    const QByteArray path = sandbox.Root().NativePathBytes() + '/' + name;
    ASSERT_TRUE(AtomicSave::WriteFile(path, "long").Ok());
    EXPECT_EQ(NamesIn(sandbox.Path(QString())), QStringList{QString::fromLatin1(name)});
    const QByteArray leftover = ".tavra-save-Ab3xZ9." + name.left(255 - 29) + ".tavra-tmp";
    ASSERT_EQ(leftover.size(), 255);
    EXPECT_TRUE(AtomicSave::IsLeftoverName(leftover, name));
    EXPECT_FALSE(AtomicSave::IsLeftoverName(leftover, "other.pref"));
    sandbox.MakeFile(QString::fromLatin1(leftover), "half");
    EXPECT_EQ(AtomicSave::RemoveLeftoversOf(path), 1);
    EXPECT_EQ(NamesIn(sandbox.Path(QString())), QStringList{QString::fromLatin1(name)});
}

// A save killed midway (here by the file-size signal, in a child) leaves its temporary file under
// the reserved name, beside the whole old file; opening the file's leftovers takes it, also when
// the file is reached through a link (the save wrote beside the file the link leads to).
TEST_F(AtomicSaveTest, AKilledSaveLeavesAReservedNameThatTheCleanUpTakes) {
    sandbox.MakeFile(QStringLiteral("real/store.pref"), "the old store");
    sandbox.MakeLink(QStringLiteral("settings/store.pref"), sandbox.Path(QStringLiteral("real/store.pref")));
    sandbox.MakeFile(QStringLiteral("real/store.pref.backup"), "a user's copy");
    const QByteArray link = sandbox.PathBytes(QStringLiteral("settings/store.pref"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        AtomicSave::WriteFile(link, QByteArray(1 << 20, 'n'));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the save was not killed midway";

    const QStringList left = NamesIn(sandbox.Path(QStringLiteral("real")));
    ASSERT_EQ(left.size(), 3) << left.join(QLatin1Char(' ')).toStdString();
    const QString temporary = left.filter(QStringLiteral(".tavra-save-")).value(0);
    EXPECT_TRUE(AtomicSave::IsLeftoverName(QFile::encodeName(temporary), "store.pref")) << temporary.toStdString();
    EXPECT_EQ(sandbox.Read(QStringLiteral("real/store.pref")), QByteArray("the old store"));

    EXPECT_EQ(AtomicSave::RemoveLeftoversOf(link), 1);
    EXPECT_EQ(NamesIn(sandbox.Path(QStringLiteral("real"))),
              (QStringList{QStringLiteral("store.pref"), QStringLiteral("store.pref.backup")}));
    EXPECT_TRUE(QFileInfo(QString::fromLocal8Bit(link)).isSymLink());
}

// Saves that need not hold their caller back run on the save thread, one after another in the
// order asked, each reporting to its own function there; a later save of the same file, and
// WaitForBackgroundSaves, wait for every one queued before.
TEST_F(AtomicSaveTest, BackgroundSavesLandInOrderAndALaterSaveComesAfterThem) {
    struct Landed {
        int error;
        QByteArray content;  // the file as the save left it
        std::thread::id thread;
    };
    std::mutex mutex;
    std::vector<Landed> landed;
    const QByteArray path = sandbox.PathBytes(QStringLiteral("queued.txt"));
    auto report = [&](const AtomicSave::Result& saved) {
        QFile file(QString::fromLocal8Bit(path));
        const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        std::lock_guard lock(mutex);
        landed.push_back({saved.error, content, std::this_thread::get_id()});
    };
    AtomicSave::WriteFileInBackground(path, "first", AtomicSave::Existing::Keep, report);
    for (int i = 2; i <= 4; ++i)
        AtomicSave::WriteFileInBackground(path, "save " + QByteArray::number(i), AtomicSave::Existing::Replace, report);
    AtomicSave::WriteFileInBackground(path, "never", AtomicSave::Existing::Keep, report);
    AtomicSave::WriteFileInBackground(sandbox.PathBytes(QStringLiteral("no folder/x.txt")), "x",
                                      AtomicSave::Existing::Keep, report);
    ASSERT_TRUE(AtomicSave::WriteFile(path, "last").Ok());
    EXPECT_EQ(sandbox.Read(QStringLiteral("queued.txt")), QByteArray("last"));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(landed.size(), 6u);
        const std::vector<std::pair<int, QByteArray>> expected = {
            {0, "first"}, {0, "save 2"}, {0, "save 3"}, {0, "save 4"}, {EEXIST, "save 4"}, {ENOENT, "save 4"}};
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(landed[i].error, expected[i].first);
            EXPECT_EQ(landed[i].content, expected[i].second);
            EXPECT_EQ(landed[i].thread, landed[0].thread);
        }
        EXPECT_NE(landed[0].thread, std::this_thread::get_id());
    }
    EXPECT_EQ(NamesIn(sandbox.Path(QString())), QStringList{QStringLiteral("queued.txt")}) << "no temporary file is left";

    AtomicSave::WriteFileInBackground(sandbox.PathBytes(QStringLiteral("later.txt")), "later", AtomicSave::Existing::Keep);
    AtomicSave::WaitForBackgroundSaves();
    EXPECT_EQ(sandbox.Read(QStringLiteral("later.txt")), QByteArray("later"));
}

// The program's end: the saves queued land first, then the save thread ends (joined); a save asked
// for later starts it again, off the calling thread.
TEST_F(AtomicSaveTest, EndingTheBackgroundSavesLandsTheQueueAndALaterSaveStartsAgain) {
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    auto report = [&](const AtomicSave::Result&) {
        std::lock_guard lock(mutex);
        threads.push_back(std::this_thread::get_id());
    };
    for (int i = 1; i <= 3; ++i)
        AtomicSave::WriteFileInBackground(sandbox.PathBytes(QStringLiteral("end%1.txt").arg(i)), "e" + QByteArray::number(i),
                                          AtomicSave::Existing::Keep, report);
    AtomicSave::EndBackgroundSaves();
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(sandbox.Read(QStringLiteral("end%1.txt").arg(i)), "e" + QByteArray::number(i));
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(threads.size(), 3u);
    }
    AtomicSave::EndBackgroundSaves();  // nothing running: returns
    AtomicSave::WriteFileInBackground(sandbox.PathBytes(QStringLiteral("again.txt")), "again", AtomicSave::Existing::Keep, report);
    AtomicSave::EndBackgroundSaves();
    EXPECT_EQ(sandbox.Read(QStringLiteral("again.txt")), QByteArray("again"));
    std::lock_guard lock(mutex);
    ASSERT_EQ(threads.size(), 4u);
    EXPECT_NE(threads[3], std::this_thread::get_id());
}

// A save streamed by a writer: the writer's bytes land whole, written into a temporary file of the
// reserved name beside the file (never the file itself); a writer that fails (an errno, a file-size
// limit met midway, an exception) leaves the old file byte for byte, or no file, and no temporary.
TEST_F(AtomicSaveTest, StreamedSavesLandWholeOrLeaveTheOldFile) {
    enum class Writer { Chunks, Empty, FailsMidway, MeetsAFileSizeLimit, Throws };
    struct Case {
        const char* what;
        Writer writer;
        std::optional<QByteArray> old;
        int error;  // 0: saved
    };
    const std::vector<Case> cases = {
        {"chunks over a file", Writer::Chunks, QByteArray("the old contents"), 0},
        {"chunks into a new file", Writer::Chunks, std::nullopt, 0},
        {"nothing over a file", Writer::Empty, QByteArray("the old contents"), 0},
        {"a writer that fails midway over a file", Writer::FailsMidway, QByteArray("the old contents"), EIO},
        {"a writer that fails midway on a new file", Writer::FailsMidway, std::nullopt, EIO},
        {"a writer that meets a file-size limit", Writer::MeetsAFileSizeLimit, QByteArray("the old contents"), EFBIG},
        {"a writer that throws over a file", Writer::Throws, QByteArray("the old contents"), -1},
        {"a writer that throws on a new file", Writer::Throws, std::nullopt, -1},
    };
    // About 1.5 MiB in chunks of odd sizes, each byte telling its place.
    QByteArray whole;
    for (int i = 0; whole.size() < 1536 * 1024; ++i) whole.append(char('a' + i % 23));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = QStringLiteral("streamed%1").arg(++n);
        sandbox.MakeFolder(folder);
        const QString name = folder + QStringLiteral("/joined.pdf");
        if (c.old) sandbox.MakeFile(name, *c.old);
        const QByteArray path = sandbox.PathBytes(name);

        QByteArray writtenTo;  // where the descriptor leads while the writer runs
        std::unique_ptr<PrefsTest::FileSizeLimit> limit;
        const AtomicSave::Writer writer = [&](int fd) -> int {
            char link[4096] = {};
            const ssize_t got = ::readlink(("/proc/self/fd/" + QByteArray::number(fd)).constData(), link, sizeof link - 1);
            if (got > 0) writtenTo = QByteArray(link, got);
            if (c.writer == Writer::Empty) return 0;
            if (c.writer == Writer::MeetsAFileSizeLimit) limit = std::make_unique<PrefsTest::FileSizeLimit>(64 * 1024);
            qsizetype at = 0;
            for (qsizetype step = 1000; at < whole.size(); step = step * 3 / 2 + 7) {
                const qsizetype size = std::min(step, whole.size() - at);
                if (const int error = AtomicSave::WriteAll(fd, whole.constData() + at, size)) return error;
                at += size;
                if (at > whole.size() / 2 && c.writer == Writer::FailsMidway) return EIO;
                if (at > whole.size() / 2 && c.writer == Writer::Throws) throw std::runtime_error("the writer broke");
            }
            return 0;
        };
        if (c.writer == Writer::Throws) {
            EXPECT_THROW(AtomicSave::WriteFileWith(path, writer), std::runtime_error);
        } else {
            const AtomicSave::Result saved = AtomicSave::WriteFileWith(path, writer);
            limit.reset();
            EXPECT_EQ(saved.error, c.error) << saved.message.toStdString();
            EXPECT_EQ(saved.message.isEmpty(), c.error == 0);
        }
        const QFileInfo to(QString::fromLocal8Bit(writtenTo));
        EXPECT_EQ(to.absolutePath(), sandbox.Path(folder)) << writtenTo.toStdString();
        EXPECT_TRUE(AtomicSave::IsLeftoverName(QFile::encodeName(to.fileName()), "joined.pdf"))
            << writtenTo.toStdString();

        if (c.error == 0) {
            EXPECT_EQ(sandbox.Read(name), c.writer == Writer::Empty ? QByteArray() : whole);
            EXPECT_EQ(NamesIn(sandbox.Path(folder)), QStringList{QStringLiteral("joined.pdf")});
        } else if (c.old) {
            EXPECT_EQ(sandbox.Read(name), *c.old);
            EXPECT_EQ(NamesIn(sandbox.Path(folder)), QStringList{QStringLiteral("joined.pdf")}) << "no temporary file is left";
        } else {
            EXPECT_EQ(NamesIn(sandbox.Path(folder)), QStringList()) << "no file is made";
        }
    }
}

}  // namespace
