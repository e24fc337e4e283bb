// The folder item's children by position: the same texts, kinds and icons as the objects
// ChildItems makes, objects made one at a time and kept through a re-listing by name (a new one
// where the kind changed), and entries found by their names.
#include <QFile>

#include <gtest/gtest.h>

#include "panels/KiriFolderTreeListItem.h"
#include "support/Sandbox.h"

namespace {

class FolderTreeLazyTest : public ::testing::Test {
protected:
    void SetUp() override {
        box.MakeFolder(QStringLiteral("f/Beta"));
        box.MakeFolder(QStringLiteral("f/.dot"));
        box.MakeFile(QStringLiteral("f/alpha.jpg"));
        box.MakeFile(QStringLiteral("f/.profile"));
        box.MakeFile(QStringLiteral("f/notes 10.txt"));
        box.MakeFile(QStringLiteral("f/notes 9.txt"));
        box.MakeLink(QStringLiteral("f/link"), box.Path(QStringLiteral("f/Beta")));
    }
    std::shared_ptr<KiriFolderTreeListItem> Folder(bool files) const {
        auto item = std::make_shared<KiriFolderTreeListItem>(box.Item(QStringLiteral("f")));
        item->ShouldListFile = files;
        return item;
    }
    Sandbox box;
};

TEST_F(FolderTreeLazyTest, PositionsAnswerAsTheObjectsDo) {
    struct Case {
        bool files;
        std::vector<const char*> names;
    };
    const Case cases[] = {{true, {"alpha.jpg", "Beta", "link", "notes 9.txt", "notes 10.txt"}}, {false, {"Beta"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        auto lazy = Folder(c.files);
        auto full = Folder(c.files);
        const KiriTreeListItem::List& objects = full->ChildItems();
        ASSERT_EQ(lazy->ChildCount(), int32_t(c.names.size()));
        ASSERT_EQ(objects.size(), c.names.size());
        for (int32_t i = 0; i < lazy->ChildCount(); ++i) {
            SCOPED_TRACE(c.names[size_t(i)]);
            EXPECT_EQ(lazy->ChildText(i), QString::fromUtf8(c.names[size_t(i)]));
            EXPECT_EQ(objects[size_t(i)]->Text, lazy->ChildText(i));
            EXPECT_EQ(lazy->ChildHasChild(i), objects[size_t(i)]->HasChild);
            EXPECT_EQ(lazy->ChildIcon(i).cacheKey(), objects[size_t(i)]->Icon.cacheKey());
            EXPECT_FALSE(lazy->ChildExpanded(i));
        }
        EXPECT_EQ(lazy->ChildAt(-1), nullptr);
        EXPECT_EQ(lazy->ChildAt(lazy->ChildCount()), nullptr);
        EXPECT_TRUE(lazy->ChildText(lazy->ChildCount()).isEmpty());
    }
}

TEST_F(FolderTreeLazyTest, MadeObjectsStayThroughARelistingByName) {
    auto folder = Folder(true);
    const auto beta = std::dynamic_pointer_cast<KiriFolderTreeListItem>(folder->ChildAt(1));
    const auto notes = folder->ChildAt(3);
    ASSERT_TRUE(beta && notes);
    EXPECT_EQ(beta->GetFolderItem(), box.Item(QStringLiteral("f/Beta")));
    EXPECT_EQ(folder->ChildAt(1), beta);
    EXPECT_EQ(folder->IndexOfChild(notes.get()), 3);
    beta->Expanded = true;
    EXPECT_TRUE(folder->ChildExpanded(1));
    EXPECT_EQ(folder->IndexOfEntry(box.Item(QStringLiteral("f/notes 10.txt"))), 4);
    EXPECT_EQ(folder->IndexOfEntry(box.Item(QStringLiteral("f/.profile"))), -1);
    EXPECT_EQ(folder->IndexOfEntry(box.Item(QStringLiteral("f/Beta/inner"))), -1);

    // Nothing changed on disk: nothing changes.
    EXPECT_FALSE(folder->Relist());
    // One entry before them, and "notes 9.txt" made a folder: Beta stays, the other is new.
    box.MakeFile(QStringLiteral("f/aaa.txt"));
    ASSERT_TRUE(QFile::remove(box.Path(QStringLiteral("f/notes 9.txt"))));
    box.MakeFolder(QStringLiteral("f/notes 9.txt"));
    ASSERT_TRUE(folder->Relist());
    EXPECT_EQ(folder->ChildCount(), 6);
    EXPECT_EQ(folder->ChildAt(2), beta);
    EXPECT_EQ(folder->IndexOfChild(beta.get()), 2);
    EXPECT_EQ(folder->IndexOfChild(notes.get()), -1);
    EXPECT_TRUE(folder->ChildHasChild(4));
    EXPECT_NE(folder->ChildAt(4), notes);
    // All objects made afterwards: the kept ones are among them, in their places.
    const KiriTreeListItem::List& all = folder->ChildItems();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all[2], beta);
    EXPECT_EQ(all[0]->Text, QStringLiteral("aaa.txt"));
}

}  // namespace
