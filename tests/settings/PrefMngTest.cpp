/*
 * Drives the PrefMng store through its life in a sandbox folder: opening or creating the file,
 * setting, counting, deleting and indexing entries, saving, and reading the result back with a
 * second store. The failure tests damage the file, cap the file size or put a folder or link in
 * its place, then check that the earlier bytes survive and that the user is told the expected
 * number of times. Creation of a missing file runs on the save thread, so tests that look at that
 * file first wait for background saves. SavePref, by contrast, is checked straight after it
 * returns. Results are read from the captured message boxes, log rows and system-log lines.
 */
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "PrefsTestSupport.h"
#include "foundation/AtomicSave.h"
#include "framework/Dictionary.h"
#include "settings/DictionaryServices.h"
#include "settings/PrefMng.h"
#include "settings/SettingsFile.h"

using namespace PrefsTest;

namespace {

// Adds a path helper and an error filter to the sandbox. The message and log captures belong to
// the fixture and fill up over a whole test, so counts are cumulative unless a test clears them.
class PrefMngTest : public SandboxTest {
protected:
    FolderItem File(const QString& name = QStringLiteral("test.pref")) const { return FolderItem(Path(name)); }
    // The system-log lines of error rows sent by "PrefM".
    QStringList PrefErrors() const {
        // The prefix "[err] sender=PrefM,msg=" is 23 characters long, so mid(23) leaves just the
        // message. Change the two together.
        QStringList found;
        for (const auto& [level, text] : syslog.Lines())
            if (text.startsWith(QStringLiteral("[err] sender=PrefM,msg="))) found << text.mid(23);
        return found;
    }
};

// True is the answer for a null item only; the other tests that check the result get false, even
// for a file that is missing or damaged. ColPref stays null here, so callers must not go on to use
// the store.
TEST_F(PrefMngTest, NoFileAnswersTrueAndLogsThatInitialisationStops) {
    LogRows log;
    PrefMng store;
    EXPECT_TRUE(store.InitWithFolderItem(FolderItem()));
    EXPECT_TRUE(store.InitWithFolderItem(FolderItem(), QStringLiteral("TEXT"), QStringLiteral("ttxt")));
    EXPECT_EQ(store.ColPref, nullptr);
    // Two equal rows, one for each of the two calls.
    EXPECT_EQ(log.Rows(), QStringList(2, QStringLiteral("PrefM|ディレクトリが存在しません。初期化を中止します。")));
}

// The missing file is written on the save thread (its fsyncs would hold the program's start back):
// the store is open at once, empty, and the file holds the empty archive once that save is done.
TEST_F(PrefMngTest, MissingFileIsCreatedAsTheEmptyArchiveOnTheSaveThreadAndLogged) {
    LogRows log;
    PrefMng store;
    // False does not mean failure: the store is open and usable.
    EXPECT_FALSE(store.InitWithFolderItem(File()));
    ASSERT_NE(store.ColPref, nullptr);
    EXPECT_EQ(store.ColPref->Count(), 0);
    EXPECT_EQ(store.GetPrefF(), File());
    // Without this wait the file might not be there yet, and the row about saving might still be
    // missing from the log.
    AtomicSave::WaitForBackgroundSaves();
    EXPECT_EQ(ReadBytes(Path("test.pref")), EmptyArchive());
    EXPECT_EQ(log.Rows(), (QStringList{QStringLiteral("PrefM|test.prefは存在しません。新規に作成します。"),
                                       QStringLiteral("PrefM|test.prefを展開します。"),
                                       QStringLiteral("PrefM|test.prefを保存しました。")}));
    EXPECT_TRUE(messages.asked.empty());

    // A save asked before the creation has landed comes after it: the store's entries stay.
    ASSERT_TRUE(QFile::remove(Path("test.pref")));
    PrefMng again;
    // No wait follows this opening, so the creation may still be pending when SavePref is called.
    // If the empty archive were written last, it would wipe the entry.
    again.InitWithFolderItem(File());
    again.SetPref(QStringLiteral("AppPref:Early"), Variant(QStringLiteral("1")));
    again.SavePref();
    PrefMng read;
    read.InitWithFolderItem(File());
    EXPECT_EQ(read.GetPref(QStringLiteral("AppPref:Early")).StringValue(), QStringLiteral("1"));

    // A folder that cannot take the file: the store still opens empty, and the failure is told as
    // a failed save is.
    PrefMng nowhere;
    EXPECT_FALSE(nowhere.InitWithFolderItem(FolderItem(Path("missing folder/test.pref"))));
    EXPECT_NE(nowhere.ColPref, nullptr);
    AtomicSave::WaitForBackgroundSaves();
    // The box for a failure on the save thread shows up only after the wait and a turn of the
    // event loop; both steps are needed before counting.
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.asked.size(), 1u);
    // The character 13 is a carriage return. Including it pins down the end of the name, so a
    // longer method name would not match.
    EXPECT_TRUE(messages.asked[0].explanation.contains(QStringLiteral(" PrefMng:SavePref") + QChar(13)))
        << messages.asked[0].explanation.toStdString();
}

