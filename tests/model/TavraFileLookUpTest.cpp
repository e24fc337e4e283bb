/*
 * Checks that one call to LookUp gives the same item, existence and file information as asking for
 * each separately, and that a folder's merge keeps or drops items by the same rules. A table of
 * situations (present, removed, moved, linked, null) is run for a plain item and for a subclass,
 * each time in a new sandbox. The merge test pairs a loader that adds an outside item with a
 * folder that may accept it, then changes the directory and updates. Order matters throughout:
 * records are taken before files move, and folder times are set after their contents change.
 */
#include <gtest/gtest.h>

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "model/AliasMng.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderLoader.h"
#include "model/TvFList.h"
#include "support/Sandbox.h"
#include "TavraFolderTestSupport.h"

namespace {

// A subclass takes the general path of LookUp (Exists asked), a plain TavraFile the one-stat path:
// both must answer as TrueFolderItem and Exists do.
class SubFile : public TavraFile {
public:
    using TavraFile::TavraFile;
    // Empties the item but leaves its record, so the record is the only way left to find the file.
    // The lock is the one that guards the item in TavraFile.
    void Forget() {
        std::lock_guard lock(ItemMutex);
        TargetFolderItem = FolderItem();
    }
};

TEST(TavraFileLookUp, AgreesWithTrueFolderItemAndExists) {
    struct Case {
        const char* what;
        // Makes the item in the sandbox; answers the item LookUp must name (null: none).
        std::function<TavraFilePtr(Sandbox&, bool plain, FolderItem& expected)> make;
        bool exists;
    };
    // Picks which of the two paths a case goes through; the cases themselves stay the same for
    // both.
    const auto made = [](bool plain, const FolderItem& f) -> TavraFilePtr {
        return plain ? TavraFile::New(f) : std::make_shared<SubFile>(f);
    };
    const std::vector<Case> cases = {
        {"existing file",
         [&](Sandbox& box, bool plain, FolderItem& expected) {
             expected = box.MakeFile("a.jpg", "x", kBaseNs + 7);
             return made(plain, expected);
         },
         true},
        {"removed file without a record",
         [&](Sandbox& box, bool plain, FolderItem& expected) {
             // The item is made while the file is there, but without CreateAlias nothing can lead
             // it elsewhere. It must go on naming the old path and report it as missing.
             expected = box.MakeFile("a.jpg");
             TavraFilePtr item = made(plain, expected);
             EXPECT_TRUE(box.Remove("a.jpg"));
             return item;
         },
         false},
        {"moved file followed by its record",
         [&](Sandbox& box, bool plain, FolderItem& expected) {
             TavraFilePtr item = made(plain, box.MakeFile("a.jpg", "x", kBaseNs + 11));
             // The record has to be taken while the file is still at its first place. After the
             // move, the item is expected to name sub/b.jpg, not a.jpg.
             item->CreateAlias();
             EXPECT_TRUE(box.Rename("a.jpg", QStringLiteral("sub/b.jpg")));
             expected = box.Item(QStringLiteral("sub/b.jpg"));
             return item;
         },
         true},
        {"moved and removed file with a record",
         [&](Sandbox& box, bool plain, FolderItem& expected) {
             // The record leads nowhere once b.jpg is gone, so the answer falls back to the
             // original path, a.jpg.
             expected = box.MakeFile("a.jpg");
             TavraFilePtr item = made(plain, expected);
             item->CreateAlias();
             EXPECT_TRUE(box.Rename("a.jpg", QStringLiteral("b.jpg")));
             EXPECT_TRUE(box.Remove("b.jpg"));
             return item;
         },
         false},
        {"dangling link, not resolved",
         [&](Sandbox& box, bool plain, FolderItem& expected) {
             // Unresolved, the link itself is the item, so it exists although its target does not.
             expected = box.MakeLink("link", box.Path("nowhere"));
             return made(plain, expected);
         },
         true},
        {"dangling link, resolved",
         [&](Sandbox& box, bool plain, FolderItem& expected) {
             expected = box.MakeLink("link", box.Path("nowhere"));
             TavraFilePtr item = made(plain, expected);
             // Now the target decides: the item still names the link but counts as not existing.
             item->ShouldResolveAlias = true;
             return item;
         },
         false},
        {"link to a file, resolved",
         [&](Sandbox& box, bool plain, FolderItem& expected) {
             const FolderItem target = box.MakeFile("t.png");
             // The expected item stays the link, not t.png. Resolving affects whether it exists,
             // not which item is named.
             expected = box.MakeLink("link", target.AbsolutePath());
             TavraFilePtr item = made(plain, expected);
             item->ShouldResolveAlias = true;
             return item;
         },
         true},
        {"null item",
         [&](Sandbox&, bool plain, FolderItem& expected) {
             expected = FolderItem();
             return made(plain, expected);
         },
         false},
    };
    for (const Case& c : cases) {
        for (const bool plain : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (plain ? ", plain item" : ", subclass"));
            // A new sandbox for each run, since the cases reuse names such as a.jpg and link.
            Sandbox box;
            FolderItem expected;
            const TavraFilePtr item = c.make(box, plain, expected);
            // LookUp goes first, so it must follow a record by itself. Asking TrueFolderItem
            // earlier could have done that work for it.
            const TavraFile::Presence p = item->LookUp();
            EXPECT_EQ(p.item, expected);
            EXPECT_EQ(p.exists, c.exists);
            EXPECT_EQ(p.item, item->TrueFolderItem());
            EXPECT_EQ(p.exists, item->Exists());
            const auto info = expected.IsNull() ? std::nullopt : expected.Info();
            // Existence and information are compared separately, as a resolved dangling link is
            // missing yet still names a link on disk.
            ASSERT_EQ(p.info.has_value(), info.has_value());
            if (info) {
                EXPECT_EQ(p.info->modifiedNs, info->modifiedNs);
                EXPECT_EQ(p.info->inode, info->inode);
            }
            std::optional<FolderItem::Stat> again;
            EXPECT_EQ(item->TrueFolderItemInfo(again), expected);
            EXPECT_EQ(again.has_value(), info.has_value());
        }
    }
}

