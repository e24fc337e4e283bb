// The three windows offscreen: the file list's summary, icons and row messages, the check box,
// saving, editing, the library window, cancelling; the editor's checks and insertions.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "framework/Hook.h"
#include "renamer/Renamer.h"
#include "renamer/RenamerMng.h"
#include "renamer/RenamerUI_Editor.h"
#include "renamer/RenamerUI_FileListWindow.h"
#include "renamer/RenamerUI_ScriptLibWindow.h"
#include "settings/PrefsTestSupport.h"
#include "support/Sandbox.h"
#include "tasks/FunctionTask.h"
#include "support/ScopedReset.h"

namespace {
// Runs `act` on the next modal window of kind W once it shows (the code under test waits in exec()).
template <class W>
void OnModal(std::function<void(W*)> act) {
    // Call this before the statement that opens the window, because that statement blocks until
    // the window closes. The timer lives on the heap since it must outlast this function; the
    // nested event loop of exec() keeps it firing. If no such window appears, act never runs,
    // which is why several tests check a `ran` flag afterwards.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // The cast gives null for a modal window of another kind, so a timer waiting for an editor
        // ignores the file list window beneath it and tries again 5 ms later.
        if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget())) {
            // Stopped before act runs: act may open a further modal window, whose event loop would
            // otherwise fire this timer again and start act twice. deleteLater is used because
            // this code runs inside the timer's own signal.
            timer->stop();
            timer->deleteLater();
            act(window);
        }
    });
    timer->start();
}

void saveScreen(QWidget* window, const QString& name) {
    // The macro must be a string literal. When it is empty no pictures are written, and the tests
    // check the same things either way.
    const QString folder = QStringLiteral(TAVRA_SCREENS_DIR);
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    window->grab().save(folder + QLatin1Char('/') + name);
}

// Fixture for the windows: a loaded rule library plus real files in a sandbox of their own, so a
// test can look at the disk to see whether a rename took place.
class RenamerUITest : public PrefsTest::SandboxTest {
protected:
    void SetUp() override {
        // The base goes first, so that its settings environment is in place when the library is
        // loaded.
        PrefsTest::SandboxTest::SetUp();
        RenamerMng::InitRenamerMng();
    }
    RenamerPtr batchOf(const QStringList& names) {
        std::vector<FolderItem> items;
        // Each file holds its own name as content and exists on disk before the batch is built
        // from it.
        for (const QString& n : names) items.push_back(files.MakeFile(n, n.toUtf8()));
        return std::make_shared<Renamer>(items);
    }
    // Text as the table's model gives it, not as painted; column 1 is the present name and column
    // 2 the new one.
    static QString cell(RenamerUI_FileListWindow* w, int row, int column) {
        return w->LBFiles()->model()->index(row, column).data().toString();
    }
    static void selectRow(RenamerUI_FileListWindow* w, int row) {
        // A negative row stands for no selection, which brings the summary back in place of a
        // row's message.
        if (row < 0)
            w->LBFiles()->clearSelection();
        else
            w->LBFiles()->selectRow(row);
    }
    Sandbox files;
    ScopedReset<&RenamerMng::ReleaseRenamerMng> freshLibrary;
};
}  // namespace