// A null value is stored as a single space, which keeps it apart from a missing key, whose answer
// is null. Key lookup ignores case, as "a:NIL" finding "A:nil" shows.
TEST_F(PrefMngTest, SetAndGetFollowTheNilAndEmptyKeyRules) {
    PrefMng store;
    store.InitWithFolderItem(File());
    store.SetPref(QString(), Variant(QStringLiteral("x")));
    EXPECT_EQ(store.GetItemCount(QString()), 0) << "the empty key stores nothing";
    store.SetPref(QStringLiteral("A:nil"), Variant());
    EXPECT_EQ(store.GetPref(QStringLiteral("a:NIL")).VarType(), Variant::TypeString);
    EXPECT_EQ(store.GetPref(QStringLiteral("A:nil")).StringValue(), QStringLiteral(" "));
    EXPECT_TRUE(store.GetPref(QStringLiteral("missing")).IsNull());
    EXPECT_TRUE(PrefErrors().isEmpty()) << "a missing key is no failure";
}

// Each case fills a fresh store with A:x, A:x:y and AB:x and runs one operation. A prefix is plain
// leading text compared without case, so "A" also takes in AB:x while "A:" does not. An empty
// prefix matches all three.
TEST_F(PrefMngTest, PrefixesCountRemoveAndIndexAsTheStoreDescribes) {
    struct Case {
        const char* op;
        QString prefix;
        // The answer of the count for "items" and "prefs"; for "del", the number of entries left
        // afterwards.
        int32_t expected;
        QStringList remaining;  // for DelItem
    };
    // GetPrefCount counts names rather than entries: under "A:" the keys A:x and A:x:y share the
    // name x and give 1, and under "A" the names A and AB give 2. DelItem with "a:X:" removes just
    // A:x:y, since A:x lacks the final colon.
    const std::vector<Case> cases = {
        {"items", QStringLiteral("A:"), 2, {}},
        {"items", QStringLiteral("a:"), 2, {}},
        {"items", QStringLiteral("A"), 3, {}},
        {"items", QString(), 3, {}},
        {"items", QStringLiteral("B"), 0, {}},
        {"prefs", QStringLiteral("A:"), 1, {}},
        {"prefs", QStringLiteral("A"), 2, {}},
        {"prefs", QStringLiteral("A:x"), 1, {}},
        {"prefs", QStringLiteral("A:x:"), 1, {}},
        {"del", QStringLiteral("A"), 0, {}},
        {"del", QStringLiteral("A:"), 1, {QStringLiteral("AB:x")}},
        {"del", QStringLiteral("a:X:"), 2, {QStringLiteral("A:x"), QStringLiteral("AB:x")}},
        {"del", QString(), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + c.prefix.toStdString());
        PrefMng store;
        // All cases open the same file but none saves, so each store starts empty whether or not
        // the background creation has finished.
        store.InitWithFolderItem(File());
        store.SetPref(QStringLiteral("A:x"), Variant(QStringLiteral("1")));
        store.SetPref(QStringLiteral("A:x:y"), Variant(int32_t(2)));
        store.SetPref(QStringLiteral("AB:x"), Variant(QStringLiteral("3")));
        const QString op = QString::fromLatin1(c.op);
        if (op == QStringLiteral("items")) {
            EXPECT_EQ(store.GetItemCount(c.prefix), c.expected);
        } else if (op == QStringLiteral("prefs")) {
            EXPECT_EQ(store.GetPrefCount(c.prefix), c.expected);
        } else {
            store.DelItem(c.prefix);
            // Has to stop on a mismatch, because the loop below takes its length from the expected
            // count.
            ASSERT_EQ(store.GetItemCount(QString()), c.expected);
            QStringList keys;
            for (int32_t i = 0; i < c.expected; ++i) keys << store.Ex_GetKeyWordAtIndex(i);
            EXPECT_EQ(keys, c.remaining);
        }
    }
    EXPECT_TRUE(PrefErrors().isEmpty());
}

