/*
 * Pins down how one TavraFile behaves over its life: what it records when made, when Update
 * reports a change, and how it is named, compared, archived and found again after a move. Most
 * tests build real files in a Sandbox, act on them there and then ask the item, so the expected
 * values come from the file system. ProbeFile stands in where a test must read or set protected
 * state or count change notices. Two pieces of state run through the tests: the stored
 * modification time, which Update compares with the file, and the alias record, without which a
 * moved file counts as missing. The last test shares one item among threads.
 */
#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "framework/Dictionary.h"
#include "framework/Picture.h"
#include "model/AliasMng.h"
#include "model/ModelRegistry.h"
#include "model/TavraFile.h"
#include "settings/DictionaryServices.h"
#include "support/Sandbox.h"
#include "TavraFileTestSupport.h"

namespace {

// Non-zero down to the last nanosecond digit, so any rounding on the way shows. A double of
// seconds this large has steps of about 240 ns, hence the exact checks use the integer.
constexpr int64_t kItemTimeNs = 1'700'000'000'123'456'789;

TEST(TavraFile, NewItemRecordsTheFileAndItsTimeToTheNanosecond) {
    Sandbox box;
    const FolderItem f = box.MakeFile("photo.jpg", "x", kItemTimeNs);
    const auto item = TavraFile::New(f);
    EXPECT_EQ(item->IconSize, 64);
    EXPECT_FALSE(item->ShouldResolveAlias);
    EXPECT_FALSE(item->IsSelected());
    EXPECT_EQ(item->LastUpdateNs(), kItemTimeNs);
    // The seconds value is derived from the same nanoseconds and is inexact, so it is compared as
    // a double, while the line above demands every digit.
    EXPECT_DOUBLE_EQ(item->GetLastUpdateTime(), double(kItemTimeNs) / 1e9);
    EXPECT_EQ(item->TrueFolderItem(), f);
    EXPECT_EQ(item->GetFolderItem(), f);
    EXPECT_TRUE(item->Exists());
    EXPECT_EQ(item->DisplayName(), "photo.jpg");
    EXPECT_TRUE(item->AliasRecordText().isEmpty());  // the constructor makes no record
    EXPECT_EQ(item->ClassName(), "TavraFile");
}

// With neither a target nor a record every getter has to give an empty answer instead of failing.
TEST(TavraFile, ItemWithoutAnyFile) {
    const auto item = std::make_shared<ProbeFile>();
    EXPECT_TRUE(item->TrueFolderItem().IsNull());
    EXPECT_TRUE(item->GetFolderItem().IsNull());
    EXPECT_FALSE(item->Exists());
    EXPECT_EQ(item->DisplayName(), "");
    EXPECT_TRUE(item->Archive().isEmpty());
    EXPECT_EQ(item->LastUpdateNs(), 0);
    // No file counts as changed on each call, not just the first, and each such call also fires
    // OnChanged, hence the count of 2 below.
    EXPECT_TRUE(item->Update());
    EXPECT_TRUE(item->Update());
    EXPECT_EQ(item->changedCount.load(), 2);
}

// One life of a file, step by step: each step changes the file (or not), then Update runs.
TEST(TavraFile, UpdateReportsNewerTimesAndMissingFilesOnly) {
    struct Step {
        const char* what;
        std::function<void(const Sandbox&)> act;
        bool changed;
        int64_t lastUpdateNs;  // 0: not checked
    };
    // The table is one running history, so the order matters: each row starts from the time the
    // row before left behind. Putting the file back an hour reports nothing, yet the older time is
    // stored; that is why the next row, at kItemTimeNs, is a change although kItemTimeNs + 1001
    // was seen earlier. A deleted file is reported on every look but keeps its last time, so
    // restoring it with that same time is quiet and restoring it 5 ns newer is not.
    const std::vector<Step> steps = {
        {"nothing happened", [](const Sandbox&) {}, false, kItemTimeNs},
        {"touched 1 µs later", [](const Sandbox& b) { b.SetModifiedNs("f.jpg", kItemTimeNs + 1000); }, true, kItemTimeNs + 1000},
        {"nothing again", [](const Sandbox&) {}, false, kItemTimeNs + 1000},
        {"touched 1 ns later", [](const Sandbox& b) { b.SetModifiedNs("f.jpg", kItemTimeNs + 1001); }, true, kItemTimeNs + 1001},
        {"put back an hour", [](const Sandbox& b) { b.SetModifiedNs("f.jpg", kItemTimeNs - 3'600'000'000'000); }, false,
         kItemTimeNs - 3'600'000'000'000},
        {"newer than the old time, older than the best", [](const Sandbox& b) { b.SetModifiedNs("f.jpg", kItemTimeNs); },
         true, kItemTimeNs},
        {"deleted", [](const Sandbox& b) { ASSERT_TRUE(b.Remove("f.jpg")); }, true, kItemTimeNs},
        {"still deleted", [](const Sandbox&) {}, true, kItemTimeNs},
        {"restored with its old time", [](const Sandbox& b) { b.MakeFile("f.jpg", "y", kItemTimeNs); }, false, kItemTimeNs},
        {"deleted once more", [](const Sandbox& b) { ASSERT_TRUE(b.Remove("f.jpg")); }, true, kItemTimeNs},
        {"restored newer", [](const Sandbox& b) { b.MakeFile("f.jpg", "z", kItemTimeNs + 5); }, true, kItemTimeNs + 5},
        {"quiet after the restore", [](const Sandbox&) {}, false, kItemTimeNs + 5},
    };
    Sandbox box;
    const auto item = std::make_shared<ProbeFile>(box.MakeFile("f.jpg", "x", kItemTimeNs));
    int expectedChanged = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // An ASSERT inside a step returns from that lambda only; the loop still goes on to the
        // checks below.
        s.act(box);
        // Refilled before every Update, so that the caches found empty afterwards were dropped by
        // this very call, and caches still full prove a quiet Update leaves them alone.
        item->FillCaches();
        EXPECT_EQ(item->Update(), s.changed);
        expectedChanged += s.changed ? 1 : 0;
        // The running total shows that OnChanged fires exactly once per reported change and not at
        // all otherwise.
        EXPECT_EQ(item->changedCount.load(), expectedChanged);
        EXPECT_EQ(item->CachesEmpty(), s.changed);
        EXPECT_EQ(item->LastUpdateNs(), s.lastUpdateNs);
    }
}

