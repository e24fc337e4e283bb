/*
 * Checks how a TavraFolder takes over changes on disk once Update() finds a newer modification
 * time on the folder. The merge walks the present items from the end and drops those that are
 * gone, then appends the new ones, so a file that stays keeps its object along with its selection
 * and cached pictures. A merge that succeeds raises the folder's changed event and runs
 * TaskOnChane; one that fails is logged and does neither. Fixture builds the folder on disk and
 * sets every time stamp by hand, so the tests do not depend on the clock.
 */
#include <gtest/gtest.h>

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderLoader.h"
#include "model/TvFList.h"
#include "support/SyslogLines.h"
#include "support/Sandbox.h"
#include "TavraFolderTestSupport.h"

namespace {

// The tests look for this text inside the log lines, so it has to match what the folder writes.
const QString kMergeFailed = QStringLiteral("Exception@Changed:フォルダの変更を検出しましたが表示の更新に失敗しました");

// Pads the number to two digits, so 3 gives p03.png. Without the zero p10 would sort before p2,
// and an item's number would no longer be its place in the list.
QString Pic(int n) { return QStringLiteral("p%1.png").arg(n, 2, 10, QLatin1Char('0')); }

QStringList Pics(std::initializer_list<int> numbers) {
    QStringList names;
    for (const int n : numbers) names << Pic(n);
    return names;
}

// A folder of p01.png .. p10.png, listed, with p03 and p09 selected (focus 9) and the preview of
// p04 cached. Each Change() gives the folder a newer time and runs its Update. The folder lists
// through the scripted loader (a kind of its own: items look for themselves), or with plain set
// through a plain loader (the listing's stats answer for the items).
struct Fixture {
    // Declared first and so destroyed last: the fixture gives up its folder and loader before the
    // files go.
    Sandbox box;
    std::shared_ptr<ScriptedLoader> loader = std::make_shared<ScriptedLoader>();
    std::shared_ptr<ProbeFolder> folder;
    // The objects of the first listing by file name. Comparing against them tells a kept item from
    // a new one with the same name.
    QHash<QString, TavraFilePtr> before;
    int64_t stamp = kBaseNs;

    explicit Fixture(bool listed = true, bool plain = false) {
        for (int n = 1; n <= 10; ++n) EXPECT_TRUE(WritePng(box.Path(Pic(n))));
        for (int n = 1; n <= 10; ++n) box.SetModifiedNs(Pic(n), kBaseNs);
        // Writing the files has moved the folder's own time, so it is set after them. The folder
        // must start from a known stamp for Change() to be able to step past it.
        EXPECT_TRUE(box.Root().SetModificationNs(stamp));
        folder = std::make_shared<ProbeFolder>(box.Root(), plain ? TavraFolderLoader::CreateDefault() : loader);
        if (!listed) return;
        // Asking for the count is what makes the folder list itself. With listed false the
        // constructor returns before this, and before stays empty.
        EXPECT_EQ(folder->Count(), 10);
        for (int32_t i = 1; i <= 10; ++i) {
            const TavraFilePtr f = folder->GetContentsAtNum(i);
            before.insert(f->TrueFolderItem().Name(), f);
        }
        folder->SetSelect(3, true);
        folder->SetSelect(9, true);
        // Loads the picture of p04 now, so that later tests can see whether a merge keeps it or
        // throws it away.
        EXPECT_NE(before[Pic(4)]->Preview(false), nullptr);
        EXPECT_TRUE(before[Pic(4)]->IsPreviewLoaded());
    }