TEST_F(PrefMngTest, ItemsAndKeywordsByIndexFollowTheDictionaryOrder) {
    PrefMng store;
    store.InitWithFolderItem(File());
    // The unrelated key sits between the matching ones, so an index over matches differs from an
    // index over all entries.
    store.SetPref(QStringLiteral("A:x"), Variant(QStringLiteral("1")));
    store.SetPref(QStringLiteral("Other"), Variant(QStringLiteral("o")));
    store.SetPref(QStringLiteral("A:x:y"), Variant(int32_t(2)));
    store.SetPref(QStringLiteral("AB:x"), Variant(QStringLiteral("3")));

    EXPECT_EQ(store.GetItemAtIndex(QStringLiteral("A:"), 0), QStringLiteral("1"));
    // Index 1 among the "A:" matches is A:x:y, the third entry overall; Other is skipped. With the
    // empty prefix, index 1 below is Other itself.
    EXPECT_EQ(store.GetItemAtIndex(QStringLiteral("A:"), 1), QStringLiteral("2")) << "an Int32 as text";
    EXPECT_EQ(store.GetItemAtIndex(QStringLiteral("A:"), 2), QString()) << "past the last matching item";
    EXPECT_EQ(store.GetItemAtIndex(QString(), 1), QStringLiteral("o"));
    EXPECT_EQ(store.GetItemAtIndex(QString(), 4), QString());
    // Keywords are indexed over the whole dictionary in the order of insertion. An index past the
    // end or below zero gives an empty string.
    EXPECT_EQ(store.Ex_GetKeyWordAtIndex(3), QStringLiteral("AB:x"));
    EXPECT_EQ(store.Ex_GetKeyWordAtIndex(4), QString());
    EXPECT_EQ(store.Ex_GetKeyWordAtIndex(-1), QString());
}

