// The script test window: one window, samples by context, the editor's text handed on as it
// stands, and the folder-viewer sample opening a folder window with a scripted answer.
#include "ScriptingTestSupport.h"

#include "ViewersTestSupport.h"
#include "commands/ScriptService.h"
#include "model/TavraFolder.h"
#include "scripting/ScriptingServices.h"

#include "commands/MenuAccessors.h"
#include "framework/MenuItem.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Drives the one TavraScriptWindow through its own controls: the popup that fills the editor, the
// buttons that clear or run its text, and the menu handlers. Instance hands out the window, and
// the fixture deletes it after each test, so every test starts with the first context and its
// sample. Scripts started here put their boxes into the fixture's recorder, and the folder chooser
// answers from folderAnswer.
class ScriptWindowTest : public ScriptingTest {};

// The samples break lines with CR, while QPlainTextEdit gives its text back with LF, so "a\rb"
// must be compared as "a\nb".
QString EditorForm(const QString& sample) {
    QString text = sample;
    return text.replace(QChar(13), QChar(10));
}

TEST_F(ScriptWindowTest, OneWindowWhosePopupReplacesTheText) {
    TavraScriptWindow* window = TavraScriptWindow::Instance();
    EXPECT_EQ(TavraScriptWindow::Instance(), window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("TavraZUScript"));
    // The menu bar sits inside the window, so its height comes on top of the 514 of the content.
    EXPECT_EQ(window->size(), QSize(607, 514 + window->MenuBarHeight()));
    EXPECT_EQ(window->PopupMenu1()->currentText(), QStringLiteral("FolderViewer"));
    EXPECT_EQ(window->EditField1()->toPlainText(), EditorForm(TavraScriptWindow::FolderViewerSample()));
    // Counted on the raw samples, before EditorForm turns their CRs into LFs.
    EXPECT_EQ(TavraScriptWindow::FolderViewerSample().count(QChar(13)), 15);
    EXPECT_EQ(TavraScriptWindow::GraphicsSample().count(QChar(13)), 53);

    const struct {
        int index;
        QString text;
    } cases[] = {
        {1, EditorForm(TavraScriptWindow::GraphicsSample())}, {3, QString()}, {0, EditorForm(TavraScriptWindow::FolderViewerSample())},
        {2, QString()}, {4, QString()}, {5, QString()},
    };
    // Neighbouring cases differ in index, and the first is not 0, which the window opens with:
    // picking the context already chosen would leave the text alone. Indexes 2 to 5 have no sample
    // and empty the editor.
    for (const auto& c : cases) {
        // Text that matches no case, so a popup change that did nothing would fail the check.
        window->EditField1()->setPlainText(QStringLiteral("edited"));
        window->PopupMenu1()->setCurrentIndex(c.index);
        window->PopupMenu1_Change(c.index);
        EXPECT_EQ(window->EditField1()->toPlainText(), c.text) << c.index;
    }
    window->EditField1()->setPlainText(QStringLiteral("text"));
    window->PushButton2()->click();
    EXPECT_TRUE(window->EditField1()->toPlainText().isEmpty());
}

TEST_F(ScriptWindowTest, PickingTheChosenContextAgainKeepsTheTypedScript) {
    TavraScriptWindow* window = TavraScriptWindow::Instance();
    for (int index : {0, 1, 4}) {
        window->PopupMenu1()->setCurrentIndex(index);
        window->PopupMenu1_Change(index);
        // Typed only after the pick has taken effect, so the second call with the same index is
        // the one under test. Index 4 matters too: a real pick of it would empty the editor.
        window->EditField1()->setPlainText(QStringLiteral("typed"));
        window->PopupMenu1_Change(index);
        EXPECT_EQ(window->EditField1()->toPlainText(), QStringLiteral("typed")) << index;
    }
}