TEST_F(RenamerUITest, TheFileListShowsTheFirstRuleSummaryIconsAndRowMessages) {
    const RenamerPtr batch = batchOf({"one.JPG", "two.JPG", "three.txt"});
    bool ran = false;
    // Capturing by reference works because the lambda runs inside OpenFileListWindow() below,
    // while these locals still exist.
    OnModal<RenamerUI_FileListWindow>([&](RenamerUI_FileListWindow* w) {
        ran = true;
        const DictionaryPtr library = RenamerMng::ScriptLibrary();
        EXPECT_EQ(w->PopScripts()->itemText(0), library->Key(0).StringValue());
        EXPECT_EQ(w->STScript()->text(), library->ValueAt(0).StringValue());
        EXPECT_TRUE(library->HasKey(Variant(QStringLiteral("カスタム..."))));
        // The last row is a command, not a rule: its item data is "editlist", and choosing it
        // opens the library window.
        EXPECT_EQ(w->PopScripts()->itemData(w->PopScripts()->count() - 1).toString(), QStringLiteral("editlist"));
        ASSERT_EQ(w->LBFiles()->model()->rowCount(), 3);
        EXPECT_EQ(cell(w, 0, 1), QStringLiteral("one.JPG"));
        EXPECT_EQ(cell(w, 0, 2), QStringLiteral("one.jpg"));
        EXPECT_EQ(w->STErr()->text(), QStringLiteral("エラーはありません"));
        EXPECT_FALSE(w->CanErr()->pixmap().isNull());

        // Errors of every kind, as the rule and the name test would report them.
        auto report = [&](int row, int type, const char* message) {
            batch->GetEntryAtIndex(row)->ReportError(std::make_shared<RenamerError>(type, 0, QString::fromUtf8(message)));
        };
        // Row 0 gets three reports and row 1 one, yet the summary says 2, as it counts items and
        // not reports.
        report(0, 1, "first note");
        report(0, 3, "first stop");
        report(0, 3, "second stop");
        report(1, 2, "a warning");
        w->UpdateList();
        EXPECT_EQ(w->STErr()->text(), QStringLiteral("2項目でエラーが検出されました。×アイコンの項目にはスクリプトの適用ができません。"));
        // The window takes the highest type among all rows: of 1, 3, 3 and 2 that is 3.
        EXPECT_EQ(w->CurrentErrType(), 3);
        EXPECT_FALSE(w->LBFiles()->model()->index(0, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
        saveScreen(w, QStringLiteral("renamer-filelist-errors.png"));
        selectRow(w, 0);
        // A selected row shows the first message of its highest type: "first stop" wins over the
        // earlier "first note" of type 1 and over the later "second stop" of the same type.
        EXPECT_EQ(w->STErr()->text(), QStringLiteral("first stop"));
        selectRow(w, 1);
        EXPECT_EQ(w->STErr()->text(), QStringLiteral("a warning"));
        EXPECT_EQ(w->CurrentErrType(), 2);
        selectRow(w, 2);
        EXPECT_EQ(w->STErr()->text(), QStringLiteral("この項目にエラーはありません。"));
        selectRow(w, -1);
        EXPECT_EQ(w->STErr()->text(), QStringLiteral("2項目でエラーが検出されました。×アイコンの項目にはスクリプトの適用ができません。"));

        // Notices alone count, yet the summary says there are no errors.
        batch->SetScript(QString());
        // No row is selected at this point, so the label shows the summary for the whole batch.
        batch->SetScript(QStringLiteral("[ファイル名][の左:0][を確定する]"));
        EXPECT_EQ(w->STErr()->text(), QStringLiteral("エラーはありません"));
        // The new rule must drop the earlier reports. If the stops on row 0 were still there, the
        // summary below would be the sentence for type 3 and not the milder one for type 2.
        batch->SetScript(QStringLiteral("[ファイル名][を大文字にする]"));
        batch->GetEntryAtIndex(0)->ReportError(std::make_shared<RenamerError>(1, 0, QStringLiteral("n")));
        batch->GetEntryAtIndex(2)->ReportError(std::make_shared<RenamerError>(2, 0, QStringLiteral("w")));
        w->UpdateList();
        EXPECT_EQ(w->STErr()->text(), QStringLiteral("2項目でエラーが検出されました。そのまま実行して問題がないか、リストを確認してください。"));
        w->PushButton4()->click();
    });
    batch->OpenFileListWindow();
    // Without this check a window that never opened would let the test pass with none of the
    // lambda's expectations run.
    EXPECT_TRUE(ran);
    EXPECT_TRUE(files.Item("one.JPG").Exists());
    EXPECT_FALSE(files.Item("one.jpg").Exists());
    EXPECT_FALSE(batch->FileListWindow());
}

TEST_F(RenamerUITest, TheCheckBoxReevaluatesAndRunRenames) {
    const RenamerPtr batch = batchOf({"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"});
    RenamerMng::ScriptLibrary()->Clear();
    // Set before the window opens, so this rule is the first row and is applied at once.
    RenamerMng::ScriptLibrary()->SetValue(Variant("png"), Variant("[ファイル名][の指定文字列:jpg][を置換える:png]"));
    OnModal<RenamerUI_FileListWindow>([&](RenamerUI_FileListWindow* w) {
        // With the box checked the old extension is kept: the rule turns "a.jpg" into "a.png" and
        // ".jpg" is added after it. Unchecked, the result stays "a.png" and the notice goes away.
        EXPECT_EQ(cell(w, 0, 2), QStringLiteral("a.png.jpg"));
        EXPECT_EQ(w->CurrentErrType(), 1);
        w->CBShouldSaveExtension()->click();
        EXPECT_EQ(cell(w, 0, 2), QStringLiteral("a.png"));
        EXPECT_EQ(w->CurrentErrType(), 0);
        // Rows with a note, a warning and a stop beside plain ones, for the picture.
        batch->GetEntryAtIndex(1)->ReportError(std::make_shared<RenamerError>(1, 0, QStringLiteral("補足")));
        batch->GetEntryAtIndex(2)->ReportError(std::make_shared<RenamerError>(2, 0, QStringLiteral("警告")));
        batch->GetEntryAtIndex(3)->ReportError(std::make_shared<RenamerError>(3, 0, QStringLiteral("名前が空文字です")));
        w->UpdateList();
        saveScreen(w, QStringLiteral("renamer-filelist.png"));
        // Two clicks evaluate the rule again and leave the box as it was, unchecked, which the
        // names expected at the end depend on.
        w->CBShouldSaveExtension()->click();
        w->CBShouldSaveExtension()->click();
        // A row chosen, by the user or from code, applies its rule once.
        int updates = 0;
        // The task is called once for each entry in an evaluation. With six files, one choice must
        // give 6 calls and the second 12; a rule applied twice per choice would already give 12
        // after the first.
        batch->OnUpdate = std::make_shared<FunctionTask>([&](FunctionTask&, const Variant&) {
            ++updates;
            return Variant();
        });
        w->PopScripts()->setCurrentIndex(1);  // "カスタム..."
        EXPECT_EQ(updates, batch->Count());
        // The library held only "png", so the custom row was added by the window, with the rule
        // that leaves the name as it is.
        EXPECT_EQ(batch->Script(), QStringLiteral("[ファイル名]"));
        w->PopScripts()->setCurrentIndex(0);
        EXPECT_EQ(updates, 2 * batch->Count());
        // Taken off because it holds a reference to `updates`, which ends with this lambda, while
        // the batch lives on.
        batch->OnUpdate.reset();
        // Runs the renaming; the disk is checked once the window has closed.
        w->PushButton3()->click();
    });
    batch->OpenFileListWindow();
    EXPECT_TRUE(files.Item("a.png").Exists());
    EXPECT_TRUE(files.Item("f.png").Exists());
    EXPECT_FALSE(files.Item("a.jpg").Exists());
}

TEST_F(RenamerUITest, SavingARuleUnderAName) {
    const RenamerPtr batch = batchOf({"a.jpg"});
    // One answer for each click on the save button; the null string stands for a cancelled
    // question.
    std::vector<QString> answers = {QString(), QStringLiteral("mine"), QStringLiteral("MINE")};
    size_t asked = 0;
    QString proposed;
    // Answers the name question in place of a dialog. It is declared after the locals it refers
    // to, so it is removed before they go. Once the answers run out, further questions count as
    // cancelled.
    ScopedHook<&ModMessage::SetInputResponder> scoped([&](const InputRequest& request) {
        proposed = request.defaultAnswer;
        return asked < answers.size() ? answers[asked++] : QString();
    });
    OnModal<RenamerUI_FileListWindow>([&](RenamerUI_FileListWindow* w) {
        const DictionaryPtr library = RenamerMng::ScriptLibrary();
        const int32_t before = library->Count();
        w->PBSave()->click();  // cancelled
        EXPECT_EQ(library->Count(), before);
        // Even the cancelled question carries a proposal, the name of the current row with "のコピー"
        // added.
        EXPECT_EQ(proposed, w->PopScripts()->itemText(0) + QStringLiteral("のコピー"));
        w->PBSave()->click();
        EXPECT_EQ(library->Count(), before + 1);
        EXPECT_EQ(library->Value(Variant("mine")).StringValue(), library->ValueAt(0).StringValue());
        // Changes the rule in force without touching the pop-up. The check on "mine" below then
        // shows that saving takes the batch's rule, not the one of the row displayed.
        batch->SetScript(QStringLiteral("[ファイル名][を大文字にする]"));
        w->PBSave()->click();  // the same name in other letter case replaces the rule
        EXPECT_EQ(library->Count(), before + 1);
        EXPECT_EQ(library->Value(Variant("mine")).StringValue(), QStringLiteral("[ファイル名][を大文字にする]"));
        // The rebuilt pop-up applies its first row again.
        EXPECT_EQ(batch->Script(), library->ValueAt(0).StringValue());
        w->close();
    });
    batch->OpenFileListWindow();
    EXPECT_EQ(asked, 3u);
    EXPECT_TRUE(files.Item("a.jpg").Exists());
}

TEST_F(RenamerUITest, EditingTheRuleKeepsItUnderCustom) {
    const RenamerPtr batch = batchOf({"photo12.jpg"});
    OnModal<RenamerUI_FileListWindow>([&](RenamerUI_FileListWindow* w) {
        const DictionaryPtr library = RenamerMng::ScriptLibrary();
        const QString first = w->STScript()->text();
        // Unchanged: OK with the same text.
        OnModal<RenamerUI_Editor>([&](RenamerUI_Editor* e) { e->PushButton1_Action(); });
        // The click returns only after the editor has closed, so the reaction to the editor has to
        // be registered before it.
        w->PushButton1()->click();
        EXPECT_EQ(w->STScript()->text(), first);
        EXPECT_EQ(w->PopScripts()->currentIndex(), 0);
        // Changed: the rule goes under "カスタム...", which becomes the row in force.
        OnModal<RenamerUI_Editor>([&](RenamerUI_Editor* e) {
            e->EFScript()->setPlainText(QStringLiteral("[ファイル名][の数字部分][を削除]"));
            e->PushButton1_Action();
        });
        w->PushButton1()->click();
        EXPECT_EQ(w->STScript()->text(), QStringLiteral("[ファイル名][の数字部分][を削除]"));
        EXPECT_EQ(w->PopScripts()->currentText(), QStringLiteral("カスタム..."));
        EXPECT_EQ(library->Value(Variant(QStringLiteral("カスタム..."))).StringValue(), QStringLiteral("[ファイル名][の数字部分][を削除]"));
        // The digits 12 are removed from "photo12" and the extension is kept, as the check box is
        // on.
        EXPECT_EQ(cell(w, 0, 2), QStringLiteral("photo.jpg"));

        // The library window deletes "カスタム..."; it comes back with the name rule.
        OnModal<RenamerUI_ScriptLibWindow>([&](RenamerUI_ScriptLibWindow* lib) {
            // Deleting needs a selected row, and the window opens without one.
            EXPECT_FALSE(lib->PBDel()->isEnabled());
            const auto found = lib->LBScripts()->findItems(QStringLiteral("カスタム..."), Qt::MatchExactly);
            // ASSERT, because first() must not be called on an empty list.
            ASSERT_EQ(found.size(), 1);
            lib->LBScripts()->setCurrentItem(found.first());
            EXPECT_TRUE(lib->PBDel()->isEnabled());
            saveScreen(lib, QStringLiteral("renamer-library.png"));
            lib->PBDel()->click();
            EXPECT_FALSE(library->HasKey(Variant(QStringLiteral("カスタム..."))));
            lib->PushButton1()->click();
        });
        // Choosing the last row opens the library window and blocks until it is closed. Afterwards
        // the pop-up stands on row 0 again, so the command row never stays selected.
        w->PopScripts()->setCurrentIndex(w->PopScripts()->count() - 1);
        // The entry is back with the plain name rule; the edited rule was deleted along with it.
        EXPECT_EQ(library->Value(Variant(QStringLiteral("カスタム..."))).StringValue(), QStringLiteral("[ファイル名]"));
        EXPECT_EQ(w->PopScripts()->currentIndex(), 0);
        EXPECT_EQ(batch->Script(), library->ValueAt(0).StringValue());

        // The editor closed by its close box: the preview stays, the next opening is a new window.
        QPointer<RenamerUI_Editor> closed;
        OnModal<RenamerUI_Editor>([&](RenamerUI_Editor* e) {
            // A QPointer turns null when the editor is destroyed. A plain pointer could by chance
            // equal the address of the next editor and spoil the comparison below.
            closed = e;
            e->EFScript()->setPlainText(QStringLiteral("「x」"));
            e->PushButton2_Action();
            // Unlike the cancel action, closing does not undo a preview, so the batch keeps 「x」.
            e->close();
        });
        w->PushButton1()->click();
        EXPECT_EQ(batch->Script(), QStringLiteral("「x」"));
        OnModal<RenamerUI_Editor>([&](RenamerUI_Editor* e) {
            EXPECT_NE(e, closed.data());
            EXPECT_EQ(e->EFScript()->toPlainText(), QStringLiteral("「x」"));
            // Cancel returns to the rule in force when this editor opened, which is 「x」 itself.
            e->PushButton3_Action();
        });
        w->PushButton1()->click();
        w->close();  // the close box renames nothing
    });
    batch->OpenFileListWindow();
    EXPECT_TRUE(files.Item("photo12.jpg").Exists());
}

TEST_F(RenamerUITest, TheEditorChecksInsertsAndCancelsPreviews) {
    const RenamerPtr batch = batchOf({"a.jpg"});
    batch->SetScript(QStringLiteral("[ファイル名]"));
    OnModal<RenamerUI_Editor>([&](RenamerUI_Editor* e) {
        EXPECT_EQ(e->STErrMsg()->text(), QStringLiteral("構文は適切です。「プレビュー」ボタンで適用結果をプレビューできます。"));
        EXPECT_EQ(e->ShownIconType(), 0);
        // Icon -1 means none, 2 a warning and 3 a stop. The number after "at:" counts characters
        // from 0: "[ファイル名]" fills 0 to 6, so the stray blank is at 7; the text without its closing
        // bracket has 6 characters, so the error sits at its end, 6.
        struct Case {
            const char* text;
            int icon;
            const char* message;
        } cases[] = {
            {"", -1, ""},
            {"[ファイル名] [拡張子]", 3, "コンテキストがありません：「 」または [ ]で囲われていない文字列があります。 at: 7"},
            {"[不明]", 2, "不明な要素です : 不明 at: 0"},
            {"[ファイル名", 3, "]がありません at: 6"},
        };
        // Setting the text is enough to trigger the check; no button is pressed before the message
        // is read.
        for (const Case& c : cases) {
            e->EFScript()->setPlainText(QString::fromUtf8(c.text));
            EXPECT_EQ(e->ShownIconType(), c.icon) << c.text;
            EXPECT_EQ(e->STErrMsg()->text(), QString::fromUtf8(c.message)) << c.text;
            EXPECT_EQ(e->CanErrIcon()->pixmap().isNull(), c.icon < 0) << c.text;
        }
        // A description, then the extension's empty one; no selection keeps what is shown.
        e->ListBox(2)->setCurrentRow(1);
        EXPECT_TRUE(e->EFDesc()->toPlainText().startsWith(QStringLiteral("直前のソースまたは選択の中から、右の一部分")));
        e->ListBox(1)->setCurrentRow(3);
        EXPECT_TRUE(e->EFDesc()->toPlainText().isEmpty());
        e->ListBox(1)->clearSelection();
        EXPECT_TRUE(e->EFDesc()->toPlainText().isEmpty());

        // Double click: the word replaces the selection.
        e->EFScript()->setPlainText(QStringLiteral("[ファイル名]abc"));
        // textCursor() returns a copy, so the selection counts only after setTextCursor().
        // Positions 7 to 10 cover "abc", right behind the seven characters of "[ファイル名]".
        QTextCursor cursor = e->EFScript()->textCursor();
        cursor.setPosition(7);
        cursor.setPosition(10, QTextCursor::KeepAnchor);
        e->EFScript()->setTextCursor(cursor);
        e->ListBox(1)->setCurrentRow(9);
        // Calls the handler directly with the number of the list, in place of a mouse event.
        e->ListBox_DoubleClick(1);
        EXPECT_EQ(e->EFScript()->toPlainText(), QStringLiteral("[ファイル名][文字列:ここに入力]"));
        EXPECT_EQ(e->ShownIconType(), 0);
        e->ListBox(3)->setCurrentRow(3);
        saveScreen(e, QStringLiteral("renamer-editor.png"));
        e->EFScript()->setPlainText(QStringLiteral("[ファイル名] [拡張子]"));
        saveScreen(e, QStringLiteral("renamer-editor-error.png"));

        // Previews reach the batch; cancel gives its rule back.
        e->EFScript()->setPlainText(QStringLiteral("「p」"));
        e->PushButton2_Action();
        EXPECT_EQ(batch->Script(), QStringLiteral("「p」"));
        e->EFScript()->setPlainText(QStringLiteral("「q」"));
        // Two previews in a row show that cancel goes back to the rule from before the editor
        // opened, not to the previous preview 「p」.
        e->PushButton2_Action();
        e->PushButton3_Action();
    });
    batch->OpenEditorWindow();
    EXPECT_EQ(batch->Script(), QStringLiteral("[ファイル名]"));
    // The new name is worked out again as well, so nothing of the preview remains in the entry.
    EXPECT_EQ(batch->GetEntryAtIndex(0)->GetNewName(), QStringLiteral("a.jpg"));
    EXPECT_FALSE(batch->Editor());
}

TEST_F(RenamerUITest, ALongNewNameIsCutInTheMiddleAndWholeInItsToolTip) {
    const QString longName = QStringLiteral("とても長い名前の写真_") + QString(60, QLatin1Char('x')) + QStringLiteral("_最後");
    RenamerMng::ScriptLibrary()->Clear();
    // The rule is a fixed text that ignores the old name. It is 74 characters long, 78 with
    // ".jpg", which is more than the column can show.
    RenamerMng::ScriptLibrary()->SetValue(Variant("long"), Variant(QStringLiteral("[文字列:") + longName + QStringLiteral("]")));
    const RenamerPtr batch = batchOf({"one.jpg", "two.jpg"});
    bool ran = false;
    OnModal<RenamerUI_FileListWindow>([&](RenamerUI_FileListWindow* w) {
        ran = true;
        ASSERT_EQ(w->LBFiles()->model()->rowCount(), 2);
        EXPECT_EQ(cell(w, 0, 2), longName + QStringLiteral(".jpg"));
        const QModelIndex index = w->LBFiles()->model()->index(1, 2);
        // Compared with the entry's own new name, as both files get their name from the same fixed
        // text.
        EXPECT_EQ(index.data(Qt::ToolTipRole).toString(), batch->GetEntryAtIndex(1)->GetNewName());
        EXPECT_EQ(w->LBFiles()->model()->index(1, 1).data(Qt::ToolTipRole).toString(), QStringLiteral("two.jpg"));
        // The cell is too narrow for the name, which keeps its start and its end in sight.
        EXPECT_LT(w->LBFiles()->visualRect(index).width(), w->LBFiles()->fontMetrics().horizontalAdvance(cell(w, 1, 2)));
        // Shortening happens only in painting; the model still returns the full name, as the check
        // on row 0 shows.
        EXPECT_EQ(w->LBFiles()->textElideMode(), Qt::ElideMiddle);
        EXPECT_FALSE(w->LBFiles()->wordWrap());
        saveScreen(w, QStringLiteral("renamer-filelist-long.png"));
        w->PushButton4()->click();
    });
    batch->OpenFileListWindow();
    EXPECT_TRUE(ran);
}

TEST_F(RenamerUITest, AnEmptyFirstRuleLeavesTheListEmpty) {
    RenamerMng::ScriptLibrary()->Clear();
    RenamerMng::ScriptLibrary()->SetValue(Variant("empty"), Variant(QString()));
    RenamerMng::ScriptLibrary()->SetValue(Variant("name"), Variant(QStringLiteral("[ファイル名][を大文字にする]")));
    const RenamerPtr batch = batchOf({"one.jpg", "two.jpg"});
    bool ran = false;
    OnModal<RenamerUI_FileListWindow>([&](RenamerUI_FileListWindow* w) {
        ran = true;
        // The batch still has its two entries; the list just shows none while the rule is empty.
        EXPECT_EQ(w->LBFiles()->model()->rowCount(), 0);
        EXPECT_EQ(w->STScript()->text(), QString());
        EXPECT_EQ(w->STErr()->text(), QStringLiteral("エラーはありません"));
        // The text is the same as for a batch without errors, but there the icon is shown and here
        // it is not.
        EXPECT_TRUE(w->CanErr()->pixmap().isNull());
        // Another rule fills the list.
        w->PopScripts()->setCurrentIndex(1);
        // ASSERT, since the next line reads row 1.
        ASSERT_EQ(w->LBFiles()->model()->rowCount(), 2);
        EXPECT_EQ(cell(w, 1, 2), QStringLiteral("TWO.JPG"));
        w->PushButton4()->click();
    });
    batch->OpenFileListWindow();
    EXPECT_TRUE(ran);
}

TEST_F(RenamerUITest, TheEditorsWordListsShowEveryWordWhole) {
    const RenamerPtr batch = batchOf({"a.jpg"});
    batch->SetScript(QStringLiteral("[ファイル名]"));
    OnModal<RenamerUI_Editor>([&](RenamerUI_Editor* e) {
        // The lists are numbered from 1.
        for (int which = 1; which <= 3; ++which) {
            QListWidget* list = e->ListBox(which);
            for (int row = 0; row < list->count(); ++row) {
                const QString word = list->item(row)->text();
                // The viewport leaves out the frame and any scroll bar, so this is the width the
                // words really have; 8 pixels are set aside as margin.
                EXPECT_LE(list->fontMetrics().horizontalAdvance(word), list->viewport()->width() - 8) << word.toStdString();
                EXPECT_EQ(list->item(row)->toolTip(), word);
            }
            EXPECT_LE(list->geometry().right(), e->EFDesc()->geometry().left()) << which;
        }
        // right() is left plus width minus 1, so a value below the window's width means the last
        // pixel column is still inside.
        EXPECT_LT(e->EFDesc()->geometry().right(), e->width());
        EXPECT_LT(e->EFScript()->geometry().right(), e->width());
        e->ListBox(2)->setCurrentRow(8);
        saveScreen(e, QStringLiteral("renamer-editor-words.png"));
        e->PushButton3_Action();
    });
    batch->OpenEditorWindow();
}
