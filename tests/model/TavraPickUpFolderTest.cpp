/*
 * Exercises the pickup folder, a list of file items kept in a file made of a format line and an
 * archived dictionary. The tests write such files by hand or through the folder, then compare the
 * list in memory with the dictionary read back from disk. The two can differ on purpose: MoveFInto
 * and RemoveSelectionFromPickup save at once, Update and AddItem change the list alone, and
 * dropping the last pointer saves as well. Many tests therefore close a pickup in an inner block
 * before reading its file. They also cover sharing one list between objects for the same file.
 */
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "PickupTestSupport.h"
#include "TavraFolderTestSupport.h"
#include "framework/Dictionary.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraPickUpFolder.h"
#include "model/TvFList.h"
#include "settings/DictionaryServices.h"

using namespace PickupTest;

namespace {

// The sender expected in the log lines. Its spelling has a small "u", unlike the class name, and
// must stay so for the comparison to match.
const QString kSender = QStringLiteral("TavraPickupFolder");


// Gives the paths in the same form and order as ItemPaths, so that a whole list can be compared in
// one check.
QStringList PathsOf(const std::vector<FolderItem>& items) {
    QStringList paths;
    for (const FolderItem& f : items) paths << f.NativePath();
    return paths;
}

// The dictionary stored in a pickup file (which must begin with the format line).
DictionaryPtr StoredDictionary(const FolderItem& file) {
    const QByteArray bytes = ReadBytes(file.NativePath());
    // The format line ends at the first newline and the archive takes all bytes after it. For
    // "!Format=[Dic]", 13 bytes long, end is 13 and the archive starts at byte 14.
    const qsizetype end = bytes.indexOf('\n');
    // A file without a newline and one with another first line both give null, so callers assert
    // the pointer before they look inside.
    if (end < 0 || bytes.left(end) != "!Format=[Dic]") return nullptr;
    return DictionaryServices::Dictionary_InitDictWithArchive(bytes.mid(end + 1));
}

// A pickup file holding the values under the keys.
void WritePickup(const FolderItem& file, const std::vector<std::pair<Variant, Variant>>& entries) {
    // The file is built without the pickup class, so the tests can store gaps, texts and odd key
    // orders. The entries go in as given, neither sorted nor renumbered.
    auto dict = NewDictionary();
    for (const auto& [key, value] : entries) dict->SetValue(key, value);
    WriteBytes(file.NativePath(), "!Format=[Dic]\n" + DictionaryServices::Dictionary_Description(dict));
}

// Adds nothing to the sandbox except a suite name; the items, the log and the recorded questions
// come from the base.
class PickupTest : public PickupSandbox {};

TEST_F(PickupTest, NewPickupCreatesAnEmptyDictionaryFileWithItsExtensionHidden) {
    const FolderItem file = Item(QStringLiteral("files/新しい.pickup"));
    {
        // This is the sole pointer to the pickup, so the end of the block closes it. The type and
        // creator checked after the block come from that closing save.
        auto pickup = TavraPickUpFolder::ForFile(file);
        ASSERT_NE(pickup, nullptr);
        EXPECT_TRUE(pickup->GetIsInited());
        EXPECT_EQ(pickup->Count(), 0);
        ASSERT_TRUE(file.Exists());
        EXPECT_TRUE(ReadBytes(file.NativePath()).startsWith("!Format=[Dic]\n"));
        // A new file must already hold a readable archive of an empty dictionary, since the format
        // line alone would not open again.
        const DictionaryPtr stored = StoredDictionary(file);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->Count(), 0);
        EXPECT_FALSE(file.ExtensionVisible());
        EXPECT_EQ(pickup->DisplayName(), QStringLiteral("新しい"));
        EXPECT_TRUE(file.MacType().isEmpty()) << "no type before the first save";
        EXPECT_EQ(pickup->Archive(), file.NativePathBytes());
        EXPECT_EQ(pickup->GetFolderItem(), file);
    }
    EXPECT_EQ(file.MacType(), QStringLiteral("PikF")) << "closing saves";
    EXPECT_EQ(file.MacCreator(), QStringLiteral("tVra"));
    EXPECT_FALSE(file.ExtensionVisible()) << "saving keeps the hidden extension";
    // Neither creating nor closing a pickup may put a question to the user.
    EXPECT_TRUE(answers.asked.empty());
}

