/*
 * Drives MoveFilesToDirectoryWithUI and CopyFolderTo over two fake volumes and compares the
 * returned code, the message boxes, the log and the files left behind. Volumes2 lays out and reads
 * back files, ScopedFakeInputState sets the Option key, Answerer plays the user and records what
 * was asked, and FailingRenames breaks one chosen rename. The last two replace a shared hook while
 * they live and put the former one back when destroyed, so they must exist during the call under
 * test. Files are laid out before that call and read back after it.
 */
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>

#include "FileActionTestSupport.h"
#include "framework/FolderItem.h"
#include "framework/FolderItemSeam.h"
#include "framework/InputState.h"
#include "model/FileAction.h"
#include "support/FakeVolumes.h"

namespace {

// The explanations separate their sentences with a carriage return, not a line feed, so the
// expected texts are joined with the same character.
const QString kCR = QString(QChar(13));

// Two fake volumes ("boot" and "card") with helpers to lay out files by paths relative to the
// fake base ("boot/src/a.jpg").
class Volumes2 {
public:
    // Only builds the path and creates nothing, so it also serves for items that are meant to be
    // missing.
    FolderItem Item(const QString& relative) const { return FolderItem(m_volumes->Base().NativePath() + '/' + relative); }
    // Makes the folders above the file too, so File("boot/dst/b/old.txt") also yields the folder
    // b, and tests take .Parent() of the result to get it. Calling it again for the same path
    // replaces the contents, because WriteOnly truncates.
    FolderItem File(const QString& relative, const QByteArray& data) const {
        const FolderItem item = Item(relative);
        QDir().mkpath(item.Parent().NativePath());
        QFile f(item.NativePath());
        // EXPECT and not ASSERT: the fatal macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return item;
    }
    // mkpath also succeeds for a folder that is already there, so the order of File and Folder
    // calls in a setup does not matter.
    FolderItem Folder(const QString& relative) const {
        const FolderItem item = Item(relative);
        EXPECT_TRUE(QDir().mkpath(item.NativePath()));
        return item;
    }
    // The file's bytes; "<none>" when missing, "<folder>" for a folder.
    QByteArray Read(const QString& relative) const {
        // Existence and kind are settled before opening, so missing items and folders can be
        // compared by the same equality as file contents.
        const FolderItem item = Item(relative);
        if (!item.Exists()) return "<none>";
        if (item.Directory()) return "<folder>";
        QFile f(item.NativePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    // Names in the folder (hidden ones too), sorted.
    QStringList Names(const QString& relative) const {
        // Hidden is needed because the tests look for leftovers with ".tavra" in their names, and
        // dot files are otherwise left out. System adds entries such as broken links.
        return QDir(Item(relative).NativePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                          QDir::Name);
    }

private:
    mutable ScopedFakeVolumes m_volumes;
};

// Answers message boxes with a chosen caption and keeps the requests.
class Answerer {
public:
    // The responder holds a pointer to this object, so the object must stay at its address while
    // installed. The former responder is kept for the destructor.
    explicit Answerer(QString answer) : m_answer(std::move(answer)) {
        m_previous = ModMessage::SetResponder([this](const MessageRequest& r) {
            m_requests.push_back(r);
            // An empty answer presses the action button of whatever box comes up, which suits
            // tests that want to say yes without knowing the caption.
            return m_answer.isEmpty() ? r.action : m_answer;
        });
    }
    // Puts the former responder back before the members the lambda uses are destroyed.
    ~Answerer() { ModMessage::SetResponder(std::move(m_previous)); }
    const std::vector<MessageRequest>& Requests() const { return m_requests; }

private:
    QString m_answer;
    std::vector<MessageRequest> m_requests;
    ModMessage::Responder m_previous;
};

// A rename function that fails (EIO) for the first rename whose target the predicate picks.
class FailingRenames {
public:
    // The replacement reports an error by returning its number, and passes the rest on to the real
    // rename. It holds a pointer to this object, which therefore has to outlive the calls made
    // through it.
    explicit FailingRenames(std::function<bool(const QByteArray& to)> pick) {
        m_previous = FolderItemSeam::SetRename([this, pick](const QByteArray& from, const QByteArray& to, unsigned flags) {
            // Fails once only. A later rename to the same target goes through, so when moving the
            // new item to dst/a.jpg fails, the old one can still be put back under that very path.
            if (!m_failed && pick(to)) {
                m_failed = true;
                return EIO;
            }
            return FolderItemSeam::RealRename(from, to, flags);
        });
    }
    ~FailingRenames() { FolderItemSeam::SetRename(std::move(m_previous)); }

private:
    FolderItemSeam::RenameFn m_previous;
    bool m_failed = false;
};

// One drop with its key state, the user's answer and everything expected of it. Message,
// explanation and buttons are looked at only if message is not empty.
struct DialogCase {
    const char* title;
    std::function<void(const Volumes2&)> setup;
    QStringList items;
    QString destination;
    // True holds the Alt modifier down, which turns a move on one volume into a copy.
    bool option;
    QString answer;  // empty: the action button
    int32_t code;
    QString message;           // empty: no message box
    QString explanation;
    QStringList buttons;
    std::map<QString, QByteArray> after;  // path -> contents ("<none>", "<folder>")
};

TEST(MoveFilesToDirectoryTest, DialogsAndOutcomes) {
    // The caption that replaces comes first and the cancelling one second; the order is compared
    // too. Refusals offer only OK.
    const QStringList replaceButtons = {QStringLiteral("入れ替え"), QStringLiteral("キャンセル")};
    const QStringList ok = {QStringLiteral("OK")};
    const std::vector<DialogCase> cases = {
        {"plain move on one volume", [](const Volumes2& v) { v.File("boot/src/a.jpg", "new"); v.Folder("boot/dst"); },
         {"boot/src/a.jpg"}, "boot/dst", false, "", 0, "", "", {},
         {{"boot/dst/a.jpg", "new"}, {"boot/src/a.jpg", "<none>"}}},
        {"locked destination",
         [](const Volumes2& v) {
             v.File("boot/src/a.jpg", "new");
             FolderItem dst = v.Folder("boot/dst");
             // In a lambda this ASSERT leaves only the setup, with the failure recorded. The lock
             // is taken off again at the end of the loop body.
             ASSERT_TRUE(dst.SetLocked(true));
         },
         {"boot/src/a.jpg"}, "boot/dst", false, "", 1000, "移動を実行できません",
         "フォルダ dst はロックされているか、書き込むための十分なアクセス権がありません。", ok,
         {{"boot/src/a.jpg", "new"}, {"boot/dst/a.jpg", "<none>"}}},
        {"folder into a folder below it", [](const Volumes2& v) { v.File("boot/f/sub/x", "x"); },
         {"boot/f"}, "boot/f/sub", false, "", 1000, "移動を実行できません",
         "移動先のフォルダ sub は移動しようとしているフォルダ f の内部にあります。" + kCR + "自分自身の中に移動することはできません。", ok,
         {{"boot/f/sub/x", "x"}}},
        {"folder onto itself with Option", [](const Volumes2& v) { v.File("boot/f/x", "x"); },
         {"boot/f"}, "boot/f", true, "", 1000, "コピーを実行できません",
         "移動先のフォルダ f は移動しようとしているフォルダ f の内部にあります。" + kCR + "自分自身の中に移動することはできません。", ok,
         {{"boot/f/x", "x"}, {"boot/f/f", "<none>"}}},
        {"sibling whose name begins with the file's name",
         [](const Volumes2& v) { v.File("boot/x/ab", "ab"); v.Folder("boot/x/abc"); },
         {"boot/x/ab"}, "boot/x/abc", false, "", 0, "", "", {},
         {{"boot/x/abc/ab", "ab"}, {"boot/x/ab", "<none>"}}},
        {"one conflict, cancelled",
         [](const Volumes2& v) { v.File("boot/src/a.jpg", "new"); v.File("boot/dst/a.jpg", "old"); },
         {"boot/src/a.jpg"}, "boot/dst", false, "キャンセル", 1000, "移動先に同名の項目が存在します。入れ替えますか？",
         "フォルダ dst には a.jpg という名前の項目が既にあります。" + kCR + "入れ替えるともとあった項目は削除されます。",
         replaceButtons, {{"boot/src/a.jpg", "new"}, {"boot/dst/a.jpg", "old"}}},
        {"one conflict, replaced",
         [](const Volumes2& v) { v.File("boot/src/a.jpg", "new"); v.File("boot/dst/a.jpg", "old"); },
         {"boot/src/a.jpg"}, "boot/dst", false, "", 0, "移動先に同名の項目が存在します。入れ替えますか？",
         "フォルダ dst には a.jpg という名前の項目が既にあります。" + kCR + "入れ替えるともとあった項目は削除されます。",
         replaceButtons, {{"boot/src/a.jpg", "<none>"}, {"boot/dst/a.jpg", "new"}}},
        {"several conflicts from another volume, replaced",
         [](const Volumes2& v) {
             // Items from the other volume are copied, so the question uses the word for copying
             // and the sources stay. The folder b is replaced as a whole, not merged: old.txt is
             // gone afterwards.
             v.File("card/a.jpg", "newA");
             v.File("card/b/inner.txt", "newB");
             v.File("boot/dst/a.jpg", "oldA");
             v.File("boot/dst/b/old.txt", "oldB");
         },
         {"card/a.jpg", "card/b"}, "boot/dst", false, "", 0, "コピー先に同名の項目が存在します。入れ替えますか？",
         "フォルダ dst にはコピー使用としている項目と同名のものいくつか存在します。" + kCR + "入れ替えるともとあった項目は削除されます。",
         replaceButtons,
         {{"card/a.jpg", "newA"}, {"card/b/inner.txt", "newB"}, {"boot/dst/a.jpg", "newA"},
          {"boot/dst/b/inner.txt", "newB"}, {"boot/dst/b/old.txt", "<none>"}}},
        {"several conflicts, cancelled",
         [](const Volumes2& v) {
             // Two clashes give one question about several items, and cancelling it leaves both as
             // they were, with the code 1000 that refusals also give.
             v.File("boot/src/a", "newA");
             v.File("boot/src/b", "newB");
             v.File("boot/dst/a", "oldA");
             v.File("boot/dst/b", "oldB");
         },
         {"boot/src/a", "boot/src/b"}, "boot/dst", false, "キャンセル", 1000,
         "移動先に同名の項目が存在します。入れ替えますか？",
         "フォルダ dst には移動使用としている項目と同名のものいくつか存在します。" + kCR + "入れ替えるともとあった項目は削除されます。",
         replaceButtons, {{"boot/src/a", "newA"}, {"boot/dst/a", "oldA"}, {"boot/dst/b", "oldB"}}},
        {"file over folder after an earlier conflict",
         [](const Volumes2& v) {
             // The item "a" alone could be replaced after asking, but b.jpg would put a file over
             // a folder. The one box shown is the refusal and "a" is untouched, so the whole drop
             // has to be checked before asking or transferring.
             v.File("boot/src/a", "newA");
             v.File("boot/src/b.jpg", "newB");
             v.File("boot/dst/a", "oldA");
             v.File("boot/dst/b.jpg/keep", "k");
         },
         {"boot/src/a", "boot/src/b.jpg"}, "boot/dst", false, "", 1000, "移動を実行できません",
         "dst にはファイル b.jpg と同名のフォルダが既にあります。フォルダをファイルで置き換えることはできません。", ok,
         {{"boot/src/a", "newA"}, {"boot/dst/a", "oldA"}, {"boot/dst/b.jpg/keep", "k"}}},
        {"mixed volumes name both verbs",
         [](const Volumes2& v) {
             // "a" stays on its volume and is moved, "b" comes from the card and is copied. Only
             // "b" clashes, so the question names that single item although its heading speaks of
             // both actions.
             v.File("boot/src/a", "newA");
             v.File("card/b", "newB");
             v.File("boot/dst/b", "oldB");
         },
         {"boot/src/a", "card/b"}, "boot/dst", false, "", 0, "移動およびコピー先に同名の項目が存在します。入れ替えますか？",
         "フォルダ dst には b という名前の項目が既にあります。" + kCR + "入れ替えるともとあった項目は削除されます。",
         replaceButtons, {{"boot/src/a", "<none>"}, {"card/b", "newB"}, {"boot/dst/a", "newA"}, {"boot/dst/b", "newB"}}},
        {"Option copies on one volume",
         [](const Volumes2& v) { v.File("boot/src/a", "newA"); v.File("boot/dst/a", "oldA"); },
         {"boot/src/a"}, "boot/dst", true, "", 0, "コピー先に同名の項目が存在します。入れ替えますか？",
         "フォルダ dst には a という名前の項目が既にあります。" + kCR + "入れ替えるともとあった項目は削除されます。",
         replaceButtons, {{"boot/src/a", "newA"}, {"boot/dst/a", "newA"}}},
        {"an item already in the destination is no conflict",
         [](const Volumes2& v) { v.File("boot/dst/a", "A"); },
         {"boot/dst/a"}, "boot/dst", false, "", 0, "", "", {}, {{"boot/dst/a", "A"}}},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.title);
        Volumes2 v;
        ScopedFakeInputState keys;
        // Set for both values, so the outcome depends on the row alone.
        keys.SetModifiers(c.option ? Qt::AltModifier : Qt::NoModifier);
        c.setup(v);
        std::vector<FolderItem> items;
        for (const QString& path : c.items) items.push_back(v.Item(path));
        // A new Answerer for each row starts with an empty list, so the counts below belong to
        // this call only.
        Answerer answers(c.answer);
        EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI(items, v.Item(c.destination)), c.code);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(answers.Requests().empty());
        } else {
            // Just one box per drop, however many items clash.
            ASSERT_EQ(answers.Requests().size(), 1u);
            const MessageRequest& r = answers.Requests().front();
            EXPECT_EQ(r.message, c.message);
            EXPECT_EQ(r.explanation, c.explanation);
            EXPECT_EQ(r.buttons, c.buttons);
            EXPECT_EQ(r.icon, 2);
        }
        // Also covers the sources: gone after a move, still there after a copy or a refusal.
        for (const auto& [path, data] : c.after) EXPECT_EQ(v.Read(path), data) << path.toStdString();
        // No staging folder is left behind.
        EXPECT_TRUE(v.Names(c.destination).filter(QStringLiteral(".tavra")).isEmpty()) << v.Names(c.destination).join(',').toStdString();
        // Undoes the lock of the "locked destination" row; the other rows have none to undo.
        FolderItem(v.Item(c.destination)).SetLocked(false);
    }
}

