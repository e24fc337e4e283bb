#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "PrefsTestSupport.h"
#include "settings/FolderStandIns.h"
#include "settings/SettingsFile.h"
#include "settings/SpFolders.h"

using namespace PrefsTest;

namespace {

class SpFoldersTest : public SandboxTest {};

mode_t ModeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st.st_mode & 07777;
}

void SetModificationTime(const QString& path, int64_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

TEST_F(SpFoldersTest, SettingsFolderLivesInTheConfigFolderAndHoldsItsItems) {
    env.Set("XDG_CONFIG_HOME", Path("config/fresh/sub").toUtf8());
    const FolderItem folder = SpFolders::AppPrefFolder();
    EXPECT_EQ(folder.AbsolutePath(), Path("config/fresh/sub/com.korvane.tavra4"));
    EXPECT_TRUE(folder.Directory());
    EXPECT_EQ(ModeOf(folder.AbsolutePath()), 0700u);
    EXPECT_EQ(SpFolders::AppPrefFolder(), folder) << "later calls answer the same folder";

    const FolderItem file = SpFolders::AppPrefFile();
    EXPECT_EQ(file, folder.Child(QStringLiteral("tavra4.pref")));
    EXPECT_FALSE(file.Exists()) << "the file is left to the store";
    for (const auto& [item, name] : {std::pair{SpFolders::Pickups(), QStringLiteral("作業中のピックアップ")},
                                     std::pair{SpFolders::Search(), QStringLiteral("Search")}}) {
        EXPECT_EQ(item, folder.Child(name));
        EXPECT_TRUE(item.Directory()) << name.toStdString();
    }
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(SpFoldersTest, UnusableConfigFolderFallsBackToThePrivateRuntimeFolder) {
    // Root ignores permission bits: a regular file where the folder should be stops root too.
    WriteBytes(Path("config-file"), "x");
    env.Set("XDG_CONFIG_HOME", Path("config-file").toUtf8());
    const FolderItem folder = SpFolders::AppPrefFolder();
    EXPECT_EQ(folder.AbsolutePath(), Path("runtime/tavra4tmpSettings"));
    EXPECT_TRUE(folder.Directory());
    EXPECT_EQ(ModeOf(folder.AbsolutePath()), 0700u);
    ::chmod(QFile::encodeName(folder.AbsolutePath()).constData(), 0755);
    EXPECT_EQ(SpFolders::AppPrefFolder(), folder);
    EXPECT_EQ(ModeOf(folder.AbsolutePath()), 0700u) << "the mode is made private again";

    // A settings name taken by a file counts as unusable as well.
    env.Set("XDG_CONFIG_HOME", Path("config").toUtf8());
    WriteBytes(SettingsPath(), "x");
    EXPECT_EQ(SpFolders::AppPrefFolder(), folder);
    EXPECT_TRUE(messages.asked.empty());
}

TEST_F(SpFoldersTest, NoUsableFolderGivesTheFatalMessageAndNullItems) {
    WriteBytes(Path("config-file"), "x");
    env.Set("XDG_CONFIG_HOME", Path("config-file").toUtf8());
    struct Case {
        const char* name;
        std::function<void()> runtime;
    };
    const std::vector<Case> cases = {
        {"no runtime folder", [&] { env.Unset("XDG_RUNTIME_DIR"); }},
        {"relative runtime folder", [&] { env.Set("XDG_RUNTIME_DIR", "runtime"); }},
        {"runtime folder is a file", [&] { env.Set("XDG_RUNTIME_DIR", Path("config-file").toUtf8()); }},
        {"fallback name is a link", [&] {
             env.Set("XDG_RUNTIME_DIR", Path("runtime").toUtf8());
             QFile::link(Path("home"), Path("runtime/tavra4tmpSettings"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.runtime();
        messages.asked.clear();
        EXPECT_TRUE(SpFolders::AppPrefFolder().IsNull());
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_TRUE(messages.asked[0].explanation.contains(
            QStringLiteral("設定フォルダを作成できません。PreferencesフォルダおよびTemporaryフォルダが書込み禁止状態です")));
    }
    messages.asked.clear();
    EXPECT_TRUE(SpFolders::AppPrefFile().IsNull());
    EXPECT_TRUE(SpFolders::Pickups().IsNull());
    EXPECT_TRUE(SpFolders::Search().IsNull());
    EXPECT_EQ(SpFolders::Favorite(), nullptr);
    const auto toolBar = SpFolders::ToolBar();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_TRUE(toolBar->Item().IsNull());
    EXPECT_NE(SpFolders::ToolBar(), toolBar) << "a folder on nothing is not kept";
    EXPECT_EQ(messages.asked.size(), 6u) << "the fatal message once per call";
}

TEST_F(SpFoldersTest, FavoriteIsAnEmptyPickupWithAHiddenExtensionMadeOnce) {
    LogRows log;
    const auto favorite = SpFolders::Favorite();
    EXPECT_EQ(log.Rows(), (QStringList{QStringLiteral("TavraPickUpFolder|初期化開始"),
                                       QStringLiteral("TavraPickUpFolder|初期化完了")}));
    ASSERT_NE(favorite, nullptr);
    const QString path = SettingsPath(QStringLiteral("お気に入り.pickup"));
    EXPECT_EQ(favorite->Item().AbsolutePath(), path);
    EXPECT_EQ(ReadBytes(path), QByteArray("!Format=[Dic]\n") + EmptyArchive());
    EXPECT_EQ(SettingsFile::Attribute(path, "user.tavra.hideext"), QByteArray("1"));
    EXPECT_EQ(favorite->ClassName(), QStringLiteral("TavraPickUpFolder"));

    QFile::remove(path);
    EXPECT_EQ(SpFolders::Favorite(), favorite) << "kept, also when its file went away";
    SpFolders::ReleaseKeptFolders();
    EXPECT_NE(SpFolders::Favorite(), favorite);
    EXPECT_TRUE(QFileInfo::exists(path));
}

// Counts the updates of the kept tool-bar folder and what they answered.
class CountingFolder : public TavraFolder {
public:
    using TavraFolder::TavraFolder;
    bool Update() override {
        answers.push_back(TavraFolder::Update());
        return answers.back();
    }
    std::vector<bool> answers;
};

TEST_F(SpFoldersTest, ToolBarIsKeptAndBroughtUpToDateThroughTheFactory) {
    std::vector<FolderItem> made;
    SpFolders::SetFolderFactory({[&](const FolderItem& item) {
                                     made.push_back(item);
                                     return std::make_shared<CountingFolder>(item);
                                 },
                                 {}});
    const auto toolBar = std::dynamic_pointer_cast<CountingFolder>(SpFolders::ToolBar());
    ASSERT_NE(toolBar, nullptr);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].AbsolutePath(), SettingsPath(QStringLiteral("FolderViewerToolBar")));
    EXPECT_TRUE(made[0].Directory());
    EXPECT_TRUE(toolBar->answers.empty());

    EXPECT_EQ(SpFolders::ToolBar(), toolBar);
    SetModificationTime(made[0].AbsolutePath(), 1'000'000'000);
    EXPECT_EQ(SpFolders::ToolBar(), toolBar);
    EXPECT_EQ(SpFolders::ToolBar(), toolBar);
    EXPECT_EQ(toolBar->answers, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(made.size(), 1u);
}

TEST_F(SpFoldersTest, LibraryOverlayWinsOverTheShippedLibrary) {
    const FolderItem overlay = SpFolders::AppDataFolder();
    EXPECT_EQ(overlay.AbsolutePath(), Path("data/tavra/TavraLibrary"));
    EXPECT_TRUE(overlay.Directory());
    EXPECT_EQ(SpFolders::Theme(), overlay.Child(QStringLiteral("Theme")));
    EXPECT_EQ(SpFolders::ToolBarScripts(), overlay.Child(QStringLiteral("ToolBarItems")));
    EXPECT_TRUE(SpFolders::Theme().Directory());
    EXPECT_TRUE(SpFolders::ToolBarScripts().Directory());

    const FolderItem shipped = SpFolders::ShippedLibraryFolder();
    EXPECT_EQ(shipped.AbsolutePath(), QStringLiteral(TAVRA_SOURCE_DIR "/resources/TavraLibrary"));
    EXPECT_EQ(SpFolders::LibraryItem(QStringLiteral("README.md")), shipped.Child(QStringLiteral("README.md")));
    WriteBytes(overlay.AbsolutePath() + QStringLiteral("/README.md"), "mine");
    EXPECT_EQ(SpFolders::LibraryItem(QStringLiteral("README.md")), overlay.Child(QStringLiteral("README.md")));
    EXPECT_EQ(SpFolders::LibraryItem(QStringLiteral("Theme/New")).AbsolutePath(), Path("data/tavra/TavraLibrary/Theme/New"))
        << "an item found nowhere is the overlay's";
    for (const QString& bad : {QStringLiteral("../x"), QStringLiteral("/etc/passwd"), QStringLiteral("Theme//x"),
                               QStringLiteral("Theme/./x"), QString()})
        EXPECT_TRUE(SpFolders::LibraryItem(bad).IsNull()) << bad.toStdString();

    env.Unset("XDG_DATA_HOME");
    EXPECT_EQ(SpFolders::AppDataFolder().AbsolutePath(), Path("home/.local/share/tavra/TavraLibrary"));
}

TEST_F(SpFoldersTest, HomeFolderIsTheParentOfTheDesktop) {
    QDir().mkpath(Path("home/Desktop"));
    EXPECT_EQ(SpFolders::HomeFolder().AbsolutePath(), Path("home"));
    QDir(Path("home/Desktop")).removeRecursively();
    EXPECT_EQ(SpFolders::HomeFolder().AbsolutePath(), QStringLiteral("/"));
}

TEST_F(SpFoldersTest, ApplicationPackageIsTheNearestFolderNamedApp) {
    struct Case {
        const char* executable;
        const char* package;
    };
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