TEST_F(PickupTest, SavedPickupBeginsWithTheFormatLineAndReadsBackInOrder) {
    // The names are out of alphabetical order on purpose, so a sorted list would fail. The last
    // entry is a folder, reached as the parent of a file made inside it.
    const std::vector<FolderItem> files = {MakeFile("c.png"), MakeFile("a.png"), MakeFile("日本語/b.jpg"),
                                           MakeFile("folder/inner.png").Parent()};
    const FolderItem file = Item(QStringLiteral("files/keep.pickup"));
    {
        auto pickup = TavraPickUpFolder::ForFile(file);
        // Two calls show that the second one appends: the items of the first keep positions 1 and
        // 2, the new ones get 3 and 4.
        EXPECT_EQ(pickup->MoveFInto({files[0], files[1]}), 0);
        EXPECT_EQ(pickup->MoveFInto({files[2], files[3]}), 0);
        EXPECT_EQ(ItemPaths(*pickup), PathsOf(files));
    }
    EXPECT_TRUE(ReadBytes(file.NativePath()).startsWith("!Format=[Dic]\n"));
    const DictionaryPtr stored = StoredDictionary(file);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Count(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(stored->Key(i).VarType(), 2) << "Int32 keys";
        // Key(i) counts from 0 while the stored keys count from 1, so index 0 holds key 1 and
        // index 3 holds key 4.
        EXPECT_EQ(stored->Key(i).Int32Value(), i + 1);
        const auto item = stored->ValueAt(i).ObjectAs<TavraFile>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->ClassName(), QStringLiteral("TavraFile")) << "registered items are plain file items";
    }
    // The first pickup is closed by now, so ForFile has to read the file; were it still alive, the
    // same object would come back and nothing would be read.
    auto again = TavraPickUpFolder::ForFile(file);
    EXPECT_EQ(ItemPaths(*again), PathsOf(files));
}

TEST_F(PickupTest, ReadingStopsAtTheFirstMissingKeyAndSkipsOtherValues) {
    const FolderItem a = MakeFile("a.png"), b = MakeFile("b.png"), c = MakeFile("c.png");
    struct Case {
        const char* what;
        std::vector<std::pair<Variant, Variant>> entries;
        QStringList expected;
    };
    // Reading asks for the keys 1, 2, 3 and so on until one is missing. With 1, 2, 4 it stops at 3
    // and c is lost; with a text under 2 it goes on, so c lands at position 2. The text "1" does
    // not count as the number 1, and the stored order of the keys has no effect.
    const std::vector<Case> cases = {
        {"keys 1, 2, 4", {{1, TavraFile::New(a)}, {2, TavraFile::New(b)}, {4, TavraFile::New(c)}}, {a.NativePath(), b.NativePath()}},
        {"no key 1", {{2, TavraFile::New(a)}, {3, TavraFile::New(b)}}, {}},
        {"a text between", {{1, TavraFile::New(a)}, {2, QStringLiteral("text")}, {3, TavraFile::New(c)}}, {a.NativePath(), c.NativePath()}},
        {"text keys", {{QStringLiteral("1"), TavraFile::New(a)}}, {}},
        {"keys out of order", {{2, TavraFile::New(b)}, {1, TavraFile::New(a)}}, {a.NativePath(), b.NativePath()}},
    };
    int n = 0;
    // The loop variable hides the file item c from here on; the table above has already taken what
    // it needs from it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderItem file = Item(QStringLiteral("files/read%1.pickup").arg(++n));
        WritePickup(file, c.entries);
        auto pickup = TavraPickUpFolder::ForFile(file);
        EXPECT_EQ(ItemPaths(*pickup), c.expected);
        // Positions run from 1 to Count. Both neighbours answer null, for example 0 and 3 in a
        // list of two.
        EXPECT_EQ(pickup->GetContentsAtNum(0), nullptr);
        EXPECT_EQ(pickup->GetContentsAtNum(pickup->Count() + 1), nullptr);
    }
}