TEST(MoveFilesToDirectoryTest, BadInputShowsNothing) {
    Volumes2 v;
    Answerer answers{QString()};
    const FolderItem file = v.File("boot/src/a", "A");
    const FolderItem dst = v.Folder("boot/dst");
    // An empty list, a null, missing or non-folder destination, and a missing or null item share
    // one code and open no box.
    EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({}, dst), FileAction::kBadInput);
    EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({file}, FolderItem()), FileAction::kBadInput);
    EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({file}, v.Item("boot/missing")), FileAction::kBadInput);
    EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({file}, file), FileAction::kBadInput);
    // One item that is gone refuses the whole drop: the good file beside it is not moved either,
    // as the last check shows.
    EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({file, v.Item("boot/src/gone")}, dst), FileAction::kBadInput);
    EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({file, FolderItem()}, dst), FileAction::kBadInput);
    EXPECT_TRUE(answers.Requests().empty());
    EXPECT_EQ(v.Read("boot/src/a"), "A");
}

TEST(MoveFilesToDirectoryTest, OptionDuplicatesBesideItself) {
    Volumes2 v;
    Answerer answers{QString()};
    ScopedFakeInputState keys;
    keys.SetModifiers(Qt::AltModifier);
    const FolderItem dst = v.Folder("boot/dst");
    const FolderItem photo = v.File("boot/dst/a.jpg", "A");
    const FolderItem dotted = v.File("boot/dst/.profile", "P");
    const FolderItem plain = v.File("boot/dst/notes", "N");
    const FolderItem folder = v.File("boot/dst/f/inner", "I").Parent();
    // The item's own folder as destination means a duplicate under Option. The suffix goes before
    // the extension, so a.jpg becomes aのコピー.jpg.
    EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({photo, dotted, plain, folder}, dst), 0);
    // The second duplicate finds the first name taken and gets a number, aのコピー_2.jpg.
    EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({photo}, dst), 0);
    EXPECT_TRUE(answers.Requests().empty());
    EXPECT_EQ(v.Read("boot/dst/aのコピー.jpg"), "A");
    EXPECT_EQ(v.Read("boot/dst/aのコピー_2.jpg"), "A");
    // A leading dot does not start an extension, so the suffix goes to the end of the name.
    EXPECT_EQ(v.Read("boot/dst/.profileのコピー"), "P");
    EXPECT_EQ(v.Read("boot/dst/notesのコピー"), "N");
    EXPECT_EQ(v.Read("boot/dst/fのコピー/inner"), "I");
    EXPECT_EQ(v.Read("boot/dst/a.jpg"), "A");
    // Without Option the item stays as it is.
    keys.SetModifiers(Qt::NoModifier);
    EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({photo}, dst), 0);
    // Nine names: four originals, a copy of each, and the second copy of a.jpg. The call without
    // Option added nothing.
    EXPECT_EQ(v.Names("boot/dst").size(), 9);
}

