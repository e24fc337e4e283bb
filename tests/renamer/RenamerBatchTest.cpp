// The batch in a sandbox folder: usable and free names, the name test and the hooks.
#include <QDateTime>
#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include "renamer/Renamer.h"
#include "support/Sandbox.h"
#include "tasks/FunctionTask.h"

namespace {
// Joins the test fixture to a sandbox folder, so files made by one call of apply are still there
// for the next call in the same test.
class RenamerBatch : public ::testing::Test, public Sandbox {
protected:
    // One entry for the file, the rule applied; the entry's new name and its errors.
    struct One {
        QString name;
        // Runs parallel to messages: types[i] and messages[i] come from the same error, in the
        // order the entry lists them.
        std::vector<int> types;
        std::vector<QString> messages;
    };
    One apply(const QString& file, const QString& rule, bool keepExtension = true) {
        // An existing file is used as it is, so a test can lay out a folder first and then apply
        // rules to its items.
        const FolderItem item = Item(file).Exists() ? Item(file) : MakeFile(file);
        Renamer batch({item});
        // Has to be set before SetScript, which works out the new names during the call.
        batch.ShouldSaveExtension = keepExtension;
        batch.SetScript(rule);
        One one;
        RenamerEntry* entry = batch.GetEntryAtIndex(0);
        one.name = entry->GetNewName();
        for (int i = 0; i < entry->CountError(); ++i) {
            one.types.push_back(entry->GetError(i)->Type());
            one.messages.push_back(entry->GetError(i)->Msg());
        }
        // The result holds copies because the batch is local and ends here. Execute was not
        // called, so the file keeps its old name on disk.
        return one;
    }
};

const QString kProtected = QStringLiteral("オリジナルの拡張子を保護しました。");
const QString kNumbered = QStringLiteral("名前の重複を避けるため末尾に番号を付加しました。");
const QString kColon = QStringLiteral("ファイル名に半角コロンがあったため置き換えました。");
const QString kSlash = QStringLiteral("ファイル名にスラッシュ（/）があったため置き換えました。");
// 85 characters at 3 bytes each make exactly 255 bytes.
const QString kTooLong = QStringLiteral("名前が長過ぎます。255バイト（漢字や仮名ではおよそ85文字）以下にしてください");
const QString kWindows = QStringLiteral("「\" * / : < > ? \\ |」の各文字はWindowsでの使用が禁止されています。");
}  // namespace

TEST_F(RenamerBatch, NamesAreMadeUsable) {
    // The rows share one folder and run in order, so files of earlier rows can take names from
    // later ones; the last row uses a folder of its own, where no photo.jpg stands in the way.
    // With the extension kept, "a.png" for a.jpg becomes "a.png.jpg", while "holiday.jpg" for
    // photo.JPG gains nothing, as the extensions differ only in letter case.
    struct Case {
        QString file, rule;
        bool keep;
        QString expected;
        std::vector<QString> messages;
    } cases[] = {
        {"a.jpg", "[文字列:a.png]", true, "a.png.jpg", {kProtected}},
        {"a.jpg", "[文字列:a.png]", false, "a.png", {}},
        {"photo.JPG", "[文字列:holiday.jpg]", true, "holiday.jpg", {}},
        {"photo.jpg", "[文字列:photo]", true, "photo_2.jpg", {kNumbered}},
        {"b.jpg", "[文字列:a:b.jpg]", true, "a_b.jpg", {kColon}},
        {"c.jpg", "[文字列:a/b.jpg]", true, "a_b.jpg", {kSlash}},
        {"d.jpg", "[文字列:.hidden]", false, ".hidden", {QStringLiteral("ピリオドで始まる名前は使用できません")}},
        {"e.jpg", "[文字列:a*b|c?.jpg]", true, "a*b|c?.jpg", {kWindows}},
        {"f.jpg", "[文字列]", true, "", {QStringLiteral("適用した結果が空文字です"), QStringLiteral("名前が空文字です")}},
        {"up/PHOTO.JPG", "[ファイル名][を小文字にする]", true, "photo.jpg", {}},
    };
    for (const Case& c : cases) {
        const One one = apply(c.file, c.rule, c.keep);
        EXPECT_EQ(one.name, c.expected) << c.rule.toStdString();
        // Compares the whole list, so an extra message or another order fails too. An entry can
        // carry a message and still have a name, as the Windows characters show.
        EXPECT_EQ(one.messages, c.messages) << c.rule.toStdString();
    }
}