TEST_F(ScriptWindowTest, TheMenuBarsCloseAndSelectAllAreTheWindowsOwn) {
    TavraScriptWindow* window = TavraScriptWindow::Instance();
    // The look-ups fill the menus, which wait for their first need.
    MenuItem* selectAll = MenuAccessors::Lookup(QStringLiteral("EditSelectAll"));
    MenuItem* close = MenuAccessors::Lookup(QStringLiteral("FileClose"));
    ASSERT_TRUE(selectAll && close);
    QStringList captions;
    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        for (QAction* menu : bar->actions())
            if (menu->menu())
                for (QAction* item : menu->menu()->actions()) captions << item->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("閉じる"))) << captions.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(captions.contains(QStringLiteral("すべてを選択"))) << captions.join(QLatin1Char(',')).toStdString();

    window->EditField1()->clear();
    // Both items start in the state opposite to the one expected, so the checks pass only if
    // EnableMenuItems sets each of them.
    selectAll->setEnabled(true);
    close->setEnabled(false);
    window->EnableMenuItems();
    EXPECT_FALSE(selectAll->isEnabled()) << "nothing to select";
    EXPECT_TRUE(close->isEnabled());
    window->EditField1()->setPlainText(QStringLiteral("Print 1\nPrint 2"));
    window->EnableMenuItems();
    EXPECT_TRUE(selectAll->isEnabled());
    EXPECT_TRUE(window->MenuHandlers().Run(QStringLiteral("EditSelectAll")));
    // Only the lengths are compared, because selectedText holds a paragraph separator where
    // toPlainText holds LF. Both count as one character.
    EXPECT_EQ(window->EditField1()->textCursor().selectedText().size(), window->EditField1()->toPlainText().size());

    QPointer<TavraScriptWindow> open = window;
    window->show();
    EXPECT_TRUE(window->MenuHandlers().Run(QStringLiteral("FileClose")));
    // The close only schedules the deletion; sending the event by hand carries it out, and the
    // QPointer then reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull()) << "closed and gone";
}

TEST_F(ScriptWindowTest, TheTextReachesTheRunnerUnchanged) {
    TavraScriptWindow* window = TavraScriptWindow::Instance();
    // The popup is set before the text, because picking a context replaces what the editor holds.
    window->PopupMenu1()->setCurrentIndex(5);
    window->EditField1()->setPlainText(QStringLiteral("TS_SetPref \"w\", \"one\"\nPrint 1; Print 2"));
    window->PushButton1()->click();
    // The first line is valid, yet its setting was not made: the whole text is compiled before any
    // of it runs, so the error on the second line keeps everything from running.
    EXPECT_EQ(TavraScriptMng::GetPref(QStringLiteral("w")).StringValue(), QString()) << "a ; is no line break here";
    ASSERT_EQ(messages.Requests().size(), 1u);
    // Lines count from 0, so "line : 1" is the second line. Had the ; been turned into a line
    // break, the script would have compiled and no box would have come.
    EXPECT_TRUE(messages.Requests()[0].explanation.startsWith(QStringLiteral("line : 1")));
    EXPECT_TRUE(messages.Requests()[0].explanation.endsWith(QStringLiteral("(1)")));
}

TEST_F(ScriptWindowTest, TheFolderViewerSampleOpensTheChosenFolder) {
    ViewerXdgSandbox box;
    ScopedRecordingWindows windows;
    box.MakeFolder(QStringLiteral("chosen"));
    // ShowScriptWindow is reached through the current ScriptService, so the service must be in
    // place before the next line asks for it.
    ScriptService::Scoped service(std::make_shared<ScriptingServices>());
    ScriptService::Current()->ShowScriptWindow();
    TavraScriptWindow* window = TavraScriptWindow::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());

    // An empty answer stands for a chooser closed without a choice: the sample then opens no
    // folder window and shows no message.
    folderAnswer.clear();
    window->PushButton1()->click();
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
    EXPECT_TRUE(messages.Requests().empty());

    // The chooser reads folderAnswer at the moment it is asked, so the same button and the same
    // sample now get a folder.
    folderAnswer = box.Path(QStringLiteral("chosen"));
    window->PushButton1()->click();
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    EXPECT_EQ(FolderViewerMng::ViewerMng_GetViewerAtIndex(0)->Folder()->GetFolderItem().NativePath(), folderAnswer);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].message, QStringLiteral("フォルダ「") + folderAnswer + QStringLiteral("」を開きました"));
}

}  // namespace