// A transfer that fails at any step keeps the old item, and the new one where it was.
TEST(MoveFilesToDirectoryTest, FailedReplacementKeepsTheOldItem) {
    struct Case {
        const char* title;
        const char* source;
        bool option;
        std::function<bool(const QByteArray&)> failing;
    };
    // Builds a predicate on the target path. Only the pointer is captured, which is enough for
    // literals. "/dst/a.jpg" does not match the staging path, where further folders stand between
    // dst and a.jpg.
    auto under = [](const char* part) { return [part](const QByteArray& to) { return to.contains(part); }; };
    // The rows follow a replacement step by step: the new item into the staging folder, the old
    // one aside, the new one into place. The copy rows expect EIO as well, so a copy too has to
    // reach its target through a rename.
    const std::vector<Case> cases = {
        {"move into the staging folder", "boot/src/a.jpg", false, under("/new/a.jpg")},
        {"copy into the staging folder", "card/a.jpg", false, under("/new/a.jpg")},
        {"Option copy into the staging folder", "boot/src/a.jpg", true, under("/new/a.jpg")},
        {"old item aside", "boot/src/a.jpg", false, under("/old")},
        {"move into place", "boot/src/a.jpg", false, under("/dst/a.jpg")},
        {"copy into place", "card/a.jpg", false, under("/dst/a.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Volumes2 v;
        LogLines log;
        ScopedFakeInputState keys;
        keys.SetModifiers(c.option ? Qt::AltModifier : Qt::NoModifier);
        const FolderItem item = v.File(c.source, "new");
        const FolderItem dst = v.File("boot/dst/a.jpg", "old").Parent();
        Answerer answers{QString()};
        {
            // Kept in an inner block so that the real rename is back before the results are
            // checked.
            FailingRenames failing(c.failing);
            EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({item}, dst), EIO);
        }
        EXPECT_EQ(answers.Requests().size(), 1u);  // only the replace question
        EXPECT_EQ(v.Read("boot/dst/a.jpg"), "old");
        EXPECT_EQ(v.Read(c.source), "new");
        // Exactly one name, so neither the staging folder nor a numbered remainder stays in the
        // destination.
        EXPECT_EQ(v.Names("boot/dst"), QStringList{QStringLiteral("a.jpg")});
        // 5 is the number of EIO, the error FailingRenames returns.
        EXPECT_TRUE(log.Has(QStringLiteral("できませんでした -- errcode=5,Path=") + item.NativePath())) << log.Lines().join('\n').toStdString();
    }
}

TEST(MoveFilesToDirectoryTest, OldItemThatCannotBeDeletedIsKeptAndStops) {
    Volumes2 v;
    LogLines log;
    Answerer answers{QString()};
    // Both items clash with one in the destination; "a" is a folder whose old version holds a
    // locked file, so trouble comes after the new "a" is already in place.
    const FolderItem first = v.File("boot/src/a/new.txt", "newA").Parent();
    const FolderItem second = v.File("boot/src/b", "newB");
    v.File("boot/dst/a/free.txt", "f");
    FolderItem locked = v.File("boot/dst/a/locked.txt", "L");
    ASSERT_TRUE(locked.SetLocked(true));
    v.File("boot/dst/b", "oldB");
    EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({first, second}, v.Item("boot/dst")), FileAction::kLocked);
    // The first box is the question about replacing, answered with its action button; the second
    // reports that the work stopped.
    ASSERT_EQ(answers.Requests().size(), 2u);
    EXPECT_EQ(answers.Requests()[1].message, QStringLiteral("移動を実行できません"));
    EXPECT_EQ(answers.Requests()[1].explanation,
              QStringLiteral("フォルダ dst 内の古い項目を削除することができません。処理は中断されました。"));
    // The new item is in place, what is left of the old one is in sight, the rest was not touched.
    EXPECT_EQ(v.Read("boot/dst/a/new.txt"), "newA");
    // The new folder already has the name "a", so the remainder of the old one gets the next free
    // name. free.txt was deleted before the stop was reported.
    EXPECT_EQ(v.Read("boot/dst/a_2/locked.txt"), "L");
    EXPECT_EQ(v.Read("boot/dst/a_2/free.txt"), "<none>");
    EXPECT_EQ(v.Read("boot/dst/b"), "oldB");
    EXPECT_EQ(v.Read("boot/src/b"), "newB");
    EXPECT_TRUE(v.Names("boot/dst").filter(QStringLiteral(".tavra")).isEmpty());
    EXPECT_TRUE(log.Has(QStringLiteral("エラーコード：6")));
    // Goes by the new path, since the locked file now lies below a_2.
    FolderItem(v.Item("boot/dst/a_2/locked.txt")).SetLocked(false);
}