TEST_F(RenamerBatch, TheNameTestCountsBytes) {
    // 251 letters and the 4 bytes of ".jpg" make the 255 that still pass; the "n" added below
    // makes 256.
    const QString ascii255(251, QLatin1Char('n'));
    EXPECT_EQ(apply("g.jpg", "[文字列:" + ascii255 + ".jpg]").types, std::vector<int>{});
    const One ascii256 = apply("h.jpg", "[文字列:" + ascii255 + "n.jpg]");
    EXPECT_EQ(ascii256.types, std::vector<int>{3});
    EXPECT_EQ(ascii256.messages, std::vector<QString>{kTooLong});
    // 100 Japanese characters are 300 bytes.
    const One japanese = apply("i.jpg", QStringLiteral("[文字列:") + QString(96, QChar(0x732B)) + QStringLiteral(".jpg]"));
    // The 96 characters take 3 bytes each and ".jpg" takes 4, which gives 292 bytes. Counted as
    // characters the name would be only 100 long and would pass.
    EXPECT_EQ(japanese.messages, std::vector<QString>{kTooLong});
}

TEST_F(RenamerBatch, AnotherItemWithTheSameSpellingIsNeverTaken) {
    MakeFile("case/A.jpg");
    // Both files can exist only where the file system tells letter case apart; the numbers
    // expected below depend on that.
    MakeFile("case/a.jpg");
    const One upper = apply("case/A.jpg", "[ファイル名][を小文字にする]");
    EXPECT_EQ(upper.name, QStringLiteral("a_2.jpg"));
    EXPECT_EQ(upper.messages, std::vector<QString>{kNumbered});
    // Here the rule gives the item its own present name, which does not count as taken.
    EXPECT_EQ(apply("case/a.jpg", "[ファイル名][を小文字にする]").messages, std::vector<QString>{});
}

TEST_F(RenamerBatch, NamesHandedToEarlierEntriesAreTaken) {
    std::vector<FolderItem> items;
    for (int i = 0; i < 1000; ++i) items.push_back(MakeFile(QStringLiteral("many/f%1.jpg").arg(i)));
    Renamer batch(items);
    // With the extension kept, all 1000 entries ask for "a.jpg". The first gets it and the numbers
    // start at 2.
    batch.SetScript(QStringLiteral("[文字列:a]"));
    QSet<QString> names;
    for (int i = 0; i < batch.Count(); ++i) {
        RenamerEntry* e = batch.GetEntryAtIndex(i);
        names.insert(e->GetNewName());
        EXPECT_FALSE(e->HasStop()) << i;
    }
    // A set drops duplicates, so 1000 names in it mean that no two entries were given the same
    // one.
    EXPECT_EQ(names.size(), 1000);
    EXPECT_EQ(batch.GetEntryAtIndex(0)->GetNewName(), QStringLiteral("a.jpg"));
    EXPECT_EQ(batch.GetEntryAtIndex(1)->GetNewName(), QStringLiteral("a_2.jpg"));
    // The kept extension's note gives way to the number's.
    ASSERT_EQ(batch.GetEntryAtIndex(1)->CountError(), 1);
    EXPECT_EQ(batch.GetEntryAtIndex(1)->GetError(0)->Msg(), kNumbered);

    // Two entries that swap names both get a number: each name was held when the rule was applied.
    const FolderItem x = MakeFile("swap/x.jpg"), y = MakeFile("swap/y.jpg");
    Renamer swap({x, y});
    swap.ShouldSaveExtension = false;
    swap.SetScript(QStringLiteral("[ファイル名][の指定文字列:x][を置換える:t][を確定する][の指定文字列:y][を置換える:x][を確定する][の指定文字列:t][を置換える:y]"));
    EXPECT_EQ(swap.GetEntryAtIndex(0)->GetNewName(), QStringLiteral("y_2.jpg"));
    EXPECT_EQ(swap.GetEntryAtIndex(1)->GetNewName(), QStringLiteral("x_2.jpg"));
}

TEST_F(RenamerBatch, SequenceNumbersFollowTheBatchAndStartAgainPerApplication) {
    Renamer batch({MakeFile("seq/p.jpg"), MakeFile("seq/q.png"), MakeFile("seq/r.gif")});
    const QString rule = QStringLiteral("[連番:0001から]「.」[拡張子]");
    batch.SetScript(rule);
    // The third entry gets the third number, counted from the 0001 in the rule. The dot is written
    // out because the extension source gives "gif" without it.
    EXPECT_EQ(batch.GetEntryAtIndex(2)->GetNewName(), QStringLiteral("0003.gif"));
    batch.SetScript(QString());
    // An empty script leaves the names of the last application in place.
    EXPECT_EQ(batch.GetEntryAtIndex(0)->GetNewName(), QStringLiteral("0001.jpg"));
    batch.SetScript(rule);
    // Had the count gone on from the first application, this would be 0004.jpg.
    EXPECT_EQ(batch.GetEntryAtIndex(0)->GetNewName(), QStringLiteral("0001.jpg"));
    EXPECT_EQ(batch.GetEntryAtIndex(1)->GetNewName(), QStringLiteral("0002.png"));
    // An index outside 0 to 2 gives null, not an error, so callers have to test the pointer.
    EXPECT_EQ(batch.GetEntryAtIndex(-1), nullptr);
    EXPECT_EQ(batch.GetEntryAtIndex(3), nullptr);
}

