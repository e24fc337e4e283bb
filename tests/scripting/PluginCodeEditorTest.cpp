// The plug-in script editor beside a real settings window: its buttons' states, the header's
// height, the splitter's limits, the closing question, revert, and editors that outlive their
// settings window.
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

#include <functional>
#include <memory>

#include "PluginTestSupport.h"
#include "commands/MenuAccessors.h"
#include "framework/MenuItem.h"
#include "scripting/TSGraphicsPluginCodeEditor.h"

namespace {
// A closed editor is destroyed by a deferred delete, which waits for an event loop that these
// tests do not run. Sending just those events makes the deletion happen now, so call this before
// checking whether a QPointer has become null.
void SettleEditors() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// One press, two drag steps by dy (in screen pixels) and the release on the splitter.
void DragSplitter(DragableCanvas* canvas, int dy) {
    // The points are kept in screen coordinates because the canvas moves during the drag. send
    // works out the local position anew for each event, from where the canvas is at that moment.
    const QPoint start = canvas->mapToGlobal(QPoint(10, 5));
    const QPoint target = start + QPoint(0, dy);
    auto send = [canvas](QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPoint local = canvas->mapFromGlobal(global);
        QMouseEvent event(type, QPointF(local), QPointF(global), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    // A move reports no button of its own, only the left one as held. The second step repeats the
    // same screen point, so a splitter that added the distance again on each move would end in the
    // wrong place.
    send(QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton);
}
}  // namespace

// Opens real settings windows and script editors on a temporary script file, and tracks each
// editor because it may be deleted by the test, by its own closing, or not at all.
class PluginCodeEditorTest : public PluginTest {
protected:
    // Entries for editors already gone are null, and deleting null does nothing, so only those a
    // test left open are destroyed here. Deferred deletions are then finished before the base
    // fixture is torn down.
    ~PluginCodeEditorTest() override {
        for (const QPointer<TSGraphicsPluginCodeEditor>& e : m_editors) delete e.data();
        SettleEditors();
    }

    // A settings window of n slider items on a plug-in whose script file holds the script.
    std::unique_ptr<TSGraphicsPluginWindow> OpenWindow(int items, const QByteArray& script = "Print 1") {
        // The path is the same on every call, so each case of a loop starts from a freshly written
        // script. It also means the file must be writable again by then.
        scriptFile = MakeFile(QStringLiteral("p/script.zus"), script);
        auto w = std::make_unique<TSGraphicsPluginWindow>();
        for (int i = 0; i < items; ++i) w->CreateElement_Slider(QStringLiteral("s%1").arg(i), QStringLiteral("S"), i, 0, 10);
        w->InitWithScript(QString::fromUtf8(script), QStringLiteral("P"), QStringLiteral("info"), nullptr, scriptFile);
        return w;
    }
    // Presses "スクリプトを編集" and answers the editor it opened.
    TSGraphicsPluginCodeEditor* OpenEditor(TSGraphicsPluginWindow& w) {
        // The button does not hand back the editor it opens, so the new one is found by comparing
        // the window's editor children before and after the click. This still works when an
        // earlier editor is open.
        const auto before = w.findChildren<TSGraphicsPluginCodeEditor*>();
        w.PBEdit()->click();
        for (TSGraphicsPluginCodeEditor* e : w.findChildren<TSGraphicsPluginCodeEditor*>()) {
            if (before.contains(e)) continue;
            m_editors.emplace_back(e);
            return e;
        }
        // No new editor appeared. Callers assert on this before they use the result.
        return nullptr;
    }
    // Types the text at its end, a line end as the Return key.
    static void Type(TSGraphicsPluginCodeEditor& e, const QString& text) {
        e.EFImp()->moveCursor(QTextCursor::End);
        // A text that starts with a line end splits into an empty first part: "\nPrint 2" gives ""
        // and "Print 2", so nothing is typed, then Return is pressed, then the words follow on the
        // new line.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) QTest::keyClick(e.EFImp(), Qt::Key_Return);
            QTest::keyClicks(e.EFImp(), lines[i]);
        }
    }

    FolderItem scriptFile;

private:
    // Guarded pointers, since tests delete editors themselves and a closing editor deletes itself.
    std::vector<QPointer<TSGraphicsPluginCodeEditor>> m_editors;
};

TEST_F(PluginCodeEditorTest, ButtonsFollowTheEditState) {
    struct Case {
        const char* what;
        std::function<void(PluginCodeEditorTest&, TSGraphicsPluginWindow&, TSGraphicsPluginCodeEditor&)> act;
        // Whether PBApply, and below it PBSave, is expected to be enabled after the action. The
        // two are independent: applying hands the text to the settings window, saving writes it to
        // the file.
        bool apply;
        bool save;
        QByteArray file;  // the script file afterwards
    };
    const Case cases[] = {
        {"opening", [](auto&, auto&, auto&) {}, false, false, "Print 1"},
        {"typing", [](auto&, auto&, auto& e) { Type(e, QStringLiteral("\nPrint 2")); }, true, true, "Print 1"},
        {"a Tab is typed into the text",
         [](auto&, auto&, auto& e) {
             // A Tab could also move the focus to the next control; here it has to reach the text
             // as one character.
             QTest::keyClick(e.EFImp(), Qt::Key_Tab);
             EXPECT_EQ(e.EFImp()->toPlainText().count(QLatin1Char('\t')), 1);
         },
         true, true, "Print 1"},
        {"apply",
         [](auto&, auto& w, auto& e) {
             Type(e, QStringLiteral("\nPrint 2"));
             // The count is taken just before the click, so that only the preview run caused by
             // applying is measured.
             const int runs = w.PreviewRuns();
             e.PBApply()->click();
             EXPECT_EQ(w.OrgSource, QStringLiteral("Print 1\nPrint 2"));
             EXPECT_EQ(w.PreviewRuns(), runs + 1);
         },
         false, true, "Print 1"},
        {"save",
         [](auto&, auto& w, auto& e) {
             Type(e, QStringLiteral("\nPrint 2"));
             e.PBSave()->click();
             // Saving does not apply.
             EXPECT_EQ(w.OrgSource, QStringLiteral("Print 1"));
         },
         true, false, "Print 1\nPrint 2"},
        {"failed save",
         [this](auto&, auto&, auto& e) {
             ::chmod(scriptFile.NativePathBytes().constData(), 0444);
             // The file has just been made read-only, so the save is refused. The edit must stay
             // pending: both buttons remain enabled and the file keeps its old text.
             Type(e, QStringLiteral("\nPrint 2"));
             e.PBSave()->click();
             EXPECT_EQ(messages.CountHolding(QStringLiteral("ファイルを作成する事ができませんでした")), 1);
         },
         true, true, "Print 1"},
        {"close answered 保存しない",
         [this](auto&, auto& w, auto& e) {
             Type(e, QStringLiteral("\nPrint 2"));
             messages.answer = QStringLiteral("保存しない");
             // Closing only hides the editor for now, as its deletion is deferred and not yet
             // settled. That is why the loop can still read its buttons afterwards.
             e.close();
             EXPECT_FALSE(e.isVisible());
             EXPECT_FALSE(w.IsLocked);
         },
         true, false, "Print 1"},
        {"menu save", [](auto&, auto&, auto& e) {
             Type(e, QStringLiteral("\nPrint 3"));
             // The handler is found by this exact string, so the spelling has to match the
             // registered command.
             EXPECT_TRUE(e.MenuHandlers().Run(QStringLiteral("FileSaveSeve")));
         },
         true, false, "Print 1\nPrint 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An answer set by the previous case would otherwise still be there for the next question.
        messages.answer.clear();
        auto w = OpenWindow(0);
        TSGraphicsPluginCodeEditor* e = OpenEditor(*w);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(w->IsLocked);
        EXPECT_EQ(e->EFImp()->toPlainText(), QStringLiteral("Print 1"));
        c.act(*this, *w, *e);
        EXPECT_EQ(e->PBApply()->isEnabled(), c.apply);
        EXPECT_EQ(e->PBSave()->isEnabled(), c.save);
        EXPECT_EQ(ReadItem(scriptFile), c.file);
        ::chmod(scriptFile.NativePathBytes().constData(), 0644);
        // Deleting an editor without closing it must release the lock too.
        delete e;
        EXPECT_FALSE(w->IsLocked);
    }
}

TEST_F(PluginCodeEditorTest, SavingKeepsNonBreakingSpacesAndTheLineEndsOfUntouchedLines) {
    // U+00A0 in UTF-8. QPlainTextEdit's toPlainText() turns it into an ordinary space, so a save
    // built on that text would lose it.
    const QByteArray nbsp = "\xC2\xA0";
    // The line end typed by the test should take the style of the file: the CRLF script gets
    // "\r\n" before the X, the CR script gets "\r".
    const struct {
        const char* what;
        QByteArray script;
        QByteArray saved;  // after "X" typed on a new last line
    } cases[] = {
        {"CR line ends", "A" + nbsp + "1\rB\rC", "A" + nbsp + "1\rB\rC\rX"},
        {"CRLF line ends", "A\r\nB" + nbsp + "\r\nC", "A\r\nB" + nbsp + "\r\nC\r\nX"},
        {"mixed, ending in CR", "A\nB\rC\r", "A\nB\rC\rX"},
        {"LF line ends", "A\nB", "A\nB\nX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = OpenWindow(0, c.script);
        TSGraphicsPluginCodeEditor* e = OpenEditor(*w);
        ASSERT_NE(e, nullptr);
        e->EFImp()->moveCursor(QTextCursor::End);
        // A script ending in CR already leaves the cursor on an empty last line. Pressing Return
        // there would add a second line end, and "A\nB\rC\r" would not become "A\nB\rC\rX".
        if (!c.script.endsWith('\r')) QTest::keyClick(e->EFImp(), Qt::Key_Return);
        QTest::keyClicks(e->EFImp(), QStringLiteral("X"));
        ASSERT_TRUE(e->PBSave_Action());
        EXPECT_EQ(ReadItem(scriptFile), c.saved);
        e->PBApply_Action();
        QByteArray applied = c.saved;
        // The pairs must go first. For "A\r\nB" this gives "A\nB"; replacing the single CR first
        // would give "A\n\nB".
        applied.replace("\r\n", "\n").replace('\r', '\n');
        EXPECT_EQ(w->OrgSource.toUtf8(), applied) << "the settings window gets the text, its lines ended with LF";
        delete e;
    }
}

TEST_F(PluginCodeEditorTest, TheHeaderIsAsHighAsItsLines) {
    for (const int items : {0, 1, 3}) {
        SCOPED_TRACE(items);
        auto w = OpenWindow(items);
        TSGraphicsPluginCodeEditor* e = OpenEditor(*w);
        ASSERT_NE(e, nullptr);
        // Six lines are always there and each slider adds two, so 0, 1 and 3 items give 6, 8 and
        // 12 lines. The text ends with a line end, and the empty piece after it counts as a line.
        const int lines = 6 + 2 * items;
        const int height = e->LineHeight() * lines;
        const QStringList shown = e->EFDef()->toPlainText().split(QLatin1Char('\n'));
        EXPECT_EQ(shown.size(), lines);
        EXPECT_EQ(shown.front(), QStringLiteral("//設定ウインドウによりセットされたプロパティ："));
        if (items == 0) {
            EXPECT_EQ(shown, (QStringList{shown.front(), "Dim IsPreviewRun as Boolean", "", "", "IsPreviewRun = True", ""}));
        }
        EXPECT_EQ(e->EFDef()->height(), height);
        // The content grows or shrinks with the header, measured against a header of 116 pixels.
        // With a line height of 16, six lines make 96 pixels and a content height of 432.
        EXPECT_EQ(e->ContentHeight(), 452 + height - 116);
        EXPECT_EQ(e->DragableCanvas1()->y(), 46 + height);
        EXPECT_EQ(e->EFImp()->y(), 46 + height + 12);
        // The header height cancels out of this sum: 452 - 116 - 46 - 12 - 56 leaves 222 pixels
        // for the script, however many items the window has.
        EXPECT_EQ(e->EFImp()->height(), e->ContentHeight() - e->EFImp()->y() - 56);
        delete e;
    }
}

TEST_F(PluginCodeEditorTest, TheSplitterKeepsAHundredPixelsFromBothEdges) {
    struct Case {
        const char* what;
        int windowHeight;  // 0: as opened
        int dy;
        // Gives the expected top of the splitter from the content height and the top it had before
        // the drag.
        std::function<int(int windowHeight, int startTop)> expected;
    };
    // The allowed tops run from 100 to the content height less 100. At a height of 150 that would
    // be 100 to 50, an empty range, and the upper edge wins: the splitter goes to 100 in both
    // directions.
    const Case cases[] = {
        {"up to the top", 0, -1000, [](int, int) { return 100; }},
        {"down to the bottom", 0, 1000, [](int h, int) { return h - 100; }},
        {"a little down", 0, 30, [](int, int start) { return start + 30; }},
        {"down in a low window", 150, 1000, [](int, int) { return 100; }},
        {"up in a low window", 150, -1000, [](int, int) { return 100; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = OpenWindow(0);
        TSGraphicsPluginCodeEditor* e = OpenEditor(*w);
        ASSERT_NE(e, nullptr);
        // Resizing comes before the start is read, because it may move the splitter.
        if (c.windowHeight) e->ResizeContent(e->Content()->width(), c.windowHeight);
        const int start = e->DragableCanvas1()->y();
        DragSplitter(e->DragableCanvas1(), c.dy);
        const int top = e->DragableCanvas1()->y();
        EXPECT_EQ(top, c.expected(e->ContentHeight(), start));
        EXPECT_EQ(e->DragableCanvas1()->x(), 20);
        // The header begins at 46 and ends at the splitter, so a top of 100 leaves it 54 pixels.
        // The script field starts 12 pixels below that top.
        EXPECT_EQ(e->EFDef()->height(), top - 46);
        EXPECT_EQ(e->EFImp()->y(), top + 12);
        // After the release the cursor is back to the open hand.
        EXPECT_EQ(e->DragableCanvas1()->cursor().shape(), Qt::OpenHandCursor);
        delete e;
    }
}

TEST_F(PluginCodeEditorTest, TheClosingQuestionDecidesWhatHappens) {
    struct Case {
        const char* what;
        // Whether the script is edited first; without an edit no question may appear. The last two
        // fields are the expected outcome.
        bool type;
        QString answer;
        bool readOnly;
        bool closed;
        QByteArray file;
    };
    const Case cases[] = {
        {"no change: no question", false, QString(), false, true, "Print 1"},
        {"キャンセル", true, QStringLiteral("キャンセル"), false, false, "Print 1"},
        {"保存", true, QStringLiteral("保存"), false, true, "Print 1X"},
        {"保存しない", true, QStringLiteral("保存しない"), false, true, "Print 1"},
        {"保存 that fails keeps the window", true, QStringLiteral("保存"), true, false, "Print 1"},
    };
    const QString question = QStringLiteral("このスクリプトは編集されています。閉じる前に保存しますか？");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = OpenWindow(0);
        // The editor may delete itself while closing, so a plain pointer could be left dangling.
        QPointer<TSGraphicsPluginCodeEditor> e = OpenEditor(*w);
        ASSERT_TRUE(e);
        if (c.type) Type(*e, QStringLiteral("X"));
        // Makes the save fail. Permission is given back at the end of the round, because the next
        // OpenWindow writes the same file.
        if (c.readOnly) ::chmod(scriptFile.NativePathBytes().constData(), 0444);
        messages.answer = c.answer;
        // The recorded messages add up over the cases, so the check is for one more than before,
        // or none.
        const int asked = messages.CountHolding(question);
        e->MenuHandlers().Run(QStringLiteral("FileClose"));
        // Without this a closed editor would still exist, and the isNull check would report it as
        // open.
        SettleEditors();
        EXPECT_EQ(messages.CountHolding(question), asked + (c.type ? 1 : 0));
        EXPECT_EQ(e.isNull(), c.closed);
        // The lock follows the editor: a cancelled close or a failed save keeps both.
        EXPECT_EQ(w->IsLocked, !c.closed);
        EXPECT_EQ(ReadItem(scriptFile), c.file);
        if (e) {
            EXPECT_EQ(e->EFImp()->toPlainText(), QStringLiteral("Print 1X"));
        }
        ::chmod(scriptFile.NativePathBytes().constData(), 0644);
        delete e.data();
    }
}

TEST_F(PluginCodeEditorTest, RevertReadsTheFileBack) {
    auto w = OpenWindow(1, "Print 1");
    TSGraphicsPluginCodeEditor* e = OpenEditor(*w);
    ASSERT_NE(e, nullptr);
    Type(*e, QStringLiteral("\nPrint 9"));
    // Applying first leaves PBApply disabled, so the cancelled revert below can be seen to change
    // neither the text nor the button.
    e->PBApply()->click();
    // The file changed on disk meanwhile: revert takes what it now holds.
    MakeFile(QStringLiteral("p/script.zus"), "Print 5\r\nPrint 6");
    messages.answer = QStringLiteral("キャンセル");
    e->PushButton1()->click();
    EXPECT_EQ(e->EFImp()->toPlainText(), QStringLiteral("Print 1\nPrint 9"));
    EXPECT_FALSE(e->PBApply()->isEnabled());
    messages.answer = QStringLiteral("OK");
    e->PushButton1()->click();
    // The CRLF in the file shows as a single line break in the editor.
    EXPECT_EQ(e->EFImp()->toPlainText(), QStringLiteral("Print 5\nPrint 6"));
    // The reverted text differs from the last applied one, so there is something to apply again.
    EXPECT_TRUE(e->PBApply()->isEnabled());
    EXPECT_TRUE(e->PBSave()->isEnabled());
    // Reverting does not apply; applying then hands the file's script over.
    EXPECT_EQ(w->OrgSource, QStringLiteral("Print 1\nPrint 9"));
    e->PBApply()->click();
    EXPECT_EQ(w->OrgSource, QStringLiteral("Print 5\nPrint 6"));
    // A missing file is told, and the text stays.
    ASSERT_TRUE(Remove(QStringLiteral("p/script.zus")));
    // The answer is still OK from above, so the revert gets as far as reading the file and fails
    // there.
    e->PushButton1()->click();
    EXPECT_EQ(messages.CountHolding(QStringLiteral("ファイルを展開する事ができませんでした")), 1);
    EXPECT_EQ(e->EFImp()->toPlainText(), QStringLiteral("Print 5\nPrint 6"));
}

TEST_F(PluginCodeEditorTest, AnyClosingEditorClearsTheOneLock) {
    // IsLocked is a single flag, not a count of open editors. With two editors open, closing the
    // first clears it although the second is still visible.
    auto w = OpenWindow(0);
    QPointer<TSGraphicsPluginCodeEditor> first = OpenEditor(*w);
    QPointer<TSGraphicsPluginCodeEditor> second = OpenEditor(*w);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(w->IsLocked);
    w->show();
    // While the lock is set the window does not accept this button, so IsUserSelectOK stays false.
    // The same click succeeds once the flag is cleared.
    w->PushButton1()->click();
    EXPECT_FALSE(w->IsUserSelectOK);
    first->close();
    SettleEditors();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(w->IsLocked);
    w->PushButton1()->click();
    EXPECT_TRUE(w->IsUserSelectOK);
}

TEST_F(PluginCodeEditorTest, AnEditorOutlivesItsSettingsWindow) {
    auto w = OpenWindow(0);
    QPointer<TSGraphicsPluginCodeEditor> e = OpenEditor(*w);
    ASSERT_TRUE(e);
    Type(*e, QStringLiteral("\nPrint 2"));
    // The editor was found among the window's children, and a QObject deletes its children. It
    // must therefore have been detached before the window was destroyed, with its link to the
    // window cleared.
    w.reset();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->SettingWindow(), nullptr);
    EXPECT_TRUE(e->isVisible());
    // Saving still reaches the script file the editor was opened with.
    e->PBSave()->click();
    EXPECT_EQ(ReadItem(scriptFile), "Print 1\nPrint 2");
    EXPECT_FALSE(e->PBSave()->isEnabled());
    // Applying has nothing to apply to: the editor closes.
    e->PBApply()->click();
    // The editor closes itself through a deferred delete, which has to be carried out before the
    // pointer turns null.
    SettleEditors();
    EXPECT_TRUE(e.isNull());
}

TEST_F(PluginCodeEditorTest, TheMenuCommandsFollowTheEditor) {
    struct Case {
        const char* what;
        QByteArray script;
        QString typed;
        // The expected states: select all needs some text, while save needs an edit.
        bool selectAll;
        bool save;
    };
    const Case cases[] = {
        {"an empty script, untouched", "", QString(), false, false},
        {"a script, untouched", "Print 1\nPrint 2", QString(), true, false},
        {"an empty script, typed into", "", QStringLiteral("Print 3"), true, true},
    };
    // These items are looked up once and shared by all cases, so their enabled state carries over
    // from one case to the next.
    MenuItem* selectAll = MenuAccessors::Lookup(QStringLiteral("EditSelectAll"));
    MenuItem* save = MenuAccessors::Lookup(QStringLiteral("FileSaveSeve"));
    MenuItem* close = MenuAccessors::Lookup(QStringLiteral("FileClose"));
    ASSERT_TRUE(selectAll && save && close);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = OpenWindow(0, c.script);
        TSGraphicsPluginCodeEditor* e = OpenEditor(*w);
        ASSERT_NE(e, nullptr);
        if (!c.typed.isEmpty()) Type(*e, c.typed);
        // Moves each item off the state the previous case left, so that EnableMenuItems has to set
        // it again. Save, for example, is off after the first case, is switched on here, and must
        // be off again for the untouched second script.
        for (MenuItem* item : {selectAll, save, close}) item->setEnabled(!item->isEnabled());
        e->EnableMenuItems();
        EXPECT_EQ(selectAll->isEnabled(), c.selectAll);
        EXPECT_EQ(save->isEnabled(), c.save);
        EXPECT_TRUE(close->isEnabled());
        if (c.selectAll) {
            EXPECT_TRUE(e->MenuHandlers().Run(QStringLiteral("EditSelectAll")));
            // Only the lengths are compared, because selectedText() marks a line break with U+2029
            // instead of a newline. Both are one character, so "Print 1\nPrint 2" counts 15 either
            // way.
            EXPECT_EQ(e->EFImp()->textCursor().selectedText().size(), e->EFImp()->toPlainText().size());
            EXPECT_TRUE(e->EFImp()->textCursor().hasSelection());
        }
        delete e;
    }
}
