/*
 * Exercises a folder model through its public calls and a few probes: lazy listing, logging,
 * selection and focus, releasing, editing the contents, moving files in, and archiving. Two kinds
 * of folder are used. One stands on a sandbox directory and fills itself from disk on first use;
 * the other stands on no item and holds only what AddItem gave it. Folder indexes are 1-based,
 * with 0 meaning none, while the TvFList lists and the vectors used for comparison are 0-based,
 * which explains the offsets of one. Log rows are compared as exact text, so a change of wording
 * there breaks tests.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <thread>
#include <vector>

#include "framework/Exceptions.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderLoader.h"
#include "model/TvFList.h"
#include "support/SyslogLines.h"
#include "support/Sandbox.h"
#include "TavraFolderTestSupport.h"

namespace {

// The message logged when the directory to be read cannot be found. One test expects it to be
// absent, another expects it exactly once.
const QString kMissing = QStringLiteral("読み込み対象のフォルダが見つかりません");

// A folder on no item holding n plain items (added, so nothing lists them away).
std::shared_ptr<ProbeFolder> FolderOfPlainItems(int n) {
    auto folder = std::make_shared<ProbeFolder>();
    folder->AddItem(PlainItems(n));
    return folder;
}

TEST(TavraFolder, FolderOnNoItemIsEmptyWithoutListing) {
    SyslogLines log;
    LogRows rows;
    {
        // The inner scope destroys the folder before the rows are read, because the close row is
        // written on destruction.
        ProbeFolder folder;
        EXPECT_TRUE(folder.Loaded());
        EXPECT_EQ(folder.Count(), 0);
        EXPECT_EQ(folder.GetContentsAtNum(1), nullptr);
        EXPECT_TRUE(folder.Archive().isEmpty());
        EXPECT_EQ(folder.Preview(), nullptr);
        EXPECT_EQ(folder.GetFocusedNum(), 0);
    }
    EXPECT_FALSE(log.Has(kMissing));
    EXPECT_EQ(rows.Rows(), QStringList{QStringLiteral("TavraFolder|NOT Found:Close")});
}

TEST(TavraFolder, ListsLazilyOnceAndLogsOpenLoadAndClose) {
    Sandbox box;
    box.MakeFile("b.jpg");
    box.MakeFile("a.jpg");
    box.MakeFile(".hidden");
    box.MakeFolder("sub");
    const FolderItem root = box.Root();
    const QString name = root.DisplayName();
    LogRows rows;
    {
        auto folder = std::make_shared<ProbeFolder>(root);
        EXPECT_FALSE(folder->Loaded());
        EXPECT_FALSE(folder->AliasRecordText().isEmpty());
        // Constructing the folder and asking for its alias text must leave just the open row; a
        // load row here would mean the listing was no longer lazy.
        EXPECT_EQ(rows.Rows(), QStringList{QStringLiteral("TavraFolder|") + name + QStringLiteral("Open")});
        // This first look at the contents triggers the listing. The files were made as b, a,
        // .hidden, sub; the result is ordered by name and leaves out the hidden one.
        EXPECT_EQ(Names(*folder), (QStringList{"a.jpg", "b.jpg", "sub"}));
        EXPECT_TRUE(folder->Loaded());
        // Further reads must reuse the listing, so the load rows counted below stay at one each.
        folder->Count();
        folder->GetContentsAtNum(2);
        EXPECT_EQ(rows.CountOf(QStringLiteral("TavraFolder|") + name + QStringLiteral(":Load")), 1);
        EXPECT_EQ(rows.CountOf(QStringLiteral("TavraFolder|") + name + QStringLiteral(":Load完了,count=3")), 1);
    }
    EXPECT_EQ(rows.Rows().last(), QStringLiteral("TavraFolder|") + name + QStringLiteral(":Close"));
}

TEST(TavraFolder, FolderDeletedBeforeFirstUseLogsOnceAndStaysEmpty) {
    SyslogLines log;
    // Held by pointer so that the directory can be deleted while the folder object built on it
    // lives on.
    auto box = std::make_unique<Sandbox>();
    box->MakeFile("a.jpg");
    ProbeFolder folder(box->Root());
    box.reset();
    EXPECT_EQ(folder.Count(), 0);
    // The second call shows that a failed listing is not tried again: the message count below
    // stays at 1.
    EXPECT_EQ(folder.Count(), 0);
    EXPECT_EQ(folder.GetContentsAtNum(1), nullptr);
    EXPECT_EQ(log.Lines().filter(kMissing).size(), 1);
    // A failed first listing still counts as loaded, which is what keeps later calls from
    // repeating it.
    EXPECT_TRUE(folder.Loaded());
}

TEST(TavraFolder, ConstructorWithLoaderKeepsItAndRefusesNone) {
    Sandbox box;
    box.MakeFile("a.jpg");
    box.MakeFile("n.txt");
    auto img = TavraFolderLoader::CreateDefault();
    // With this flag the listing drops n.txt and keeps a.jpg.
    img->IsRidNoImgFile = true;
    ProbeFolder folder(box.Root(), img);
    EXPECT_EQ(folder.GetLoader(), img);
    EXPECT_TRUE(folder.GetUpdateOnChange());
    EXPECT_EQ(Names(folder), QStringList{"a.jpg"});

    auto recursive = TavraFolderLoader::CreateDefault();
    recursive->IsRecursive = true;
    // The loader decides this value at construction: true for the plain loader above, false for a
    // recursive one.
    EXPECT_FALSE(ProbeFolder(box.Root(), recursive).GetUpdateOnChange());
    EXPECT_THROW(ProbeFolder(box.Root(), nullptr), NilObjectException);
}

TEST(TavraFolder, FirstUseFromTwoThreadsListsOnce) {
    Sandbox box;
    for (int i = 0; i < 50; ++i) box.MakeFile(QStringLiteral("f%1.jpg").arg(i));
    // A race may not show in a single run, so each round sets up a new folder and a new counting
    // loader.
    for (int round = 0; round < 10; ++round) {
        auto loader = std::make_shared<ScriptedLoader>();
        ProbeFolder folder(box.Root(), loader);
        int32_t seen = -1;
        // Both threads may be the first to need the contents. The result in seen is read only
        // after join, so the test itself adds no data race.
        std::thread task([&] { seen = folder.Count(); });
        const TavraFilePtr first = folder.GetContentsAtNum(1);
        task.join();
        EXPECT_EQ(seen, 50);
        EXPECT_EQ(loader->loads, 1);
        // A second listing would have built new item objects, so the pointer taken during the race
        // would no longer match.
        EXPECT_EQ(folder.GetContentsAtNum(1), first) << "one listing: the items seen stay";
    }
}

TEST(TavraFolder, GetContentsAtNumOutOfRangeGivesNil) {
    auto folder = FolderOfPlainItems(3);
    // Zero, negative and too large indexes all give null instead of throwing; the valid range is 1
    // to Count.
    for (const int32_t index : {0, -1, -1000, 4, 100}) EXPECT_EQ(folder->GetContentsAtNum(index), nullptr) << index;
    for (int32_t index = 1; index <= 3; ++index) EXPECT_NE(folder->GetContentsAtNum(index), nullptr);
}

TEST(TavraFolder, SelectionAndFocus) {
    auto folder = FolderOfPlainItems(6);
    folder->SetSelect(3, true);
    EXPECT_EQ(folder->GetFocusedNum(), 3);
    folder->SetSelect(3, false);
    EXPECT_EQ(folder->GetFocusedNum(), 3) << "deselecting keeps the focus";
    folder->SetSelect(7, true);
    folder->SetSelect(0, true);
    EXPECT_EQ(folder->GetFocusedNum(), 3) << "out of range does nothing";
    EXPECT_TRUE(folder->SelectionIndex().empty());

    // Selected in the order 5, 2: the focus follows the latest selection and becomes 2, while
    // SelectionIndex is ascending whatever the order of the calls.
    folder->SetSelect(5, true);
    folder->SetSelect(2, true);
    EXPECT_EQ(folder->GetFocusedNum(), 2);
    EXPECT_EQ(folder->SelectionIndex(), (std::vector<int32_t>{2, 5}));
    const TvFList selection = folder->Selection();
    ASSERT_EQ(selection.Count(), 2);
    // Selection is a 0-based list in folder order, so its entry 0 is the folder's item 2.
    EXPECT_EQ(selection.GetFileAtIndex(0), folder->GetContentsAtNum(2));
    EXPECT_EQ(selection.GetFileAtIndex(1), folder->GetContentsAtNum(5));

    folder->SelectAll();
    EXPECT_EQ(folder->SelectionIndex().size(), 6u);
    EXPECT_EQ(folder->GetFocusedNum(), 2) << "SelectAll keeps the focus";
    folder->SelectNone();
    EXPECT_TRUE(folder->SelectionIndex().empty());
    EXPECT_EQ(folder->Selection().Count(), 0);
    EXPECT_EQ(folder->GetFocusedNum(), 0);
}

TEST(TavraFolder, FocusPastTheEndReadsZeroButIsKept) {
    auto folder = FolderOfPlainItems(5);
    folder->SetSelect(5, true);
    folder->RemoveItem(5);
    // Removed from the end backwards, so that index 4 still names the intended item. Three items
    // remain and the stored focus of 5 lies past them.
    folder->RemoveItem(4);
    EXPECT_EQ(folder->GetFocusedNum(), 0);
    EXPECT_EQ(folder->RawFocus(), 5);
    // Three items plus two make five, so the stored 5 is in range again and is reported without a
    // new selection.
    folder->AddItem(PlainItems(2));
    EXPECT_EQ(folder->GetFocusedNum(), 5) << "the index names an item again";
}

// Covers ranges that are reversed or lie partly or wholly outside the ten items; none of them may
// throw or release an item twice.
TEST(TavraFolder, RangeReleaseIsClamped) {
    struct Case {
        int32_t from, to;
        std::vector<int> released;  // 1-based
    };
    // A reversed 5..2 releases just its start, -3..2 begins at 1, 1..1000 ends at 10, and 12..20
    // falls back to the last item. By contrast 0..0 releases nothing, not item 1.
    const std::vector<Case> cases = {
        {5, 2, {5}},
        {-3, 2, {1, 2}},
        {1, 1000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {12, 20, {10}},
        {0, 0, {}},
        {3, 4, {3, 4}},
    };
    for (const Case& c : cases) {
        ProbeFolder folder;
        std::vector<std::shared_ptr<CountingFile>> items;
        TvFList list;
        for (int i = 0; i < 10; ++i) {
            items.push_back(std::make_shared<CountingFile>());
            list.AddFile(items.back());
        }
        folder.AddItem(list);
        folder.ReleaseImg(c.from, c.to);
        std::vector<int> released;
        for (int i = 0; i < 10; ++i) {
            if (items[size_t(i)]->img) released.push_back(i + 1);
            // Guards against an item being released twice when both ends are clamped to the same
            // index, as with 12..20.
            EXPECT_LE(items[size_t(i)]->img, 1);
        }
        EXPECT_EQ(released, c.released) << c.from << ".." << c.to;
    }
}

TEST(TavraFolder, WholeReleasesWalkEveryItem) {
    ProbeFolder folder;
    auto a = std::make_shared<CountingFile>();
    auto b = std::make_shared<CountingFile>();
    TvFList list;
    list.AddFile(a);
    list.AddFile(b);
    folder.AddItem(list);
    // Without a range, the call also releases views and previews, so each of the three counters
    // goes up by one.
    folder.ReleaseImg();
    for (const auto& f : {a, b}) {
        EXPECT_EQ(f->img, 1);
        EXPECT_EQ(f->view, 1) << "released once more through the folder's own ReleaseView";
        EXPECT_EQ(f->preview, 1);
    }
    // Called directly, each of these adds one more to its own counter, which brings view and
    // preview from 1 to 2.
    folder.ReleaseView();
    folder.ReleasePreview();
    EXPECT_EQ(a->view, 2);
    EXPECT_EQ(b->preview, 2);
}

TEST(TavraFolder, AddItemSkipsNilAndTakesDuplicates) {
    ProbeFolder folder;
    folder.AddItem(TvFList());
    EXPECT_EQ(folder.Count(), 0);

    const TvFList list = PlainItems(3);
    folder.AddItem(list);
    // The same objects go in again without being filtered, so item i is found both at i and at i +
    // 3.
    folder.AddItem(list);
    ASSERT_EQ(folder.Count(), 6);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(folder.GetContentsAtNum(i + 1), list.GetFileAtIndex(i));
        EXPECT_EQ(folder.GetContentsAtNum(i + 4), list.GetFileAtIndex(i));
        EXPECT_EQ(folder.GetItemNum(list.GetFileAtIndex(i)), i + 1) << "the first index";
    }
    // An item the folder doesn't hold and a null pointer both give 0, which is never a valid
    // index.
    EXPECT_EQ(folder.GetItemNum(TavraFile::New()), 0);
    EXPECT_EQ(folder.GetItemNum(nullptr), 0);
}

TEST(TavraFolder, ItemsAddedBeforeTheFirstListingAreReplacedByIt) {
    Sandbox box;
    box.MakeFile("a.jpg");
    ProbeFolder folder(box.Root());
    // This folder has a directory it hasn't listed yet. The first listing replaces the contents,
    // so the two added items vanish and only a.jpg is left.
    folder.AddItem(PlainItems(2));
    EXPECT_EQ(Names(folder), QStringList{"a.jpg"});
}

TEST(TavraFolder, GetItemNumIsIdentityNotPath) {
    Sandbox box;
    const FolderItem a = box.MakeFile("a.jpg");
    box.MakeFile("b.jpg");
    ProbeFolder folder(box.Root());
    EXPECT_EQ(folder.GetItemNum(folder.GetContentsAtNum(2)), 2);
    // A new object for the same a.jpg isn't found, because the lookup compares objects and not
    // paths. Callers must pass the item they got from the folder.
    EXPECT_EQ(folder.GetItemNum(TavraFile::New(a)), 0);
}

TEST(TavraFolder, RemoveItemAndRemoveSelection) {
    auto folder = FolderOfPlainItems(5);
    const auto third = folder->GetContentsAtNum(3);
    // Indexes outside 1 to Count are ignored, so all five items stay.
    folder->RemoveItem(0);
    folder->RemoveItem(6);
    folder->RemoveItem(-2);
    EXPECT_EQ(folder->Count(), 5);
    folder->RemoveItem(2);
    EXPECT_EQ(folder->Count(), 4);
    EXPECT_EQ(folder->GetContentsAtNum(2), third);

    folder->SetSelect(1, true);
    folder->SetSelect(4, true);
    // Indexes 1 and 4 are selected, so the items at 2 and 3 are the ones that must remain, moving
    // up to 1 and 2.
    const auto fourth = folder->GetContentsAtNum(3);
    folder->RemoveSelection();
    ASSERT_EQ(folder->Count(), 2);
    EXPECT_EQ(folder->GetContentsAtNum(1), third);
    EXPECT_EQ(folder->GetContentsAtNum(2), fourth);

    // With the entry at index 1 broken this way, RemoveSelection must throw instead of passing
    // over it.
    folder->BreakAt(1);
    EXPECT_THROW(folder->RemoveSelection(), NilObjectException);
}

TEST(TavraFolder, LargeSelectionRemovedKeepsTheRestInOrder) {
    constexpr int kItems = 3000;
    auto folder = FolderOfPlainItems(kItems);
    std::vector<TavraFilePtr> rest;
    for (int32_t i = 1; i <= kItems; ++i) {
        // Selects two of every three items, so 2000 scattered ones are removed and the 1000 at
        // multiples of 3 stay in rest, in order.
        if (i % 3 != 0) folder->SetSelect(i, true);
        else rest.push_back(folder->GetContentsAtNum(i));
    }
    folder->RemoveSelection();
    ASSERT_EQ(folder->Count(), int32_t(rest.size()));
    // ASSERT stops at the first mismatch, since one shifted item would otherwise report a failure
    // for nearly every index after it.
    for (int32_t i = 1; i <= folder->Count(); ++i) ASSERT_EQ(folder->GetContentsAtNum(i), rest[size_t(i - 1)]) << i;

    // Emptied and refilled, as a sort does: the selection afterwards is the one made afterwards.
    folder->SelectAll();
    folder->RemoveSelection();
    EXPECT_EQ(folder->Count(), 0);
    TvFList refill;
    for (auto it = rest.rbegin(); it != rest.rend(); ++it) refill.AddFile(*it);
    folder->AddItem(refill);
    folder->SelectNone();
    EXPECT_TRUE(folder->SelectionIndex().empty());
    for (const TavraFilePtr& f : rest) EXPECT_FALSE(f->IsSelected());
    folder->SetSelect(2, true);
    // Selecting the item directly puts 5 in the index list but leaves the focus at 2, because only
    // the folder's own SetSelect moves it.
    folder->GetContentsAtNum(5)->SetSelect(true);
    EXPECT_EQ(folder->SelectionIndex(), (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(folder->GetFocusedNum(), 2);
    folder->SelectNone();
    EXPECT_TRUE(folder->SelectionIndex().empty());
    EXPECT_FALSE(folder->GetContentsAtNum(5)->IsSelected());
    EXPECT_EQ(folder->GetFocusedNum(), 0);
}

// Runs the calls a sort makes, in order: select all, remove the selection, add the items back in
// their new order, select none.
TEST(TavraFolder, SortSequenceLeavesNoneSelectedAndFocusZero) {
    auto folder = FolderOfPlainItems(4);
    std::vector<TavraFilePtr> before;
    for (int32_t i = 1; i <= 4; ++i) before.push_back(folder->GetContentsAtNum(i));
    folder->SetSelect(2, true);

    TvFList reversed;
    // The list is filled before the folder is emptied, since afterwards the items can't be fetched
    // from it.
    for (int i = 3; i >= 0; --i) reversed.AddFile(before[size_t(i)]);
    folder->SelectAll();
    folder->RemoveSelection();
    EXPECT_EQ(folder->Count(), 0);
    folder->AddItem(reversed);
    folder->SelectNone();

    ASSERT_EQ(folder->Count(), 4);
    // For i = 1 this compares with before[3], the item that used to be last.
    for (int32_t i = 1; i <= 4; ++i) EXPECT_EQ(folder->GetContentsAtNum(i), before[size_t(4 - i)]);
    EXPECT_TRUE(folder->SelectionIndex().empty());
    EXPECT_EQ(folder->GetFocusedNum(), 0);
    // The stored focus itself is reset by SelectNone, unlike after plain removals, where it is
    // kept and only reads as 0.
    EXPECT_EQ(folder->RawFocus(), 0);
}

TEST(TavraFolder, IsChild) {
    Sandbox box;
    box.MakeFile("a.jpg");
    box.MakeFile("gone.jpg");
    // Also creates the directory sub, which the root lists as its third item.
    const FolderItem deep = box.MakeFile("sub/deep.jpg");
    ProbeFolder folder(box.Root());
    ASSERT_EQ(Names(folder), (QStringList{"a.jpg", "gone.jpg", "sub"}));
    auto a = folder.GetContentsAtNum(1);
    auto gone = folder.GetContentsAtNum(2);
    EXPECT_TRUE(folder.IsChild(*a));
    EXPECT_TRUE(folder.IsChild(*folder.GetContentsAtNum(3)));
    auto deepItem = TavraFile::New(deep);
    EXPECT_FALSE(folder.IsChild(*deepItem)) << "an item of a sub-folder";
    // Only the file on disk goes; the folder isn't listed again and still holds the item. The
    // answer must therefore depend on the file's present state and not just on the contents.
    box.Remove("gone.jpg");
    EXPECT_FALSE(folder.IsChild(*gone)) << "an item whose file was removed";
    auto none = TavraFile::New();
    EXPECT_FALSE(folder.IsChild(*none));
    ProbeFolder nowhere;
    EXPECT_FALSE(nowhere.IsChild(*a));
}

TEST(TavraFolder, MoveFIntoLeavesContentsForTheNextRelisting) {
    Sandbox box;
    box.MakeFile("dest/a.jpg");
    const FolderItem source = box.MakeFile("b.jpg");
    ProbeFolder folder(box.Item("dest"));
    // Forces the first listing before the move. Left until later, it would find b.jpg too, and the
    // check for unchanged contents would fail.
    ASSERT_EQ(folder.Count(), 1);
    // The result is 2 when nothing can be moved: an empty list, an item that stands for no file,
    // or a target folder on no item. It is 0 when the move was done.
    EXPECT_EQ(folder.MoveFInto({}), 2);
    EXPECT_EQ(folder.MoveFInto({FolderItem()}), 2);
    EXPECT_EQ(folder.MoveFInto({source}), 0);
    EXPECT_TRUE(box.Item("dest/b.jpg").Exists());
    // The file is in the directory by now, but the folder goes on showing its earlier listing.
    EXPECT_EQ(Names(folder), QStringList{"a.jpg"});
    ProbeFolder nowhere;
    EXPECT_EQ(nowhere.MoveFInto({box.Item("dest/b.jpg")}), 2);
}

TEST(TavraFolder, ArchiveIsThePathAndInitWithArchiveListsAtOnce) {
    Sandbox box;
    box.MakeFile("a.jpg");
    box.MakeFile("b.jpg");
    QByteArray text;
    {
        ProbeFolder folder(box.Root(), TavraFolderLoader::CreateDefault());
        // Selected so that the end of the test can show that a selection isn't carried over by the
        // archive.
        folder.SetSelect(1, true);
        text = folder.Archive();
    }
    // The archive is nothing but the path bytes, so the loader and the selection can't come back
    // from it.
    EXPECT_EQ(text, box.Root().NativePathBytes());
    ProbeFolder restored;
    restored.InitWithArchive(text);
    // Checked before anything asks for the contents, which shows that restoring lists immediately
    // and not on first use.
    EXPECT_TRUE(restored.Loaded());
    EXPECT_EQ(restored.GetLoader(), nullptr);
    EXPECT_EQ(Names(restored), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_TRUE(restored.SelectionIndex().empty());
}

}  // namespace
