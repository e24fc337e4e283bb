#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderLoader.h"
#include "support/Sandbox.h"
#include "TavraFolderTestSupport.h"

namespace {

using Kind = TavraFile::SeenKind;

// The kind must come with the item for free: a listed folder holds a hundred thousand items.
// 120 with the live-object registry's share (its slot and the two counted bases).
static_assert(sizeof(TavraFile) <= 120, "a TavraFile must not grow beyond 120 bytes");

TEST(TavraFileSeenKind, ListingAndOwnStatRecordTheKind) {
    Sandbox box;
    box.MakeFile("dir/plain.jpg", "x");
    box.MakeFolder("dir/sub");
    box.MakeLink("dir/link.jpg", box.Path("dir/plain.jpg"));
    box.MakeLink("dir/dangling.jpg", box.Path("dir/none.jpg"));
    struct Case {
        const char* name;
        Kind kind;
    };
    const Case cases[] = {{"dangling.jpg", Kind::Link}, {"link.jpg", Kind::Link}, {"plain.jpg", Kind::File},
                          {"sub", Kind::Folder}};
    const TavraFileList listed = TavraFolderLoader().LoadAsTavraFile(box.Item("dir"));
    ASSERT_EQ(listed.UBound(), 4);
    for (int32_t i = 1; i <= listed.UBound(); ++i) {
        const Case& c = cases[i - 1];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listed.At(i)->TrueFolderItem().Name(), QString::fromLatin1(c.name));
        EXPECT_EQ(listed.At(i)->LastSeenKind(), c.kind);
        // An item made from its path alone stats itself once and records the same.
        EXPECT_EQ(TavraFile::New(box.Item(QStringLiteral("dir/") + QString::fromLatin1(c.name)))->LastSeenKind(),
                  c.kind);
    }
    EXPECT_EQ(TavraFile::New(FolderItem())->LastSeenKind(), Kind::Unknown);
    EXPECT_EQ(TavraFile::New(box.Item("dir/none.jpg"))->LastSeenKind(), Kind::Unknown);
}

TEST(TavraFileSeenKind, LaterLooksFollowTheFile) {
    Sandbox box;
    box.MakeFile("target.jpg", "x");
    const FolderItem item = box.MakeFile("a.jpg", "x");
    const TavraFilePtr file = TavraFile::New(item);
    ASSERT_EQ(file->LastSeenKind(), Kind::File);
    // Replaced by a link under the same name: the next look records the link.
    ASSERT_TRUE(QFile::remove(box.Path("a.jpg")));
    box.MakeLink("a.jpg", box.Path("target.jpg"));
    file->Update();
    EXPECT_EQ(file->LastSeenKind(), Kind::Link);
    // Gone: nothing is known any more.
    ASSERT_TRUE(QFile::remove(box.Path("a.jpg")));
    EXPECT_TRUE(file->Update());
    EXPECT_EQ(file->LastSeenKind(), Kind::Unknown);
    // The archive reader stats the restored item.
    const TavraFilePtr restored = TavraFile::New();
    restored->InitWithArchive(box.Item("target.jpg").NativePathBytes());
    EXPECT_EQ(restored->LastSeenKind(), Kind::File);
}

TEST(TavraFileSeenKind, FolderMergeRecordsTheListingsKind) {
    Sandbox box;
    box.MakeFile("here/target.jpg", "x", kBaseNs);
    box.MakeFile("here/a.jpg", "x", kBaseNs);
    FolderItem root = box.Item("here");
    ASSERT_TRUE(root.SetModificationNs(kBaseNs));
    const TavraFolderPtr folder = TavraFolder::New(root);
    ASSERT_EQ(folder->Count(), 2);
    const TavraFilePtr a = folder->GetContentsAtNum(1);
    ASSERT_EQ(a->LastSeenKind(), Kind::File);

    // a.jpg becomes a link (kept item, answered by the listing), b.jpg a new link.
    ASSERT_TRUE(QFile::remove(box.Path("here/a.jpg")));
    box.MakeLink("here/a.jpg", box.Path("here/target.jpg"));
    box.MakeLink("here/b.jpg", box.Path("here/target.jpg"));
    ASSERT_TRUE(root.SetModificationNs(kBaseNs + kSecond));
    EXPECT_TRUE(folder->Update());
    ASSERT_EQ(folder->Count(), 3);
    EXPECT_EQ(a->LastSeenKind(), Kind::Link);
    const TavraFilePtr b = folder->GetContentsAtNum(3);
    ASSERT_EQ(b->TrueFolderItem().Name(), QStringLiteral("b.jpg"));
    EXPECT_EQ(b->LastSeenKind(), Kind::Link);
    EXPECT_EQ(folder->GetContentsAtNum(2)->LastSeenKind(), Kind::File);
}

}  // namespace