TEST(TavraFile, MissingFileKeepsItsPlainName) {
    Sandbox box;
    const FolderItem f = box.MakeFile("gone.jpg");
    FolderItem writable = f;
    // The result decides the expected name: where the attribute is accepted the extension is
    // hidden and "gone" is shown, elsewhere "gone.jpg". Once the file is deleted both cases must
    // end at the full name.
    const bool hidden = writable.SetExtensionVisible(false);  // refused where attributes are
    const auto item = TavraFile::New(f);
    EXPECT_EQ(item->DisplayName(), hidden ? "gone" : "gone.jpg");
    ASSERT_TRUE(box.Remove("gone.jpg"));
    EXPECT_FALSE(item->Exists());
    EXPECT_EQ(item->DisplayName(), "gone.jpg");
    EXPECT_EQ(item->TrueFolderItem(), f);  // the missing item, no record to look further
}

TEST(TavraFile, SelectionIsStoredWithoutMakingACell) {
    const auto item = std::make_shared<ProbeFile>();
    item->SetSelect(true);
    EXPECT_TRUE(item->IsSelected());
    // Setting the same value twice must not act as a toggle.
    item->SetSelect(true);
    EXPECT_TRUE(item->IsSelected());
    item->SetSelect(false);
    EXPECT_FALSE(item->IsSelected());
    // Selecting has to work without a view, so that items never shown do not carry a cell.
    EXPECT_FALSE(item->HasView());
}