TEST_F(PrefMngTest, SavedSettingsReadBackAndTypeAndCreatorStay) {
    {
        PrefMng store;
        store.InitWithFolderItem(File(), QStringLiteral("TEXT"), QStringLiteral("ttxt"));
        EXPECT_EQ(SettingsFile::Attribute(Path("test.pref"), SettingsFile::TypeAttribute), QByteArray("TEXT"))
            << "a created file gets its type too";
        // A dictionary with an Int32 key inside the store checks that nested objects and key types
        // survive the archive, not just text.
        auto inner = NewDictionary();
        inner->SetValue(Variant(int32_t(1)), Variant(QStringLiteral("一")));
        store.SetPref(QStringLiteral("Class:Test"), Variant(inner));
        store.SetPref(QStringLiteral("AppPref:Text"), Variant(QStringLiteral("設定")));
        store.SavePref();
        const QByteArray once = ReadBytes(Path("test.pref"));
        // Saving twice without a change must give the same bytes, whichever way the flag is set.
        store.SavePref(false);
        EXPECT_EQ(ReadBytes(Path("test.pref")), once) << "the flag changes nothing";
        EXPECT_EQ(once, DictionaryServices::Dictionary_Description(store.ColPref)) << "the archive and nothing else";
    }
    // Type and creator are attributes of the file, not part of its bytes, so a save that replaces
    // the file has to carry them over.
    EXPECT_EQ(SettingsFile::Attribute(Path("test.pref"), SettingsFile::TypeAttribute), QByteArray("TEXT"));
    EXPECT_EQ(SettingsFile::Attribute(Path("test.pref"), SettingsFile::CreatorAttribute), QByteArray("ttxt"));

    PrefMng again;
    // Opened without type and creator this time, and read with a differently cased key.
    EXPECT_FALSE(again.InitWithFolderItem(File()));
    EXPECT_EQ(again.GetPref(QStringLiteral("appPref:text")).StringValue(), QStringLiteral("設定"));
    const DictionaryPtr inner = again.GetPref(QStringLiteral("Class:Test")).ObjectAs<Dictionary>();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->Value(Variant(int32_t(1))).StringValue(), QStringLiteral("一"));
}

// Damaged files are kept aside, the user is told once, the store starts empty and the damaged
// bytes are never overwritten.
TEST_F(PrefMngTest, UnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
    // A readable archive to start from; the first case drops its last three bytes.
    QByteArray nested = DictionaryServices::Dictionary_Description([] {
        auto d = NewDictionary();
        d->SetValue(Variant(QStringLiteral("k")), Variant(QStringLiteral("value")));
        return d;
    }());
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"truncated archive", nested.left(nested.size() - 3)},
        {"first block is an Int32", QByteArray::fromHex("0000000a00020000002a")},
        {"length below the header", QByteArray::fromHex("0000000303840000")},
        {"text", QByteArray("not an archive at all")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case keeps the aside files apart, so exactly one is expected every
        // time.
        const QString folder = Path(QString::fromLatin1(c.name));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/tavra4.pref");
        WriteBytes(path, c.bytes);
        // The capture is shared by all cases; clearing it makes the count of one hold for this
        // case alone.
        messages.asked.clear();

        PrefMng store;
        EXPECT_FALSE(store.InitWithFolderItem(FolderItem(path)));
        const QStringList aside = FilesStartingWith(folder, QStringLiteral("tavra4.pref.bad-"));
        ASSERT_EQ(aside.size(), 1);
        // The aside name is the file's own name plus ".bad-", eight digits, a hyphen and six
        // digits.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^tavra4\\.pref\\.bad-\\d{8}-\\d{6}$")).match(aside[0]).hasMatch());
        EXPECT_EQ(ReadBytes(folder + QLatin1Char('/') + aside[0]), c.bytes);
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_EQ(messages.asked[0].boxIcon, QMessageBox::Warning);
        EXPECT_TRUE(messages.asked[0].message.contains(QStringLiteral("「tavra4.pref」を読み込めませんでした")));
        // The box names the aside file, so the user can find it.
        EXPECT_TRUE(messages.asked[0].message.contains(aside[0]));

        ASSERT_NE(store.ColPref, nullptr);
        EXPECT_EQ(store.GetItemCount(QString()), 0);
        // After the move the original name is free again, so this save creates a new file there
        // and must leave the aside copy alone.
        store.SetPref(QStringLiteral("AppPref:After"), Variant(QStringLiteral("1")));
        store.SavePref();
        EXPECT_EQ(ReadBytes(folder + QLatin1Char('/') + aside[0]), c.bytes);
        PrefMng again;
        // This opening reads the newly saved file, which is valid, so no further box appears.
        again.InitWithFolderItem(FolderItem(path));
        EXPECT_EQ(again.GetPref(QStringLiteral("AppPref:After")).StringValue(), QStringLiteral("1"));
        EXPECT_EQ(messages.asked.size(), 1u) << "told once";
    }
}