TEST_F(PickupTest, UpdateRemovesDuplicatesOnceAfterAChange) {
    const FolderItem x = MakeFile("x.png"), y = MakeFile("y.png");
    // Two separate files on a disk that tells letter case apart, so the comparison of duplicates
    // must not fold case.
    const FolderItem upper = MakeFile("Case.png"), lower = MakeFile("case.png");
    const FolderItem gone = MakeFile("gone.png");
    struct Case {
        const char* what;
        std::vector<FolderItem> registered;
        // Left null where a case needs no extra step, hence the test before the call.
        std::function<void()> before;  // runs after registering, before Update
        QStringList expected;
    };
    // Of equal files the last registration stays. In y, x, y, x, y the last x stands at 4 and the
    // last y at 5, which leaves x, y. Entries whose file is gone are not compared, so both copies
    // of the deleted one remain.
    const std::vector<Case> cases = {
        {"same file twice", {x, x}, nullptr, {x.NativePath()}},
        {"the last registration stays", {x, y, x}, nullptr, {y.NativePath(), x.NativePath()}},
        {"three of one, two of another", {y, x, y, x, y}, nullptr, {x.NativePath(), y.NativePath()}},
        // Linux tells letter case apart: these are two files.
        {"paths differing in letter case", {upper, lower}, nullptr, {upper.NativePath(), lower.NativePath()}},
        {"missing files take no part", {gone, gone}, [&] { QFile::remove(gone.NativePath()); },
         {gone.NativePath(), gone.NativePath()}},
        {"no duplicates", {x, y}, nullptr, {x.NativePath(), y.NativePath()}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderItem file = Item(QStringLiteral("files/dup%1.pickup").arg(++n));
        auto pickup = TavraPickUpFolder::ForFile(file);
        EXPECT_FALSE(pickup->Update()) << "nothing pending after opening";
        EXPECT_EQ(pickup->MoveFInto(c.registered), 0);
        // The file is deleted after registering, because MoveFInto passes over files that do not
        // exist.
        if (c.before) c.before();
        const DictionaryPtr stored = StoredDictionary(file);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->Count(), int32_t(c.registered.size())) << "the file holds every entry until the next save";
        // The answer tells that a change was pending, not that something was removed: the case
        // without duplicates expects true as well.
        EXPECT_TRUE(pickup->Update());
        EXPECT_EQ(ItemPaths(*pickup), c.expected);
        EXPECT_FALSE(pickup->Update()) << "a second Update finds nothing pending";
        // The file still has the full count, for example 5 entries while the list is down to 2.
        // The shorter list reaches the disk with the next save.
        EXPECT_EQ(StoredDictionary(file)->Count(), int32_t(c.registered.size())) << "Update does not save";
    }
}

TEST_F(PickupTest, OpeningAPickupRemovesTheDuplicatesOfItsFile) {
    const FolderItem x = MakeFile("x.png");
    const FolderItem file = Item(QStringLiteral("files/twice.pickup"));
    // The duplicate is written by hand under keys 1 and 2, so the clean-up seen below belongs to
    // opening and not to an earlier registration.
    WritePickup(file, {{1, TavraFile::New(x)}, {2, TavraFile::New(x)}});
    {
        auto pickup = TavraPickUpFolder::ForFile(file);
        EXPECT_EQ(ItemPaths(*pickup), QStringList{x.NativePath()});
    }
    EXPECT_EQ(StoredDictionary(file)->Count(), 1) << "closing saves the cleaned list";

    // Restored from an archive, the pickup loads the file as it is: no clean-up then.
    WritePickup(file, {{1, TavraFile::New(x)}, {2, TavraFile::New(x)}});
    // No pickup for this file is alive here, so ForArchive has to load it instead of handing out
    // an existing object.
    auto restored = TavraPickUpFolder::ForArchive(file.NativePathBytes());
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->GetIsInited());
    EXPECT_EQ(restored->Count(), 2);
    // Loading marks no change, so Update finds nothing pending and the two equal entries stay.
    EXPECT_FALSE(restored->Update());
}

