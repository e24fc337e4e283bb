// The Desktop and computer folders: names, what they list, what survives a re-listing, and the
// computer folder's refusals and whole re-listing. Everything runs over the fake volumes.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "framework/FolderItem.h"
#include "framework/Volumes.h"
#include "model/ProjectPictures.h"
#include "model/TavraComputerFolder.h"
#include "model/TavraDesktopFolder.h"
#include "model/TavraTrashFolder.h"
#include "support/FakeVolumes.h"
#include "FileActionTestSupport.h"
#include "TavraFolderTestSupport.h"

namespace {


// Contents are numbered from 1, so the loop runs to n inclusive; entry i of the result is item i +
// 1 of the folder. The returned pointers keep the old items alive across a re-listing, so
// comparing them later with new ones tells a kept object from a fresh one.
std::vector<TavraFilePtr> items(TavraFolder& folder) {
    std::vector<TavraFilePtr> out;
    const int32_t n = folder.Count();
    for (int32_t i = 1; i <= n; ++i) out.push_back(folder.GetContentsAtNum(i));
    return out;
}

// Makes the folder's next Update see a change: its modification time one second later.
void touchLater(TavraFolder& folder) {
    // The time is counted from the folder's own last update, not from the clock, so no test has to
    // wait. A failed ASSERT here leaves only this helper; the calling test runs on.
    FolderItem item = folder.TrueFolderItem();
    ASSERT_TRUE(item.SetModificationNs(folder.LastUpdateNs() + 1'000'000'000));
}

// Public: the tables' lambdas use the fixture.
class FolderKindsTest : public ::testing::Test {
public:
    // Three visible entries and one hidden file go on the Desktop; with the two volumes a default
    // listing has five items. b.jpg is made before a.txt, so an expected order starting with a.txt
    // cannot come from creation order. The hidden file stands in no expected list below.
    void SetUp() override {
        ASSERT_TRUE(m_volumes->IsValid());
        MakeFileAt(Desktop().Child(QStringLiteral("b.jpg")));
        MakeFileAt(Desktop().Child(QStringLiteral("a.txt")));
        MakeFileAt(Desktop().Child(QStringLiteral("Sub")).Child(QStringLiteral("c.png")));
        MakeFileAt(Desktop().Child(QStringLiteral(".hidden.jpg")));
    }

    FolderItem Desktop() const { return m_volumes->Desktop(); }
    QString Boot() const { return m_volumes->BootVolume().NativePath(); }
    QString Card() const { return m_volumes->SecondVolume().NativePath(); }
    QString OnDesktop(const QString& relative) const { return Desktop().NativePath() + '/' + relative; }

    // GoogleTest builds a new fixture for each test, so volumes added, hidden or cut in one test
    // do not reach the next. Within a test such edits stay from one table row to the following
    // one. Mutable lets the const path helpers above go through it.
    mutable ScopedFakeVolumes m_volumes;
};

// The expected names are fixed texts, unrelated to the last part of the paths the folders stand
// on. The lines after the loop pin those paths.
TEST_F(FolderKindsTest, DisplayNamesIgnoreTheItemsNames) {
    struct Case {
        const char* kind;
        // A factory, not a finished object, so each folder is made in the loop, just before it is
        // checked.
        std::function<TavraFolderPtr()> make;
        QString name;
    };
    const std::vector<Case> cases = {
        {"desktop", [] { return std::make_shared<TavraDesktopFolder>(); }, QStringLiteral("デスクトップ")},
        {"desktop with loader", [] { return TavraDesktopFolder::New(TavraFolderLoader::CreateDefault()); },
         QStringLiteral("デスクトップ")},
        {"computer", [] { return std::make_shared<TavraComputerFolder>(); }, QStringLiteral("コンピュータ")},
        {"trash", [] { return TavraTrashFolder::New(); }, QStringLiteral("ゴミ箱")},
    };
    for (const Case& c : cases) {
        const TavraFolderPtr folder = c.make();
        EXPECT_EQ(folder->DisplayName(), c.name) << c.kind;
        EXPECT_TRUE(folder->Exists()) << c.kind;
    }
    EXPECT_EQ(TavraDesktopFolder().TrueFolderItem(), Desktop());
    // The computer folder stands on the boot volume's root, which is why touching that root later
    // counts as a change of this folder.
    EXPECT_EQ(TavraComputerFolder().TrueFolderItem(), m_volumes->BootVolume());
    EXPECT_EQ(TavraDesktopFolder().Archive(), Desktop().NativePathBytes());
}

// Each row sets the loader's three flags and gives only the Desktop part of the listing; the two
// volumes are put in front in every row.
TEST_F(FolderKindsTest, DesktopListsVolumesFirstThenItsItemsUnderTheFilters) {
    struct Case {
        const char* name;
        bool ridFolder, ridNoImage, recursive;
        QStringList desktopItems;
    };
    // Recursion replaces a subfolder by its files: with only IsRecursive set, Sub vanishes and
    // Sub/c.png takes its place. With IsRidNoImgFile as well, a.txt goes too, leaving b.jpg and
    // Sub/c.png.
    const std::vector<Case> cases = {
        {"defaults", false, false, false, {"a.txt", "b.jpg", "Sub"}},
        {"no folders, pictures only", true, true, false, {"b.jpg"}},
        {"no folders", true, false, false, {"a.txt", "b.jpg"}},
        {"recursive", false, false, true, {"a.txt", "b.jpg", "Sub/c.png"}},
        {"recursive pictures", false, true, true, {"b.jpg", "Sub/c.png"}},
    };
    for (const Case& c : cases) {
        auto loader = TavraFolderLoader::CreateDefault();
        loader->IsRidFolder = c.ridFolder;
        loader->IsRidNoImgFile = c.ridNoImage;
        loader->IsRecursive = c.recursive;
        TavraDesktopFolder folder(loader);
        // Both volumes are expected even where IsRidFolder is set: the flag filters the Desktop's
        // own items, not the volume entries.
        QStringList expected{Boot(), Card()};
        for (const QString& name : c.desktopItems) expected << OnDesktop(name);
        EXPECT_EQ(ItemPaths(folder), expected) << c.name;
        // A recursive listing does not follow changes; the others do.
        EXPECT_EQ(folder.GetUpdateOnChange(), !c.recursive) << c.name;
        // The folder keeps a desktop loader of its own with the flags copied.
        ASSERT_NE(folder.GetLoader(), nullptr);
        EXPECT_NE(folder.GetLoader(), loader) << c.name;
        EXPECT_EQ(folder.GetLoader()->IsRidFolder, c.ridFolder) << c.name;
    }
}

// The child test itself, reached through a subclass.
class DesktopProbe : public TavraDesktopFolder {
public:
    using TavraDesktopFolder::IsChild;
};

// The rows run in order on one desktop object and share the disk and the volume list. Two of them
// change these for good, so a new row that needs a.txt must come before the one that removes it.
TEST_F(FolderKindsTest, DesktopChildRulesTakeVolumesAndTrashFolders) {
    struct Case {
        const char* name;
        // The fixture is passed in, because the table's lambdas capture nothing.
        std::function<TavraFilePtr(FolderKindsTest&)> make;
        bool child;
    };
    const std::vector<Case> cases = {
        {"Desktop file", [](FolderKindsTest& t) { return TavraFile::New(FolderItem(t.OnDesktop("b.jpg"))); }, true},
        {"Desktop folder", [](FolderKindsTest& t) { return TavraFile::New(FolderItem(t.OnDesktop("Sub"))); }, true},
        {"file of a subfolder", [](FolderKindsTest& t) { return TavraFile::New(FolderItem(t.OnDesktop("Sub/c.png"))); },
         false},
        {"trash folder object", [](FolderKindsTest&) -> TavraFilePtr { return TavraTrashFolder::New(); }, true},
        {"second volume's root", [](FolderKindsTest& t) { return TavraFile::New(t.m_volumes->SecondVolume()); }, true},
        {"boot volume's root", [](FolderKindsTest& t) { return TavraFile::New(t.m_volumes->BootVolume()); }, true},
        {"the root folder", [](FolderKindsTest&) { return TavraFile::New(FolderItem(QStringLiteral("/"))); }, true},
        {"folder beside the volumes", [](FolderKindsTest& t) { return TavraFile::New(t.m_volumes->Base()); }, false},
        {"file in another folder",
         [](FolderKindsTest& t) {
             // Really existing on disk, so the refusal can only come from where the file lies.
             const FolderItem elsewhere = t.m_volumes->Pictures().Child(QStringLiteral("p.jpg"));
             MakeFileAt(elsewhere);
             return TavraFile::New(elsewhere);
         },
         false},
        {"removed Desktop file",
         [](FolderKindsTest& t) {
             // The item is made while the file still exists and the file is deleted afterwards.
             // The path still lies directly on the Desktop, so the false result shows that a child
             // must also exist.
             TavraFilePtr item = TavraFile::New(FolderItem(t.OnDesktop("a.txt")));
             QFile::remove(t.OnDesktop("a.txt"));
             return item;
         },
         false},
        {"volume root that went away",
         [](FolderKindsTest& t) {
             const FolderItem gone = t.m_volumes->Base().Child(QStringLiteral("gone"));
             QDir().mkpath(gone.NativePath());
             VolumeInfo v;
             v.root = gone;
             // The entry stays in the volume list after its folder is removed below, so being
             // listed as a volume is not enough without a folder on disk.
             t.m_volumes->EditVolumes().push_back(v);
             TavraFilePtr item = TavraFile::New(gone);
             QDir().rmdir(gone.NativePath());
             return item;
         },
         false},
        {"no item", [](FolderKindsTest&) { return TavraFile::New(); }, false},
    };
    DesktopProbe desktop;
    for (const Case& c : cases) {
        const TavraFilePtr item = c.make(*this);
        EXPECT_EQ(desktop.IsChild(*item), c.child) << c.name;
    }
}

// A stranger is an item put in by hand whose file lies outside the Desktop. The re-listing must
// drop it, add the new file and keep the other five objects.
TEST_F(FolderKindsTest, DesktopRelistingKeepsTheVolumeItemsAndDropsStrangers) {
    TavraDesktopFolder folder;
    const std::vector<TavraFilePtr> before = items(folder);
    // Two volumes plus a.txt, b.jpg and Sub.
    ASSERT_EQ(before.size(), 5u);
    const FolderItem elsewhere = m_volumes->Pictures().Child(QStringLiteral("p.jpg"));
    MakeFileAt(elsewhere);
    const TavraFilePtr stranger = TavraFile::New(elsewhere);
    folder.AddItem(TvFList(stranger));
    MakeFileAt(Desktop().Child(QStringLiteral("new.jpg")));
    // Comes after the new file is made: creating a file also changes the folder's modification
    // time and would overwrite the one set here.
    touchLater(folder);
    ASSERT_TRUE(folder.Update());

    const std::vector<TavraFilePtr> after = items(folder);
    // Five kept and one new. The count was already six with the stranger, so the size alone proves
    // nothing; the checks below tell which six they are.
    ASSERT_EQ(after.size(), 6u);
    // The volumes and the Desktop's items are the same objects, in the same order.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i], before[i]) << "at " << i + 1;
    // Item numbers start at 1, so 0 means not in the folder.
    EXPECT_EQ(folder.GetItemNum(stranger), 0);
    // The new file goes to the end, after Sub, and is not sorted in between b.jpg and Sub.
    EXPECT_EQ(after.back()->TrueFolderItem().NativePath(), OnDesktop(QStringLiteral("new.jpg")));
}

TEST_F(FolderKindsTest, DesktopRelistingDropsADeletedFileAndKeepsTheVolumes) {
    TavraDesktopFolder folder;
    const std::vector<TavraFilePtr> before = items(folder);
    ASSERT_TRUE(QFile::remove(OnDesktop(QStringLiteral("a.txt"))));
    touchLater(folder);
    ASSERT_TRUE(folder.Update());
    EXPECT_EQ(ItemPaths(folder), (QStringList{Boot(), Card(), OnDesktop("b.jpg"), OnDesktop("Sub")}));
    // Item numbers 1 and 2 are entries 0 and 1 of the vector: the volume items survive as the same
    // objects.
    EXPECT_EQ(folder.GetContentsAtNum(1), before[0]);
    EXPECT_EQ(folder.GetContentsAtNum(2), before[1]);
}

TEST_F(FolderKindsTest, ComputerListsVisibleVolumesOnlyWhateverItsLoader) {
    struct Case {
        const char* name;
        bool hideCard;
        bool ridFolder;
        QStringList expected;  // filled from the fixture: "boot", "card"
    };
    const std::vector<Case> cases = {
        {"both visible", false, false, {"boot", "card"}},
        {"folders filtered out", false, true, {"boot", "card"}},
        {"card hidden", true, false, {"boot"}},
    };
    for (const Case& c : cases) {
        // Entry 1 is the card. The flag is written in every row, so a hidden card does not carry
        // over into a row added later.
        m_volumes->EditVolumes()[1].visible = !c.hideCard;
        auto loader = TavraFolderLoader::CreateDefault();
        loader->IsRidFolder = c.ridFolder;
        TavraComputerFolder folder(loader);
        QStringList expected;
        // The short names in the table are the folder names of the volume roots under Base().
        for (const QString& v : c.expected) expected << m_volumes->Base().Child(v).NativePath();
        EXPECT_EQ(ItemPaths(folder), expected) << c.name;
    }
}

TEST_F(FolderKindsTest, ComputerRefusesMovesWith3AndMovesNothing) {
    const FolderItem photo = m_volumes->Home().Child(QStringLiteral("Pictures")).Child(QStringLiteral("p.jpg"));
    MakeFileAt(photo);
    const FolderItem folderItem = m_volumes->Home().Child(QStringLiteral("Documents"));
    // The refusal does not depend on the list: none, one file, a file with a folder, an empty item
    // and a volume root all give 3.
    const std::vector<std::vector<FolderItem>> cases = {
        {}, {photo}, {photo, folderItem}, {FolderItem()}, {m_volumes->SecondVolume()}};
    TavraComputerFolder computer;
    const QStringList listed = ItemPaths(computer);
    for (const auto& list : cases) {
        EXPECT_EQ(computer.MoveFInto(list), 3) << list.size();
        EXPECT_TRUE(photo.Exists());
        EXPECT_TRUE(folderItem.Exists());
        EXPECT_EQ(ItemPaths(computer), listed);
    }
    // The boot volume's root is where the computer folder stands, so a move carried out by mistake
    // would have put the photo there.
    EXPECT_FALSE(m_volumes->BootVolume().Child(QStringLiteral("p.jpg")).Exists());
}

// Mounting and unmounting leave the folder's time alone, so Update must notice the volume list
// itself. Rows build on each other: the disk mounted in the third is still there when the fourth
// cuts the list from three volumes to one.
TEST_F(FolderKindsTest, ComputerRelistsWholeOnChangeAndOnMounts) {
    struct Case {
        const char* name;
        std::function<void(FolderKindsTest&, TavraFolder&)> change;
        bool changed;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"nothing", [](FolderKindsTest&, TavraFolder&) {}, false, {"boot", "card"}},
        {"root touched", [](FolderKindsTest&, TavraFolder& f) { touchLater(f); }, true, {"boot", "card"}},
        {"volume mounted",
         [](FolderKindsTest& t, TavraFolder&) {
             const FolderItem disk = t.m_volumes->Base().Child(QStringLiteral("disk"));
             QDir().mkpath(disk.NativePath());
             VolumeInfo v;
             v.root = disk;
             v.name = QStringLiteral("DISK");
             t.m_volumes->EditVolumes().push_back(v);
         },
         true,
         {"boot", "card", "disk"}},
        {"volumes unmounted", [](FolderKindsTest& t, TavraFolder&) { t.m_volumes->EditVolumes().resize(1); }, true,
         {"boot"}},
    };
    for (const Case& c : cases) {
        // Made anew in each row, so its first listing already holds what earlier rows left behind.
        TavraComputerFolder folder;
        const std::vector<TavraFilePtr> before = items(folder);
        // The selection is a mark on the old object; it shows below whether that object or its
        // state was carried over.
        before.front()->SetSelect(true);
        c.change(*this, folder);
        EXPECT_EQ(folder.Update(), c.changed) << c.name;
        QStringList expected;
        for (const QString& v : c.expected) expected << m_volumes->Base().Child(v).NativePath();
        EXPECT_EQ(ItemPaths(folder), expected) << c.name;
        // A change lists anew: fresh items, no selection carried over; otherwise the same ones.
        const std::vector<TavraFilePtr> after = items(folder);
        // Reads as: the first item is the same object exactly when nothing changed.
        EXPECT_EQ(after.front() == before.front(), !c.changed) << c.name;
        EXPECT_EQ(after.front()->IsSelected(), !c.changed) << c.name;
        EXPECT_FALSE(folder.Update()) << c.name << ": a second poll finds nothing new";
    }
}

TEST_F(FolderKindsTest, ComputerIconIsTheProjectPicture) {
    TavraComputerFolder folder;
    const PicturePtr icon = folder.Icon();
    ASSERT_NE(icon, nullptr);
    // Compares the pointers, so the icon must be the shared picture object itself and not an equal
    // copy.
    EXPECT_EQ(icon, ProjectPictures::TavraFilePicComputer());
}

}  // namespace
