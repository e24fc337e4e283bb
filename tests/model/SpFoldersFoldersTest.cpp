// The kept settings folders of SpFolders with the model's folders installed, as at program start.
#include <QFileInfo>

#include <gtest/gtest.h>

#include "model/ModelRegistry.h"
#include "model/TavraFolderMng.h"
#include "model/TavraPickUpFolder.h"
#include "settings/PrefsTestSupport.h"
#include "settings/SpFolders.h"

// Named, not anonymous: the using-directive must not reach the files compiled after this one.
namespace SpFoldersFoldersTests {

using namespace PrefsTest;

// Each test starts with the model's folder factory in place, so the ClassName checks below see
// TavraPickUpFolder and TavraFolder.
class SpFoldersFoldersTest : public SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ModelRegistry::InstallFolderFactory();
    }
};

// The first call writes the file and keeps the object. Later calls must hand out that same object
// until ReleaseKeptFolders lets it go.
TEST_F(SpFoldersFoldersTest, FavoriteIsTheOneLivePickupOfItsFileMadeEmptyWithAHiddenExtension) {
    const QString path = SettingsPath(QStringLiteral("お気に入り.pickup"));
    auto favorite = SpFolders::Favorite();
    ASSERT_NE(favorite, nullptr);
    EXPECT_EQ(favorite->ClassName(), QStringLiteral("TavraPickUpFolder"));
    EXPECT_EQ(favorite->GetFolderItem().AbsolutePath(), path);
    EXPECT_EQ(ReadBytes(path), QByteArray("!Format=[Dic]\n") + EmptyArchive());
    EXPECT_FALSE(FolderItem(path).ExtensionVisible());

    // A folder window opening the same file shares the kept object.
    EXPECT_EQ(TavraFolderMng::NewTavraFolder(FolderItem(path)), favorite);
    // With the file gone, an answer equal to the first can only come from the kept object, not
    // from a new look at the disk.
    QFile::remove(path);
    EXPECT_EQ(SpFolders::Favorite(), favorite) << "kept, also when its file went away";

    // The test's own strong reference has to go before the release. Otherwise the weak pointer
    // would stay alive however well SpFolders let go.
    const std::weak_ptr<TavraPickUpFolder> old = favorite;
    favorite.reset();
    SpFolders::ReleaseKeptFolders();
    EXPECT_TRUE(old.expired()) << "released at quit";
    EXPECT_NE(SpFolders::Favorite(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(path)) << "made again on the next call";
}

TEST_F(SpFoldersFoldersTest, ToolBarIsAKeptPlainFolderReListedWhenItChanged) {
    const auto toolBar = SpFolders::ToolBar();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_EQ(toolBar->ClassName(), QStringLiteral("TavraFolder"));
    const FolderItem folder = toolBar->TrueFolderItem();
    EXPECT_EQ(folder.AbsolutePath(), SettingsPath(QStringLiteral("FolderViewerToolBar")));
    EXPECT_TRUE(folder.Directory());
    EXPECT_EQ(toolBar->Count(), 0);

    WriteBytes(folder.Child(QStringLiteral("a.txt")).AbsolutePath(), "a");
    FolderItem changed = folder;
    // Ten seconds past the last look makes the folder plainly newer, even when the write and the
    // listing fall close together.
    ASSERT_TRUE(changed.SetModificationNs(toolBar->LastUpdateNs() + 10'000'000'000LL));  // newer
    EXPECT_EQ(toolBar->Count(), 0) << "a listed folder does not look again by itself";
    EXPECT_EQ(SpFolders::ToolBar(), toolBar);
    // Asserted, not just expected, because the next line takes item 1.
    ASSERT_EQ(toolBar->Count(), 1) << "asking again brought it up to date";
    EXPECT_EQ(toolBar->GetContentsAtNum(1)->TrueFolderItem().Name(), QStringLiteral("a.txt"));
}

TEST_F(SpFoldersFoldersTest, WithoutASettingsFolderToolBarIsAnUnkeptFolderOnNothing) {
    // A plain file stands where the settings folder's parent should be, so the folder cannot be
    // made.
    WriteBytes(Path("config-file"), "x");
    env.Set("XDG_CONFIG_HOME", Path("config-file").toUtf8());
    env.Unset("XDG_RUNTIME_DIR");
    EXPECT_EQ(SpFolders::Favorite(), nullptr);
    const auto toolBar = SpFolders::ToolBar();
    ASSERT_NE(toolBar, nullptr);
    EXPECT_TRUE(toolBar->TrueFolderItem().IsNull());
    EXPECT_EQ(toolBar->Count(), 0);
    // The first folder is still held here, so the second cannot reuse its address and look equal
    // by chance.
    EXPECT_NE(SpFolders::ToolBar(), toolBar) << "a folder on nothing is not kept";
    // One message for each request above: Favorite once and ToolBar twice.
    EXPECT_EQ(messages.CountHolding(QStringLiteral("設定フォルダを作成できません")), 3);
}

}  // namespace SpFoldersFoldersTests