TEST_F(PickupTest, UnreadablePickupFileIsNeverWritten) {
    const FolderItem x = MakeFile("x.png");
    auto good = NewDictionary();
    good->SetValue(1, TavraFile::New(x));
    // A sound archive to build the cases from, so that each one differs from a readable file in a
    // single respect.
    const QByteArray archive = DictionaryServices::Dictionary_Description(good);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The first two cases fail at the format line, the second although its archive is sound. The
    // next two pass that line and fail behind it: one archive lacks its last three bytes, the
    // other holds a number instead of a dictionary. The last array is given its length, 7, because
    // it contains zero bytes.
    const std::vector<Case> cases = {
        {"no format line", "just some text\n"},
        {"another format line", "!Format=[Pref]\n" + archive},
        {"damaged archive", "!Format=[Dic]\n" + archive.left(archive.size() - 3)},
        {"archive of no dictionary", "!Format=[Dic]\n" + DictionaryServices::ArchiveAParm(Variant(int32_t(5)))},
        {"binary garbage", QByteArray("\x00\xff\x10\x00\x00\x00\x07", 7)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FolderItem file = Item(QStringLiteral("files/bad%1.pickup").arg(++n));
        WriteBytes(file.NativePath(), c.bytes);
        // Emptied for each case, so the message looked for at the end cannot come from the one
        // before.
        syslog.Clear();
        {
            auto pickup = TavraPickUpFolder::ForFile(file);
            ASSERT_NE(pickup, nullptr);
            EXPECT_TRUE(pickup->IsPickupFileUnreadable());
            EXPECT_EQ(pickup->Count(), 0);
            // Registering still answers 0 although the file is not written; the bytes compared
            // next prove that it was left alone.
            EXPECT_EQ(pickup->MoveFInto({x}), 0);
            EXPECT_EQ(ReadBytes(file.NativePath()), c.bytes);
            // Removing the selection is the other operation that saves at once, so it has to
            // respect the unreadable state too.
            pickup->SelectAll();
            pickup->RemoveSelectionFromPickup();
        }
        EXPECT_EQ(ReadBytes(file.NativePath()), c.bytes) << "closing leaves the file byte for byte";
        EXPECT_TRUE(file.MacType().isEmpty());
        // The pattern finds names that go on after "bad1.pickup.", the form a copy put aside
        // beside the file would have.
        EXPECT_EQ(QDir(Path("files")).entryList({QStringLiteral("bad%1.pickup.*").arg(n)}, QDir::Files).size(), 0)
            << "nothing is moved aside";
        // Narrowed first by the sender and then by the words for "will not save", so one line must
        // carry both.
        EXPECT_FALSE(syslog.Lines().filter(QStringLiteral("sender=TavraPickupFolder")).filter(QStringLiteral("保存しません")).isEmpty());
    }
    // Something that is no regular file is left alone too.
    const FolderItem folder = Item(QStringLiteral("files/folder.pickup"));
    // A directory with a pickup's name: it must be neither replaced by a file nor filled.
    ASSERT_TRUE(QDir().mkpath(folder.NativePath()));
    {
        auto pickup = TavraPickUpFolder::ForFile(folder);
        EXPECT_TRUE(pickup->IsPickupFileUnreadable());
        EXPECT_EQ(pickup->MoveFInto({x}), 0);
    }
    EXPECT_TRUE(folder.Directory());
    EXPECT_TRUE(QDir(folder.NativePath()).isEmpty());
    EXPECT_TRUE(answers.asked.empty()) << "no box while a window opens a pickup";
}

TEST_F(PickupTest, MoveFIntoRegistersExistingFilesAndSaves) {
    const FolderItem file = Item(QStringLiteral("files/reg.pickup"));
    auto pickup = TavraPickUpFolder::ForFile(file);
    const QByteArray before = ReadBytes(file.NativePath());
    // An empty array has an answer of its own, 2, and returns before the save, so the bytes and
    // the missing type stay as they were.
    EXPECT_EQ(pickup->MoveFInto({}), 2);
    EXPECT_EQ(ReadBytes(file.NativePath()), before);
    EXPECT_TRUE(file.MacType().isEmpty()) << "an empty array writes nothing";

    // A path without a file and a null item are passed over without an error. The type serves as
    // the sign of a save: it is empty before the first one and set afterwards.
    EXPECT_EQ(pickup->MoveFInto({Item(QStringLiteral("files/none.png")), FolderItem()}), 0);
    EXPECT_EQ(pickup->Count(), 0);
    EXPECT_EQ(file.MacType(), QStringLiteral("PikF")) << "missing files still rewrite the file";
    EXPECT_EQ(file.MacCreator(), QStringLiteral("tVra"));
    EXPECT_EQ(StoredDictionary(file)->Count(), 0);

    const FolderItem a = MakeFile("a.png");
    const FolderItem folder = MakeFile("sub/b.png").Parent();
    // The missing file in the middle leaves no gap: the folder, third in the array, gets position
    // 2.
    EXPECT_EQ(pickup->MoveFInto({a, Item(QStringLiteral("files/none.png")), folder}), 0);
    EXPECT_EQ(ItemPaths(*pickup), (QStringList{a.NativePath(), folder.NativePath()}));
    EXPECT_TRUE(a.Exists()) << "registering moves nothing";
    EXPECT_EQ(pickup->GetContentsAtNum(2)->ClassName(), QStringLiteral("TavraFile")) << "a folder too is a plain item";
    EXPECT_EQ(StoredDictionary(file)->Count(), 2);
}

TEST_F(PickupTest, ItemsAreHandedOutForThePickupCell) {
    const FolderItem a = MakeFile("a.png");
    auto pickup = TavraPickUpFolder::ForFile(Item(QStringLiteral("files/cell.pickup")));
    pickup->MoveFInto({a});
    const TavraFilePtr item = pickup->GetContentsAtNum(1);
    ASSERT_NE(item, nullptr);
    // These settings are checked on the item as GetContentsAtNum hands it out, which is where the
    // cell takes it from.
    EXPECT_TRUE(item->ShouldResolveAlias.load());
    ASSERT_NE(item->FileView(), nullptr);
    EXPECT_TRUE(item->FileView()->ShouldUseMask);
    EXPECT_TRUE(item->FileView()->ShouldDrawAsPickup);
}

TEST_F(PickupTest, RemovingTheSelectionKeepsTheOthersAndSaves) {
    const FolderItem a = MakeFile("a.png"), b = MakeFile("b.png"), c = MakeFile("c.png");
    const FolderItem file = Item(QStringLiteral("files/sel.pickup"));
    auto pickup = TavraPickUpFolder::ForFile(file);
    pickup->MoveFInto({a, b, c});
    // With 1 and 3 selected, b moves from position 2 to 1. The save numbers the keys anew, so b
    // must be found under key 1 in the file; a kept key 2 would read as an empty pickup.
    pickup->SetSelect(1, true);
    pickup->SetSelect(3, true);
    pickup->RemoveSelectionFromPickup();
    EXPECT_EQ(ItemPaths(*pickup), QStringList{b.NativePath()});
    const DictionaryPtr stored = StoredDictionary(file);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Count(), 1);
    EXPECT_EQ(stored->Value(1).ObjectAs<TavraFile>()->TrueFolderItem(), b);
    EXPECT_TRUE(a.Exists() && c.Exists()) << "removing from a pickup never touches the files";

    // By number: out of range is ignored, and nothing is saved.
    pickup->MoveFInto({a});
    // The list is b, a at this point, so 0 and 3 lie just outside the valid range of 1 to 2.
    pickup->RemoveFromPickupByNum(0);
    pickup->RemoveFromPickupByNum(3);
    EXPECT_EQ(pickup->Count(), 2);
    pickup->RemoveFromPickupByNum(1);
    EXPECT_EQ(ItemPaths(*pickup), QStringList{a.NativePath()});
    // The list has one entry and the file two: removing by number leaves saving to a later step,
    // unlike removing the selection.
    EXPECT_EQ(StoredDictionary(file)->Count(), 2);
}