TEST_F(RenamerBatch, TheHooksRunOncePerApplication) {
    Renamer batch({MakeFile("hooks/a.jpg"), MakeFile("hooks/b.jpg")});
    std::vector<int> updated;
    int finished = 0;
    QStringList compileErrors;
    // The hooks are set before SetScript because they are called from within it. They write to
    // this test's locals by reference.
    batch.OnUpdate = std::make_shared<FunctionTask>([&](FunctionTask&, const Variant& v) {
        updated.push_back(v.Int32Value());
        return Variant();
    });
    batch.OnFinish = std::make_shared<FunctionTask>([&](FunctionTask&, const Variant&) {
        ++finished;
        return Variant();
    });
    batch.OnCompileErr = std::make_shared<FunctionTask>([&](FunctionTask&, const Variant& v) {
        compileErrors << v.StringValue();
        return Variant();
    });
    batch.SetScript(QStringLiteral("[ファイル名][を大文字にする]"));
    batch.SetScript(QStringLiteral("[ファイル名][を大文字にする]"));
    // Two entries report their indexes once, although the script was set twice: setting the same
    // text again is not a new application. Otherwise this would read 0, 1, 0, 1 and the count
    // below 2.
    EXPECT_EQ(updated, (std::vector<int>{0, 1}));
    EXPECT_EQ(finished, 1);
    batch.SetScript(QStringLiteral("[ファイル名"));
    // A rule that does not compile still ends with OnFinish, so a caller that waits for it is not
    // left hanging.
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(compileErrors, QStringList{QStringLiteral("]がありません")});
    // The names of the earlier rule are gone: after a failed compile the entry has no new name and
    // one error saying so.
    EXPECT_EQ(batch.GetEntryAtIndex(0)->GetNewName(), QString());
    ASSERT_EQ(batch.GetEntryAtIndex(0)->CountError(), 1);
    EXPECT_EQ(batch.GetEntryAtIndex(0)->GetError(0)->Msg(), QStringLiteral("スクリプトがありません"));

    Renamer empty;
    int emptyFinished = 0;
    empty.OnFinish = std::make_shared<FunctionTask>([&](FunctionTask&, const Variant&) {
        ++emptyFinished;
        return Variant();
    });
    empty.SetScript(QStringLiteral("[ファイル名]"));
    // With no entries there is nothing to update, yet the finish is still reported and Execute
    // counts as a success.
    EXPECT_EQ(emptyFinished, 1);
    EXPECT_TRUE(empty.Execute());
}

TEST_F(RenamerBatch, SourcesReadTheRealFile) {
    // 24 November 2010, 12:00 UTC: the same calendar day in every time zone within ±11 hours.
    const int64_t modified = QDateTime(QDate(2010, 11, 24), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch() * 1'000'000;
    // The time is passed in nanoseconds, hence the factor of a million on the milliseconds. The
    // 1536 bytes are one and a half KB, which the rule shows rounded as 2KB.
    const FolderItem item = MakeFile("real/photo.jpg", QByteArray(1536, 'x'), modified);
    Renamer batch({item});
    batch.SetScript(QStringLiteral("[修正日:yyyy-mm-dd]「_」[ファイルサイズ]「_」[ファイル名][の左:5]"));
    // The cut to 5 characters applies to the file name alone, "photo" from "photo.jpg"; the date
    // and size before it stay whole, and the extension is put back at the end.
    EXPECT_EQ(batch.GetEntryAtIndex(0)->GetNewName(), QStringLiteral("2010-11-24_2KB_photo.jpg"));
    EXPECT_EQ(batch.GetEntryAtIndex(0)->CountError(), 1);  // the extension kept
    // A file gone before the rule runs gives no date and no size text to work with.
    Renamer gone({Item("real/missing.jpg")});
    gone.SetScript(QStringLiteral("[作成日]"));
    // Stops the test when there is no error, since the next line reads the first one.
    ASSERT_GE(gone.GetEntryAtIndex(0)->CountError(), 1);
    EXPECT_EQ(gone.GetEntryAtIndex(0)->GetError(0)->Msg(), QStringLiteral("適用した結果が空文字です"));
}
