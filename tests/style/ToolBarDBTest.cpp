// The tool bar's item store: loading, layout, hit-testing, moves, item files and their names.
#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include "foundation/AtomicSave.h"
#include "model/AliasMng.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "style/ToolBarDB.h"
#include "style/ToolBarStore.h"
#include "support/FakeVolumes.h"
#include "support/SyslogLines.h"
#include "ToolBarFixture.h"

namespace {

// Checks that the tool bar's item list and the files in its folder stay in step through creation,
// moves, removal, saving and reloading. Most tests fill a store over the temporary "bar" folder
// with targets under "t", change it, then compare the item list with the directory listing.
// Several open a second store on the same folder, so that what was written is judged by what
// loads. File names carry a number prefix that gives the load order, and Save renumbers the files
// to match the bar. Captured log lines tell a quiet success from a reported failure.
class ToolBarDBTest : public ::testing::Test, public ToolBarSandbox {
protected:
    // A store holding one item per target folder name, in that order.
    std::shared_ptr<ToolBarDB> StoreWith(const QStringList& names) {
        // Creation order decides the number prefix: on an empty folder {A, B} gives 000A.alias and
        // 001B.alias. The stores made here share the one "bar" folder, so files left by an earlier
        // store would shift the numbers.
        auto store = NewStore();
        for (const QString& name : names) store->CreateItem(Target(name));
        return store;
    }
};

TEST_F(ToolBarDBTest, EmptyFolderGetsTheStarterItemsAndAFilledOneKeepsItsOwn) {
    ScopedFakeVolumes volumes;
    auto store = ToolBarStore::MakeStore(BarFolder());
    const QStringList starters = {QStringLiteral("000user.alias"), QStringLiteral("001Desktop.alias"),
                                  QStringLiteral("002Pictures.alias")};
    // The items at once; their files once the save thread has written them.
    EXPECT_EQ(TargetNames(*store), QStringList({"user", "Desktop", "Pictures"}));
    EXPECT_EQ(ItemFileNames(*store), starters);
    // The items know their file names before the files exist, so the folder may be listed only
    // after the save thread has finished.
    AtomicSave::WaitForBackgroundSaves();
    EXPECT_EQ(BarNames(), starters);
    EXPECT_EQ(store->Items()[1]->GetTvFItem()->GetFolderItem(), volumes->Desktop());
    store.reset();

    // The folder now holds files, so this store loads them and adds no second set of starters: the
    // count is 3, not 6.
    auto again = ToolBarStore::MakeStore(BarFolder());
    EXPECT_EQ(again->Count(), 3);
    EXPECT_EQ(BarNames(), starters);
    EXPECT_TRUE(again->ShouldOrderAuto);
}

// Items whose files are written in the background: one whose name turns out taken (an entry put
// into the folder behind the store's back) or whose folder has gone goes again, logged, at the
// next operation on the files; the others stay, in order, with their files.
TEST_F(ToolBarDBTest, AnItemWhoseBackgroundFileFailsGoesAtTheNextFileOperation) {
    SyslogLines log;
    auto store = NewStore();
    MakeFolder(QStringLiteral("bar/001B.alias"));  // taken after the store counted the folder
    // B is second in the list and so is due the name 001B.alias, which the folder made above
    // already occupies. The failure happens in the background, so the list still shows three items
    // right after this call.
    store->CreateItemsInBackground({Target(QStringLiteral("A")), Target(QStringLiteral("B")), Target(QStringLiteral("C"))});
    EXPECT_EQ(TargetNames(*store), QStringList({"A", "B", "C"}));
    // Save first settles the background writes, which drops B, and then renumbers: C moves from
    // 002C.alias to 001C.alias. That does not clash with the foreign 001B.alias, since the whole
    // name has to match, not just the number.
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(TargetNames(*store), QStringList({"A", "C"}));
    EXPECT_EQ(ItemFileNames(*store), QStringList({"000A.alias", "001C.alias"})) << "renamed into bar order";
    EXPECT_EQ(BarNames(), QStringList({"000A.alias", "001B.alias", "001C.alias"}));
    EXPECT_TRUE(log.Has(QStringLiteral("sender=ToolBarDB,msg=ERROR@CreateItem --項目の追加に失敗しました。初期設定フォルダが書込めない状態です")));
}

TEST_F(ToolBarDBTest, StoreWithoutFolderStaysEmptyAndInert) {
    SyslogLines log;
    // A null folder is accepted. The store then stays empty with automatic layout off, an addition
    // is logged and dropped, and DataFolder still returns an object whose folder item is null.
    ToolBarDB store(nullptr, QString::fromLatin1(ToolBarStore::kStylePackage));
    EXPECT_EQ(store.Count(), 0);
    EXPECT_FALSE(store.ShouldOrderAuto);
    store.CreateItem(Target(QStringLiteral("A")));
    EXPECT_EQ(store.Count(), 0);
    EXPECT_TRUE(log.Has(QStringLiteral("sender=ToolBarDB,msg=ERROR@CreateItem --ツールバーフォルダが見つかりません")));
    EXPECT_TRUE(store.DataFolder()->TrueFolderItem().IsNull());
}

// Each Left is the previous Left plus the previous width plus 4: for widths 60, 48, 96 that is 0,
// 0 + 60 + 4 = 64 and 64 + 48 + 4 = 116. The last width has no influence.
TEST_F(ToolBarDBTest, LayoutPutsItemsFourPixelsApart) {
    const struct {
        std::vector<int32_t> widths;
        std::vector<int32_t> lefts;
    } cases[] = {{{60, 48, 96}, {0, 64, 116}}, {{96}, {0}}, {{48, 48, 48, 48}, {0, 52, 104, 156}}};
    for (const auto& c : cases) {
        QStringList names;
        for (size_t i = 0; i < c.widths.size(); ++i) names << QStringLiteral("w%1").arg(i);
        auto store = StoreWith(names);
        ASSERT_EQ(size_t(store->Count()), c.widths.size());
        for (size_t i = 0; i < c.widths.size(); ++i) store->Items()[i]->Width = c.widths[i];
        store->OrderItems();
        for (size_t i = 0; i < c.lefts.size(); ++i) EXPECT_EQ(store->Items()[i]->Left, c.lefts[i]) << i;
        // A copy of the list, because RemoveItem changes the store's own list during the loop.
        // Removing the items also deletes their files, so the next case starts on an empty folder.
        const std::vector<ToolBarItemPtr> items = store->Items();
        for (const ToolBarItemPtr& item : items) store->RemoveItem(item.get());
    }
}

// The offset is subtracted from x, and the result must lie strictly between Left and Left + Width.
// With offset 257, x 258 is 1 and hits the first item, 316 is 59 and still hits, while 257 (0) and
// 317 (60) miss. The second item starts at 64, so 321 misses and 322 hits.
TEST_F(ToolBarDBTest, ItemAtXUsesStrictBoundsAndTheOffset) {
    auto store = StoreWith({QStringLiteral("first"), QStringLiteral("second")});
    for (const ToolBarItemPtr& item : store->Items()) item->Width = 60;
    store->OrderItems();
    const ToolBarItemView* first = store->Items()[0].get();
    const ToolBarItemView* second = store->Items()[1].get();
    const struct {
        int32_t x;
        int32_t offset;
        const ToolBarItemView* expected;
    } cases[] = {{257, 257, nullptr}, {258, 257, first},   {316, 257, first}, {317, 257, nullptr},
                 {319, 257, nullptr}, {321, 257, nullptr}, {322, 257, second}, {15, 10, first},
                 {10, 10, nullptr},   {200, 0, nullptr}};
    for (const auto& c : cases) EXPECT_EQ(store->GetItemAtX(c.x, c.offset).get(), c.expected) << c.x << "/" << c.offset;
}

TEST_F(ToolBarDBTest, MovesFollowTheTargetOrTheEnds) {
    // A second store on a folder of its own supplies an item that is valid but foreign to the
    // store under test. It lives to the end of the test, so the raw pointer taken from it stays
    // good.
    auto other = std::make_shared<ToolBarDB>(TavraFolderMng::NewTavraFolder(MakeFolder(QStringLiteral("otherbar"))),
                                             QString::fromLatin1(ToolBarStore::kStylePackage));
    other->CreateItem(Target(QStringLiteral("stranger")));
    const ToolBarItemView* stranger = other->Items()[0].get();
    using Move = std::function<void(ToolBarDB&, const ToolBarItemView* a, const ToolBarItemView* b,
                                    const ToolBarItemView* c)>;
    // A target that is null, the moved item itself or not in the store counts as no target:
    // MoveItemBefore then puts the item last and MoveItemAfter puts it first. If the item to move
    // is null or foreign, the order stays as it was.
    const struct {
        const char* label;
        Move move;
        QStringList expected;
    } cases[] = {
        {"before no target: last", [](ToolBarDB& s, auto a, auto, auto) { s.MoveItemBefore(a, nullptr); }, {"b", "c", "a"}},
        {"after no target: first", [](ToolBarDB& s, auto, auto, auto c) { s.MoveItemAfter(c, nullptr); }, {"c", "a", "b"}},
        {"before itself: last", [](ToolBarDB& s, auto a, auto, auto) { s.MoveItemBefore(a, a); }, {"b", "c", "a"}},
        {"after itself: first", [](ToolBarDB& s, auto, auto, auto c) { s.MoveItemAfter(c, c); }, {"c", "a", "b"}},
        {"before c", [](ToolBarDB& s, auto a, auto, auto c) { s.MoveItemBefore(a, c); }, {"b", "a", "c"}},
        {"after a", [](ToolBarDB& s, auto a, auto, auto c) { s.MoveItemAfter(c, a); }, {"a", "c", "b"}},
        {"stranger moves nothing", [stranger](ToolBarDB& s, auto a, auto, auto) { s.MoveItemBefore(stranger, a); }, {"a", "b", "c"}},
        {"nothing moves nothing", [](ToolBarDB& s, auto, auto b, auto) { s.MoveItemAfter(nullptr, b); }, {"a", "b", "c"}},
        {"stranger as target: end", [stranger](ToolBarDB& s, auto a, auto, auto) { s.MoveItemBefore(a, stranger); }, {"b", "c", "a"}},
    };
    auto store = StoreWith({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Keeps the creation order apart from the store's changing list. Sending a, b and c to the end
    // one after another restores a b c from whatever order the previous case left.
    std::vector<ToolBarItemPtr> original = store->Items();
    for (const auto& c : cases) {
        // Back to a b c.
        for (const ToolBarItemPtr& item : original) store->MoveItemBefore(item.get(), nullptr);
        ASSERT_EQ(TargetNames(*store), QStringList({"a", "b", "c"}));
        c.move(*store, original[0].get(), original[1].get(), original[2].get());
        EXPECT_EQ(TargetNames(*store), c.expected) << c.label;
    }
    EXPECT_EQ(other->Count(), 1);
}

TEST_F(ToolBarDBTest, SelectItemHighlightsOneAndNullClearsAll) {
    auto store = StoreWith({QStringLiteral("a"), QStringLiteral("b")});
    // Selection is exclusive, and passing null is the way to clear it.
    store->SelectItem(store->Items()[1].get());
    EXPECT_FALSE(store->Items()[0]->IsSelected);
    EXPECT_TRUE(store->Items()[1]->IsSelected);
    store->SelectItem(nullptr);
    EXPECT_FALSE(store->Items()[1]->IsSelected);
}

// New numbers continue after the highest one in the folder, not from the item count. After B is
// removed the highest is 002, so the second C gets 003 and D gets 004. Numbering by count would
// arrive at 002C.alias again.
TEST_F(ToolBarDBTest, ARemovalNeverMakesALaterAdditionFailAndNoFileIsOverwritten) {
    auto store = StoreWith({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    ASSERT_EQ(BarNames(), QStringList({"000A.alias", "001B.alias", "002C.alias"}));
    store->RemoveItem(store->Items()[1].get());
    EXPECT_EQ(BarNames(), QStringList({"000A.alias", "002C.alias"}));
    // Another target named C: the count (2) would name it 002C.alias, which exists.
    store->CreateItem(Target(QStringLiteral("again/C")));
    store->CreateItem(Target(QStringLiteral("D")));
    EXPECT_EQ(BarNames(), QStringList({"000A.alias", "002C.alias", "003C.alias", "004D.alias"}));
    EXPECT_EQ(store->Count(), 4);

    // A file put in by hand under the next name is kept; the item takes the number after it.
    MakeFile(QStringLiteral("bar/005E.alias"), "mine");
    SyslogLines log;
    // The store is due to use 005, but the name 005E.alias is taken on disk, so it steps on to 006
    // without logging anything and leaves the file's contents alone.
    store->CreateItem(Target(QStringLiteral("E")));
    EXPECT_EQ(Read(QStringLiteral("bar/005E.alias")), QByteArray("mine"));
    EXPECT_TRUE(Item(QStringLiteral("bar/006E.alias")).Exists());
    EXPECT_EQ(store->Count(), 5);
    EXPECT_TRUE(log.Empty()) << log.Lines().join(QLatin1Char('\n')).toStdString();

    // The same target twice makes two items and two files.
    store->CreateItem(Item(QStringLiteral("t/D")));
    EXPECT_EQ(store->Count(), 6);
    EXPECT_TRUE(Item(QStringLiteral("bar/007D.alias")).Exists());
    // Seven files for six items: 000A, 002C, 003C, 004D, 006E and 007D belong to items, and 005E
    // was put in by hand.
    EXPECT_EQ(store->DataFolder()->Count(), 7) << "the folder object learns of the additions";
}

TEST_F(ToolBarDBTest, ItemFilesHoldTheAliasRecordAndLoadInFolderOrder) {
    const FolderItem a = Target(QStringLiteral("A"));
    {
        auto store = NewStore();
        store->CreateItem(a);
        store->CreateItem(TargetFile(QStringLiteral("photo.jpg"), "x"));
    }
    // The file's content is the alias record itself, byte for byte, with nothing wrapped around
    // it.
    EXPECT_EQ(Read(QStringLiteral("bar/000A.alias")), AliasMng::TextToHandle(AliasMng::CreateAlias(a)));
    // Numbers in natural order: 9 before 10.
    ASSERT_TRUE(Rename(QStringLiteral("bar/000A.alias"), QStringLiteral("bar/10A.alias")));
    // The new names reverse the creation order. Compared character by character, "10A" would sort
    // before "9photo.jpg"; compared as numbers, the photo comes first.
    ASSERT_TRUE(Rename(QStringLiteral("bar/001photo.jpg.alias"), QStringLiteral("bar/9photo.jpg.alias")));
    ToolBarDB store(BarFolder(), QString::fromLatin1(ToolBarStore::kStylePackage));
    EXPECT_EQ(TargetNames(store), QStringList({"photo.jpg", "A"}));
    // The kind of object follows the target: a folder target loads as a TavraFolder, a file target
    // does not.
    EXPECT_NE(std::dynamic_pointer_cast<TavraFolder>(store.Items()[1]->GetTvFItem()), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<TavraFolder>(store.Items()[0]->GetTvFItem()), nullptr);
}

TEST_F(ToolBarDBTest, ItemFileNamesFitTheNameLimitAtAWholeCharacter) {
    const QString longName = QString(84, QChar(0x3042));  // 252 bytes of UTF-8
    auto store = NewStore();
    // The limit is in bytes but the cut falls between characters: 239 / 3 leaves 79 whole
    // characters, or 237 bytes. Cutting at 239 would leave part of a character at the end of the
    // name.
    store->CreateItem(Target(longName));
    ASSERT_EQ(store->Count(), 1);
    // 255 bytes less the atomic save's ".XXXXXX", less "000" and ".alias": 239, so 79 characters.
    const QByteArray expected = "000" + QString(79, QChar(0x3042)).toUtf8() + ".alias";
    EXPECT_EQ(store->Items()[0]->GetAliasFolderItem().NameBytes(), expected);
    // The 7 is the length of ".XXXXXX", the suffix of the temporary file: 3 + 237 + 6 = 246 bytes,
    // and 253 with the suffix.
    EXPECT_LE(expected.size() + 7, 255);
    // The root has no name to carry.
    store->CreateItem(FolderItem(QStringLiteral("/")));
    ASSERT_EQ(store->Count(), 2);
    EXPECT_EQ(store->Items()[1]->GetAliasFolderItem().Name(), QStringLiteral("001.alias"));
    EXPECT_EQ(store->Items()[1]->GetTvFItem()->GetFolderItem(), FolderItem(QStringLiteral("/")));

    // The number is padded to at least three digits and grows beyond that when needed, so 1234 is
    // not shortened. An empty name leaves just the number and the extension.
    const struct {
        int64_t number;
        QByteArray name;
        QByteArray expected;
    } names[] = {{0, "Desktop", "000Desktop.alias"}, {12, "x", "012x.alias"}, {1234, "x", "1234x.alias"}, {7, "", "007.alias"}};
    for (const auto& n : names) EXPECT_EQ(ToolBarDB::ItemFileName(n.number, n.name), n.expected);
    // Reads the leading digits and ignores what follows. No digit at the front gives -1, which
    // keeps it apart from a real 0, and a number too long to hold stops at 999999999 instead of
    // overflowing.
    const struct {
        QByteArray name;
        int64_t expected;
    } prefixes[] = {{"000A.alias", 0}, {"012x", 12}, {"abc", -1}, {"", -1}, {"3", 3}, {"99999999999999999999x", 999999999}};
    for (const auto& p : prefixes) EXPECT_EQ(ToolBarDB::NumberPrefix(p.name), p.expected) << p.name.constData();
}

TEST_F(ToolBarDBTest, ItemFilesOfLongPathsAreRead) {
    // A target path near 2 KB gives a record twice the old 1000-byte limit.
    QString relative = QStringLiteral("t");
    // Nine parts of 200 characters keep each name under the usual limit of 255 bytes while the
    // path grows by 9 x 201 = 1809.
    for (int i = 0; i < 9; ++i) relative += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    const FolderItem deep = MakeFolder(relative);
    {
        auto store = NewStore();
        store->CreateItem(deep);
    }
    // Guards the test's own premise: with a shorter record the load below would prove nothing
    // about long ones.
    ASSERT_GT(Item(QStringLiteral("bar")).Children().at(0).Length(), 1000);
    ToolBarDB store(BarFolder(), QString::fromLatin1(ToolBarStore::kStylePackage));
    ASSERT_EQ(store.Count(), 1);
    EXPECT_EQ(store.Items()[0]->GetTvFItem()->GetFolderItem(), deep);
    EXPECT_FALSE(store.Items()[0]->GetTvFItem()->ShouldResolveAlias);
}

TEST_F(ToolBarDBTest, ForeignEntriesAreItemsThatAreNeverDeletedOrRenamed) {
    const FolderItem a = Target(QStringLiteral("A"));
    // Three entries that are not alias files: a plain file, a folder and a symbolic link. They
    // load as items, but the store must treat them as somebody else's property.
    MakeFile(QStringLiteral("bar/notes.txt"), "hello");
    MakeFolder(QStringLiteral("bar/sub"));
    MakeLink(QStringLiteral("bar/link"), a.AbsolutePath());
    {
        ToolBarDB store(BarFolder(), QString::fromLatin1(ToolBarStore::kStylePackage));
        ASSERT_EQ(store.Count(), 3);
        EXPECT_EQ(ItemFileNames(store), QStringList({"link", "notes.txt", "sub"}));
        EXPECT_EQ(store.Items()[0]->GetTvFItem()->GetFolderItem(), a) << "a link stands for its target";
        EXPECT_EQ(store.Items()[1]->GetTvFItem()->GetFolderItem(), Item(QStringLiteral("bar/notes.txt")));
        // Moves the link to the end, so the bar reads notes.txt, sub, link and no longer matches
        // the folder's order. The removal below therefore hits notes.txt, and Save has a new order
        // that it must not force on these names.
        store.MoveItemBefore(store.Items()[0].get(), nullptr);
        SyslogLines log;
        store.RemoveItem(store.Items()[0].get());
        EXPECT_TRUE(log.Has(QStringLiteral(
            "sender=ToolBarDB,msg=RemoveItem:このファイルはツールバー項目でない可能性があります。安全のため、削除をスキップします")));
        // The item leaves the bar although its file stays in the folder.
        EXPECT_EQ(store.Count(), 2);
        EXPECT_TRUE(store.Save());
    }
    EXPECT_EQ(BarNames(), QStringList({"link", "notes.txt", "sub"}));
    EXPECT_EQ(Read(QStringLiteral("bar/notes.txt")), QByteArray("hello"));
}

TEST_F(ToolBarDBTest, SaveWritesTheOrderThroughReordersRenamesSwapsAndRemovals) {
    const FolderItem d = Target(QStringLiteral("D"));
    const FolderItem oneC = Target(QStringLiteral("one/C"));
    const FolderItem twoC = Target(QStringLiteral("two/C"));
    auto store = StoreWith({QStringLiteral("A"), QStringLiteral("B")});
    store->CreateItem(oneC);
    store->CreateItem(twoC);
    store->CreateItem(d);
    ASSERT_EQ(BarNames(), QStringList({"000A.alias", "001B.alias", "002C.alias", "003C.alias", "004D.alias"}));
    // A copy in creation order, so the indexes below keep meaning A, B, C1, C2, D while the
    // store's own list is rearranged.
    const std::vector<ToolBarItemPtr> items = store->Items();

    store->MoveItemBefore(items[4].get(), items[0].get());  // D A B C1 C2
    // C1 holds 002C.alias and C2 holds 003C.alias, and Save has to exchange them. Renaming one
    // straight onto the other would replace that record and lose an item.
    store->MoveItemBefore(items[3].get(), items[2].get());  // D A B C2 C1: a swap of two names "C"
    // Renames the target, not its alias file. Save takes the file name from the target's present
    // name, so 001B.alias becomes 001B2.alias.
    ASSERT_TRUE(Rename(QStringLiteral("t/B"), QStringLiteral("t/B2")));
    store->RemoveItem(items[0].get());                      // D B2 C2 C1
    SyslogLines log;
    EXPECT_TRUE(store->Save());
    EXPECT_TRUE(log.Empty()) << log.Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(BarNames(), QStringList({"000D.alias", "001B2.alias", "002C.alias", "003C.alias"}));
    EXPECT_EQ(ItemFileNames(*store), BarNames()) << "the items follow their files";
    store.reset();

    ToolBarDB reloaded(BarFolder(), QString::fromLatin1(ToolBarStore::kStylePackage));
    // Targets are compared in full because both C items show the same name; a list of names could
    // not tell whether the swap really happened.
    std::vector<FolderItem> targets;
    for (const ToolBarItemPtr& item : reloaded.Items()) targets.push_back(item->GetTvFItem()->GetFolderItem());
    EXPECT_EQ(targets, std::vector<FolderItem>({d, Item(QStringLiteral("t/B2")), twoC, oneC}));
}

TEST_F(ToolBarDBTest, SaveThatMeetsATakenNameKeepsEveryItemInOrder) {
    auto store = StoreWith({QStringLiteral("A"), QStringLiteral("B")});
    store->MoveItemBefore(store->Items()[1].get(), store->Items()[0].get());  // B A
    // B is now first and due the name 000B.alias, so this file stands exactly in its way. It is
    // made after the move and before Save.
    MakeFile(QStringLiteral("bar/000B.alias"), "put here by hand");
    SyslogLines log;
    // One blocked name makes Save report failure, but the other item still gets its new name,
    // 001A.alias. B's final name is left open; what counts is that a reload puts it before A.
    EXPECT_FALSE(store->Save());
    EXPECT_TRUE(log.Has(QStringLiteral("sender=ToolBarDB,msg=Save:")));
    EXPECT_EQ(Read(QStringLiteral("bar/000B.alias")), QByteArray("put here by hand"));
    EXPECT_TRUE(Item(QStringLiteral("bar/001A.alias")).Exists());
    store.reset();

    ToolBarDB reloaded(BarFolder(), QString::fromLatin1(ToolBarStore::kStylePackage));
    QStringList targets = TargetNames(reloaded);
    targets.removeAll(QString());  // the hand-made file resolves to nothing
    EXPECT_EQ(targets, QStringList({"B", "A"}));
}

TEST_F(ToolBarDBTest, AnUnresolvedItemWorksOnceItsTargetIsBackAndTakesItsName) {
    // A second temporary folder, to which the target is moved out of reach and from which it is
    // brought back.
    Sandbox elsewhere;
    const FolderItem x = Target(QStringLiteral("X"));
    const FolderItem gone = Target(QStringLiteral("gone"));
    {
        auto store = NewStore();
        store->CreateItem(x);
        store->CreateItem(gone);
    }
    ASSERT_TRUE(QDir().rename(gone.AbsolutePath(), elsewhere.Path(QStringLiteral("gone"))));
    ToolBarDB store(BarFolder(), QString::fromLatin1(ToolBarStore::kStylePackage));
    ASSERT_EQ(store.Count(), 2);
    const ToolBarItemPtr item = store.Items()[1];
    EXPECT_TRUE(item->GetTvFItem()->ShouldResolveAlias);
    EXPECT_TRUE(item->GetTvFItem()->GetFolderItem().IsNull()) << "nothing to open while the target is away";

    ASSERT_TRUE(QDir().rename(elsewhere.Path(QStringLiteral("gone")), gone.AbsolutePath()));
    // The same item object finds its target again on this call, without the store being reloaded.
    EXPECT_EQ(item->GetTvFItem()->GetFolderItem(), gone);
    store.MoveItemBefore(item.get(), store.Items()[0].get());
    // The item was loaded while its target was away. Save must name the file after the target,
    // "gone", because building on the alias file's own name would add a second extension.
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(BarNames(), QStringList({"000gone.alias", "001X.alias"})) << "never a name ending .alias.alias";
}

TEST_F(ToolBarDBTest, ADocumentSavedAsANewFileRenamedOverTheOldIsFoundByItsPath) {
    const FolderItem doc = MakeFile(QStringLiteral("t/情報.ppref"), "old");
    const FolderItem folder = MakeFolder(QStringLiteral("t/folder"));
    {
        auto store = NewStore();
        store->CreateItem(doc);
        store->CreateItem(folder);
    }
    // The way most editors save: a new file (a new inode) renamed over the old one; a folder
    // made anew where the old one was.
    MakeFile(QStringLiteral("t/new.tmp"), "new");
    // std::rename replaces an existing file in one step, whereas QFile::rename refuses when the
    // destination exists. It takes bytes, hence encodeName for the Japanese name.
    ASSERT_EQ(std::rename(QFile::encodeName(Path(QStringLiteral("t/new.tmp"))).constData(),
                          QFile::encodeName(Path(QStringLiteral("t/情報.ppref"))).constData()),
              0);
    ASSERT_TRUE(QDir().rmdir(folder.AbsolutePath()));
    MakeFile(QStringLiteral("t/folder"), "a file where the folder was");

    ToolBarDB store(BarFolder(), QString::fromLatin1(ToolBarStore::kStylePackage));
    ASSERT_EQ(store.Count(), 2);
    // The record still leads to the document although the file there is a different one: same path
    // and same kind are enough.
    EXPECT_EQ(store.Items()[0]->GetTvFItem()->GetFolderItem(), Item(QStringLiteral("t/情報.ppref")));
    EXPECT_FALSE(store.Items()[0]->GetTvFItem()->ShouldResolveAlias);
    // Something of another kind under the path is not the item.
    EXPECT_TRUE(store.Items()[1]->GetTvFItem()->ShouldResolveAlias);
    EXPECT_TRUE(store.Items()[1]->GetTvFItem()->GetFolderItem().IsNull());
}

TEST_F(ToolBarDBTest, RemovingAnAliasItemDeletesItsFileAndAMissingFileIsNoItem) {
    auto store = StoreWith({QStringLiteral("A"), QStringLiteral("B")});
    SyslogLines log;
    // A target that does not exist and a null one are passed over without an item, a file or a log
    // line, as the empty log further down confirms.
    store->CreateItem(Item(QStringLiteral("t/missing")));
    store->CreateItem(FolderItem());
    EXPECT_EQ(store->Count(), 2);
    const ToolBarItemPtr a = store->Items()[0];
    store->RemoveItem(a.get());
    EXPECT_EQ(BarNames(), QStringList({"001B.alias"}));
    EXPECT_EQ(store->Count(), 1);
    EXPECT_TRUE(log.Empty());

    // The folder gone: nothing is written or added.
    ASSERT_TRUE(QDir(Path(QStringLiteral("bar"))).removeRecursively());
    // With the bar folder gone an addition must fail without making the folder again. The item B
    // stays in the list, so the count remains 1, and this time the failure is logged.
    store->CreateItem(Target(QStringLiteral("C")));
    EXPECT_EQ(store->Count(), 1);
    EXPECT_TRUE(log.Has(QStringLiteral("sender=ToolBarDB,msg=ERROR@CreateItem --ツールバーフォルダが見つかりません")));
}

}  // namespace