TEST(TavraFile, EqualsComparesPathsExactly) {
    Sandbox box;
    const FolderItem lower = box.MakeFile("pic.jpg");
    // Needs a file system that tells case apart; otherwise this would name the same file as
    // pic.jpg.
    const FolderItem upper = box.MakeFile("PIC.jpg");
    const FolderItem other = box.MakeFile("other.jpg");
    const FolderItem missing = box.Item("missing.jpg");
    struct Case {
        const char* what;
        FolderItem mine, given;
        bool expected;
    };
    // The null rows fix that an item without a file equals only another one without a file; a path
    // whose file is missing is still a path and differs from null. In the last row the ./sub/../
    // part has to drop out before comparing.
    const std::vector<Case> cases = {
        {"both null", FolderItem(), FolderItem(), true},
        {"no item against a file", FolderItem(), lower, false},
        {"a file against null", lower, FolderItem(), false},
        {"a missing file against null", missing, FolderItem(), false},
        {"same path", lower, FolderItem(lower.AbsolutePath()), true},
        {"same missing path", missing, box.Item("missing.jpg"), true},
        {"paths differing in case", lower, upper, false},
        {"other file", lower, other, false},
        {"same file through an unclean path", lower, FolderItem(box.Path("./sub/../pic.jpg")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto mine = TavraFile::New(c.mine);
        const auto given = TavraFile::New(c.given);
        // Both overloads must agree, and swapping the two sides must not alter the answer.
        EXPECT_EQ(mine->Equals(c.given), c.expected);
        EXPECT_EQ(mine->Equals(*given), c.expected);
        EXPECT_EQ(given->Equals(*mine), c.expected);
    }
}

TEST(TavraFile, ArchiveIsThePathAndInitWithArchiveMakesAnEqualItemWithARecord) {
    Sandbox box;
    struct Case {
        const char* what;
        FolderItem item;
    };
    // The names hold non-ASCII letters, a space, a backslash and a colon, which must all pass
    // through the archive text as they are, without being taken for separators or escapes.
    const std::vector<Case> cases = {
        {"file", box.MakeFile("写真 1.jpg", "x", kItemTimeNs)},
        {"folder", box.MakeFolder("フォルダ")},
        {"name with a backslash and a colon", box.MakeFile("a\\b:c.png", "x", kItemTimeNs)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto item = TavraFile::New(c.item);
        const QByteArray text = item->Archive();
        EXPECT_EQ(text, c.item.NativePathBytes());
        // Matters for the folder case: its archived path carries no closing slash.
        EXPECT_FALSE(text.endsWith('/'));

        const auto restored = TavraFile::New();
        restored->InitWithArchive(text);
        EXPECT_TRUE(restored->Equals(*item));
        EXPECT_EQ(restored->TrueFolderItem(), c.item);
        // Unlike the constructor, InitWithArchive makes an alias record when the file is there, so
        // a restored item can be followed later.
        EXPECT_FALSE(restored->AliasRecordText().isEmpty());
        EXPECT_EQ(restored->LastUpdateNs(), c.item.ModificationTimeNs());
        // Restoring also records the file's time; were it left at 0, this first Update would
        // report a change.
        EXPECT_FALSE(restored->Update());
    }
}

TEST(TavraFile, InitWithArchiveOfPathsThatNameNoFile) {
    Sandbox box;
    struct Case {
        const char* what;
        QByteArray text;
        bool nullItem;
    };
    // Only an absolute, well-formed path gives an item, even when its file is missing; the other
    // texts leave the target null. The length 8 is given because the text holds a NUL, and a plain
    // C string would end at "/tmp/a".
    const std::vector<Case> cases = {
        {"missing file", box.Path("nothing.jpg").toUtf8(), false},
        {"empty text", QByteArray(), true},
        {"relative path", QByteArray("photo.jpg"), true},
        {"text with a NUL", QByteArray("/tmp/a\0b", 8), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto item = TavraFile::New();
        item->InitWithArchive(c.text);
        EXPECT_TRUE(item->AliasRecordText().isEmpty());
        EXPECT_EQ(item->TrueFolderItem().IsNull(), c.nullItem);
        EXPECT_FALSE(item->Exists());
        // With no file behind it, each of these items reports a change, whether its target is null
        // or merely missing.
        EXPECT_TRUE(item->Update());
    }
}

TEST(TavraFile, ArchiveRoundTripThroughADictionary) {
    ModelRegistry::RegisterArchiveClasses();
    Sandbox box;
    const FolderItem f = box.MakeFile("日本語の名前.png", "x", kItemTimeNs);
    auto dict = NewDictionary();
    dict->SetValue("file", Variant(TavraFile::New(f)));
    // An item without a file must come back as an item without a file, not as a null object.
    dict->SetValue("none", Variant(TavraFile::New()));

    const QByteArray archive = DictionaryServices::Dictionary_Description(dict);
    ASSERT_FALSE(archive.isEmpty());
    // The path stands in the archive as its raw native bytes, so the Japanese name can be searched
    // for directly.
    EXPECT_TRUE(archive.contains(f.NativePathBytes()));
    const DictionaryPtr back = DictionaryServices::Dictionary_InitDictWithArchive(archive);
    ASSERT_NE(back, nullptr);

    const auto file = back->Value("file").ObjectAs<TavraFile>();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->TrueFolderItem(), f);
    EXPECT_TRUE(file->Exists());
    EXPECT_FALSE(file->AliasRecordText().isEmpty());
    EXPECT_EQ(file->LastUpdateNs(), kItemTimeNs);

    const auto none = back->Value("none").ObjectAs<TavraFile>();
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->TrueFolderItem().IsNull());
    DictionaryServices::UnregisterClassID(1006);
}

TEST(TavraFile, MovedFileIsFollowedOnlyThroughAnAliasRecord) {
    enum class Made { ByConstructor, WithCreateAlias, FromArchive };
    struct Case {
        const char* what;
        Made made;
        const char* movedTo;
        bool followed;
    };
    const std::vector<Case> cases = {
        {"constructor only, renamed", Made::ByConstructor, "renamed.jpg", false},
        {"CreateAlias, renamed", Made::WithCreateAlias, "renamed.jpg", true},
        {"CreateAlias, moved into a subfolder", Made::WithCreateAlias, "sub/deeper/moved.jpg", true},
        {"archive, renamed", Made::FromArchive, "renamed.jpg", true},
        {"archive, moved into a subfolder", Made::FromArchive, "sub/moved.jpg", true},
    };
    // Each case gets its own Sandbox, since the rename would otherwise leave files in the way of
    // the next one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sandbox box;
        const FolderItem original = box.MakeFile("dir/photo.jpg", "x", kItemTimeNs);
        auto item = std::make_shared<ProbeFile>(original);
        if (c.made == Made::WithCreateAlias) item->CreateAlias();
        if (c.made == Made::FromArchive) {
            // The item made above is replaced by an empty one and restored from the path. This has
            // to come before the rename, because a record is only made while the file can be
            // found.
            item = std::make_shared<ProbeFile>();
            item->InitWithArchive(original.NativePathBytes());
        }
        ASSERT_TRUE(box.Rename("dir/photo.jpg", QStringLiteral("dir/") + c.movedTo));
        const FolderItem moved = box.Item(QStringLiteral("dir/") + c.movedTo);

        // This call does the search. When the record leads to the moved file, the item takes that
        // file as its new target, which the checks after it rely on.
        EXPECT_EQ(item->TrueFolderItem(), c.followed ? moved : original);
        EXPECT_EQ(item->Exists(), c.followed);
        EXPECT_EQ(item->Target(), c.followed ? moved : original);  // the found file is kept
        // A followed file still has its old modification time, so nothing changed; an item that
        // was not followed points at a missing file, which counts as a change.
        EXPECT_EQ(item->Update(), !c.followed);
        EXPECT_EQ(item->Archive(), (c.followed ? moved : original).NativePathBytes());
    }
}

TEST(TavraFile, CreateAliasOnAMissingFileClearsTheRecord) {
    Sandbox box;
    const auto item = TavraFile::New(box.MakeFile("a.jpg"));
    item->CreateAlias();
    EXPECT_FALSE(item->AliasRecordText().isEmpty());
    ASSERT_TRUE(box.Remove("a.jpg"));
    // A second call does not keep the earlier record when the file is gone: it replaces it with
    // nothing.
    item->CreateAlias();
    EXPECT_TRUE(item->AliasRecordText().isEmpty());
}

TEST(TavraFile, ItemKnownOnlyByItsRecordIsFoundThroughIt) {
    Sandbox box;
    const FolderItem f = box.MakeFile("only.jpg");
    const auto item = std::make_shared<ProbeFile>();
    // Null target plus a record: the first TrueFolderItem call has to search by the record and
    // then store what it found, as Target shows.
    item->SetState(FolderItem(), AliasMng::CreateAlias(f));
    EXPECT_EQ(item->TrueFolderItem(), f);
    EXPECT_EQ(item->Target(), f);

    // A record that finds nothing leaves the item without a file, and it says so.
    const auto lost = std::make_shared<ProbeFile>();
    // The record must be taken while the file exists, and the file removed only afterwards, so
    // that the record is valid but leads nowhere.
    lost->SetState(FolderItem(), AliasMng::CreateAlias(box.MakeFile("lost.jpg")));
    ASSERT_TRUE(box.Remove("lost.jpg"));
    EXPECT_TRUE(lost->TrueFolderItem().IsNull());
    EXPECT_FALSE(lost->Exists());
    EXPECT_TRUE(lost->Update());
}

TEST(TavraFile, AliasFilesAreResolvedOnlyWhenAsked) {
    Sandbox box;
    const FolderItem target = box.MakeFile("pictures/target.png", "x", kItemTimeNs);
    const FolderItem other = box.MakeFile("pictures/other.png", "y", kItemTimeNs);
    const FolderItem link = box.MakeLink("shortcut", target.AbsolutePath());
    // An ordinary file whose content is a record of other.png. It leads to a different picture
    // than the link does, so mixing up the two ways of resolving would show.
    const FolderItem dataAlias = box.MakeFile("Top.ALIAS", AliasMng::TextToHandle(AliasMng::CreateAlias(other)));
    const FolderItem dangling = box.MakeLink("dangling", box.Path("nowhere"));
    struct Case {
        const char* what;
        FolderItem item;
        FolderItem resolved;  // null: resolves to nothing
    };
    const std::vector<Case> cases = {
        {"symbolic link", link, target},
        {"data-fork alias file", dataAlias, other},
        {"dangling link", dangling, FolderItem()},
        {"plain file", target, target},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto item = TavraFile::New(c.item);
        EXPECT_EQ(item->GetFolderItem(), c.item);
        // Without resolving, the question is whether the link itself is there, so even the
        // dangling one exists.
        EXPECT_TRUE(item->Exists());
        EXPECT_EQ(item->DisplayName(), c.item.Name());

        // Switched on an item that has already answered, so the flag must be obeyed at each call.
        // The dangling link now has no folder item and does not exist, but is still shown under
        // its own name.
        item->ShouldResolveAlias = true;
        EXPECT_EQ(item->GetFolderItem(), c.resolved);
        EXPECT_EQ(item->TrueFolderItem(), c.item);  // the alias file itself stays the item
        EXPECT_EQ(item->Exists(), !c.resolved.IsNull());
        EXPECT_EQ(item->DisplayName(), c.resolved.IsNull() ? c.item.Name() : c.resolved.Name());
        EXPECT_EQ(item->Archive(), c.item.NativePathBytes());
    }
}

// The thumbnail workers and the main thread share items: the state must stay whole.
TEST(TavraFile, ItemSharedBetweenThreadsStaysConsistent) {
    Sandbox box;
    const FolderItem f = box.MakeFile("shared.jpg", "x", kItemTimeNs);
    const auto item = std::make_shared<ProbeFile>(f);
    item->CreateAlias();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        // The item and t are captured by value: each thread holds its own reference to the item
        // and its own number, while t changes in the loop. The number shifts the selection
        // pattern, so even and odd threads set opposite values in the same round.
        workers.emplace_back([item, t] {
            for (int i = 0; i < 300; ++i) {
                item->Update();
                item->SetSelect((i + t) % 2 == 0);
                item->FillCaches();
                (void)item->Archive();
                (void)item->DisplayName();
                (void)item->Equals(*item);
            }
        });
    }
    // Moves the time forward by 1 ns per step while the workers run, ending at kItemTimeNs + 49.
    for (int i = 0; i < 50; ++i) box.SetModifiedNs("shared.jpg", kItemTimeNs + i);
    for (std::thread& w : workers) w.join();
    EXPECT_FALSE(item->Update());
    EXPECT_EQ(item->LastUpdateNs(), kItemTimeNs + 49);
    EXPECT_EQ(item->Archive(), f.NativePathBytes());
}

}  // namespace
