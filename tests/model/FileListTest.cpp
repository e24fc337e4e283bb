/*
 * Exercises two ordered lists: FList, which holds folder items and admits just those that exist
 * when they are added, and TvFList, which holds shared TavraFile pointers and turns away null. The
 * tests make real files in a Sandbox, fill a list and compare the names it gives back, in order,
 * with the expected ones. The last two cover the way between the lists: AddFList wraps folder
 * items in TavraFile objects, and GetFileList goes back, leaving out what is no longer on disk.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <typeinfo>

#include "model/FList.h"
#include "model/TavraFile.h"
#include "model/TvFList.h"
#include "support/Sandbox.h"

namespace {

QStringList Names(const FList& list) {
    QStringList names;
    for (const FolderItem& f : list.GetFiles()) names << f.Name();
    return names;
}

// Dereferences each entry unchecked, which relies on TvFList holding no null below Count().
QStringList Names(const TvFList& list) {
    QStringList names;
    for (int32_t i = 0; i < list.Count(); ++i) names << list.GetFileAtIndex(i)->TrueFolderItem().Name();
    return names;
}

TEST(FList, TakesOnlyExistingItemsInOrderDuplicatesIncluded) {
    Sandbox box;
    const FolderItem a = box.MakeFile("a.jpg"), b = box.MakeFile("b.png"), dir = box.MakeFolder("sub");
    FList list;
    list.AddFile(a);
    // The null item and the path with nothing behind it are dropped silently, so six AddFile calls
    // leave four entries.
    list.AddFile(FolderItem());
    list.AddFile(box.Item("missing.jpg"));
    list.AddFile(dir);
    list.AddFile(b);
    list.AddFile(a);
    EXPECT_EQ(Names(list), (QStringList{"a.jpg", "sub", "b.png", "a.jpg"}));

    EXPECT_EQ(FList(a).Count(), 1);
    EXPECT_EQ(FList(box.Item("missing.jpg")).Count(), 0);
    EXPECT_EQ(FList(FolderItem()).Count(), 0);
}

TEST(FList, IndexesOutsideTheListAnswerNullAndRemoveNothing) {
    Sandbox box;
    FList list;
    EXPECT_TRUE(list.GetFileAtIndex(0).IsNull());
    for (const char* n : {"1", "2", "3"}) list.AddFile(box.MakeFile(n));
    // With three items the valid indexes are 0 to 2, so -1 and 3 sit right at the two edges.
    for (int32_t bad : {-1, 3, 100, INT32_MIN}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(list.GetFileAtIndex(bad).IsNull());
        list.RemoveFileAtIndex(bad);
        EXPECT_EQ(Names(list), (QStringList{"1", "2", "3"}));
    }
    EXPECT_EQ(list.GetFileAtIndex(2).Name(), "3");
    list.RemoveFileAtIndex(1);
    EXPECT_EQ(Names(list), (QStringList{"1", "3"}));
    // Removal closes the gap, so "3" has moved to index 0 by the second call and the same index
    // empties the list.
    list.RemoveFileAtIndex(0);
    list.RemoveFileAtIndex(0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.GetFiles().empty());
}

TEST(FList, UpdateDropsItemsWhoseFilesAreGone) {
    struct Case {
        std::vector<bool> deleted;
        QStringList left;
    };
    // The first row deletes f0 and f2 and leaves f1. The second has neighbours to drop: a forward
    // loop that stepped on after each removal would skip f1 and leave it behind.
    const std::vector<Case> cases = {
        {{true, false, true}, {"f1"}},
        {{true, true, true}, {}},
        {{false, false, false}, {"f0", "f1", "f2"}},
        {{false, true, false}, {"f0", "f2"}},
        {{false, false, true}, {"f0", "f1"}},
    };
    for (const Case& c : cases) {
        // A new sandbox for each row, because every row creates f0 to f2 afresh.
        Sandbox box;
        FList list;
        for (size_t i = 0; i < c.deleted.size(); ++i) list.AddFile(box.MakeFile(QStringLiteral("f%1").arg(i)));
        for (size_t i = 0; i < c.deleted.size(); ++i) {
            if (c.deleted[i]) {
                ASSERT_TRUE(box.Remove(QStringLiteral("f%1").arg(i)));
            }
        }
        EXPECT_EQ(list.Count(), int32_t(c.deleted.size()));  // gone files stay until Update
        list.Update();
        EXPECT_EQ(Names(list), c.left);
    }
}

TEST(FList, GetFilesIsACopy) {
    Sandbox box;
    FList list(box.MakeFile("x"));
    std::vector<FolderItem> files = list.GetFiles();
    files.clear();
    EXPECT_EQ(list.Count(), 1);
}

TEST(TvFList, KeepsItemsInOrderAndIgnoresNull) {
    Sandbox box;
    const TavraFilePtr a = TavraFile::New(box.MakeFile("a"));
    const TavraFilePtr missing = TavraFile::New(box.Item("gone"));
    TvFList list;
    list.AddFile(a);
    list.AddFile(nullptr);
    list.AddFile(missing);  // no existence test
    list.AddFile(a);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetFileAtIndex(0), a);
    EXPECT_EQ(list.GetFileAtIndex(1), missing);
    EXPECT_EQ(list.GetFileAtIndex(2), a);
    for (int32_t bad : {-1, 3, INT32_MAX}) EXPECT_EQ(list.GetFileAtIndex(bad), nullptr) << bad;

    EXPECT_EQ(TvFList(nullptr).Count(), 0);
    EXPECT_EQ(TvFList(a).GetFileAtIndex(0), a);
}

TEST(TvFList, AddListAppendsAndAListGivenItselfDoubles) {
    Sandbox box;
    TvFList list, other;
    list.AddFile(TavraFile::New(box.MakeFile("a")));
    list.AddFile(TavraFile::New(box.MakeFile("b")));
    other.AddFile(TavraFile::New(box.MakeFile("c")));

    list.AddList(other);
    EXPECT_EQ(Names(list), (QStringList{"a", "b", "c"}));
    // The source grows while it is being read. An AddList that asked for the count again at each
    // step would not end; three entries must become exactly six.
    list.AddList(list);
    EXPECT_EQ(Names(list), (QStringList{"a", "b", "c", "a", "b", "c"}));
    EXPECT_EQ(list.GetFileAtIndex(0), list.GetFileAtIndex(3));  // the same objects, not copies
    list.AddList(TvFList());
    EXPECT_EQ(list.Count(), 6);
}

TEST(TvFList, AddFListMakesPlainFileItemsAndCleansTheGivenList) {
    Sandbox box;
    FList files;
    files.AddFile(box.MakeFile("one.jpg"));
    files.AddFile(box.MakeFolder("folder"));
    files.AddFile(box.MakeFile("gone.jpg"));
    files.AddFile(box.MakeFile("two.jpg"));
    ASSERT_TRUE(box.Remove("gone.jpg"));

    TvFList list;
    list.AddFList(files);
    // AddFList changes its argument: gone.jpg has left `files` as well. That keeps both lists at
    // the same indexes, which the Equals check in the loop below depends on.
    EXPECT_EQ(Names(files), (QStringList{"one.jpg", "folder", "two.jpg"}));
    EXPECT_EQ(Names(list), (QStringList{"one.jpg", "folder", "two.jpg"}));
    for (int32_t i = 0; i < list.Count(); ++i) {
        const TavraFilePtr f = list.GetFileAtIndex(i);
        EXPECT_EQ(typeid(*f), typeid(TavraFile));  // a folder too becomes a plain item here
        EXPECT_TRUE(f->Equals(files.GetFileAtIndex(i)));
    }
    FList empty;
    list.AddFList(empty);
    EXPECT_EQ(list.Count(), 3);
}

TEST(TvFList, GetFileListGivesTheExistingItemsWithAliasesResolvedOnRequest) {
    Sandbox box;
    const FolderItem target = box.MakeFile("target.png");
    box.MakeLink("link", target.AbsolutePath());
    box.MakeLink("dangling", box.Path("nowhere"));

    TvFList list;
    const TavraFilePtr plain = TavraFile::New(box.MakeFile("plain.jpg"));
    const TavraFilePtr link = TavraFile::New(box.Item("link"));
    const TavraFilePtr linkKept = TavraFile::New(box.Item("link"));
    const TavraFilePtr dangling = TavraFile::New(box.Item("dangling"));
    const TavraFilePtr deleted = TavraFile::New(box.MakeFile("deleted.jpg"));
    link->ShouldResolveAlias = true;
    dangling->ShouldResolveAlias = true;
    for (const TavraFilePtr& f : {plain, link, linkKept, dangling, deleted}) list.AddFile(f);
    ASSERT_TRUE(box.Remove("deleted.jpg"));

    // Five entries give three: plain.jpg as it is, link replaced by its target, and linkKept, the
    // same path without the flag, as the link itself. The dangling link resolves to nothing that
    // exists and deleted.jpg is gone, so both are left out.
    const FList files = list.GetFileList();
    EXPECT_EQ(Names(files), (QStringList{"plain.jpg", "target.png", "link"}));
    EXPECT_EQ(files.GetFileAtIndex(1), target);
    EXPECT_EQ(list.Count(), 5);  // the list itself is unchanged

    EXPECT_EQ(TvFList().GetFileList().Count(), 0);
    TvFList allGone(TavraFile::New(box.MakeFile("soon")));
    ASSERT_TRUE(box.Remove("soon"));
    EXPECT_EQ(allGone.GetFileList().Count(), 0);
}

}  // namespace