// An item known only by its record: LookUp resolves it, keeps what it found and stats that.
TEST(TavraFileLookUp, ItemKnownOnlyByItsRecord) {
    Sandbox box;
    const FolderItem f = box.MakeFile("only.jpg", "x", kBaseNs + 3);
    const auto item = std::make_shared<SubFile>(f);
    // The record must be made before Forget, which clears the item it is made from.
    item->CreateAlias();
    item->Forget();
    const TavraFile::Presence p = item->LookUp();
    EXPECT_EQ(p.item, f);
    EXPECT_TRUE(p.exists);
    ASSERT_TRUE(p.info.has_value());
    EXPECT_EQ(p.info->modifiedNs, kBaseNs + 3);
}

// The listing of the folder plus one item of another folder.
class ListingPlusOne : public TavraFolderLoader {
public:
    // The extra item is appended last, which is why the test finds it at position 3 and then, with
    // b gone, at position 2.
    FolderItemList Load(const FolderItem& folder) override {
        FolderItemList all = TavraFolderLoader::Load(folder);
        if (!extra.IsNull()) all.Append(extra);
        return all;
    }
    FolderItem extra;
};

// A folder that also counts one item of elsewhere as its own (as the desktop counts volumes).
class WiderFolder : public ProbeFolder {
public:
    using ProbeFolder::ProbeFolder;
    bool IsChild(TavraFile& file) override {
        // The null check keeps an item without a true folder item from matching an unset accepted
        // item.
        return TavraFolder::IsChild(file) || (!accepted.IsNull() && file.TrueFolderItem() == accepted);
    }
    FolderItem accepted;
};

// The merge keeps an item that exists and lies directly in the folder, or that the folder's own
// IsChild accepts; an item followed elsewhere by its record, or of another folder, goes.
TEST(TavraFileLookUp, MergeKeepsDirectItemsAndWhatIsChildAccepts) {
    for (const bool wider : {false, true}) {
        SCOPED_TRACE(wider ? "IsChild accepts the outside item" : "plain folder");
        Sandbox box;
        box.MakeFile("a.png", "x", kBaseNs);
        box.MakeFile("b.png", "x", kBaseNs);
        const FolderItem outside = box.MakeFile("other/o.png", "x", kBaseNs);
        const auto loader = std::make_shared<ListingPlusOne>();
        loader->extra = outside;
        int64_t stamp = kBaseNs;
        FolderItem root = box.MakeFolder("here");
        ASSERT_TRUE(box.Rename("a.png", QStringLiteral("here/a.png")));
        ASSERT_TRUE(box.Rename("b.png", QStringLiteral("here/b.png")));
        // Set after the moves, because putting files into a folder changes its modification time.
        ASSERT_TRUE(root.SetModificationNs(stamp));
        const auto folder = std::make_shared<WiderFolder>(root, loader);
        if (wider) folder->accepted = outside;
        // The first count lists the folder: a.png, b.png and the outside item.
        ASSERT_EQ(folder->Count(), 3);
        const TavraFilePtr a = folder->GetContentsAtNum(1);
        const TavraFilePtr b = folder->GetContentsAtNum(2);
        const TavraFilePtr o = folder->GetContentsAtNum(3);
        ASSERT_EQ(o->TrueFolderItem(), outside);
        // With a record, b can be followed to other/b.png. It still exists then, so only its new
        // place is a reason to drop it.
        b->CreateAlias();
        ASSERT_TRUE(box.Rename("here/b.png", QStringLiteral("other/b.png")));

        // The rename set the folder's time to the present. A fixed step of one second from the
        // last stamp makes the change certain to be noticed.
        stamp += kSecond;
        ASSERT_TRUE(root.SetModificationNs(stamp));
        EXPECT_TRUE(folder->Update());
        // Of the three, b is gone; the outside item is still in the listing in both rounds.
        ASSERT_EQ(folder->Count(), 2);
        EXPECT_EQ(folder->GetContentsAtNum(1), a);
        EXPECT_EQ(folder->GetContentsAtNum(2)->TrueFolderItem(), outside);
        // Kept as the same object only where IsChild accepts it; else made again from the listing.
        EXPECT_EQ(folder->GetContentsAtNum(2) == o, wider);
    }
}

}  // namespace