// When the damaged file cannot be moved, the store must refuse to save for the rest of its life,
// because a save would destroy the only copy.
TEST_F(PrefMngTest, UnreadableFileThatCannotBeMovedIsNeverWrittenOver) {
    // A name so long that the aside name exceeds the file system's limit: the rename fails.
    const QString name = QString(240, QLatin1Char('p')) + QStringLiteral(".pref");
    const QByteArray damaged = QByteArray::fromHex("0000000a00020000002a");
    WriteBytes(Path(name), damaged);

    PrefMng store;
    store.InitWithFolderItem(File(name));
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_TRUE(messages.asked[0].message.contains(QStringLiteral("ファイルはそのまま残し")));
    store.SetPref(QStringLiteral("k"), Variant(QStringLiteral("v")));
    store.SavePref();
    EXPECT_EQ(ReadBytes(Path(name)), damaged);
    EXPECT_EQ(messages.asked.size(), 1u) << "the refusal is logged, not asked again";
    // The rows cover the whole test, opening and refused save together, while the number of boxes
    // stays at one.
    EXPECT_EQ(PrefErrors().size(), 2) << PrefErrors().join(QLatin1Char('\n')).toStdString();
}

// A save must replace the file as a whole or not at all. The first save gives a known good file to
// compare with after the second one breaks off.
TEST_F(PrefMngTest, SaveThatFailsMidwayLeavesThePreviousFileAndIsReported) {
    PrefMng store;
    store.InitWithFolderItem(File());
    store.SetPref(QStringLiteral("small"), Variant(QStringLiteral("1")));
    store.SavePref();
    const QByteArray before = ReadBytes(Path("test.pref"));
    ASSERT_FALSE(before.isEmpty());

    store.SetPref(QStringLiteral("big"), Variant(QString(20000, QLatin1Char('x'))));
    {
        // 20000 characters cannot fit in 4096 bytes, so the write breaks off partway. The limit
        // holds for every file the process writes, hence the narrow scope that ends before the
        // checks.
        FileSizeLimit limit(4096);
        store.SavePref();
    }
    EXPECT_EQ(ReadBytes(Path("test.pref")), before);
    EXPECT_EQ(FilesStartingWith(dir.path(), QStringLiteral("test.pref")), QStringList{QStringLiteral("test.pref")})
        << "no temporary file is left behind";
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_TRUE(messages.asked[0].explanation.contains(QStringLiteral(" PrefMng:SavePref") + QChar(13)))
        << messages.asked[0].explanation.toStdString();

    // A file that has become a folder cannot be replaced either.
    QFile::remove(Path("test.pref"));
    QDir().mkdir(Path("test.pref"));
    store.SavePref();
    EXPECT_TRUE(QFileInfo(Path("test.pref")).isDir());
    // One report for each of the two failed saves, counted over the whole test.
    EXPECT_EQ(messages.CountHolding(QStringLiteral(" PrefMng:SavePref")), 2);
}

