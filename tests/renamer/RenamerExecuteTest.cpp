// Renaming all or nothing: chains, cycles, letter case, folders with their contents, a target
// taken after the preview, and a failing rename at every step undone.
#include <QCryptographicHash>
#include <QDir>
#include <QMap>

#include <gtest/gtest.h>

#include <cerrno>

#include "framework/FolderItemSeam.h"
#include "framework/Hook.h"
#include "renamer/Renamer.h"
#include "renamer/RenamerPlan.h"
#include "support/MessageRecorder.h"
#include "support/Sandbox.h"

namespace {
// Compares whole folders before and after a rename. files() fills a folder, tree() records it,
// plan() turns a table of moves into a RenamerPlan, and renamedTree() works out from the earlier
// record what the folder should hold afterwards.
class RenamerExecute : public ::testing::Test, public Sandbox {
protected:
    // Every file under the folder (relative path to content hash), folders as "/".
    QMap<QString, QByteArray> tree(const QString& folder) const {
        QMap<QString, QByteArray> out;
        walk(Path(folder), QString(), out);
        return out;
    }
    void walk(const QString& path, const QString& prefix, QMap<QString, QByteArray>& out) const {
        // Hidden entries are listed too, so a leftover whose name begins with a dot would also
        // make two trees differ.
        for (const QFileInfo& info : QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString rel = prefix + info.fileName();
            if (info.isDir()) {
                // The folder gets an entry of its own, so an empty one is still recorded. "/"
                // cannot be mistaken for a file's hash, which is 32 bytes long.
                out.insert(rel, "/");
                walk(info.filePath(), rel + QLatin1Char('/'), out);
            } else {
                QFile f(info.filePath());
                f.open(QIODevice::ReadOnly);
                out.insert(rel, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
            }
        }
    }
    // The files named, each with its own contents.
    void files(const QString& folder, const QStringList& names) {
        // Each file's contents include its name, so the hashes tell the files apart. After a and b
        // swap names the list of names is the same, and only the hashes show that the swap took
        // place.
        for (const QString& n : names) MakeFile(folder + QLatin1Char('/') + n, ("contents of " + n).toUtf8());
    }
    QMap<QString, QByteArray> renamedTree(QMap<QString, QByteArray> before, const QMap<QString, QString>& moves) {
        QMap<QString, QByteArray> after;
        // A path without a move keeps its key. Keys are whole relative paths, so moving a folder
        // does not move its contents here: each inner path needs its own entry in moves.
        for (auto it = before.begin(); it != before.end(); ++it) after.insert(moves.value(it.key(), it.key()), it.value());
        return after;
    }
    RenamerPlan plan(const QString& folder, const QMap<QString, QString>& moves) {
        RenamerPlan p;
        // A QMap is walked in key order, so items are added sorted by old path, not as written in
        // the case. The plan takes a bare new name, hence only the part after the last slash:
        // "dir/outer.txt" is passed on as "outer.txt".
        for (auto it = moves.begin(); it != moves.end(); ++it)
            p.Add(Item(folder + QLatin1Char('/') + it.key()), it.value().section(QLatin1Char('/'), -1).toUtf8());
        return p;
    }
};
}  // namespace

TEST_F(RenamerExecute, PlansOfChainsAndCyclesRenameEveryItem) {
    struct Case {
        const char* name;
        QStringList files;
        QMap<QString, QString> moves;
    } cases[] = {
        {"two-cycle", {"a", "b"}, {{"a", "b"}, {"b", "a"}}},
        {"three-cycle", {"a", "b", "c"}, {{"a", "b"}, {"b", "c"}, {"c", "a"}}},
        {"chain", {"a", "b", "c"}, {{"a", "b"}, {"b", "c"}, {"c", "d"}}},
        {"case", {"A.jpg", "other"}, {{"A.jpg", "a.jpg"}}},
        {"folder", {"dir/inner.txt", "x"}, {{"dir", "box"}, {"dir/inner.txt", "dir/outer.txt"}}},
    };
    for (const Case& c : cases) {
        const QString folder = QString::fromLatin1(c.name);
        files(folder, c.files);
        const auto before = tree(folder);
        QMap<QString, QString> expectedMoves = c.moves;
        // The file is renamed inside a folder that is itself renamed, so dir/inner.txt ends as
        // box/outer.txt. The case's own table gives only each item's new name within its old
        // folder, so the final paths are spelled out here.
        if (folder == QLatin1String("folder")) {
            expectedMoves = {{"dir", "box"}, {"dir/inner.txt", "box/outer.txt"}};
        }
        RenamerPlan p = plan(folder, c.moves);
        const RenamerPlan::Outcome outcome = p.Run();
        EXPECT_TRUE(outcome.ok) << c.name << ": " << outcome.reason.toStdString();
        EXPECT_EQ(tree(folder), renamedTree(before, expectedMoves)) << c.name;
    }
}

TEST_F(RenamerExecute, ATargetTakenAfterThePreviewStopsEverything) {
    files("taken", {"a.jpg", "b.jpg"});
    Renamer batch({Item("taken/a.jpg"), Item("taken/b.jpg")});
    batch.SetScript(QStringLiteral("「new_」[ファイル名]"));
    // Created only after the script is set, so the preview worked out new_b.jpg while that name
    // was still free and Execute() has to discover the clash itself.
    MakeFile("taken/new_b.jpg", "someone else's");
    const auto before = tree("taken");
    MessageRecorder messages;
    EXPECT_FALSE(batch.Execute());
    // The tree includes the newcomer, so this shows both that its contents were not replaced and
    // that a.jpg, whose own target was free, still has its old name.
    EXPECT_EQ(tree("taken"), before);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].message.startsWith(QStringLiteral("「b.jpg」の名前を「new_b.jpg」に変更できませんでした（")));
    EXPECT_TRUE(messages.Requests()[0].message.endsWith(QStringLiteral("）。ファイル名はすべて変更前のままです。")));
    EXPECT_EQ(messages.Requests()[0].icon, 3);
}

