// The tree list over item objects: rows added from items, expansion from ChildItems in one
// insertion, collapse and re-expansion from the same objects, remembered branches, rows kept in
// step with changed children, and a drag resting on a row springing it open (fake clock).
#include "panels/KiriTreeList.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>

#include <map>

#include <gtest/gtest.h>

#include "framework/Clock.h"
#include "panels/KiriTreeListItem.h"
#include "panels/KiriTreeModel.h"

namespace {

// An item whose children are given by the test, counting how often it was asked for them.
class TreeListTestItem : public KiriTreeListItem {
public:
    explicit TreeListTestItem(const QString& text, bool hasChild = false) : KiriTreeListItem(text) {
        HasChild = hasChild;
    }
    const List& ChildItems() override {
        ++asked;
        return KiriTreeListItem::ChildItems();
    }
    std::shared_ptr<TreeListTestItem> Add(const QString& text, bool hasChild = false) {
        auto child = std::make_shared<TreeListTestItem>(text, hasChild);
        Items.push_back(child);
        return child;
    }
    List& Children() { return Items; }
    int asked = 0;
};

class TreeListUnderTest : public KiriTreeList {
public:
    std::vector<QString> expandedRows;
    std::vector<QString> collapsedRows;

protected:
    void Event_ExpandRow(const QModelIndex& row) override {
        expandedRows.push_back(row.data().toString());
        KiriTreeList::Event_ExpandRow(row);
    }
    void Event_CollapseRow(const QModelIndex& row) override {
        collapsedRows.push_back(row.data().toString());
        KiriTreeList::Event_CollapseRow(row);
    }
};

// Rows: "Pictures" (children "2023" with "January", then "2024", "notes.txt") and "Music".
class KiriTreeListTest : public ::testing::Test {
protected:
    void SetUp() override {
        list.resize(240, 300);
        pictures = std::make_shared<TreeListTestItem>(QStringLiteral("Pictures"), true);
        y2023 = pictures->Add(QStringLiteral("2023"), true);
        january = y2023->Add(QStringLiteral("January"), true);
        pictures->Add(QStringLiteral("2024"), true);
        pictures->Add(QStringLiteral("notes.txt"));
        music = std::make_shared<TreeListTestItem>(QStringLiteral("Music"), true);
        list.AddItem(pictures);
        list.AddItem(music);
        list.show();
    }

    std::vector<QString> RowTexts() const {
        std::vector<QString> texts;
        for (int32_t row = 0; row < list.ListCount(); ++row) texts.push_back(list.IndexAtRow(row).data().toString());
        return texts;
    }
    static std::vector<QString> Texts(const std::vector<const char*>& texts) {
        std::vector<QString> out;
        for (const char* t : texts) out.push_back(QString::fromUtf8(t));
        return out;
    }

    void Expand(int32_t row) { list.expand(list.IndexAtRow(row)); }
    void Collapse(int32_t row) { list.collapse(list.IndexAtRow(row)); }
    bool IsExpanded(int32_t row) const { return list.isExpanded(list.IndexAtRow(row)); }