TEST_F(PrefMngTest, OperationsWithoutDictionaryReportAndAnswerNeutrally) {
    PrefMng store;
    store.InitWithFolderItem(File());
    // ColPref is public and may be cleared from outside, so each operation has to check it. Each
    // answers with a null, zero or empty value and logs one error row instead of crashing.
    store.ColPref = nullptr;
    store.SetPref(QStringLiteral("k"), Variant(QStringLiteral("v")));
    EXPECT_TRUE(store.GetPref(QStringLiteral("k")).IsNull());
    EXPECT_EQ(store.GetItemCount(QStringLiteral("k")), 0);
    EXPECT_EQ(store.GetItemAtIndex(QStringLiteral("k"), 0), QString());
    store.DelItem(QStringLiteral("k"));
    EXPECT_EQ(store.Ex_GetKeyWordAtIndex(0), QString());
    EXPECT_EQ(store.GetItemCount(QString()), 0);
    // Rows come in call order, one per call. Two names differ from the method called:
    // Ex_GetKeyWordAtIndex reports as GetKeyAtIndex, and GetItemCount with an empty prefix as
    // PrGetAllItemCount.
    EXPECT_EQ(PrefErrors(), (QStringList{QStringLiteral("PrefMng:SetPref"), QStringLiteral("PrefMng:GetPref"),
                                         QStringLiteral("PrefMng:GetItemCount"), QStringLiteral("PrefMng:GetItemAtIndex"),
                                         QStringLiteral("PrefMng:DelItem"), QStringLiteral("PrefMng:GetKeyAtIndex"),
                                         QStringLiteral("PrefMng:PrGetAllItemCount")}));

    store.SavePref();
    // Zero bytes differ from the archive of an empty dictionary, which has six. Both must open
    // without being taken for damage.
    EXPECT_EQ(ReadBytes(Path("test.pref")), QByteArray()) << "a store without dictionary writes an empty file";
    PrefMng again;
    again.InitWithFolderItem(File());
    EXPECT_NE(again.ColPref, nullptr) << "an empty file reads as the empty dictionary";
    EXPECT_TRUE(messages.asked.empty());
}

}  // namespace