TEST_F(RenamerExecute, AFailingRenameAtAnyStepIsUndone) {
    // A 3-cycle, a chain and a letter-case change: every kind of step, with temporary names.
    const QStringList names = {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "F.jpg"};
    const QMap<QString, QString> moves = {{"a.jpg", "b.jpg"}, {"b.jpg", "c.jpg"}, {"c.jpg", "a.jpg"},
                                          {"d.jpg", "e.jpg"}, {"e.jpg", "g.jpg"}, {"F.jpg", "f.jpg"}};
    // Runs the same batch in a fresh folder and lets the rename call numbered failAt fail. Calls
    // are counted from 1, so 0 lets every call through. The number of calls made comes back
    // through the pointer.
    auto runWithFailureAt = [&](int failAt, int* calls) {
        QDir(Path("k")).removeRecursively();
        files("k", names);
        std::vector<FolderItem> items;
        for (const QString& n : names) items.push_back(Item("k/" + n));
        Renamer batch(items);
        batch.ShouldSaveExtension = false;
        // The rule keeps every name; each entry then gets its new name as the plan above says.
        batch.SetScript(QStringLiteral("[ファイル名]"));
        // Entry i is matched with names[i], so this relies on the batch keeping its items in the
        // order they were given.
        for (int i = 0; i < batch.Count(); ++i)
            batch.GetEntryAtIndex(i)->SetNameNew(moves.value(names[i]), QString());
        int seen = 0;
        ScopedHook<&FolderItemSeam::SetRename> scoped([&](const QByteArray& from, const QByteArray& to, unsigned flags) {
            // Just this one call fails; later ones, the undoing renames among them, reach the real
            // function. The count covers every call through the hook, moves to temporary names
            // included.
            if (++seen == failAt) return EIO;
            return FolderItemSeam::RealRename(from, to, flags);
        });
        MessageRecorder messages;
        const bool ok = batch.Execute();
        *calls = seen;
        return std::make_pair(ok, messages.Requests());
    };
    // Trees hold paths relative to their folder and the contents depend on the file name alone, so
    // this folder's tree can stand for the untouched state of "k" in every run.
    files("reference", names);
    const auto before = tree("reference");
    int total = 0;
    {
        const auto [ok, asked] = runWithFailureAt(0, &total);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(tree("k"), renamedTree(before, moves));
    }
    ASSERT_GE(total, 7);  // six steps and at least one temporary name
    // The undisturbed run gave the number of renames, so failing each from 1 to total covers every
    // point at which the batch can be stopped.
    for (int k = 1; k <= total; ++k) {
        int calls = 0;
        const auto [ok, asked] = runWithFailureAt(k, &calls);
        EXPECT_FALSE(ok) << k;
        EXPECT_EQ(tree("k"), before) << "failing rename " << k;
        ASSERT_EQ(asked.size(), 1u) << k;
        EXPECT_TRUE(asked[0].message.contains(QStringLiteral("ファイル名はすべて変更前のままです。"))) << k;
        // Which file is named depends on the step that failed, so any of the six old names will
        // do. A message that opened with a temporary name would match none of them.
        bool namesAFile = false;
        for (const QString& n : names) namesAFile |= asked[0].message.startsWith(QStringLiteral("「") + n + QStringLiteral("」"));
        EXPECT_TRUE(namesAFile) << asked[0].message.toStdString();
        EXPECT_TRUE(asked[0].explanation.isEmpty()) << k;
    }
}

