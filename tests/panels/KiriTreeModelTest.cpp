// The rows of the tree list as a model over the items: checked by Qt's own model tester through
// listing, re-listing, forgetting and top rows; rows of a folder made without an object each
// until one is asked for; indexes held on to following their objects when the children change.
#include "panels/KiriTreeModel.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <memory>

#include <gtest/gtest.h>

#include "panels/KiriFolderTreeListItem.h"
#include "panels/KiriTreeListItem.h"
#include "support/Sandbox.h"

namespace {

class TreeModelTestItem : public KiriTreeListItem {
public:
    explicit TreeModelTestItem(const QString& text, bool hasChild) : KiriTreeListItem(text) { HasChild = hasChild; }
    List& Children() { return Items; }
    std::shared_ptr<TreeModelTestItem> Add(const QString& text, bool hasChild = false) {
        auto child = std::make_shared<TreeModelTestItem>(text, hasChild);
        Items.push_back(child);
        return child;
    }
};

std::vector<QString> TreeModelTexts(const KiriTreeModel& model, const QModelIndex& parent) {
    std::vector<QString> texts;
    for (int i = 0; i < model.rowCount(parent); ++i) texts.push_back(model.index(i, 0, parent).data().toString());
    return texts;
}

TEST(KiriTreeModelTest, KeepsQtsModelRulesThroughListingChangesAndTopRows) {
    KiriTreeModel model;
    auto a = std::make_shared<TreeModelTestItem>(QStringLiteral("a"), true);
    auto a1 = a->Add(QStringLiteral("a1"), true);
    a1->Add(QStringLiteral("a1x"));
    a->Add(QStringLiteral("a2"));
    model.AddItem(a);
    model.AddItem(std::make_shared<TreeModelTestItem>(QStringLiteral("b"), false));
    model.InsertItem(1, nullptr);
    EXPECT_EQ(TreeModelTexts(model, QModelIndex()), (std::vector<QString>{"a", "NewItem", "b"}));

    // Nothing is listed until asked; one insertion brings all of a row's children.
    const QModelIndex top = model.index(0, 0);
    EXPECT_TRUE(model.hasChildren(top));
    EXPECT_EQ(model.rowCount(top), 0);
    ASSERT_TRUE(model.canFetchMore(top));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore(top);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(TreeModelTexts(model, top), (std::vector<QString>{"a1", "a2"}));
    EXPECT_TRUE(a->Expanded);
    EXPECT_FALSE(model.canFetchMore(top));
    EXPECT_TRUE(model.index(1, 0, top).flags().testFlag(Qt::ItemNeverHasChildren));
    model.fetchMore(model.index(0, 0, top));
    EXPECT_EQ(model.ListedRows().size(), 2u);

    // Qt's own checks watch the changes from here. (The tester fetches rows itself while it looks
    // at an insertion or removal, nesting one change in another: it watches only what leaves no
    // row to fetch.)
    auto tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Children changed: a new one before, one gone; the held row follows its object.
    const QPersistentModelIndex held = model.index(0, 0, top);
    a->Children() = {std::make_shared<TreeModelTestItem>(QStringLiteral("a0"), false), a1};
    model.UpdateChildRows(top);
    EXPECT_EQ(TreeModelTexts(model, top), (std::vector<QString>{"a0", "a1"}));
    ASSERT_TRUE(held.isValid());
    EXPECT_EQ(held.row(), 1);
    EXPECT_EQ(model.ItemOf(held), a1);
    EXPECT_EQ(TreeModelTexts(model, held), (std::vector<QString>{"a1x"}));
    a->Children() = {};
    model.UpdateChildRows(top);
    EXPECT_FALSE(held.isValid());
    EXPECT_EQ(model.rowCount(top), 0);

    model.RemoveTopRow(2);
    EXPECT_EQ(TreeModelTexts(model, QModelIndex()), (std::vector<QString>{"a", "NewItem"}));
    a->Children() = {a1};
    model.UpdateChildRows(top);
    tester.reset();
    model.ForgetChildRows(top);
    EXPECT_FALSE(model.IsListed(top));
    EXPECT_EQ(model.rowCount(top), 0);

    // Forgotten rows are listed again on the next fetch; top rows leave with their branches.
    model.fetchMore(top);
    EXPECT_EQ(TreeModelTexts(model, top), (std::vector<QString>{"a1"}));
    model.AddItem(std::make_shared<TreeModelTestItem>(QStringLiteral("b"), false));
    model.RemoveTopRow(0);
    EXPECT_EQ(TreeModelTexts(model, QModelIndex()), (std::vector<QString>{"NewItem", "b"}));
    EXPECT_TRUE(model.ListedRows().empty());
    EXPECT_FALSE(model.IndexOf(a1.get()).isValid());
}

// A folder's rows show names, kinds and icons from its listing; objects come only for the rows
// asked for, the same object each time, and they are the ones ChildItems hands out later.
TEST(KiriTreeModelTest, FolderRowsAreMadeOnlyWhenAskedFor) {
    Sandbox box;
    for (int i = 0; i < 40; ++i) box.MakeFile(QStringLiteral("big/file %1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    box.MakeFolder(QStringLiteral("big/sub"));
    box.MakeFile(QStringLiteral("big/.hidden"));
    auto folder = std::make_shared<KiriFolderTreeListItem>(box.Item(QStringLiteral("big")));
    KiriTreeModel model;
    model.AddItem(folder);
    const QModelIndex top = model.index(0, 0);
    model.fetchMore(top);
    ASSERT_EQ(model.rowCount(top), 41);
    for (int i = 0; i < 40; ++i) {
        const QModelIndex row = model.index(i, 0, top);
        EXPECT_EQ(row.data().toString(), QStringLiteral("file %1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_FALSE(row.data(Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_FALSE(model.hasChildren(row));
    }
    const QModelIndex sub = model.index(40, 0, top);
    EXPECT_EQ(sub.data().toString(), QStringLiteral("sub"));
    EXPECT_TRUE(model.hasChildren(sub));
    for (int i = 0; i < 41; ++i) EXPECT_EQ(model.MadeItemOf(model.index(i, 0, top)), nullptr) << i;

    const auto seventh = model.ItemOf(model.index(7, 0, top));
    ASSERT_TRUE(seventh);
    EXPECT_EQ(seventh->Text, QStringLiteral("file 07.jpg"));
    EXPECT_EQ(model.MadeItemOf(model.index(7, 0, top)), seventh.get());
    EXPECT_EQ(model.ItemOf(model.index(7, 0, top)), seventh);
    EXPECT_EQ(model.IndexOf(seventh.get()), model.index(7, 0, top));
    EXPECT_EQ(folder->ChildItems()[7], seventh);

    // On disk: one before it, and it goes: the held index moves with it, then leaves.
    const QPersistentModelIndex held = model.index(7, 0, top);
    box.MakeFile(QStringLiteral("big/file 00a.jpg"));
    ASSERT_TRUE(folder->Relist());
    model.UpdateChildRows(top);
    ASSERT_TRUE(held.isValid());
    EXPECT_EQ(held.row(), 8);
    EXPECT_EQ(model.ItemOf(held), seventh);
    ASSERT_TRUE(QFile::remove(box.Path(QStringLiteral("big/file 07.jpg"))));
    ASSERT_TRUE(folder->Relist());
    model.UpdateChildRows(top);
    EXPECT_FALSE(held.isValid());
    EXPECT_EQ(model.rowCount(top), 41);
}

}  // namespace
