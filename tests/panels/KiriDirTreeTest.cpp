// The folder tree over fake volumes laid in a sandbox: the visible volumes as top rows, folders
// only in listing order, a reveal from the volume holding the folder with one Change, nothing
// selected below a dot-folder, and the tree following the disk through the shared watcher (a
// folder made or removed, the watcher's cap and the time check past it), and the volume rows
// following the mounts.
#include "panels/KiriDirTree.h"

#include <QDir>
#include <QFile>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "panels/KiriFolderTreeListItem.h"
#include "platform/FolderWatcher.h"
#include "platform/MountWatcher.h"
#include "support/FakeVolumes.h"
#include "support/QtWaits.h"
#include "support/Sandbox.h"

namespace {

// Volumes "Boot" (sandbox/boot) and "CARD" (sandbox/card) shown, "run" (sandbox/run) hidden.
class KiriDirTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(volumes->IsValid());
        auto& list = volumes->EditVolumes();
        list[0].root = box.MakeFolder(QStringLiteral("boot"));
        list[1].root = box.MakeFolder(QStringLiteral("card"));
        VolumeInfo hidden = list[1];
        hidden.root = box.MakeFolder(QStringLiteral("run"));
        hidden.name = QStringLiteral("run");
        hidden.visible = false;
        list.push_back(hidden);
        for (const char* path : {"boot/home/user/Pictures/2024", "boot/home/user/Pictures/2023",
                                 "boot/home/user/.local/share", "boot/Alpha", "boot/beta", "boot/dir10", "boot/dir2",
                                 "card/DCIM/100CANON", "run/user"})
            box.MakeFolder(QString::fromLatin1(path));
        box.MakeFile(QStringLiteral("boot/photo.jpg"));
        box.MakeFile(QStringLiteral("boot/.profile"));
        box.MakeFolder(QStringLiteral("boot/.cache"));
        tree.resize(260, 400);
    }

    QModelIndex RowOf(const QString& relative) const {
        for (int32_t i = 0; i < tree.ListCount(); ++i) {
            const auto item = std::dynamic_pointer_cast<KiriFolderTreeListItem>(tree.GetItemForRow(i));
            if (item && item->GetFolderItem() == box.Item(relative)) return tree.IndexAtRow(i);
        }
        return QModelIndex();
    }
    std::vector<QString> ChildTexts(const QModelIndex& row) const {
        std::vector<QString> texts;
        const int count = row.isValid() ? tree.model()->rowCount(row) : 0;
        for (int i = 0; i < count; ++i) texts.push_back(tree.model()->index(i, 0, row).data().toString());
        return texts;
    }
    static std::vector<QString> Texts(std::initializer_list<const char*> texts) {
        std::vector<QString> out;
        for (const char* t : texts) out.push_back(QString::fromUtf8(t));
        return out;
    }

    ScopedFakeVolumes volumes;
    Sandbox box;
    KiriDirTree tree;
};

TEST_F(KiriDirTreeTest, TopRowsAreTheVisibleVolumesAndChildrenAreListedInOneInsertion) {
    tree.Init(false);
    ASSERT_EQ(tree.ListCount(), 2);
    EXPECT_EQ(tree.IndexAtRow(0).data().toString(), QStringLiteral("Boot"));
    EXPECT_EQ(tree.IndexAtRow(1).data().toString(), QStringLiteral("CARD"));

    QSignalSpy inserted(tree.model(), &QAbstractItemModel::rowsInserted);
    tree.expand(tree.IndexAtRow(0));
    // Folders only, no dot-names, by name without regard to case and numbers in order.
    EXPECT_EQ(ChildTexts(tree.IndexAtRow(0)), Texts({"Alpha", "beta", "dir2", "dir10", "home"}));
    EXPECT_EQ(inserted.count(), 1);
    const QModelIndex boot = tree.IndexAtRow(0);
    for (int i = 0; i < tree.model()->rowCount(boot); ++i) {
        EXPECT_FALSE(tree.model()->index(i, 0, boot).data(Qt::DecorationRole).value<QIcon>().isNull());
    }
}

TEST_F(KiriDirTreeTest, ListingFilesTooKeepsTheFilesAmongTheFolders) {
    tree.Init(true);
    tree.expand(tree.IndexAtRow(0));
    EXPECT_EQ(ChildTexts(tree.IndexAtRow(0)), Texts({"Alpha", "beta", "dir2", "dir10", "home", "photo.jpg"}));
    const auto file = tree.GetItemForRow(6);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Text, QStringLiteral("photo.jpg"));
    EXPECT_FALSE(file->HasChild);
}