TEST(MoveFilesToDirectoryTest, SameNamedItemsOfOneDropNeverReplaceEachOther) {
    Volumes2 v;
    LogLines log;
    Answerer answers{QString()};
    const FolderItem first = v.File("boot/one/a", "first");
    const FolderItem second = v.File("card/a", "second");
    const FolderItem dst = v.Folder("boot/dst");
    // The destination is empty at the start, so there is nothing to ask about. The first "a" then
    // takes the name, and the second meets it and fails with EEXIST instead of replacing it.
    EXPECT_EQ(FileAction::MoveFilesToDirectoryWithUI({first, second}, dst), EEXIST);
    EXPECT_TRUE(answers.Requests().empty());
    EXPECT_EQ(v.Read("boot/dst/a"), "first");
    EXPECT_EQ(v.Read("card/a"), "second");
    // The log speaks of copying because the second item comes from the other volume.
    EXPECT_TRUE(log.Has(QStringLiteral("コピーできませんでした -- errcode=%1").arg(EEXIST)));
    EXPECT_TRUE(v.Names("boot/dst").filter(QStringLiteral(".tavra")).isEmpty());
}

TEST(CopyFolderToTest, CopiesTreesLinksAndMerges) {
    Volumes2 v;
    LogLines log;
    // Two steps up from deep.txt is t itself, the folder to be copied.
    const FolderItem tree = v.File("boot/t/sub/deep.txt", "D").Parent().Parent();
    v.File("boot/t/top.txt", "T");
    ASSERT_EQ(::symlink("sub/deep.txt", v.Item("boot/t/link").NativePathBytes().constData()), 0);
    // Points from sub back up to t, so a copy that followed links would go round without end.
    ASSERT_EQ(::symlink("..", v.Item("boot/t/sub/up").NativePathBytes().constData()), 0);
    // The destination already has a folder t of its own, so the copy has to merge into it, and
    // mine.txt shows whether it survives.
    const FolderItem dst = v.File("boot/dst/t/mine.txt", "M").Parent().Parent();
    EXPECT_EQ(FileAction::CopyFolderTo(tree, dst), 0);
    EXPECT_EQ(v.Read("boot/dst/t/sub/deep.txt"), "D");
    EXPECT_EQ(v.Read("boot/dst/t/top.txt"), "T");
    EXPECT_EQ(v.Read("boot/dst/t/mine.txt"), "M");
    EXPECT_TRUE(v.Item("boot/dst/t/link").IsAlias());
    EXPECT_TRUE(v.Item("boot/dst/t/sub/up").IsAlias());  // a link to a folder above is not followed
    EXPECT_EQ(v.Read("boot/t/top.txt"), "T");
    // A file copied again meets its copy: reported, the copy kept.
    v.File("boot/t/top.txt", "T2");
    // Folders merge but files do not replace each other: the source now holds T2, the copy keeps
    // T.
    EXPECT_EQ(FileAction::CopyFolderTo(v.Item("boot/t/top.txt"), v.Item("boot/dst/t")), EEXIST);
    EXPECT_EQ(v.Read("boot/dst/t/top.txt"), "T");
    EXPECT_TRUE(log.Has(QStringLiteral("CopyFolderTo:コピーできませんでした -- errcode=%1").arg(EEXIST)));
}

