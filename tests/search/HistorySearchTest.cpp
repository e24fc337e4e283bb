// The folder history: adding, searching, the numbered access, and its file "ViewerHistory.pref".
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "framework/Volumes.h"
#include "search/HistorySearch.h"
#include "search/SearchTestSupport.h"
#include "settings/AppPref.h"
#include "support/LogRows.h"

namespace {

using SearchTest::SearchSandbox;

// Checks the folder history through its static functions and the file it is kept in. HistorySearch
// holds one list for the whole process, so most loops call ReleaseHistorySearch before a row, and
// the first access after that loads the file again. Tests of the file write it with StoreHistory,
// touch the history, save, and read the outcome with StoredHistory. Failures and matches are
// reported as log rows, which LogRows collects for comparison.
const QString kHistoryLoadFailed = QStringLiteral("保存されていた履歴情報の読み込みに失敗しました");
// Only the front part of the log row: the path of the missing folder follows it.
const QString kHistoryMissing = QStringLiteral("履歴にマッチしましたが、これはディスクに見当たりません to path : ");

class HistorySearchTest : public SearchSandbox {};

TEST_F(HistorySearchTest, AddKeepsOneEntryPerPathNewestFirstAndNamesTheTrash) {
    struct Case {
        const char* what;
        QStringList adds;           // folders under files/, in order
        // The lists run against the order of adds: x, y, z added in turn come back as z, y, x.
        QStringList names;          // expected names, newest first
        QStringList paths;          // expected paths relative to files/, newest first
    };
    const Case cases[] = {
        {"a folder added again moves to the front", {"a", "b", "a"}, {"a", "b"}, {"a", "b"}},
        {"the trash folders are named ゴミ箱", {"x/.Trash", "y/Trash", "z/trash"},
         {"ゴミ箱", "ゴミ箱", "ゴミ箱"}, {"z/trash", "y/Trash", "x/.Trash"}},
        {"paths differing in case are two entries", {"Photos", "photos"}, {"photos", "Photos"}, {"photos", "Photos"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the entries of the row before, as the expected lists name the whole history and
        // not just the additions.
        HistorySearch::ReleaseHistorySearch();
        for (const QString& add : c.adds) HistorySearch::Add(Folder(add));
        QStringList expectedPaths;
        for (const QString& p : c.paths) expectedPaths << Path(QStringLiteral("files/") + p);
        EXPECT_EQ(Paths(), expectedPaths);
        EXPECT_EQ(Names(), c.names);
    }
    // Whatever the last row left serves as the base, so only the difference matters.
    const int32_t before = HistorySearch::Count();
    HistorySearch::Add(FolderItem());
    EXPECT_EQ(HistorySearch::Count(), before) << "a null folder is no entry";
}

// The freedesktop trash keeps its items in its "files" folder, which is what the trash shows:
// it goes by the trash's name, and is found by it; a folder kept in it keeps its own name.
TEST_F(HistorySearchTest, TheTrashsFilesFolderIsNamedAndFoundAsTheTrash) {
    const FolderItem files = SpecialFolder::Trash();
    ASSERT_FALSE(files.IsNull());
    // Making the inner folder creates the trash folder around it as well. That is needed because
    // the search passes over folders that do not exist.
    ASSERT_TRUE(QDir().mkpath(files.Child(QStringLiteral("kept")).NativePath()));
    HistorySearch::ReleaseHistorySearch();
    HistorySearch::Add(files);
    HistorySearch::Add(files.Child(QStringLiteral("kept")));
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("kept"), QStringLiteral("ゴミ箱")}));
    // Part of the name is enough. The entry "kept" lies inside the trash but has its own name, so
    // it is not found.
    EXPECT_EQ(HistorySearch::Search(QStringLiteral("ゴミ")), QStringList{files.AbsolutePath()});
}