// A reveal selects the folder's row with one Change, starting at the volume that holds it; a
// folder without a row (below a dot-folder, on a hidden volume, gone) leaves nothing selected.
TEST_F(KiriDirTreeTest, RevealSelectsTheRowWithOneChange) {
    struct Case {
        const char* folder;
        bool selected;
    };
    const Case cases[] = {
        {"boot/home/user/Pictures/2024", true}, {"card/DCIM/100CANON", true},   {"boot/home/user/.local/share", false},
        {"boot/home/user/Pictures", true},       {"run/user", false},             {"boot/home/gone", false},
        {"boot", true},
    };
    tree.Init(false);
    std::vector<std::shared_ptr<KiriFolderTreeListItem>> changes;
    QObject::connect(&tree, &KiriDirTree::Change,
                     [&changes](std::shared_ptr<KiriFolderTreeListItem> item) { changes.push_back(std::move(item)); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const FolderItem folder = box.Item(QString::fromLatin1(c.folder));
        const FolderItem before = tree.GetFolderItem();
        changes.clear();
        tree.SetFolderItem(folder);
        const auto item = changes.empty() ? nullptr : changes.back();
        if (c.selected) {
            EXPECT_EQ(tree.GetFolderItem(), folder);
            ASSERT_EQ(int(changes.size()), 1);
            ASSERT_TRUE(item);
            EXPECT_EQ(item->GetFolderItem(), folder);
        } else {
            EXPECT_EQ(tree.ListIndex(), -1);
            EXPECT_TRUE(tree.GetFolderItem().IsNull());
            // Clearing a selection is one change; nothing selected before, none.
            EXPECT_EQ(int(changes.size()), before.IsNull() ? 0 : 1);
            if (!changes.empty()) {
                EXPECT_FALSE(item);
            }
        }
    }
    // Rows expanded on the way stay expanded.
    ASSERT_TRUE(RowOf(QStringLiteral("boot/home/user")).isValid());
    EXPECT_TRUE(tree.isExpanded(RowOf(QStringLiteral("boot/home/user"))));
    EXPECT_TRUE(tree.isExpanded(RowOf(QStringLiteral("card/DCIM"))));
    EXPECT_FALSE(RowOf(QStringLiteral("boot/home/user/.local")).isValid());
    tree.SetFolderItem(FolderItem());
    EXPECT_EQ(tree.GetFolderItem(), box.Item(QStringLiteral("boot")));
}

TEST_F(KiriDirTreeTest, CreateForFolderChainsExpandedItemsFromTheVolume) {
    const auto deepest = KiriFolderTreeListItem::CreateForFolder(box.Item(QStringLiteral("boot/home/user")));
    ASSERT_TRUE(deepest);
    EXPECT_EQ(deepest->GetFolderItem(), box.Item(QStringLiteral("boot/home/user")));
    EXPECT_TRUE(deepest->Expanded);
    // Listing the chain's top keeps the object made for the next folder down.
    auto top = KiriFolderTreeListItem::CreateForFolder(box.Item(QStringLiteral("boot")));
    EXPECT_EQ(top->GetFolderItem(), box.Item(QStringLiteral("boot")));
}

// The watcher is the program's one; each test gives back what it changed.
class KiriDirTreeWatchTest : public KiriDirTreeTest {
protected:
    void SetUp() override {
        KiriDirTreeTest::SetUp();
        watcher.SetCoalesceMillSec(20);
        tree.Init(ListsFiles());
        tree.show();
    }
    void TearDown() override {
        watcher.SetCoalesceMillSec(m_coalesce);
        watcher.SetMaxFolders(m_cap);
    }
    virtual bool ListsFiles() const { return false; }
    FolderWatcher& watcher = FolderWatcher::Shared();

private:
    int32_t m_coalesce = FolderWatcher::Shared().CoalesceMillSec();
    int32_t m_cap = FolderWatcher::Shared().MaxFolders();
};

TEST_F(KiriDirTreeWatchTest, AFolderMadeOrRemovedOnDiskComesAndGoesInItsExpandedRow) {
    tree.SetFolderItem(box.Item(QStringLiteral("boot/home/user/Pictures")));
    const QPersistentModelIndex user = RowOf(QStringLiteral("boot/home/user"));
    ASSERT_TRUE(user.isValid());
    ASSERT_TRUE(watcher.IsWatched(box.Item(QStringLiteral("boot/home/user"))));
    tree.expand(RowOf(QStringLiteral("boot/home/user/Pictures")));
    const auto pictures = tree.GetItemForRow(tree.ListIndex());
    ASSERT_EQ(ChildTexts(user), Texts({"Pictures"}));

    QSignalSpy changed(&watcher, &FolderWatcher::FolderChanged);
    box.MakeFolder(QStringLiteral("boot/home/user/Music"));
    box.MakeFolder(QStringLiteral("boot/home/user/Videos"));
    box.MakeFile(QStringLiteral("boot/home/user/notes.txt"));
    QTRY_COMPARE(ChildTexts(user), Texts({"Music", "Pictures", "Videos"}));
    EXPECT_GE(changed.count(), 1);
    // The row that stayed is the same object, still open and selected.
    const QPersistentModelIndex picturesRow = RowOf(QStringLiteral("boot/home/user/Pictures"));
    ASSERT_TRUE(picturesRow.isValid());
    EXPECT_EQ(tree.ItemOfIndex(picturesRow), pictures);
    EXPECT_TRUE(tree.isExpanded(picturesRow));
    EXPECT_EQ(tree.GetFolderItem(), box.Item(QStringLiteral("boot/home/user/Pictures")));

    ASSERT_TRUE(QDir(box.Path(QStringLiteral("boot/home/user/Music"))).removeRecursively());
    QTRY_COMPARE(ChildTexts(user), Texts({"Pictures", "Videos"}));

    // A folder removed while open leaves with its row, and so does its watch.
    ASSERT_TRUE(watcher.IsWatched(box.Item(QStringLiteral("boot/home/user/Pictures"))));
    ASSERT_TRUE(QDir(box.Path(QStringLiteral("boot/home/user/Pictures"))).removeRecursively());
    QTRY_COMPARE(ChildTexts(user), Texts({"Videos"}));
    EXPECT_EQ(watcher.ReferenceCount(box.Item(QStringLiteral("boot/home/user/Pictures"))), 0);

    // Collapsing gives the watches back, of the rows below as well.
    tree.collapse(RowOf(QStringLiteral("boot/home")));
    EXPECT_EQ(watcher.ReferenceCount(box.Item(QStringLiteral("boot/home/user"))), 0);
    EXPECT_EQ(watcher.ReferenceCount(box.Item(QStringLiteral("boot/home"))), 0);
    EXPECT_TRUE(watcher.IsWatched(box.Item(QStringLiteral("boot"))));
}

TEST_F(KiriDirTreeWatchTest, PastTheCapAFolderIsListedAfreshWhenItsTimeMoved) {
    watcher.SetMaxFolders(watcher.WatchedCount() + 2);
    tree.SetFolderItem(box.Item(QStringLiteral("boot/home/user")));
    const QPersistentModelIndex user = RowOf(QStringLiteral("boot/home/user"));
    ASSERT_TRUE(user.isValid());
    tree.expand(user);
    EXPECT_EQ(tree.WatchedFolderCount(), 2);
    ASSERT_FALSE(watcher.IsWatched(box.Item(QStringLiteral("boot/home/user"))));
    EXPECT_EQ(ChildTexts(user), Texts({"Pictures"}));

    box.MakeFolder(QStringLiteral("boot/home/user/Music"));
    // The clock of the file system may not have moved on within a few microseconds: the time the
    // check reads is set apart from the listed one.
    box.SetModifiedNs(QStringLiteral("boot/home/user"), 1'600'000'000'000'000'000);
    tree.collapse(user);
    tree.expand(user);
    EXPECT_EQ(ChildTexts(user), Texts({"Music", "Pictures"}));

    // Watches come free: the open folder takes one at the next change of the tree, and what
    // changed before is read then.
    box.MakeFolder(QStringLiteral("boot/home/user/Videos"));
    box.SetModifiedNs(QStringLiteral("boot/home/user"), 1'600'000'001'000'000'000);
    watcher.SetMaxFolders(watcher.MaxFolders() + 2);
    tree.expand(tree.TopRow(1));
    EXPECT_TRUE(watcher.IsWatched(box.Item(QStringLiteral("boot/home/user"))));
    EXPECT_EQ(ChildTexts(user), Texts({"Music", "Pictures", "Videos"}));
}

class KiriDirTreeFileWatchTest : public KiriDirTreeWatchTest {
protected:
    bool ListsFiles() const override { return true; }
};

// The tree's watch is for names only: files made, renamed and removed come and go in their rows,
// while a file rewritten or given new attributes does not wake the watcher for that folder (a
// control folder watched for everything shows that the step's events were read).
TEST_F(KiriDirTreeFileWatchTest, FilesComeAndGoButRewritesDoNotWakeTheWatch) {
    box.MakeFile(QStringLiteral("boot/home/user/a.jpg"), "x");
    box.MakeFile(QStringLiteral("card/control.jpg"), "x");
    tree.SetFolderItem(box.Item(QStringLiteral("boot/home/user")));
    const QPersistentModelIndex user = RowOf(QStringLiteral("boot/home/user"));
    ASSERT_TRUE(user.isValid());
    tree.expand(user);
    ASSERT_TRUE(watcher.IsWatched(box.Item(QStringLiteral("boot/home/user"))));
    ASSERT_EQ(ChildTexts(user), Texts({"a.jpg", "Pictures"}));

    struct Case {
        const char* change;
        std::function<void()> act;
        std::vector<QString> rows;
    };
    const Case cases[] = {
        {"a file made", [&] { box.MakeFile(QStringLiteral("boot/home/user/b.jpg"), "x"); },
         Texts({"a.jpg", "b.jpg", "Pictures"})},
        {"a file renamed",
         [&] {
             ASSERT_TRUE(QFile::rename(box.Path(QStringLiteral("boot/home/user/a.jpg")),
                                       box.Path(QStringLiteral("boot/home/user/c.jpg"))));
         },
         Texts({"b.jpg", "c.jpg", "Pictures"})},
        {"a file removed", [&] { ASSERT_TRUE(QFile::remove(box.Path(QStringLiteral("boot/home/user/b.jpg")))); },
         Texts({"c.jpg", "Pictures"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        c.act();
        QTRY_COMPARE(ChildTexts(user), c.rows);
    }

    const FolderItem control = box.Item(QStringLiteral("card"));
    ASSERT_EQ(watcher.Watch(control), FolderWatcher::WatchResult::Watched);
    QSignalSpy changed(&watcher, &FolderWatcher::FolderChanged);
    for (const char* relative : {"boot/home/user/c.jpg", "card/control.jpg"}) {
        QFile f(box.Path(QString::fromLatin1(relative)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("rewritten");
    }
    QFile::setPermissions(box.Path(QStringLiteral("boot/home/user/c.jpg")), QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(changed.wait(3000));
    watcher.Unwatch(control);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front()[0].value<FolderItem>(), control);
    EXPECT_FALSE(changed.front()[1].toBool());
    EXPECT_EQ(ChildTexts(user), Texts({"c.jpg", "Pictures"}));
}

// Other volumes put in, as a mount or an unmount would change the list; the special folders
// stay those of the fixture's fake.
class ListedVolumes final : public VolumesProvider {
public:
    ListedVolumes(const FakeVolumes& fake, std::vector<VolumeInfo> volumes) : m_fake(fake), m_volumes(std::move(volumes)) {}
    std::vector<VolumeInfo> Volumes() const override { return m_volumes; }
    FolderItem Home() const override { return m_fake.Home(); }
    FolderItem Desktop() const override { return m_fake.Desktop(); }
    FolderItem Pictures() const override { return m_fake.Pictures(); }
    FolderItem Documents() const override { return m_fake.Documents(); }
    FolderItem HomeTrash() const override { return m_fake.HomeTrash(); }
    FolderItem Temporary() const override { return m_fake.Temporary(); }

private:
    const FakeVolumes& m_fake;
    std::vector<VolumeInfo> m_volumes;
};

class KiriDirTreeMountTest : public KiriDirTreeTest {
protected:
    void Mount(std::vector<VolumeInfo> list) {
        Volumes::SetProvider(std::make_shared<ListedVolumes>(volumes.Fake(), std::move(list)));
        MountWatcher::Shared().RaiseChange();
    }
    std::vector<QString> TopTexts() const {
        std::vector<QString> texts;
        for (int i = 0; i < tree.TopRowCount(); ++i) texts.push_back(tree.TopRow(i).data().toString());
        return texts;
    }
    VolumeInfo Volume(const char* folder, const char* name) {
        VolumeInfo v = volumes.Fake().EditVolumes()[1];
        v.root = box.MakeFolder(QString::fromLatin1(folder));
        v.name = QString::fromLatin1(name);
        return v;
    }
};

TEST_F(KiriDirTreeMountTest, VolumeRowsComeAndGoWithTheMountsAndTheOthersStayOpen) {
    const std::vector<VolumeInfo> first = volumes->EditVolumes();  // Boot, CARD, hidden run
    tree.Init(false);
    tree.SetFolderItem(box.Item(QStringLiteral("card/DCIM/100CANON")));
    tree.expand(tree.TopRow(0));
    const auto boot = tree.GetItemForRow(0);
    const auto card = tree.ItemOfIndex(RowOf(QStringLiteral("card")));
    ASSERT_TRUE(RowOf(QStringLiteral("card/DCIM")).isValid());
    ASSERT_EQ(tree.GetFolderItem(), box.Item(QStringLiteral("card/DCIM/100CANON")));
    std::vector<std::shared_ptr<KiriFolderTreeListItem>> changes;
    QObject::connect(&tree, &KiriDirTree::Change,
                     [&changes](std::shared_ptr<KiriFolderTreeListItem> item) { changes.push_back(std::move(item)); });

    // A disk mounted between the two, its first folder and a hidden mount: one new row at its place.
    box.MakeFolder(QStringLiteral("disk/Backup"));
    box.MakeFile(QStringLiteral("disk/notes.txt"));
    std::vector<VolumeInfo> second = {first[0], Volume("disk", "DISK"), first[1], first[2]};
    second.push_back(Volume("run/user", "user"));
    second.back().visible = false;
    Mount(second);
    EXPECT_EQ(TopTexts(), Texts({"Boot", "DISK", "CARD"}));
    EXPECT_EQ(tree.ItemOfIndex(tree.TopRow(0)), boot);
    EXPECT_TRUE(tree.isExpanded(tree.TopRow(0)));
    EXPECT_EQ(tree.ItemOfIndex(tree.TopRow(2)), card);
    EXPECT_TRUE(tree.isExpanded(RowOf(QStringLiteral("card/DCIM"))));
    EXPECT_EQ(tree.GetFolderItem(), box.Item(QStringLiteral("card/DCIM/100CANON")));
    EXPECT_TRUE(changes.empty());
    // Folders only below the new one, as Init asked.
    tree.expand(tree.TopRow(1));
    EXPECT_EQ(ChildTexts(tree.TopRow(1)), Texts({"Backup"}));

    // The card unmounted: its row leaves with the rows and watches below it and the selection.
    const int32_t dcimWatches = FolderWatcher::Shared().ReferenceCount(box.Item(QStringLiteral("card/DCIM")));
    ASSERT_GE(dcimWatches, 1);
    Mount({first[0], Volume("disk", "DISK")});
    EXPECT_EQ(TopTexts(), Texts({"Boot", "DISK"}));
    EXPECT_FALSE(RowOf(QStringLiteral("card/DCIM")).isValid());
    EXPECT_EQ(FolderWatcher::Shared().ReferenceCount(box.Item(QStringLiteral("card/DCIM"))), dcimWatches - 1);
    EXPECT_EQ(tree.ListIndex(), -1);
    ASSERT_EQ(int(changes.size()), 1);
    EXPECT_FALSE(changes.back());
    EXPECT_TRUE(tree.isExpanded(tree.TopRow(0)));
    EXPECT_TRUE(tree.isExpanded(tree.TopRow(1)));

    // Nothing changed: nothing moves.
    const auto disk = tree.ItemOfIndex(tree.TopRow(1));
    Mount({first[0], Volume("disk", "DISK")});
    EXPECT_EQ(tree.ItemOfIndex(tree.TopRow(1)), disk);
    EXPECT_EQ(tree.TopRowCount(), 2);
}

TEST_F(KiriDirTreeMountTest, ATreeNotYetFilledIgnoresTheMounts) {
    Mount({volumes->EditVolumes()[0]});
    EXPECT_EQ(tree.TopRowCount(), 0);
}

}  // namespace
