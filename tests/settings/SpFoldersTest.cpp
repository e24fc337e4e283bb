/*
 * Checks where SpFolders puts settings, library data, the home folder and the application package.
 * Tests steer it through XDG variables and HOME, all pointing into the sandbox, and compare the
 * returned FolderItem with the expected path. Each change of a variable takes effect at the next
 * call, so cases can follow one another in a single test. The settings folder has a fallback
 * chain: config folder, then private runtime folder, then a fatal message and null items. Folders
 * made by a factory are tested only as far as the items handed to that factory.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PrefsTestSupport.h"
#include "framework/Volumes.h"
#include "settings/SpFolders.h"

using namespace PrefsTest;

namespace {

class SpFoldersTest : public SandboxTest {};

// Keeps only the permission bits, including setuid, setgid and sticky; the mask drops the file
// type. On a failed stat the test is marked failed and the zeroed struct gives 0.
mode_t ModeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

TEST_F(SpFoldersTest, SettingsFolderLivesInTheConfigFolderAndHoldsItsItems) {
    // Neither "fresh" nor "sub" is made by the test, so the call must create the missing parents
    // as well.
    env.Set("XDG_CONFIG_HOME", Path("config/fresh/sub").toUtf8());
    const FolderItem folder = SpFolders::AppPrefFolder();
    EXPECT_EQ(folder.AbsolutePath(), Path("config/fresh/sub/com.korvane.tavra4"));
    EXPECT_TRUE(folder.Directory());
    // Settings are private to the user: no access for group or others.
    EXPECT_EQ(ModeOf(folder.AbsolutePath()), 0700u);
    EXPECT_EQ(SpFolders::AppPrefFolder(), folder) << "later calls answer the same folder";

    const FolderItem file = SpFolders::AppPrefFile();
    EXPECT_EQ(file, folder.Child(QStringLiteral("tavra4.pref")));
    EXPECT_FALSE(file.Exists()) << "the file is left to the store";
    // Unlike the settings file, these two folders exist as soon as they have been asked for.
    for (const auto& [item, name] : {std::pair{SpFolders::Pickups(), QStringLiteral("作業中のピックアップ")},
                                     std::pair{SpFolders::Search(), QStringLiteral("Search")}}) {
        EXPECT_EQ(item, folder.Child(name));
        EXPECT_TRUE(item.Directory()) << name.toStdString();
    }
    EXPECT_TRUE(messages.asked.empty());
}

// Whether an earlier run left a settings file, asked without making the settings folder.
TEST_F(SpFoldersTest, SettingsFileFoundOnlyWhereAnEarlierRunLeftOne) {
    struct Case {
        const char* name;
        const char* config;  // XDG_CONFIG_HOME below the sandbox
        bool folder;         // the settings folder made
        bool file;           // "tavra4.pref" in it
    };
    const Case cases[] = {
        {"nothing there", "config/none", false, false},
        {"the folder only", "config/folder", true, false},
        {"the file", "config/file", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env.Set("XDG_CONFIG_HOME", Path(c.config).toUtf8());
        const QString folder = Path(c.config) + QStringLiteral("/com.korvane.tavra4");
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(folder));
        }
        if (c.file) {
            // An empty file is enough: the question is whether it exists, not whether it can be
            // read.
            QFile file(folder + QStringLiteral("/tavra4.pref"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(SpFolders::AppPrefFileFound(), c.file);
        // Compares with the state before the call. Creating the folder here would make a first
        // start look like a later one.
        EXPECT_EQ(QFileInfo::exists(folder), c.folder) << "the question makes no folder";
    }
}

TEST_F(SpFoldersTest, UnusableConfigFolderFallsBackToThePrivateRuntimeFolder) {
    // Root ignores permission bits: a regular file where the folder should be stops root too.
    WriteBytes(Path("config-file"), "x");
    env.Set("XDG_CONFIG_HOME", Path("config-file").toUtf8());
    const FolderItem folder = SpFolders::AppPrefFolder();
    // The fallback has a fixed name in the runtime folder, so later calls in the same session find
    // the same settings.
    EXPECT_EQ(folder.AbsolutePath(), Path("runtime/tavra4tmpSettings"));
    EXPECT_TRUE(folder.Directory());
    EXPECT_EQ(ModeOf(folder.AbsolutePath()), 0700u);
    ::chmod(QFile::encodeName(folder.AbsolutePath()).constData(), 0755);
    // The folder now exists with mode 0755, so this call takes the path for an existing folder and
    // must correct the mode, not just accept it.
    EXPECT_EQ(SpFolders::AppPrefFolder(), folder);
    EXPECT_EQ(ModeOf(folder.AbsolutePath()), 0700u) << "the mode is made private again";

    // A settings name taken by a file counts as unusable as well.
    env.Set("XDG_CONFIG_HOME", Path("config").toUtf8());
    // The config folder is usable again, but a regular file now holds the settings folder's own
    // name.
    WriteBytes(SettingsPath(), "x");
    EXPECT_EQ(SpFolders::AppPrefFolder(), folder);
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(SpFoldersTest, NoUsableFolderGivesTheFatalMessageAndNullItems) {
    // The config folder stays unusable for the whole test, so the outcome of each case depends on
    // the runtime folder alone.
    WriteBytes(Path("config-file"), "x");
    env.Set("XDG_CONFIG_HOME", Path("config-file").toUtf8());
    struct Case {
        const char* name;
        // Puts the runtime folder into the state under test. The changes last beyond the case, so
        // the order of the cases matters.
        std::function<void()> runtime;
    };
    const std::vector<Case> cases = {
        {"no runtime folder", [&] { env.Unset("XDG_RUNTIME_DIR"); }},
        {"relative runtime folder", [&] { env.Set("XDG_RUNTIME_DIR", "runtime"); }},
        {"runtime folder is a file", [&] { env.Set("XDG_RUNTIME_DIR", Path("config-file").toUtf8()); }},
        {"fallback name is a link", [&] {
             env.Set("XDG_RUNTIME_DIR", Path("runtime").toUtf8());
             // The link leads to a real folder and would work if followed. It is refused, since
             // settings could otherwise land in a place chosen by whoever made the link.
             QFile::link(Path("home"), Path("runtime/tavra4tmpSettings"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.runtime();
        // Earlier cases have left their message in the shared capture.
        messages.asked.clear();
        EXPECT_TRUE(SpFolders::AppPrefFolder().IsNull());
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_TRUE(messages.asked[0].explanation.contains(
            QStringLiteral("設定フォルダを作成できません。PreferencesフォルダおよびTemporaryフォルダが書込み禁止状態です")));
    }
    messages.asked.clear();
    // The last case's link is still in place, so these three calls fail too, each with a message
    // of its own.
    EXPECT_TRUE(SpFolders::AppPrefFile().IsNull());
    EXPECT_TRUE(SpFolders::Pickups().IsNull());
    EXPECT_TRUE(SpFolders::Search().IsNull());
    EXPECT_EQ(messages.asked.size(), 3u) << "the fatal message once per call";
}

// The folders themselves belong to the folder model (tests/model/SpFoldersFoldersTest.cpp);
// here only the seam: nothing is made without a factory, and the factory's folders are kept.
TEST_F(SpFoldersTest, KeptFoldersComeOnlyFromTheInstalledFactory) {
    EXPECT_EQ(SpFolders::Favorite(), nullptr);
    EXPECT_EQ(SpFolders::ToolBar(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(SettingsPath(QStringLiteral("FolderViewerToolBar"))))
        << "without a factory nothing is created";

    // Records the items handed to the first two callbacks, in call order. Both return null, so
    // there is no folder to keep and a later call asks the factory again.
    std::vector<FolderItem> asked;
    int refreshed = 0;
    // The first callback serves the tool bar, the second the favourites and the third refreshes a
    // kept folder. They refer to locals of this test; the fixture's TearDown removes the factory
    // afterwards, and nothing may ask for a folder in between.
    SpFolders::SetFolderFactory({[&](const FolderItem& item) {
                                     asked.push_back(item);
                                     return std::shared_ptr<TavraFolder>();
                                 },
                                 [&](const FolderItem& item) {
                                     asked.push_back(item);
                                     return std::shared_ptr<TavraPickUpFolder>();
                                 },
                                 [&](TavraFolder&) { ++refreshed; }});
    EXPECT_EQ(SpFolders::ToolBar(), nullptr);
    EXPECT_EQ(SpFolders::Favorite(), nullptr);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].AbsolutePath(), SettingsPath(QStringLiteral("FolderViewerToolBar")));
    // The two differ: the tool bar's folder must exist before the callback sees it, the
    // favourites' file must not.
    EXPECT_TRUE(asked[0].Directory()) << "the tool-bar folder is created before it is handed over";
    EXPECT_EQ(asked[1].AbsolutePath(), SettingsPath(QStringLiteral("お気に入り.pickup")));
    EXPECT_FALSE(asked[1].Exists()) << "the pickup file is the pickup's to make";
    EXPECT_EQ(refreshed, 0) << "nothing kept, nothing refreshed";

    // Without a settings folder the tool-bar folder is asked for on no item and the favourites
    // not at all.
    asked.clear();
    WriteBytes(Path("config-file"), "x");
    env.Set("XDG_CONFIG_HOME", Path("config-file").toUtf8());
    env.Unset("XDG_RUNTIME_DIR");
    EXPECT_EQ(SpFolders::ToolBar(), nullptr);
    EXPECT_EQ(SpFolders::Favorite(), nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].IsNull());
}

TEST_F(SpFoldersTest, LibraryOverlayWinsOverTheShippedLibrary) {
    const FolderItem overlay = SpFolders::AppDataFolder();
    EXPECT_EQ(overlay.AbsolutePath(), Path("data/tavra/TavraLibrary"));
    EXPECT_TRUE(overlay.Directory());
    // Both subfolders come from the overlay and are there after the call, although the test never
    // makes them.
    EXPECT_EQ(SpFolders::Theme(), overlay.Child(QStringLiteral("Theme")));
    EXPECT_EQ(SpFolders::ToolBarScripts(), overlay.Child(QStringLiteral("ToolBarItems")));
    EXPECT_TRUE(SpFolders::Theme().Directory());
    EXPECT_TRUE(SpFolders::ToolBarScripts().Directory());

    const FolderItem shipped = SpFolders::ShippedLibraryFolder();
    EXPECT_EQ(shipped.AbsolutePath(), QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary"));
    // The overlay has no such file yet, so the shipped one answers. The same question after the
    // write gives the overlay's, so the choice is made anew at each call.
    EXPECT_EQ(SpFolders::LibraryItem(QStringLiteral("README.md")), shipped.Child(QStringLiteral("README.md")));
    WriteBytes(overlay.AbsolutePath() + QStringLiteral("/README.md"), "mine");
    EXPECT_EQ(SpFolders::LibraryItem(QStringLiteral("README.md")), overlay.Child(QStringLiteral("README.md")));
    EXPECT_EQ(SpFolders::LibraryItem(QStringLiteral("Theme/New")).AbsolutePath(), Path("data/tavra/TavraLibrary/Theme/New"))
        << "an item found nowhere is the overlay's";
    // A name must stay below the library: parent steps, absolute paths, empty or "." parts and the
    // empty name all give a null item.
    for (const QString& bad : {QStringLiteral("../x"), QStringLiteral("/etc/passwd"), QStringLiteral("Theme//x"),
                               QStringLiteral("Theme/./x"), QString()})
        EXPECT_TRUE(SpFolders::LibraryItem(bad).IsNull()) << bad.toStdString();

    // Without the variable the standard place below HOME is used.
    env.Unset("XDG_DATA_HOME");
    EXPECT_EQ(SpFolders::AppDataFolder().AbsolutePath(), Path("home/.local/share/tavra/TavraLibrary"));
}

// The home folder is the user's home directory, with or without a Desktop folder, wherever the
// XDG user folders put the Desktop; the Desktop is only where those say it is.
TEST_F(SpFoldersTest, HomeFolderIsTheHomeDirectoryWhereverTheDesktopIs) {
    struct Case {
        const char* what;
        const char* makeFolder;    // made below the sandbox ("" none)
        const char* userDirsLine;  // written to config/user-dirs.dirs ("" no file)
        const char* desktopEnv;    // XDG_DESKTOP_DIR in the environment (nullptr unset)
        const char* desktop;       // the Desktop folder, below the sandbox
    };
    // Expected home is the same in all cases; only the Desktop moves. In the first case the
    // Desktop path is still answered although no such folder exists.
    const std::vector<Case> cases = {
        {"a fresh account without a Desktop", "", "", nullptr, "home/Desktop"},
        {"with ~/Desktop", "home/Desktop", "", nullptr, "home/Desktop"},
        {"the user folders put the Desktop elsewhere", "home/Arbeit/Schreibtisch",
         "XDG_DESKTOP_DIR=\"$HOME/Arbeit/Schreibtisch\"\n", nullptr, "home/Arbeit/Schreibtisch"},
        {"the user folders put it outside the home folder", "elsewhere/desk",
         "XDG_DESKTOP_DIR=\"$SANDBOX/elsewhere/desk\"\n", nullptr, "elsewhere/desk"},
        {"XDG_DESKTOP_DIR in the environment points elsewhere", "elsewhere/desk", "", "elsewhere/desk", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, then makes the home folder again, since it was
        // removed with its contents.
        QDir(Path("home")).removeRecursively();
        QDir(Path("elsewhere")).removeRecursively();
        QFile::remove(Path("config/user-dirs.dirs"));
        QDir().mkpath(Path("home"));
        if (*c.makeFolder) QDir().mkpath(Path(QString::fromLatin1(c.makeFolder)));
        // Only $SANDBOX is filled in here. $HOME stays in the line as it would in a real user-dirs
        // file, so the code under test has to expand it.
        const QByteArray lines = QByteArray(c.userDirsLine).replace("$SANDBOX", QFile::encodeName(dir.path()));
        if (!lines.isEmpty()) WriteBytes(Path("config/user-dirs.dirs"), lines);
        // Lives for one pass of the loop, so a case's XDG_DESKTOP_DIR does not reach the next. The
        // explicit Unset keeps out a value from the environment the tests run in.
        ScopedEnv local;
        if (c.desktopEnv)
            local.Set("XDG_DESKTOP_DIR", QFile::encodeName(Path(QString::fromLatin1(c.desktopEnv))));
        else
            local.Unset("XDG_DESKTOP_DIR");

        EXPECT_EQ(SpFolders::HomeFolder().AbsolutePath().toStdString(), Path("home").toStdString());
        // An empty entry leaves the Desktop unchecked; that case looks at the home folder alone.
        if (*c.desktop) {
            EXPECT_EQ(SpecialFolder::Desktop().AbsolutePath().toStdString(), Path(QString::fromLatin1(c.desktop)).toStdString());
        }
    }
    // Without HOME the account's own home directory answers.
    ScopedEnv noHome;
    noHome.Unset("HOME");
    // Cleaning the path drops a trailing slash or doubled separators that the account entry may
    // hold.
    EXPECT_EQ(SpFolders::HomeFolder().AbsolutePath(), QDir::cleanPath(QString::fromLocal8Bit(::getpwuid(::geteuid())->pw_dir)));
}

TEST_F(SpFoldersTest, ApplicationPackageIsTheNearestFolderNamedApp) {
    struct Case {
        const char* executable;
        const char* package;
    };
    // The search goes upwards from the executable itself: run.app is its own package, and
    // Inner.app wins over Outer.app. The ending is compared without case. A folder called just
    // "app" does not count, and no match gives an empty path. The test creates none of these
    // paths, so the answer comes from the names.
    const std::vector<Case> cases = {
        {"/Applications/Tavra.app/Contents/MacOS/Tavra", "/Applications/Tavra.app"},
        {"/opt/TAVRA.APP/Contents/MacOS/Tavra", "/opt/TAVRA.APP"},
        {"/opt/Outer.app/Inner.app/Contents/MacOS/x", "/opt/Outer.app/Inner.app"},
        {"/opt/tools/run.app", "/opt/tools/run.app"},
        {"/usr/bin/tavra", ""},
        {"/usr/app/tavra", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(SpFolders::PackageOfExecutable(FolderItem(QString::fromUtf8(c.executable))).AbsolutePath(),
                  QString::fromUtf8(c.package));
    }
    // The test program runs from the build folder: its own folder answers.
    EXPECT_EQ(SpFolders::AppPackage().AbsolutePath(), QCoreApplication::applicationDirPath());
}

}  // namespace