    TreeListUnderTest list;
    std::shared_ptr<TreeListTestItem> pictures, y2023, january, music;
};

TEST_F(KiriTreeListTest, AddedRowsCarryTheirItems) {
    list.AddItem(nullptr);
    list.AddRow(QStringLiteral("plain"));
    list.AddFolder(QStringLiteral("folder"));
    // A row whose place in its parent holds no object carries no item.
    auto holder = std::make_shared<TreeListTestItem>(QStringLiteral("holder"), true);
    holder->Children().push_back(nullptr);
    auto withIcon = std::make_shared<KiriTreeListItem>(QStringLiteral("icon"));
    QImage red(16, 16, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    withIcon->Icon = QIcon(QPixmap::fromImage(red));
    list.AddItem(withIcon);

    struct Case {
        int32_t row;
        const char* text;
        bool hasItem;
        bool expandable;
        bool icon;
    };
    const Case cases[] = {{0, "Pictures", true, true, false}, {1, "Music", true, true, false},
                          {2, "NewItem", true, false, false}, {3, "plain", true, false, false},
                          {4, "folder", true, true, false},   {5, "icon", true, false, true},
                          {6, "holder", true, true, false},   {7, "", false, false, false}};
    list.AddItem(holder);
    Expand(6);
    ASSERT_EQ(list.ListCount(), 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QModelIndex row = list.IndexAtRow(c.row);
        ASSERT_TRUE(row.isValid());
        EXPECT_EQ(row.data().toString(), QString::fromUtf8(c.text));
        const auto item = list.GetItemForRow(c.row);
        EXPECT_EQ(item != nullptr, c.hasItem);
        if (item) {
            EXPECT_EQ(item->Text, QString::fromUtf8(c.text));
            EXPECT_EQ(item->HasChild, c.expandable);
            EXPECT_EQ(list.IndexForItem(item.get()), row);
        }
        // The disclosure arrow: rows of expandable items may have children, others never.
        EXPECT_EQ(list.model()->hasChildren(row), c.expandable);
        EXPECT_EQ(!row.flags().testFlag(Qt::ItemNeverHasChildren), c.expandable);
        EXPECT_EQ(!row.data(Qt::DecorationRole).value<QIcon>().isNull(), c.icon);
    }
    // What the view draws comes through its model: the item's text and icon, as they are now.
    const QModelIndex iconRow = list.model()->index(5, 0);
    EXPECT_EQ(iconRow.data(Qt::DisplayRole).toString(), QStringLiteral("icon"));
    EXPECT_FALSE(iconRow.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_FALSE(list.model()->index(3, 0).data(Qt::DecorationRole).isValid());
    list.GetItemForRow(3)->Text = QStringLiteral("renamed");
    EXPECT_EQ(list.model()->index(3, 0).data(Qt::DisplayRole).toString(), QStringLiteral("renamed"));
    EXPECT_EQ(list.GetItemForRow(0), pictures);
    EXPECT_EQ(list.GetItemForRow(-1), nullptr);
    EXPECT_EQ(list.GetItemForRow(list.ListCount()), nullptr);
}

TEST_F(KiriTreeListTest, ExpandAddsTheChildrenInOneInsertionAndCollapseKeepsTheItems) {
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    const QModelIndex row = list.IndexAtRow(0);
    list.expand(row);
    EXPECT_EQ(RowTexts(), Texts({"Pictures", "2023", "2024", "notes.txt", "Music"}));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 2);
    EXPECT_TRUE(pictures->Expanded);
    EXPECT_EQ(pictures->asked, 1);
    const std::vector<std::shared_ptr<KiriTreeListItem>> first = {list.GetItemForRow(1), list.GetItemForRow(2),
                                                                   list.GetItemForRow(3)};
    EXPECT_EQ(first[0], y2023);

    // The children's rows go with the collapse; the items and their own flags stay.
    y2023->Expanded = true;
    list.collapse(row);
    EXPECT_FALSE(pictures->Expanded);
    EXPECT_TRUE(y2023->Expanded);
    EXPECT_EQ(list.model()->rowCount(row), 0);
    EXPECT_EQ(RowTexts(), Texts({"Pictures", "Music"}));
    EXPECT_EQ(list.collapsedRows, Texts({"Pictures"}));

    // Expanded again: the same objects in the same order, asked again; without SaveExpanded the
    // child marked Expanded comes back collapsed.
    inserted.clear();
    list.expand(row);
    ASSERT_EQ(list.ListCount(), 5);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(list.GetItemForRow(i + 1), first[size_t(i)]);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(pictures->asked, 2);
    EXPECT_FALSE(IsExpanded(1));
    EXPECT_EQ(y2023->asked, 0);

    // A folder without children: expanding adds nothing and marks it; collapsing unmarks it.
    list.AddFolder(QStringLiteral("empty"));
    const auto empty = list.GetItemForRow(5);
    Expand(5);
    EXPECT_TRUE(empty->Expanded);
    EXPECT_EQ(list.ListCount(), 6);
    Collapse(5);
    EXPECT_FALSE(empty->Expanded);
    EXPECT_EQ(list.expandedRows, Texts({"Pictures", "Pictures", "empty"}));
}

TEST_F(KiriTreeListTest, SaveExpandedRebuildsRememberedBranchesDepthFirst) {
    list.SaveExpanded = true;
    y2023->Expanded = true;
    january->Expanded = true;
    january->Add(QStringLiteral("01.jpg"));
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    Expand(0);
    EXPECT_EQ(RowTexts(), Texts({"Pictures", "2023", "January", "01.jpg", "2024", "notes.txt", "Music"}));
    // The whole branch went in with the one insertion under "Pictures".
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_TRUE(IsExpanded(1));
    EXPECT_TRUE(IsExpanded(2));
    EXPECT_EQ(y2023->asked, 1);
    EXPECT_EQ(january->asked, 1);
    // Only the user's expansion went through the handler; the branch was rebuilt, not expanded.
    EXPECT_EQ(list.expandedRows, Texts({"Pictures"}));

    // Collapsing a child and the parent, then expanding the parent: the child stays collapsed.
    Collapse(1);
    EXPECT_FALSE(y2023->Expanded);
    EXPECT_TRUE(january->Expanded);
    Collapse(0);
    Expand(0);
    EXPECT_EQ(RowTexts(), Texts({"Pictures", "2023", "2024", "notes.txt", "Music"}));

    // A top-level row added for an expanded item comes expanded.
    auto later = std::make_shared<TreeListTestItem>(QStringLiteral("Later"), true);
    later->Add(QStringLiteral("inside"));
    later->Expanded = true;
    list.AddItem(later);
    EXPECT_EQ(RowTexts().back(), QStringLiteral("inside"));
}

TEST_F(KiriTreeListTest, UpdateChildRowsKeepsRemainingRowsAndTheirBranches) {
    const QPersistentModelIndex row = list.IndexAtRow(0);
    list.expand(row);
    Expand(1);              // "2023" shows "January"
    list.SetListIndex(2);   // "January"
    // The row of "2023" stays that row (an index held on to follows it wherever it moves).
    const QPersistentModelIndex keptRow = list.IndexAtRow(1);
    QSignalSpy changes(&list, &SpringListBox::Change);

    struct Case {
        const char* name;
        std::vector<const char*> children;  // the names of Pictures' children after the change
        std::vector<const char*> rows;
        bool selectionKept;
    };
    // Children are found by name among the items made so far, else made new.
    const Case cases[] = {
        {"add in order", {"2022", "2023", "2023b", "2024", "notes.txt", "zz"},
         {"Pictures", "2022", "2023", "January", "2023b", "2024", "notes.txt", "zz", "Music"}, true},
        {"remove", {"2023", "notes.txt"}, {"Pictures", "2023", "January", "notes.txt", "Music"}, true},
        {"reorder", {"notes.txt", "2023"}, {"Pictures", "notes.txt", "2023", "January", "Music"}, true},
        {"selected branch gone", {"notes.txt"}, {"Pictures", "notes.txt", "Music"}, false},
    };
    std::map<QString, std::shared_ptr<KiriTreeListItem>> made;
    for (const auto& c : pictures->Children()) made[c->Text] = c;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes.clear();
        KiriTreeListItem::List next;
        for (const char* name : c.children) {
            auto& item = made[QString::fromUtf8(name)];
            if (!item) item = std::make_shared<TreeListTestItem>(QString::fromUtf8(name), true);
            next.push_back(item);
        }
        pictures->Children() = next;
        list.UpdateChildRows(row);
        EXPECT_EQ(RowTexts(), Texts(c.rows));
        for (int32_t i = 0; i < list.ListCount(); ++i) {
            if (auto item = list.GetItemForRow(i); item && made.count(item->Text)) {
                EXPECT_EQ(item, made[item->Text]);
            }
        }
        if (c.selectionKept) {
            EXPECT_EQ(list.IndexForItem(y2023.get()), QModelIndex(keptRow));
            EXPECT_TRUE(list.isExpanded(keptRow));
            EXPECT_EQ(list.ListIndex(), list.RowOfIndex(list.IndexForItem(january.get())));
            EXPECT_EQ(changes.size(), 0);
        } else {
            EXPECT_EQ(list.ListIndex(), -1);
            EXPECT_EQ(changes.size(), 1);
        }
    }
    // A collapsed row is left alone.
    list.collapse(row);
    list.UpdateChildRows(row);
    EXPECT_EQ(list.model()->rowCount(row), 0);
}

TEST_F(KiriTreeListTest, RestingDragSpringsARowOpenThroughItsItem) {
    ScopedFakeClock clock;
    QSignalSpy springs(&list, &SpringListBox::DragSpring);
    QMimeData data;
    data.setText(QStringLiteral("/home/user/a.jpg"));
    const QPoint at = list.visualRect(list.IndexAtRow(1)).center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &move);
    clock.AdvanceMs(1001);
    list.CheckSpring();
    ASSERT_EQ(springs.size(), 1);
    EXPECT_TRUE(music->Expanded);
    EXPECT_EQ(list.expandedRows, Texts({"Music"}));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(list.viewport(), &leave);
}

TEST(KiriTreeListOpenTest, OpenIsRaisedOnceWhenFirstShown) {
    KiriTreeList list;
    QSignalSpy opened(&list, &KiriTreeList::Open);
    EXPECT_EQ(opened.size(), 0);
    list.show();
    list.hide();
    list.show();
    EXPECT_EQ(opened.size(), 1);
}

}  // namespace
