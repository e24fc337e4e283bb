// Tab tables: adding, removing and moving tabs, and the table archive.
#include "ViewersTestSupport.h"
#include "framework/Exceptions.h"
#include "settings/DictionaryServices.h"
#include "viewers/ViewerStatusTable.h"

namespace {

// A table of three tabs A, B, C with the current index given.
struct TabTableABC {
    // A new table already holds one tab, so two more make three; -1 appends and false leaves the
    // current tab alone. The tabs are copied in their first order, so that a test can later tell
    // by object which one went where.
    explicit TabTableABC(int32_t current) {
        table.InsertNewStack(false, -1);
        table.InsertNewStack(false, -1);
        tabs = table.GetStackArr();
        table.ChangeStack(current);
    }
    std::vector<ViewerStatusStackPtr> Order() const { return table.GetStackArr(); }
    ViewerStatusTable table;
    std::vector<ViewerStatusStackPtr> tabs;  // A, B, C
};

// The table grows from one tab to five here, and the expected indexes build on the calls before.
TEST(ViewerStatusTableTest, InsertingKeepsOrMovesTheCurrentTab) {
    ViewerStatusTable table;
    EXPECT_EQ(table.StackCount(), 1);
    EXPECT_EQ(table.CrIndex(), 0);
    EXPECT_EQ(table.CrStatus(), table.CrStack()->CrStatus());
    EXPECT_EQ(table.InsertNewStack(true, -1), 1);
    EXPECT_EQ(table.CrIndex(), 1);
    // With two tabs, position 5 lies past the end and the new tab lands at index 2.
    EXPECT_EQ(table.InsertNewStack(false, 5), 2);
    EXPECT_EQ(table.CrIndex(), 1);
    const ViewerStatusStackPtr current = table.CrStack();
    // Inserting in front of the current tab pushes it from index 1 to 2. The index changes so that
    // the same tab stays current.
    EXPECT_EQ(table.InsertNewStack(false, 0), 0);
    EXPECT_EQ(table.CrIndex(), 2);
    EXPECT_EQ(table.CrStack(), current);

    const auto given = ViewerStatusStack::New();
    EXPECT_EQ(table.InsertStack(given, true, 1), 1);
    EXPECT_EQ(table.CrStack(), given);
    const auto before = table.GetStackArr();
    // An index outside the table replaces nothing, and GetAt answers null for one, whereas
    // ChangeStack goes to the nearest end.
    table.ReplaceStack(9, ViewerStatusStack::New());
    EXPECT_EQ(table.GetStackArr(), before);
    EXPECT_FALSE(table.GetAt(-1));
    EXPECT_FALSE(table.GetAt(table.StackCount()));
    table.ChangeStack(-3);
    EXPECT_EQ(table.CrIndex(), 0);
    table.ChangeStack(10);
    EXPECT_EQ(table.CrIndex(), table.StackCount() - 1);
}

// The first two indexes count before the removal, the third after it. The last names the tab by
// its first place, since an index alone would not show which tab is current.
struct RemoveCase {
    int32_t current;
    int32_t removed;
    int32_t index;
    int32_t nowCurrentWas;  // which of A, B, C is current afterwards
};

TEST(ViewerStatusTableTest, RemovingKeepsACurrentTab) {
    // Removing the current last tab C falls back to B at index 1. Removing the current B keeps
    // index 1, where C has moved up. Removing A in front of the current C lowers its index from 2
    // to 1, and removing C behind the current A changes nothing for A.
    const std::vector<RemoveCase> cases = {
        {2, 2, 1, 1},
        {1, 1, 1, 2},
        {2, 0, 1, 2},
        {0, 2, 0, 0},
    };
    for (const RemoveCase& c : cases) {
        TabTableABC t(c.current);
        t.table.RemoveStack(c.removed);
        EXPECT_EQ(t.table.StackCount(), 2) << c.current << "/" << c.removed;
        EXPECT_EQ(t.table.CrIndex(), c.index) << c.current << "/" << c.removed;
        EXPECT_EQ(t.table.CrStack(), t.tabs[size_t(c.nowCurrentWas)]) << c.current << "/" << c.removed;
    }
    // Indexes outside the table are ignored, and so is the removal of the only tab left.
    TabTableABC outside(1);
    outside.table.RemoveStack(3);
    outside.table.RemoveStack(-1);
    EXPECT_EQ(outside.table.StackCount(), 3);
    ViewerStatusTable single;
    single.RemoveStack(0);
    EXPECT_EQ(single.StackCount(), 1);
}

// The target is the place the tab has after the move, not a gap between tabs; moving A from 0 to 2
// gives B, C, A.
struct OrderCase {
    int32_t from;
    int32_t to;
    int32_t current;
    int32_t index;
    std::vector<int> order;  // of A = 0, B = 1, C = 2
};

TEST(ViewerStatusTableTest, OrderMovesTheTabAndTheCurrentFollows) {
    // Moving A to the end takes a current B from 1 to 0, and moving C to the front takes it from 1
    // to 2. A target of 3 is past the last tab, so order and index stay.
    const std::vector<OrderCase> cases = {
        {0, 2, 0, 2, {1, 2, 0}},
        {0, 2, 1, 0, {1, 2, 0}},
        {0, 2, 2, 1, {1, 2, 0}},
        {2, 0, 1, 2, {2, 0, 1}},
        {0, 3, 1, 1, {0, 1, 2}},
    };
    for (const OrderCase& c : cases) {
        TabTableABC t(c.current);
        t.table.Order(c.from, c.to);
        std::vector<ViewerStatusStackPtr> expected;
        for (int i : c.order) expected.push_back(t.tabs[size_t(i)]);
        EXPECT_EQ(t.Order(), expected) << c.from << "->" << c.to << " at " << c.current;
        EXPECT_EQ(t.table.CrIndex(), c.index) << c.from << "->" << c.to << " at " << c.current;
    }
    // An empty list is not taken as an order to drop the tabs.
    TabTableABC unchanged(1);
    unchanged.table.Order(std::vector<ViewerStatusStackPtr>{});
    EXPECT_EQ(unchanged.Order(), unchanged.tabs);
}

// A table archive written by hand: "Index" and the given tab entries.
QByteArray tableArchive(const Variant& index, const std::vector<std::pair<int32_t, QByteArray>>& entries) {
    DictionaryPtr d = NewDictionary();
    d->SetValue(QStringLiteral("class:ViewerStatusTable"), true);
    // A null index leaves the key out altogether, which the test of unreadable archives needs.
    if (!index.IsNull()) d->SetValue(QStringLiteral("Index"), index);
    // Tabs are stored under integer keys, with the page's bytes turned into text by ArchiveText.
    for (const auto& [key, page] : entries) d->SetValue(key, ViewerStatusTable::ArchiveText(page));
    return DictionaryServices::Dictionary_Description(d);
}

TEST(ViewerStatusTableTest, ArchiveRoundTripAndStoredIndexes) {
    ViewerSandbox box;
    ModelRegistry::RegisterArchiveClasses();
    TabTableABC t(2);
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        t.tabs[size_t(i)]->CrStatus()->Folder = box.FolderOf(QString::fromLatin1(names[i]), 1);
        t.tabs[size_t(i)]->CrStatus()->IconSize = 64 + i;
    }
    // The new page becomes the current one of tab A, so the name read back is "A2" and the page
    // showing "A" is gone.
    t.tabs[0]->NewStatus();  // histories are not stored
    t.tabs[0]->CrStatus()->Folder = box.FolderOf(QStringLiteral("A2"), 1);
    const QByteArray archive = t.table.Archive();
    const DictionaryPtr dict = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    ASSERT_TRUE(dict);
    // The five entries are the class key, the index and one for each of the three tabs.
    EXPECT_EQ(dict->Count(), 5);
    EXPECT_EQ(dict->Value(QStringLiteral("Index")).Int32Value(), 2);
    EXPECT_EQ(dict->Value(int32_t(1)).VarType(), Variant::TypeString);
    // Each entry carries the page archive's bytes unchanged.
    EXPECT_EQ(ViewerStatusTable::ArchiveBytes(dict->Value(int32_t(0)).StringValue()), t.tabs[0]->Archive());