TEST(CopyFolderToTest, BadInput) {
    Volumes2 v;
    const FolderItem tree = v.File("boot/t/sub/x", "x").Parent().Parent();
    const FolderItem file = v.File("boot/f", "f");
    // The link leads to t, so boot/alias/sub is really t/sub. Comparing the path texts would not
    // notice that the destination lies inside the source.
    ASSERT_EQ(::symlink(tree.NativePathBytes().constData(), v.Item("boot/alias").NativePathBytes().constData()), 0);
    EXPECT_EQ(FileAction::CopyFolderTo(FolderItem(), tree), FileAction::kBadInput);
    EXPECT_EQ(FileAction::CopyFolderTo(v.Item("boot/none"), tree), FileAction::kBadInput);
    EXPECT_EQ(FileAction::CopyFolderTo(file, FolderItem()), FileAction::kBadInput);
    // A file is no destination, not even for itself.
    EXPECT_EQ(FileAction::CopyFolderTo(file, file), FileAction::kBadInput);
    // Into itself, directly or through a link: refused instead of copying without end.
    EXPECT_EQ(FileAction::CopyFolderTo(tree, tree), FileAction::kBadInput);
    EXPECT_EQ(FileAction::CopyFolderTo(tree, v.Item("boot/t/sub")), FileAction::kBadInput);
    EXPECT_EQ(FileAction::CopyFolderTo(tree, v.Item("boot/alias/sub")), FileAction::kBadInput);
    // The refusal has to come before anything is created, so no t may appear at either place.
    EXPECT_EQ(v.Item("boot/t/sub/t").Exists(), false);
    EXPECT_EQ(v.Item("boot/t/t").Exists(), false);
}

}  // namespace