namespace {

// Adds nothing to the fixture; the separate type only gives these tests a suite name of their own.
class PrefMngDiskTest : public PrefMngTest {};

// Qt's QSaveFile buffers 16 KiB and answered true when that buffer never reached a full disk.
TEST_F(PrefMngDiskTest, SmallSaveOnAFullDiskKeepsThePreviousFileAndTheNextStartReadsIt) {
    {
        PrefMng store;
        store.InitWithFolderItem(File());
        store.SetPref(QStringLiteral("AppPref:Kept"), Variant(QStringLiteral("残る値")));
        store.SavePref();
    }
    const QByteArray before = ReadBytes(Path("test.pref"));
    ASSERT_FALSE(before.isEmpty());
    // The good file must lie below the limit set later, so that only the grown save can hit it.
    ASSERT_LT(before.size(), 4096);
    {
        PrefMng store;
        store.InitWithFolderItem(File());
        // Larger than the 4096-byte limit but small enough for a 16 KiB buffer, so the error
        // appears only when the buffer is written out. A save that ignored that last step would
        // report success.
        store.SetPref(QStringLiteral("AppPref:Grown"), Variant(QString(8000, QLatin1Char('x'))));
        FileSizeLimit limit(4096);
        store.SavePref();
    }
    EXPECT_EQ(ReadBytes(Path("test.pref")), before);
    EXPECT_EQ(FilesStartingWith(dir.path(), QStringLiteral("test.pref")), QStringList{QStringLiteral("test.pref")});
    // The box is what proves the failure was noticed; the unchanged bytes alone would not show it.
    ASSERT_EQ(messages.asked.size(), 1u) << "the failed save is reported";
    EXPECT_TRUE(messages.asked[0].explanation.contains(QStringLiteral(" PrefMng:SavePref")));

    PrefMng next;
    next.InitWithFolderItem(File());
    EXPECT_EQ(next.GetPref(QStringLiteral("AppPref:Kept")).StringValue(), QStringLiteral("残る値"));
    EXPECT_EQ(messages.asked.size(), 1u) << "nothing damaged at the next start";
}

// Opening and saving through a link must act on the file it points to. Replacing the link itself
// would leave a regular file there and split the settings in two.
TEST_F(PrefMngDiskTest, StoreThatIsALinkIsReadAndSavedThroughIt) {
    QDir().mkpath(Path("real"));
    {
        PrefMng store;
        store.InitWithFolderItem(FolderItem(Path("real/target.pref")));
        store.SetPref(QStringLiteral("Target:Entry"), Variant(QStringLiteral("1")));
        store.SavePref();
    }
    ASSERT_EQ(::symlink(QFile::encodeName(Path("real/target.pref")).constData(), QFile::encodeName(Path("link.pref")).constData()), 0);
    {
        PrefMng store;
        store.InitWithFolderItem(File("link.pref"));
        EXPECT_EQ(store.GetPref(QStringLiteral("Target:Entry")).StringValue(), QStringLiteral("1")) << "read through the link";
        store.SetPref(QStringLiteral("Link:Entry"), Variant(QStringLiteral("2")));
        store.SavePref();
    }
    EXPECT_TRUE(QFileInfo(Path("link.pref")).isSymLink()) << "the link stays";
    PrefMng target;
    target.InitWithFolderItem(FolderItem(Path("real/target.pref")));
    // The save through the link wrote both entries, which shows that the store had loaded the
    // target first rather than starting empty.
    EXPECT_EQ(target.GetPref(QStringLiteral("Target:Entry")).StringValue(), QStringLiteral("1")) << "the target's entries survive";
    EXPECT_EQ(target.GetPref(QStringLiteral("Link:Entry")).StringValue(), QStringLiteral("2"));
    // The target's folder must hold no leftover temporary file.
    EXPECT_EQ(FilesStartingWith(Path("real"), QStringLiteral("target.pref")), QStringList{QStringLiteral("target.pref")});
    EXPECT_TRUE(messages.asked.empty());

    // A link to nothing is read as empty and never written: the save says why.
    ASSERT_EQ(::symlink(QFile::encodeName(Path("real/none.pref")).constData(), QFile::encodeName(Path("dangling.pref")).constData()), 0);
    PrefMng dangling;
    // Opening must not create the target either; the check that none.pref is absent covers opening
    // and saving together.
    dangling.InitWithFolderItem(File("dangling.pref"));
    dangling.SetPref(QStringLiteral("k"), Variant(QStringLiteral("v")));
    dangling.SavePref();
    EXPECT_FALSE(QFileInfo::exists(Path("real/none.pref")));
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_TRUE(messages.asked[0].explanation.contains(QStringLiteral("リンク先"))) << messages.asked[0].explanation.toStdString();
}

TEST_F(PrefMngDiskTest, OpeningAStoreRemovesTheTemporaryFilesOfItsKilledSaves) {
    // A temporary file carries the name of its store between a random part and the ending. Opening
    // test.pref may remove this one but not the next, which could belong to a save in progress on
    // other.pref.
    WriteBytes(Path(".tavra-save-k1LLed.test.pref.tavra-tmp"), "half a save");
    WriteBytes(Path(".tavra-save-k1LLed.other.pref.tavra-tmp"), "another store's half save");
    // These three begin with the store's name but do not have the form of a temporary file, so
    // they must stay.
    WriteBytes(Path("test.pref.bad-20240101-000000"), "kept aside");
    WriteBytes(Path("test.pref.notours"), "a user's file");
    WriteBytes(Path("test.pref.k1LLed"), "a user's file");
    PrefMng store;
    store.InitWithFolderItem(File());
    AtomicSave::WaitForBackgroundSaves();  // the new file is written on the save thread
    EXPECT_EQ(FilesStartingWith(dir.path(), QStringLiteral("test.pref")),
              (QStringList{QStringLiteral("test.pref"), QStringLiteral("test.pref.bad-20240101-000000"),
                           QStringLiteral("test.pref.k1LLed"), QStringLiteral("test.pref.notours")}));
    // The temporary names begin with a dot and so are missing from the listing above; they need
    // checks of their own.
    EXPECT_FALSE(QFileInfo::exists(Path(".tavra-save-k1LLed.test.pref.tavra-tmp")));
    EXPECT_TRUE(QFileInfo::exists(Path(".tavra-save-k1LLed.other.pref.tavra-tmp"))) << "another file's";
}

}  // namespace
