#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <vector>

#include "model/FileTypeMng.h"
#include "model/TavraFile.h"
#include "model/TavraFolderLoader.h"
#include "model/TvFList.h"
#include "support/Sandbox.h"
#include "viewers/ViewerMenuScan.h"

namespace {

// The selection of the named entries of the sandbox's folder, as its listing made them.
TvFList MenuScanSelection(Sandbox& box, std::initializer_list<const char*> names) {
    const TavraFileList listed = TavraFolderLoader().LoadAsTavraFile(box.Item("dir"));
    TvFList selection;
    for (const char* name : names)
        for (int32_t i = 1; i <= listed.UBound(); ++i)
            if (listed.At(i)->TrueFolderItem().Name() == QString::fromLatin1(name)) selection.AddFile(listed.At(i));
    EXPECT_EQ(selection.Count(), int32_t(names.size()));
    return selection;
}

TEST(ViewerMenuScan, AnswersPicturesAndAliasesOfTheSelection) {
    FileTypeMng::Init();
    Sandbox box;
    box.MakeFile("dir/a.gif", "x");
    box.MakeFile("dir/b.jpg", "x");
    box.MakeFile("dir/notes.txt", "x");
    box.MakeFile("dir/c.pdf", "x");
    box.MakeFile("dir/d.pict", "x");
    box.MakeLink("dir/link.txt", box.Path("dir/notes.txt"));
    struct Case {
        std::initializer_list<const char*> names;
        bool wantAlias;
        bool alias, picture, editable;
    };
    const Case cases[] = {
        {{"notes.txt"}, true, false, false, false},
        // Editable: what the batch edits write back (GIF too; never a PDF or PICT).
        {{"a.gif", "notes.txt"}, true, false, true, true},
        {{"notes.txt", "b.jpg"}, true, false, true, true},
        {{"c.pdf", "notes.txt"}, true, false, true, false},
        {{"c.pdf", "d.pict"}, true, false, true, false},
        {{"c.pdf", "link.txt"}, true, true, true, false},
        {{"c.pdf", "link.txt"}, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.names.begin());
        const ViewerMenuScan scan = ViewerMenuScan::Run(MenuScanSelection(box, c.names), c.wantAlias);
        EXPECT_EQ(scan.AliasSelected, c.alias);
        EXPECT_EQ(scan.AnyPicture, c.picture);
        EXPECT_EQ(scan.EditablePicture, c.editable);
    }
}

TEST(ViewerMenuScan, OwnTypeAttributeDecidesTheEditableTest) {
    FileTypeMng::Init();
    Sandbox box;
    FolderItem pdf = box.MakeFile("dir/a.pdf", "x");
    if (!pdf.SetMacType(QStringLiteral("JPEG"))) GTEST_SKIP() << "no user attributes";
    const ViewerMenuScan scan = ViewerMenuScan::Run(MenuScanSelection(box, {"a.pdf"}), true);
    EXPECT_TRUE(scan.AnyPicture);
    EXPECT_TRUE(scan.EditablePicture);
}

TEST(ViewerMenuScan, AliasTestTakesTheKindTheListingSaw) {
    FileTypeMng::Init();
    Sandbox box;
    box.MakeFile("dir/target.txt", "x");
    box.MakeFile("dir/plain.txt", "x");
    box.MakeLink("dir/link.txt", box.Path("dir/target.txt"));
    const TvFList selection = MenuScanSelection(box, {"plain.txt", "link.txt"});
    // A link whose target went away still exists as a link.
    ASSERT_TRUE(QFile::remove(box.Path("dir/target.txt")));
    EXPECT_TRUE(ViewerMenuScan::Run(selection, true).AliasSelected);
    // A link seen by the listing but gone since is no alias that exists.
    ASSERT_TRUE(QFile::remove(box.Path("dir/link.txt")));
    EXPECT_FALSE(ViewerMenuScan::Run(selection, true).AliasSelected);
}

TEST(ViewerMenuScan, ALargeSelectionsAnswerIsFoundWhereverItsItemStands) {
    FileTypeMng::Init();
    Sandbox box;
    // Plain files, and one picture and one link to put at each place of the split selection: the
    // first and last item, both sides of block edges, inside the last block (cut short).
    constexpr int32_t kBlock = ViewerMenuScan::kParallelBlock;
    const int32_t plainCount = ViewerMenuScan::kParallelFrom + kBlock + 36;
    for (int32_t n = 0; n < plainCount; ++n) box.MakeFile(QStringLiteral("dir/%1.txt").arg(n), "x");
    box.MakeFile("dir/photo.jpg", "x");
    box.MakeLink("dir/link.lnk", box.Path("dir/0.txt"));
    const TavraFileList listed = TavraFolderLoader().LoadAsTavraFile(box.Item("dir"));
    std::vector<TavraFilePtr> plain;
    TavraFilePtr photo;
    TavraFilePtr link;
    for (int32_t i = 1; i <= listed.UBound(); ++i) {
        const QString name = listed.At(i)->TrueFolderItem().Name();
        if (name == QLatin1String("photo.jpg"))
            photo = listed.At(i);
        else if (name == QLatin1String("link.lnk"))
            link = listed.At(i);
        else
            plain.push_back(listed.At(i));
    }
    ASSERT_TRUE(photo && link);
    ASSERT_EQ(int32_t(plain.size()), plainCount);
    const auto selectionWith = [&plain](const TavraFilePtr& item, int32_t at) {
        TvFList selection;
        for (int32_t i = 0; i <= int32_t(plain.size()); ++i) {
            if (i == at) selection.AddFile(item);
            if (i < int32_t(plain.size())) selection.AddFile(plain[size_t(i)]);
        }
        return selection;
    };

    const ViewerMenuScan none = ViewerMenuScan::Run(selectionWith(nullptr, -1), true);
    EXPECT_FALSE(none.AliasSelected || none.AnyPicture || none.EditablePicture);
    const int32_t last = plainCount;
    for (const int32_t at : {0, kBlock - 1, kBlock, 3 * kBlock + 5, 8 * kBlock - 1, 8 * kBlock, 9 * kBlock + 1,
                             plainCount / 2, last - kBlock, last - 1, last}) {
        SCOPED_TRACE(at);
        const ViewerMenuScan picture = ViewerMenuScan::Run(selectionWith(photo, at), true);
        EXPECT_TRUE(picture.EditablePicture);
        EXPECT_TRUE(picture.AnyPicture);
        EXPECT_FALSE(picture.AliasSelected);
        const ViewerMenuScan alias = ViewerMenuScan::Run(selectionWith(link, at), true);
        EXPECT_TRUE(alias.AliasSelected);
        EXPECT_FALSE(alias.AnyPicture);
    }
}

TEST(ViewerMenuScan, LaterPassesReuseTheItemsAnswers) {
    FileTypeMng::Init();
    Sandbox box;
    // PDF files are pictures no edit writes back, so every item is looked at, on both sides of the
    // parallel split.
    const int32_t count = ViewerMenuScan::kParallelFrom + 100;
    for (int32_t n = 0; n < count; ++n) box.MakeFile(QStringLiteral("dir/%1.pdf").arg(n), "x");
    const TavraFileList listed = TavraFolderLoader().LoadAsTavraFile(box.Item("dir"));
    TvFList all;
    TvFList few;
    for (int32_t i = 1; i <= listed.UBound(); ++i) {
        all.AddFile(listed.At(i));
        if (i <= 3) few.AddFile(listed.At(i));
    }
    for (const TvFList* selection : {&few, &all}) {
        SCOPED_TRACE(selection->Count());
        for (int pass = 0; pass < 2; ++pass) {
            const uint64_t before = FolderItem::TypeAttributeReads();
            const ViewerMenuScan scan = ViewerMenuScan::Run(*selection, true);
            EXPECT_TRUE(scan.AnyPicture);
            EXPECT_FALSE(scan.EditablePicture);
            const uint64_t reads = FolderItem::TypeAttributeReads() - before;
            // The few were read by the first pass over them, so the whole selection reads the rest.
            const uint64_t fresh = uint64_t(selection->Count()) - (selection == &all ? uint64_t(few.Count()) : 0);
            EXPECT_EQ(reads, pass == 0 ? fresh : 0u);
        }
    }
    // The program's own write of one item's type is seen by the next pass.
    FolderItem changed = listed.At(count)->RecordedItem();
    if (!changed.SetMacType(QStringLiteral("JPEG"))) GTEST_SKIP() << "no user attributes";
    EXPECT_TRUE(ViewerMenuScan::Run(all, true).EditablePicture);
}

}  // namespace
