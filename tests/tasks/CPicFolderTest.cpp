/*
 * Checks where the picture cache writes: a folder named by the process number under a root, made
 * at the registry's start and removed at its quit. A test starts the registry at a temporary root,
 * or lets it derive one from XDG_CACHE_HOME, then forces a picture to disk with ReleaseNow and
 * looks at the path, the mode and what is left. The registry is shared by the whole process, so
 * each start is undone by TearDown even when a test ends early. The last test drives one registry
 * from four threads and expects every counter back at zero.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CPicTestSupport.h"
#include "settings/PrefsTestSupport.h"

using namespace CPicTest;

namespace {

// A process number that no running process has: a child that has ended and been reaped.
pid_t DeadProcessId() {
    // The child leaves by _exit so that it runs none of the parent's exit handlers and flushes no
    // copied output. Until waitpid reaps it, the ended child would still hold its number and look
    // like an existing process.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// The mask keeps the setuid, setgid and sticky bits, so a match with 0700 also requires those
// clear. A missing path gives 0 and so fails that match; lstat reports a link itself, not its
// target.
mode_t ModeOf(const QString& path) {
    struct stat st{};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

class CPicFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Runs while `dir` still exists. Some tests have already quit the registry themselves, so a
    // second quit must do no harm.
    void TearDown() override { CPicMng::TerminateCPicMng(); }
    QString Root() const { return dir.path() + QStringLiteral("/cache/tavra/TavraCPicFolder"); }
    QTemporaryDir dir;
};

TEST_F(CPicFolderTest, PerProcessFolderIsPrivateAndLeftoversOfDeadProcessesGo) {
    const QString root = Root();
    const QString dead = root + QLatin1Char('/') + QString::number(DeadProcessId());
    // The parent's number stands for a running process other than this one.
    const QString live = root + QLatin1Char('/') + QString::number(::getppid());
    const QString foreign = root + QStringLiteral("/notes");
    const QString own = root + QLatin1Char('/') + QString::number(::getpid());
    // The nested "sub" makes the removal of the dead folder and the emptying of our own recursive.
    for (const QString& folder : {dead, live, foreign, own}) ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    PrefsTest::WriteBytes(dead + QStringLiteral("/sub/17"), "old picture");
    PrefsTest::WriteBytes(own + QStringLiteral("/3"), "left by an earlier process of our number");
    ::chmod(QFile::encodeName(own).constData(), 0755);

    CPicMng::InitCPicMngAt(FolderItem(root));
    EXPECT_EQ(CPicMng::CashFolder().NativePath(), own);
    EXPECT_EQ(ModeOf(own), mode_t(0700));
    EXPECT_TRUE(QDir(own).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << "starts empty";
    EXPECT_FALSE(QFileInfo::exists(dead)) << "a dead process's folder is removed";
    EXPECT_TRUE(QFileInfo::exists(live)) << "a running process keeps its folder";
    EXPECT_TRUE(QFileInfo::exists(foreign)) << "names that are no process number are left alone";

    auto handle = std::make_unique<CPicture>(PatternPicture(10, 10, 1));
    ASSERT_TRUE(handle->ReleaseNow());
    EXPECT_TRUE(CPicMng::CacheFilePath(handle->ID()).startsWith(own + QLatin1Char('/')));

    // `handle` still has its picture on disk here and is destroyed only at the end of the test, so
    // handles may outlive the registry's quit.
    CPicMng::TerminateCPicMng();
    EXPECT_FALSE(QFileInfo::exists(own)) << "removed at quit";
    EXPECT_TRUE(CPicMng::CashFolder().IsNull());
    // After quit a move fails softly: the picture stays in memory.
    auto late = std::make_unique<CPicture>(PatternPicture(10, 10, 2));
    EXPECT_FALSE(late->ReleaseNow());
    EXPECT_TRUE(late->IsOnMemory());
}

TEST_F(CPicFolderTest, MissingParentsAreMadePrivate) {
    CPicMng::InitCPicMngAt(FolderItem(Root()));
    EXPECT_EQ(ModeOf(Root()), mode_t(0700));
    EXPECT_EQ(ModeOf(dir.path() + QStringLiteral("/cache/tavra")), mode_t(0700));
}

TEST_F(CPicFolderTest, UnusableRootLeavesPicturesInMemory) {
    SyslogCapture syslog;
    PrefsTest::WriteBytes(dir.path() + QStringLiteral("/file"), "x");
    // A null root, and one below a regular file: no folder can be made there whatever the user's
    // rights, which a permission check would not ensure when run as root.
    for (const FolderItem& root : {FolderItem(), FolderItem(dir.path() + QStringLiteral("/file/cache"))}) {
        CPicMng::InitCPicMngAt(root);
        EXPECT_TRUE(CPicMng::CashFolder().IsNull());
        auto handle = std::make_unique<CPicture>(PatternPicture(10, 10, 1));
        EXPECT_FALSE(handle->ReleaseNow());
        EXPECT_TRUE(handle->IsOnMemory());
        ASSERT_NE(handle->Picture(true), nullptr);
    }
    EXPECT_GE(CountLines(syslog, QStringLiteral("[err] sender=CPicMng")), 4);
}

TEST_F(CPicFolderTest, DefaultRootFollowsXdgCacheHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        QString expected;
    };
    const QString home = dir.path() + QStringLiteral("/home");
    // A relative or empty value counts as unset, as the XDG base directory rules ask:
    // "relative/cache" gives the folder under $HOME/.cache.
    const std::vector<Case> cases = {
        {"/var/cache/alice", QStringLiteral("/var/cache/alice/tavra/TavraCPicFolder")},
        {"relative/cache", home + QStringLiteral("/.cache/tavra/TavraCPicFolder")},
        {"", home + QStringLiteral("/.cache/tavra/TavraCPicFolder")},
        {nullptr, home + QStringLiteral("/.cache/tavra/TavraCPicFolder")},
    };
    for (const Case& c : cases) {
        PrefsTest::ScopedEnv env;
        env.Set("HOME", home.toUtf8());
        if (c.xdg)
            env.Set("XDG_CACHE_HOME", c.xdg);
        else
            env.Unset("XDG_CACHE_HOME");
        EXPECT_EQ(CPicMng::DefaultCacheRoot().NativePath(), c.expected) << (c.xdg ? c.xdg : "unset");
    }
}

// The program's start makes the folders by a job on the program's pool; the first thing that
// needs the cache folder (a move to disk, the folder asked for, the quit) waits for it.
TEST_F(CPicFolderTest, TheStartMakesTheFolderBesideAndItsFirstUserWaitsForIt) {
    // Made once, before both rounds, so the first round is the one that proves its removal.
    const QString dead = Root() + QLatin1Char('/') + QString::number(DeadProcessId());
    ASSERT_TRUE(QDir().mkpath(dead));
    PrefsTest::ScopedEnv env;
    env.Set("XDG_CACHE_HOME", (dir.path() + QStringLiteral("/cache")).toUtf8());
    const QString own = Root() + QLatin1Char('/') + QString::number(::getpid());
    for (const bool askFirst : {false, true}) {
        SCOPED_TRACE(askFirst ? "the folder asked for first" : "a move to disk first");
        CPicMng::InitCPicMng();
        auto handle = std::make_unique<CPicture>(PatternPicture(10, 10, 3));
        if (askFirst) {
            EXPECT_EQ(CPicMng::CashFolder().NativePath(), own);
        }
        ASSERT_TRUE(handle->ReleaseNow());
        EXPECT_TRUE(CPicMng::CacheFilePath(handle->ID()).startsWith(own + QLatin1Char('/')));
        EXPECT_EQ(CPicMng::CashFolder().NativePath(), own);
        EXPECT_EQ(ModeOf(own), mode_t(0700));
        EXPECT_FALSE(QFileInfo::exists(dead));
        handle.reset();
        CPicMng::TerminateCPicMng();
        EXPECT_FALSE(QFileInfo::exists(own));
    }
    // A quit right after the start waits for the folder, and removes it.
    CPicMng::InitCPicMng();
    // Nothing has asked for the folder yet. A quit that did not wait could finish first and leave
    // the job to make the folder afterwards.
    CPicMng::TerminateCPicMng();
    EXPECT_FALSE(QFileInfo::exists(own));
}

// Workers and the main thread share the registry: handles made, read, released and dropped on
// several threads at once, with the budget small enough that passes move pictures all along.
TEST_F(CPicFolderTest, ThreadsShareTheRegistry) {
    ScopedFakeClock clock(100'000'000'000);
    CPicMng::InitCPicMngAt(FolderItem(Root()));
    // A 300x300 picture takes 360,000 bytes; four threads keeping 12 each hold up to 17,280,000
    // bytes between them.
    CPicMng::SetMaxMemSizeByte(CPicMng::kLeastMaxMemSize);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &clock, &wrong] {
            std::vector<std::pair<std::unique_ptr<CPicture>, uint32_t>> held;
            for (int i = 0; i < 24; ++i) {
                // Seeds differ across threads, such as 2005 for thread 2 at step 5, so a picture
                // swapped with another thread's shows as a wrong pixel.
                const uint32_t seed = uint32_t(t * 1000 + i);
                held.emplace_back(std::make_unique<CPicture>(PatternPicture(300, 300, seed)), seed);
                // Entries count as old after about five seconds, so eight steps of one thread (5.6
                // s) suffice, fewer with the others advancing the same clock.
                clock.Advance(700'000);
                if (i % 3 == 0) held.back().first->Release();
                if (i % 5 == 0) held.back().first->ReleaseNow();
                // The stride reaches back to older entries: at i = 10 there are 11 held and 70 %
                // 11 picks entry 4. The binding refers into `held`, so the erase below must stay
                // after its last use.
                const auto& [handle, pickedSeed] = held[size_t(i * 7) % held.size()];
                const PicturePtr picture = handle->Picture(true);
                // The test pattern's colour at (5, 7): 35 + 91 + seed, so seed 2005 gives 2131, or
                // 0xFF000853.
                const QRgb expected = 0xFF000000u | ((5u * 7 + 7u * 13 + pickedSeed) & 0xFFFFFFu);
                if (!picture || picture->Image().pixel(5, 7) != expected) ++wrong;
                if (held.size() > 12) held.erase(held.begin());
            }
        });
    }
    // Each thread's `held` is destroyed as the thread returns, so after the joins no handle is
    // left and the counts below must be exactly zero.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(CPicMng::Count(), 0);
    EXPECT_EQ(CPicMng::CountOnDisk(), 0);
    EXPECT_EQ(CPicMng::PictureSizeOnMemoryByte(), 0);
    EXPECT_EQ(CPicMng::PictureSizeOnDiskByte(), 0);
    EXPECT_EQ(CPicMng::PictureSizeNativeOnMemoryByte(), 0);
    EXPECT_EQ(CPicMng::GetCountNativeOnMemory(), 0);
    EXPECT_TRUE(QDir(CPicMng::CashFolder().NativePath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

}  // namespace