    // The stamp is set after the test has altered the files, since that alters the folder's time
    // as well. Each call goes one second further, so a second change in the same test is again
    // newer than the one before.
    bool Change() {
        stamp += kSecond;
        EXPECT_TRUE(box.Root().SetModificationNs(stamp));
        return folder->Update();
    }
};

struct ChangeCase {
    const char* name;
    std::function<void(Fixture&)> change;
    // The names in list order after one merge: the kept items in their old order, then the new
    // ones.
    QStringList expected;
    // The change hides names through the scripted loader, which the plain one does not know.
    bool scripted = false;
};

TEST(TavraFolderChange, MergeKeepsTheSameObjectsInOrder) {
    const std::vector<ChangeCase> cases = {
        {"nothing", [](Fixture&) {}, Pics({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
        {"added", [](Fixture& f) { WritePng(f.box.Path("p11.png")); }, Pics({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
        {"added first by name goes last",
         [](Fixture& f) { WritePng(f.box.Path("a00.png")); },
         Pics({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) << "a00.png"},
        {"deleted", [](Fixture& f) { f.box.Remove(Pic(2)); }, Pics({1, 3, 4, 5, 6, 7, 8, 9, 10})},
        {"renamed", [](Fixture& f) { f.box.Rename(Pic(5), "z.png"); },
         Pics({1, 2, 3, 4, 6, 7, 8, 9, 10}) << "z.png"},
        {"selected one renamed", [](Fixture& f) { f.box.Rename(Pic(3), "q.png"); },
         Pics({1, 2, 4, 5, 6, 7, 8, 9, 10}) << "q.png"},
        {"renamed to a dot name", [](Fixture& f) { f.box.Rename(Pic(6), ".p06.png"); },
         Pics({1, 2, 3, 4, 5, 7, 8, 9, 10})},
        {"no longer listed", [](Fixture& f) { f.loader->hidden << Pic(7); }, Pics({1, 2, 3, 4, 5, 6, 8, 9, 10}), true},
        {"deleted at 2, unlisted at 7",
         [](Fixture& f) {
             f.box.Remove(Pic(2));
             f.loader->hidden << Pic(7);
         },
         Pics({1, 3, 4, 5, 6, 8, 9, 10}), true},
        {"added several, given in name order after the kept items",
         [](Fixture& f) {
             // The new names come in an order that ignores case: p1.png stands before P11.png
             // because the dot sorts before the digit 1. Sorting by character code alone would put
             // P11.png first.
             for (const char* name : {"p12.png", "a.png", "P11.png", "p1.png"}) WritePng(f.box.Path(name));
         },
         Pics({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}) << "a.png" << "p1.png" << "P11.png" << "p12.png"},
        {"deleted, added, renamed",
         [](Fixture& f) {
             // p01 is gone, p04 now has a dot name and p10 comes back as a.png. Seven items stay
             // in order, then a.png and b.png follow as new ones.
             f.box.Remove(Pic(1));
             WritePng(f.box.Path("b.png"));
             f.box.Rename(Pic(10), "a.png");
             f.box.Rename(Pic(4), ".hidden.png");
         },
         Pics({2, 3, 5, 6, 7, 8, 9}) << "a.png" << "b.png"},
    };
    // Pairs each case with both loaders but leaves out the plain one where the case hides names.
    // Two of the eleven cases do, so there are 9 x 2 + 2 = 20 runs.
    for (const auto& [c, plain] : [&] {
             std::vector<std::pair<ChangeCase, bool>> runs;
             for (const ChangeCase& c : cases)
                 for (const bool plain : {false, true})
                     if (!(plain && c.scripted)) runs.emplace_back(c, plain);
             return runs;
         }()) {
        SCOPED_TRACE(std::string(c.name) + (plain ? ", plain loader" : ", scripted loader"));
        Fixture f(true, plain);
        c.change(f);
        EXPECT_TRUE(f.Change());
        EXPECT_EQ(Names(*f.folder), c.expected);
        EXPECT_EQ(f.folder->folderChanged, 1);
        // The focus is not cut to the new length either. With p02 and p07 gone eight items are
        // left, and the raw focus is still 9.
        EXPECT_EQ(f.folder->RawFocus(), 9) << "the focus is an index and does not move";
        for (int32_t i = 1; i <= f.folder->Count(); ++i) {
            const TavraFilePtr item = f.folder->GetContentsAtNum(i);
            const QString name = item->TrueFolderItem().Name();
            // Looked up by the present name, so a renamed file counts as new. When p03 becomes
            // q.png its selection is lost with the old object.
            const bool old = f.before.contains(name);
            if (old) {
                EXPECT_EQ(item, f.before[name]) << name.toStdString() << " is the same object";
            }
            // Selection belongs to the item and not to its place: without p02 the selected p03
            // stands at 2 and is still selected.
            const bool selected = old && (name == Pic(3) || name == Pic(9));
            EXPECT_EQ(item->IsSelected(), selected) << name.toStdString();
            if (name == Pic(4)) {
                EXPECT_TRUE(item->IsPreviewLoaded()) << "cached picture kept";
            }
        }
    }
}

TEST(TavraFolderChange, ChangedFileKeepsItsObjectAndLosesItsPictures) {
    // Items look for themselves (scripted loader) or take the listing's stat (plain loader).
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain loader" : "scripted loader");
        Fixture f(true, plain);
        // A file's new time alone would go unnoticed, as the merge starts only from a newer folder
        // time. That is why Change() follows.
        f.box.SetModifiedNs(Pic(4), kBaseNs + 5 * kSecond);
        EXPECT_TRUE(f.Change());
        EXPECT_EQ(f.folder->GetContentsAtNum(4), f.before[Pic(4)]);
        EXPECT_FALSE(f.before[Pic(4)]->IsPreviewLoaded());
        EXPECT_EQ(f.before[Pic(4)]->LastUpdateNs(), kBaseNs + 5 * kSecond);
        EXPECT_EQ(f.before[Pic(5)]->LastUpdateNs(), kBaseNs);
    }
}

// Removing the file moves the folder's time, so the old stamp is put back. With equal times
// Update() returns false and does not look at the files, and the list still counts the removed
// one.
TEST(TavraFolderChange, UnchangedFolderTimeMergesNothing) {
    Fixture f;
    f.box.Remove(Pic(2));
    EXPECT_TRUE(f.box.Root().SetModificationNs(f.stamp));
    EXPECT_FALSE(f.folder->Update());
    EXPECT_EQ(f.folder->Count(), 10);
    EXPECT_EQ(f.folder->folderChanged, 0);
}

TEST(TavraFolderChange, RecursiveLoaderTurnsTheMergeOff) {
    Sandbox box;
    box.MakeFile("a.jpg");
    box.MakeFile("sub/b.jpg");
    EXPECT_TRUE(box.Root().SetModificationNs(kBaseNs));
    auto loader = TavraFolderLoader::CreateDefault();
    loader->IsRecursive = true;
    ProbeFolder folder(box.Root(), loader);
    ASSERT_EQ(Names(folder), (QStringList{"a.jpg", "b.jpg"}));
    box.Remove("a.jpg");
    box.MakeFile("c.jpg");
    EXPECT_TRUE(box.Root().SetModificationNs(kBaseNs + kSecond));
    EXPECT_TRUE(folder.Update());
    EXPECT_EQ(Names(folder), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_EQ(folder.folderChanged, 0);
}

TEST(TavraFolderChange, GoneFolderOnlyRaisesItsOwnChanged) {
    // Held by pointer so that the test can destroy the sandbox early. The folder and the loader
    // are copied out first and live on without it.
    auto f = std::make_unique<Fixture>();
    int tasks = 0;
    f->folder->TaskOnChane = [&](TavraFolder&) { ++tasks; };
    auto folder = f->folder;
    auto loader = f->loader;
    const int loads = loader->loads;
    f.reset();  // the sandbox goes with everything in it
    // A folder that is gone still counts as changed and raises its own event. The loader is not
    // asked, the task does not run and the ten items stay.
    EXPECT_TRUE(folder->Update());
    EXPECT_EQ(folder->folderChanged, 1);
    EXPECT_EQ(tasks, 0);
    EXPECT_EQ(loader->loads, loads);
    EXPECT_EQ(folder->ContentsUBoundForTest(), 10);
}

// The task runs after the merge is done, so it sees the new count: 10 + 1 = 11 after the file is
// added, then 10 after p01 goes. It may call back into the folder, as it does here with Count().
TEST(TavraFolderChange, TaskRunsAfterEachMergeWithTheFolder) {
    Fixture f;
    std::vector<int32_t> seen;
    f.folder->TaskOnChane = [&](TavraFolder& folder) {
        EXPECT_EQ(&folder, f.folder.get());
        seen.push_back(folder.Count());
    };
    WritePng(f.box.Path("p11.png"));
    f.Change();
    f.box.Remove(Pic(1));
    f.Change();
    EXPECT_EQ(seen, (std::vector<int32_t>{11, 10}));
}

// The folder has not been listed when Update() runs. It is listed and merged within that one call,
// which raises a single event, and p10, removed beforehand, does not turn up.
TEST(TavraFolderChange, NeverListedFolderIsListedThenMerged) {
    Fixture f(false);
    f.box.Remove(Pic(10));
    EXPECT_TRUE(f.Change());
    EXPECT_EQ(Names(*f.folder), Pics({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(f.folder->folderChanged, 1);
}

// A failed merge is not rolled back. When the loader fails, p02 and p08 have already been dropped,
// so both are missing from the result although the merge did not finish.
TEST(TavraFolderChange, FailuresAreLoggedAndKeepWhatWasDone) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> breakIt;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"loader fails", [](Fixture& f) { f.loader->fail = true; }, Pics({1, 3, 4, 5, 6, 7, 9, 10})},
        // The keep pass walks down from 10: p08 is behind it when it meets the hole, p02 not.
        {"nil item", [](Fixture& f) { f.folder->BreakAt(5); },
         Pics({1, 2, 3, 4}) << "<nil>" << Pics({6, 7, 9, 10})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to exist before the change runs, so that the message of the failed merge is caught.
        SyslogLines log;
        Fixture f;
        int tasks = 0;
        f.folder->TaskOnChane = [&](TavraFolder&) { ++tasks; };
        f.box.Remove(Pic(2));
        f.box.Remove(Pic(8));
        c.breakIt(f);
        f.Change();
        EXPECT_EQ(log.Lines().filter(kMergeFailed).size(), 1);
        EXPECT_EQ(f.folder->folderChanged, 0);
        EXPECT_EQ(tasks, 0);
        EXPECT_EQ(Names(*f.folder), c.expected);
    }
}

TEST(TavraFolderChange, DuplicatesStayOrGoTogether) {
    Fixture f;
    TvFList again;
    // The list takes the very object the folder already holds, so items 1 and 11 are one and the
    // same file. The merge does not fold them into one, and hiding the name removes both.
    again.AddFile(f.before[Pic(1)]);
    f.folder->AddItem(again);
    f.Change();
    EXPECT_EQ(Names(*f.folder), Pics({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1}));
    f.loader->hidden << Pic(1);
    f.Change();
    EXPECT_EQ(Names(*f.folder), Pics({2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// Through the plain loader the listing's stats answer for plain items, by the path each
// recorded: two objects of one path and one object twice stay and go together, an item of
// another kind and an item recorded elsewhere look for themselves.
TEST(TavraFolderChange, PlainListingAnswersForEveryObjectOfAPath) {
    Fixture f(true, true);
    TvFList more;
    more.AddFile(f.before[Pic(1)]);
    more.AddFile(TavraFile::New(f.box.Item(Pic(2))));
    more.AddFile(std::make_shared<CountingFile>(f.box.Item(Pic(3))));
    f.box.MakeFolder(QStringLiteral("sub"));
    WritePng(f.box.Path(QStringLiteral("sub/elsewhere.png")));
    more.AddFile(TavraFile::New(f.box.Item(QStringLiteral("sub/elsewhere.png"))));
    f.folder->AddItem(more);
    // The extra items follow the first ten: 11 is the p01 object again, 12 a second object for
    // p02, 13 a file of another kind for p03 and 14 the file in sub.
    const TavraFilePtr second2 = f.folder->GetContentsAtNum(12);
    f.Change();
    EXPECT_EQ(Names(*f.folder), Pics({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3}) << "sub")
        << "the sub folder comes new; the file in it does not lie here";
    // The second object for p02 survives as itself and is not replaced by the one at place 2.
    EXPECT_EQ(f.folder->GetContentsAtNum(12), second2);
    // With the files gone, both entries of each path must go in the same merge, whichever way
    // their items are looked up.
    f.box.Remove(Pic(1));
    f.box.Remove(Pic(2));
    f.box.Remove(Pic(3));
    f.Change();
    EXPECT_EQ(Names(*f.folder), Pics({4, 5, 6, 7, 8, 9, 10}) << "sub");
}

// One thread reads the list while this one merges. p01 is never removed and new files go to the
// end, so item 1 has to be there at any moment. A higher index may vanish between Count() and the
// read, which is why the inner loop tolerates null and only a missing first item is counted.
TEST(TavraFolderChange, ReadersOnAnotherThreadSeeWholeItems) {
    Fixture f;
    std::atomic<bool> stop{false};
    std::atomic<int> nils{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const int32_t n = f.folder->Count();
            for (int32_t i = 1; i <= n; ++i)
                if (const TavraFilePtr item = f.folder->GetContentsAtNum(i)) item->IsSelected();
            if (n < 1 || !f.folder->GetContentsAtNum(1)) ++nils;
        }
    });
    for (int round = 0; round < 20; ++round) {
        // Even rounds add the file and odd ones remove it, so round 19 ends with the ten files of
        // the start. Each round brings one merge, which makes 20 events.
        if (round % 2)
            f.box.Remove("extra.png");
        else
            WritePng(f.box.Path("extra.png"));
        f.Change();
    }
    // The flag must be set before the join, or the reader would not end. The results are checked
    // only after the join, when nothing can change the count any more.
    stop = true;
    reader.join();
    EXPECT_EQ(nils.load(), 0);
    EXPECT_EQ(f.folder->Count(), 10);
    EXPECT_EQ(f.folder->folderChanged, 20);
}

}  // namespace