TEST_F(RenamerExecute, AnUndoThatFailsIsNamed) {
    files("undo", {"a", "b"});
    // "a" sorts first, so a to x is call 1 and succeeds. Call 2, b to y, fails, and so does the
    // undo from x to a.
    RenamerPlan p = plan("undo", {{"a", "x"}, {"b", "y"}});
    int seen = 0;
    ScopedHook<&FolderItemSeam::SetRename> scoped([&](const QByteArray& from, const QByteArray& to, unsigned flags) {
        ++seen;
        // The second rename fails, and so does the undo of the first.
        if (seen >= 2) return EACCES;
        return FolderItemSeam::RealRename(from, to, flags);
    });
    const RenamerPlan::Outcome outcome = p.Run();
    EXPECT_FALSE(outcome.ok);
    // The item is listed under the name it is left with, "x", not its old name "a". "b" was never
    // moved, so it is not listed.
    EXPECT_EQ(outcome.notRestored, QStringList{QStringLiteral("x")});
    EXPECT_TRUE(RenamerPlan::FailureExplanation(outcome).contains(QStringLiteral("x")));
}

TEST_F(RenamerExecute, OneNameOverAThousandFilesKeepsEveryFile) {
    // Each file holds its own number, so all 1000 hashes differ and a lost or overwritten file
    // would be missed below.
    for (int i = 0; i < 1000; ++i) MakeFile(QStringLiteral("many/f%1.jpg").arg(i), QByteArray::number(i));
    std::vector<FolderItem> items;
    for (int i = 0; i < 1000; ++i) items.push_back(Item(QStringLiteral("many/f%1.jpg").arg(i)));
    const auto before = tree("many");
    Renamer batch(items);
    batch.SetScript(QStringLiteral("[文字列:a]"));
    MessageRecorder messages;
    EXPECT_TRUE(batch.Execute());
    EXPECT_TRUE(messages.Requests().empty());
    const auto after = tree("many");
    EXPECT_EQ(after.size(), 1000);
    // All the names change, so the files are compared by contents alone, whichever new name each
    // one received.
    EXPECT_EQ(QSet<QByteArray>(after.begin(), after.end()), QSet<QByteArray>(before.begin(), before.end()));
    EXPECT_TRUE(after.contains(QStringLiteral("a.jpg")));
    // The first file gets the plain name and numbering starts at 2 with the second, so the
    // thousandth is a_1000.jpg.
    EXPECT_TRUE(after.contains(QStringLiteral("a_1000.jpg")));
    // After a successful run the entry's original name is the new one: the second entry, once
    // f1.jpg, now reports a_2.jpg.
    EXPECT_EQ(batch.GetEntryAtIndex(1)->GetOrgName(), QStringLiteral("a_2.jpg"));
}

TEST_F(RenamerExecute, EntriesWithErrorsAndUnchangedNamesStay) {
    files("mixed", {"keep.jpg", "stop.jpg", "go.jpg"});
    Renamer batch({Item("mixed/keep.jpg"), Item("mixed/stop.jpg"), Item("mixed/go.jpg")});
    // One rule gives three outcomes: keep.jpg matches neither text and stays, "stop" is replaced
    // by ".x", which stops that entry, and "go" becomes "went".
    batch.SetScript(QStringLiteral("[ファイル名][の指定文字列:stop][を置換える:.x][の指定文字列:go][を置換える:went]"));
    EXPECT_TRUE(batch.GetEntryAtIndex(1)->HasStop());
    MessageRecorder messages;
    // A stopped entry is left out of the run and does not make it fail, so the result is still
    // true and go.jpg is renamed.
    EXPECT_TRUE(batch.Execute());
    EXPECT_TRUE(Item("mixed/keep.jpg").Exists());
    EXPECT_TRUE(Item("mixed/stop.jpg").Exists());
    EXPECT_TRUE(Item("mixed/went.jpg").Exists());
}