TEST_F(HistorySearchTest, SearchFindsNamesThenPathsOfExistingFoldersOnly) {
    struct Case {
        const char* what;
        QStringList adds;      // oldest first; a leading "-" deletes the folder after adding it
        QString text;
        QStringList found;     // relative to files/
        // Hits of the name pass are logged, and so is a name hit whose folder is missing. Hits of
        // the path pass leave no row.
        QStringList logged;    // the rows under "HistorySearch"
    };
    const QString matched = QStringLiteral("履歴にマッチしました to path : ");
    // In the "-gone" row the name pass meets gone, finds it deleted and logs it, which counts as
    // nothing found. The path pass then runs and finds dogs, because its path contains
    // "trip-gone". In the "cat" row the name pass succeeds, so x/cat-things/dogs is never
    // considered.
    const Case cases[] = {
        {"the empty text finds nothing and logs nothing", {"cat"}, "", {}, {}},
        {"the oldest match comes first", {"cats1", "cats2"}, "cat", {"cats1", "cats2"},
         {matched + "F/cats1", matched + "F/cats2"}},
        {"names match ignoring case", {"Photos"}, "pHO", {"Photos"}, {matched + "F/Photos"}},
        {"a missing folder is logged and the path pass runs", {"-gone", "trip-gone/dogs"}, "gone",
         {"trip-gone/dogs"}, {kHistoryMissing + "F/gone"}},
        {"the path pass runs only when the name pass found nothing", {"cat", "x/cat-things/dogs"}, "cat",
         {"cat"}, {matched + "F/cat"}},
        {"paths match with their case", {"Trip/dogs"}, "trip", {}, {}},
        {"a letter outside Shift-JIS matches only itself", {"Øya", "Ärger"}, "är", {"Ärger"},
         {matched + "F/Ärger"}},
        {"quotes and wildcards are plain characters", {"it's*", "its"}, "it's*", {"it's*"}, {matched + "F/it's*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HistorySearch::ReleaseHistorySearch();
        // Taken by value because the leading "-" is cut off before the name is used.
        for (QString add : c.adds) {
            const bool drop = add.startsWith(QLatin1Char('-'));
            if (drop) add.remove(0, 1);
            HistorySearch::Add(Folder(add));
            // The order matters: the entry has to be in the history before its folder disappears,
            // or there would be nothing to match.
            if (drop) {
                ASSERT_TRUE(QDir(Path(QStringLiteral("files/") + add)).removeRecursively());
            }
        }
        LogRows log;
        const QStringList found = HistorySearch::Search(c.text);
        QStringList expected;
        for (const QString& f : c.found) expected << Path(QStringLiteral("files/") + f);
        EXPECT_EQ(found, expected);
        QStringList rows = log.Rows(QStringLiteral("HistorySearch"));
        // The sandbox path is not known to the table, so it is shortened to the "F" used there.
        rows.replaceInStrings(Path(QStringLiteral("files")), QStringLiteral("F"));
        EXPECT_EQ(rows, c.logged);
    }
}

TEST_F(HistorySearchTest, NumberedAccessAnswersEmptyOutsideTheEntries) {
    HistorySearch::Add(Folder("old"));
    HistorySearch::Add(Folder("new"));
    ASSERT_EQ(HistorySearch::Count(), 2);
    EXPECT_EQ(HistorySearch::GetPathAtIndex(0), Path("files/new"));
    EXPECT_EQ(HistorySearch::GetPathAtIndex(1), Path("files/old"));
    // With two entries, 2 is the first index past the end, and -1 lies just before the start.
    for (const int32_t outside : {-1, 2, 1000}) EXPECT_EQ(HistorySearch::GetPathAtIndex(outside), QString()) << outside;
}

TEST_F(HistorySearchTest, TheStoredHistoryLoadsWhenAcceptedAndIsRewrittenAtTheSave) {
    const QString a = Folder("a").AbsolutePath();
    const QString b = Folder("b").AbsolutePath();
    struct Case {
        const char* what;
        // Runs after the old file has been removed, so a null here really means loading with no
        // file.
        std::function<void()> store;  // null: no file at all
        QStringList loaded;           // paths after loading
        bool logged;                  // the load failure row
    };
    // Two kinds of rejection are told apart. A file with CompVer 102 or without the marker is
    // passed over silently, while a damaged one logs the failure and keeps the entries read up to
    // the damage. A history without CompVer is accepted.
    const Case cases[] = {
        {"a well-formed history", [&] { StoreHistory(Variant(History({"a", "b"}, {a, b}))); }, {a, b}, false},
        {"one without CompVer", [&] { StoreHistory(Variant(History({"a"}, {a}, 0))); }, {a}, false},
        {"CompVer 102 is ignored", [&] { StoreHistory(Variant(History({"a"}, {a}, 102))); }, {}, false},
        {"no marker is ignored",
         [&] {
             DictionaryPtr h = History({"a"}, {a});
             // The marker is a key of the dictionary itself. Without it the two lists are not
             // read, although they are complete.
             h->Remove(Variant(QStringLiteral("Class:HistorySearch")));
             StoreHistory(Variant(h));
         },
         {},
         false},
        {"no file", nullptr, {}, false},
        {"a missing numbered entry keeps the complete ones",
         [&] {
             // Three names but two paths: entry 2 has no path, so a and b are kept and the failure
             // is logged.
             DictionaryPtr h = History({"a", "b", "c"}, {a, b});
             StoreHistory(Variant(h));
         },
         {a, b},
         true},
        {"a name of another type stops the load",
         [&] {
             DictionaryPtr h = History({"a", "b"}, {a, b});
             // Entry 1 of the names becomes a number instead of a text. Entry 0 was read before it
             // and stays, b is lost.
             h->Value(Variant(QStringLiteral("NameList"))).ObjectAs<Dictionary>()->SetValue(Variant(int32_t(1)), Variant(int32_t(7)));
             StoreHistory(Variant(h));
         },
         {a},
         true},
        {"lists of unequal length keep the entries both hold",
         [&] { StoreHistory(Variant(History({"a"}, {a, b}))); },
         {a},
         true},
        {"a list that is no dictionary",
         [&] {
             DictionaryPtr h = History({"a"}, {a});
             // With a text in place of the path list there is no complete entry at all, so nothing
             // loads.
             h->SetValue(Variant(QStringLiteral("PathList")), Variant(QStringLiteral("x")));
             StoreHistory(Variant(h));
         },
         {},
         true},
        {"a history that is no dictionary", [&] { StoreHistory(Variant(int32_t(5))); }, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HistorySearch::ReleaseHistorySearch();
        // The save at the end of each round leaves a file behind, which the "no file" row would
        // otherwise load.
        QFile::remove(HistoryFile().AbsolutePath());
        if (c.store) c.store();
        LogRows log;
        // Paths() is the first access since the release, so the load happens here. The log has to
        // be created before it to hold the failure row.
        EXPECT_EQ(Paths(), c.loaded);
        EXPECT_EQ(log.Rows(QStringLiteral("HistorySearch")).contains(kHistoryLoadFailed), c.logged);
        // Adding works after a rejected load too, and the save then replaces the rejected file.
        // After the CompVer 102 row the file holds "later" alone, marked 101.
        HistorySearch::Add(Folder("later"));
        HistorySearch::SaveHistorySearch();
        const DictionaryPtr stored = StoredHistory();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->Value(Variant(QStringLiteral("CompVer"))).Int32Value(), 101);
        EXPECT_EQ(stored->Value(Variant(QStringLiteral("Version"))).Int32Value(), 101);
        EXPECT_TRUE(stored->Value(Variant(QStringLiteral("Class:HistorySearch"))).BooleanValue());
        const DictionaryPtr paths = stored->Value(Variant(QStringLiteral("PathList"))).ObjectAs<Dictionary>();
        const DictionaryPtr names = stored->Value(Variant(QStringLiteral("NameList"))).ObjectAs<Dictionary>();
        ASSERT_TRUE(paths && names);
        QStringList read;
        // Entries are stored under whole numbers from 0, newest first. For the first row that
        // gives later, a, b.
        for (int32_t i = 0; i < paths->Count(); ++i) read << paths->Value(Variant(i)).StringValue();
        EXPECT_EQ(read, QStringList{Path("files/later")} + c.loaded) << "read back by the archive reader";
        EXPECT_EQ(names->Value(Variant(int32_t(0))).StringValue(), QStringLiteral("later"));
    }
}

TEST_F(HistorySearchTest, AHistoryNeverLoadedLeavesTheFileAsItWas) {
    StoreHistory(Variant(History({"a"}, {Path("files/a")})));
    QFile before(HistoryFile().AbsolutePath());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    // Nothing has touched the history yet, so there is nothing in memory to write. Saving at this
    // point would put an empty list over the stored one.
    HistorySearch::SaveHistorySearch();
    // The save must not load the history on its own account either.
    EXPECT_FALSE(HistorySearch::IsInitted());
    QFile after(HistoryFile().AbsolutePath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
}

TEST_F(HistorySearchTest, TheLegacyPreferenceIsClearedOnlyWithItsMarker) {
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked" : "unmarked");
        HistorySearch::ReleaseHistorySearch();
        // Only the key inside the dictionary varies. The preference's own name is the same in both
        // rounds, so it cannot be what decides.
        const DictionaryPtr legacy = NewDictionary();
        legacy->SetValue(Variant(marked ? QStringLiteral("Class:HistorySearch") : QStringLiteral("Other")), Variant(true));
        AppPref::AppPref_SetDict(QStringLiteral("Class:HistorySearch"), legacy);
        // Called for its effect and not its answer: the first access after a release loads the
        // history, and the old preference is dealt with then.
        HistorySearch::Count();
        // With the marker the preference is gone and the comparison gives true. Without it the
        // dictionary is still there and the comparison gives false, which equals marked again.
        EXPECT_EQ(AppPref::AppPref_GetDict(QStringLiteral("Class:HistorySearch")) == nullptr, marked);
    }
}

TEST_F(HistorySearchTest, TheSaveKeepsTheNewest301Entries) {
    QStringList names, paths;
    // Index 0 is the newest entry in the file, so f0 is the newest and f499 the oldest. The
    // folders are not created, since loading does not ask whether they exist.
    for (int i = 0; i < 500; ++i) {
        names << QStringLiteral("f%1").arg(i);
        paths << Path(QStringLiteral("files/f%1").arg(i));
    }
    StoreHistory(Variant(History(names, paths)));
    ASSERT_EQ(HistorySearch::Count(), 500) << "a longer file loads whole";
    HistorySearch::SaveHistorySearch();
    // The save shortens the list in memory as well as the file.
    EXPECT_EQ(HistorySearch::Count(), HistorySearch::kKeptEntries);
    const DictionaryPtr stored = StoredHistory();
    ASSERT_TRUE(stored);
    const DictionaryPtr storedPaths = stored->Value(Variant(QStringLiteral("PathList"))).ObjectAs<Dictionary>();
    ASSERT_TRUE(storedPaths);
    EXPECT_EQ(storedPaths->Count(), 301);
    EXPECT_EQ(storedPaths->Value(Variant(int32_t(0))).StringValue(), paths.first());
    // The keys run from 0 to 300, so f300 is the last one kept and f301 to f499, 199 entries, are
    // dropped.
    EXPECT_EQ(storedPaths->Value(Variant(int32_t(300))).StringValue(), paths.at(300));
}

}  // namespace