    ViewerStatusTable read;
    read.InitWithArchive(archive);
    ASSERT_EQ(read.StackCount(), 3);
    EXPECT_EQ(read.CrIndex(), 2);
    EXPECT_EQ(read.Names(), (QStringList{QStringLiteral("A2"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(read.GetAt(0)->Count(), 1);
    EXPECT_EQ(read.GetAt(1)->CrStatus()->IconSize, 65);
    // Name looks into the history of the current tab, here C, so 0 is that tab's first page and
    // not the first tab, which would give "A2".
    EXPECT_EQ(read.Name(0), QStringLiteral("C"));

    const QByteArray page = ViewerStatus().Archive();
    struct Case {
        const char* name;
        Variant index;
        std::vector<std::pair<int32_t, QByteArray>> entries;
        int32_t count;
        int32_t current;
    };
    // Stored indexes are held to the tabs actually read: 7 becomes 2 and -1 becomes 0. An empty
    // entry is skipped and reading goes on, leaving two tabs. A missing key ends the reading, so
    // entry 2 is never reached, and the stored index 1 falls to 0.
    const std::vector<Case> cases = {
        {"index beyond", 7, {{0, page}, {1, page}, {2, page}}, 3, 2},
        {"negative index", -1, {{0, page}, {1, page}, {2, page}}, 3, 0},
        {"empty entry 1", 1, {{0, page}, {1, QByteArray()}, {2, page}}, 2, 1},
        {"no entry 1", 1, {{0, page}, {2, page}}, 1, 0},
        {"all empty", 0, {{0, QByteArray()}, {1, QByteArray()}}, 0, 0},
    };
    for (const Case& c : cases) {
        ViewerStatusTable table;
        table.InitWithArchive(tableArchive(c.index, c.entries));
        EXPECT_EQ(table.StackCount(), c.count) << c.name;
        EXPECT_EQ(table.CrIndex(), c.current) << c.name;
    }
    ViewerStatusTable empty;
    empty.InitWithArchive(tableArchive(0, {{0, QByteArray()}}));
    // With no tabs left, the current stack and page are null, so a caller has to check them after
    // reading an archive.
    EXPECT_FALSE(empty.CrStack());
    EXPECT_FALSE(empty.CrStatus());
    EXPECT_TRUE(empty.Names().isEmpty());
}

TEST(ViewerStatusTableTest, UnreadableArchivesRaiseAndMissingTabZeroChangesNothing) {
    TabTableABC t(1);
    // Empty bytes and a page's archive raise a type mismatch, while a well-formed archive of a
    // plain number raises the nil exception.
    EXPECT_THROW(t.table.InitWithArchive(QByteArray()), TypeMismatchException);
    EXPECT_THROW(t.table.InitWithArchive(DictionaryServices::ArchiveAParm(5)), NilObjectException);
    EXPECT_THROW(t.table.InitWithArchive(ViewerStatus().Archive()), TypeMismatchException);
    // Reading starts at key 0. Without it the call returns quietly, and even the stored index 0 is
    // not taken: B stays current.
    t.table.InitWithArchive(tableArchive(0, {{1, ViewerStatus().Archive()}}));
    EXPECT_EQ(t.Order(), t.tabs);
    EXPECT_EQ(t.table.CrIndex(), 1);
    // Once a tab zero is present, a missing "Index" raises instead of counting as 0.
    EXPECT_THROW(t.table.InitWithArchive(tableArchive(Variant(), {{0, ViewerStatus().Archive()}})),
                 KeyNotFoundException);
}

}  // namespace