TEST_F(PickupTest, AddItemAppendsWithoutSavingAndSaysSo) {
    const FolderItem a = MakeFile("a.png");
    const FolderItem file = Item(QStringLiteral("files/add.pickup"));
    auto pickup = TavraPickUpFolder::ForFile(file);
    const TavraFilePtr item = TavraFile::New(a);
    pickup->AddItem(TvFList(item));
    EXPECT_EQ(pickup->GetContentsAtNum(1), item) << "the same object";
    // The item is in the list, but the file keeps its empty dictionary.
    EXPECT_EQ(StoredDictionary(file)->Count(), 0);
    // The logged text sends callers to MoveFInto for registering. It is logged as an error even
    // though the item was added.
    EXPECT_TRUE(syslog.Has(ErrLine(kSender, QStringLiteral("メソッドAddItemはTavraFolderに仮想的にファイルを追加する際に使用されます。"
                                                           "Pickupへの登録にはMoveFIntoを使用して下さい"))));
    EXPECT_FALSE(pickup->Update()) << "AddItem marks no change";
}

TEST_F(PickupTest, OperationsBeforeInitialisationRefuse) {
    const FolderItem a = MakeFile("a.png");
    struct Case {
        const char* message;
        std::function<void(TavraPickUpFolder&)> call;
    };
    // Each operation logs a message of its own and gives back an empty value. MoveFInto answers
    // 1000, which callers can tell from the 0 and the 2 of an initialised pickup.
    const std::vector<Case> cases = {
        {"未初期化状態でのArchiveは受け付けられません", [](TavraPickUpFolder& p) { EXPECT_TRUE(p.Archive().isEmpty()); }},
        {"未初期化状態でのFolderItemメソッドは受け付けられません", [](TavraPickUpFolder& p) { EXPECT_TRUE(p.GetFolderItem().IsNull()); }},
        {"未初期化状態でのDisplayNameは受け付けられません", [](TavraPickUpFolder& p) { EXPECT_TRUE(p.DisplayName().isEmpty()); }},
        {"未初期化状態でのUpdateメソッドは受け付けられません", [](TavraPickUpFolder& p) { EXPECT_FALSE(p.Update()); }},
        {"未初期化状態でのGetContentsメソッドは受け付けられません", [](TavraPickUpFolder& p) { EXPECT_EQ(p.GetContentsAtNum(1), nullptr); }},
        {"未初期化状態でのAddItemは受け付けられません", [&](TavraPickUpFolder& p) { p.AddItem(TvFList(TavraFile::New(a))); }},
        {"未初期化状態でのMoveFIntoメソッドは受け付けられません", [&](TavraPickUpFolder& p) { EXPECT_EQ(p.MoveFInto({a}), 1000); }},
        {"未初期化状態でのRemoveFromメソッドは受け付けられません", [](TavraPickUpFolder& p) { p.RemoveFromPickupByNum(1); }},
        {"未初期化状態でのRemoveSelectionメソッドは受け付けられません", [](TavraPickUpFolder& p) { p.RemoveSelectionFromPickup(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The default constructor names no file, so the object stays uninitialised until
        // InitWithArchive is called.
        auto blank = std::make_shared<TavraPickUpFolder>();
        EXPECT_FALSE(blank->GetIsInited());
        syslog.Clear();
        c.call(*blank);
        EXPECT_TRUE(syslog.Has(ErrLine(kSender, QString::fromUtf8(c.message))));
        EXPECT_EQ(blank->Count(), 0) << "nothing changed";
    }
    // A refused operation must not leave a pickup file behind either.
    EXPECT_TRUE(QDir(Path("files")).entryList({QStringLiteral("*.pickup")}, QDir::Files).isEmpty());
}

TEST_F(PickupTest, DisplayNameShowsTheWorkingSuffixOnlyInTheWorkingFolder) {
    const FolderItem working = Working();
    ASSERT_TRUE(working.Directory());
    struct Case {
        const char* what;
        FolderItem file;
        QString expected;
    };
    // The suffix depends on the direct parent alone: neither the folder above the working folder
    // nor one below it gets the suffix.
    const std::vector<Case> cases = {
        {"in the working folder", working.Child(QStringLiteral("作業1.pickup")), QStringLiteral("作業1[仮保存中]")},
        {"elsewhere", Item(QStringLiteral("files/作業2.pickup")), QStringLiteral("作業2")},
        {"the favourites beside the working folder", working.Parent().Child(QStringLiteral("お気に入り.pickup")),
         QStringLiteral("お気に入り")},
        {"in a sub-folder of the working folder", working.Child(QStringLiteral("sub")).Child(QStringLiteral("x.pickup")),
         QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Some parents, such as "sub", do not exist yet, and the pickup file needs its folder
        // before it can be made.
        QDir().mkpath(c.file.Parent().NativePath());
        auto pickup = TavraPickUpFolder::ForFile(c.file);
        EXPECT_EQ(pickup->DisplayName(), c.expected);
    }
    // Moved out of the working folder, the same file shows its name alone.
    const FolderItem inside = working.Child(QStringLiteral("移動.pickup"));
    { TavraPickUpFolder::ForFile(inside); }
    // A copy is moved, and it then names the new place. Opening the old path instead would make a
    // new file in the working folder, suffix included.
    FolderItem moving = inside;
    ASSERT_TRUE(moving.MoveFileTo(Item(QStringLiteral("files"))));
    auto moved = TavraPickUpFolder::ForFile(moving);
    EXPECT_EQ(moved->DisplayName(), QStringLiteral("移動"));
}

TEST_F(PickupTest, OneObjectPerPickupFile) {
    const FolderItem a = MakeFile("a.png"), b = MakeFile("b.png");
    const FolderItem file = Item(QStringLiteral("files/shared.pickup"));
    auto first = TavraPickUpFolder::ForFile(file);
    auto second = TavraPickUpFolder::ForFile(file);
    EXPECT_EQ(first, second);
    EXPECT_EQ(TavraPickUpFolder::ForArchive(file.NativePathBytes()), first);
    // LiveFor looks up a living pickup without making one, so it can answer null once the last
    // pointer is gone.
    EXPECT_EQ(TavraPickUpFolder::LiveFor(file), first);

    first->MoveFInto({a});
    second->MoveFInto({b});
    EXPECT_EQ(ItemPaths(*first), (QStringList{a.NativePath(), b.NativePath()}));
    // Both pointers refer to one object, so it closes only after the second reset.
    first.reset();
    second.reset();
    EXPECT_EQ(TavraPickUpFolder::LiveFor(file), nullptr);

    // The next one reads what the last one saved; made directly, it is the live one too.
    auto direct = std::make_shared<TavraPickUpFolder>(file);
    EXPECT_EQ(ItemPaths(*direct), (QStringList{a.NativePath(), b.NativePath()}));
    EXPECT_EQ(TavraPickUpFolder::ForFile(file), direct);

    // A blank restored from the archive joins the list when no pickup holds the file.
    const FolderItem other = Item(QStringLiteral("files/other.pickup"));
    // The blank object gets its file from the archive, and ForFile must then return this same
    // object instead of a second one.
    auto restored = std::make_shared<TavraPickUpFolder>();
    restored->InitWithArchive(other.NativePathBytes());
    EXPECT_TRUE(other.Exists()) << "a missing file is made";
    EXPECT_EQ(TavraPickUpFolder::ForFile(other), restored);

    // Another object made directly, or restored from an archive, for a held file shares its list.
    auto another = std::make_shared<TavraPickUpFolder>(file);
    auto dict = NewDictionary();
    // Storing the live pickup in a dictionary and reading that back yields a second object for the
    // same file, as restoring saved settings would.
    dict->SetValue(QStringLiteral("pickup"), direct);
    const DictionaryPtr back =
        DictionaryServices::Dictionary_InitDictWithArchive(DictionaryServices::Dictionary_Description(dict));
    ASSERT_NE(back, nullptr);
    auto restoredSame = back->Value(QStringLiteral("pickup")).ObjectAs<TavraPickUpFolder>();
    ASSERT_NE(restoredSame, nullptr);
    EXPECT_NE(another, direct);
    EXPECT_NE(restoredSame, direct);
    another->MoveFInto({a});
    // The list a, b receives another a through the sharing object. Update, called on the third
    // object, drops the first a and leaves b, a for all of them.
    EXPECT_EQ(ItemPaths(*direct), (QStringList{a.NativePath(), b.NativePath(), a.NativePath()}));
    EXPECT_EQ(ItemPaths(*restoredSame), ItemPaths(*direct));
    EXPECT_TRUE(restoredSame->Update()) << "the change made through another object is pending for all";
    EXPECT_EQ(ItemPaths(*direct), (QStringList{b.NativePath(), a.NativePath()}));
    // Position 1 is b in the shared list, so a remains, and the save leaves one entry in the file.
    restoredSame->SetSelect(1, true);
    restoredSame->RemoveSelectionFromPickup();
    EXPECT_EQ(ItemPaths(*another), QStringList{a.NativePath()});
    EXPECT_EQ(StoredDictionary(file)->Count(), 1);
    another.reset();
    EXPECT_EQ(TavraPickUpFolder::LiveFor(file), direct) << "the sharing ones leave the live one in place";
    direct->MoveFInto({b});
    // The dictionary still holds a pointer to the restored object. It has to let go first, or the
    // reset below would not close anything.
    back->Clear();
    restoredSame.reset();
    EXPECT_EQ(StoredDictionary(file)->Count(), 2) << "closing a sharing one writes nothing of its own";

    // A pickup that no shared pointer holds cannot be handed out: the next one takes its place.
    const FolderItem loose = Item(QStringLiteral("files/loose.pickup"));
    auto owned = std::make_unique<TavraPickUpFolder>(loose);
    auto shared = TavraPickUpFolder::ForFile(loose);
    EXPECT_NE(shared.get(), owned.get());
    // Closing the loose pickup must not take the entry of its successor out of the list of living
    // ones.
    owned.reset();
    EXPECT_EQ(TavraPickUpFolder::LiveFor(loose), shared);
}

TEST_F(PickupTest, APickupListedInItsOwnFileIsNotReadAgain) {
    const FolderItem x = MakeFile("x.png");
    const FolderItem file = Item(QStringLiteral("files/self.pickup"));
    QByteArray bytes;
    {
        auto self = TavraPickUpFolder::ForFile(file);
        auto dict = NewDictionary();
        // The pickup is archived as its own first entry, which would lead to endless reading if
        // the inner one loaded its file too.
        dict->SetValue(1, self);
        dict->SetValue(2, TavraFile::New(x));
        bytes = "!Format=[Dic]\n" + DictionaryServices::Dictionary_Description(dict);
        // Closing deletes the file, so the bytes written next start from a clean place with no
        // living pickup for it.
        self->ShouldDeleteWhenClose = true;
    }
    WriteBytes(file.NativePath(), bytes);
    {
        auto pickup = TavraPickUpFolder::ForFile(file);
        ASSERT_EQ(pickup->Count(), 2);
        // The entry comes back as a pickup and counts as an item like x; the cast is needed to ask
        // it for its own contents and archive.
        const auto inner = std::dynamic_pointer_cast<TavraPickUpFolder>(pickup->GetContentsAtNum(1));
        ASSERT_NE(inner, nullptr);
        EXPECT_NE(inner, pickup);
        EXPECT_EQ(inner->Count(), 0) << "the inner one lists nothing";
        EXPECT_EQ(inner->Archive(), file.NativePathBytes()) << "but keeps its reference";
        EXPECT_EQ(TavraPickUpFolder::LiveFor(file), pickup);
        EXPECT_TRUE(syslog.Has(QStringLiteral("は自身を含むため中身を読み込みません")));
    }
    EXPECT_EQ(ReadBytes(file.NativePath()), bytes) << "saved as it was read; the inner one writes nothing";
}

TEST_F(PickupTest, SavingFollowsARenamedFileAndNeverRemakesADeletedOne) {
    const FolderItem a = MakeFile("a.png");
    const FolderItem file = Item(QStringLiteral("files/old.pickup"));
    auto pickup = TavraPickUpFolder::ForFile(file);
    // The rename is made on a copy, so "file" keeps the old path and can show that nothing appears
    // there again.
    FolderItem renamed = file;
    ASSERT_TRUE(renamed.Rename(QStringLiteral("new.pickup")));
    // The pickup was opened under the old name and is not told of the rename; its save still has
    // to land in the renamed file.
    pickup->MoveFInto({a});
    EXPECT_FALSE(file.Exists()) << "the old name is not made again";
    ASSERT_NE(StoredDictionary(renamed), nullptr);
    EXPECT_EQ(StoredDictionary(renamed)->Count(), 1);
    EXPECT_EQ(TavraPickUpFolder::LiveFor(renamed), pickup);

    // The file disappears while the pickup is open, so the save at closing finds nothing to
    // replace and must not create it anew.
    ASSERT_TRUE(QFile::remove(renamed.NativePath()));
    pickup.reset();
    EXPECT_FALSE(renamed.Exists());
    EXPECT_FALSE(file.Exists());
}

TEST_F(PickupTest, DeleteWhenCloseRemovesTheFile) {
    const FolderItem file = Item(QStringLiteral("files/temp.pickup"));
    auto pickup = TavraPickUpFolder::ForFile(file);
    ASSERT_TRUE(file.Exists());
    // The flag takes effect at closing and outranks the usual save: after the reset there must be
    // no file.
    pickup->ShouldDeleteWhenClose = true;
    pickup.reset();
    EXPECT_FALSE(file.Exists());
}

}  // namespace
