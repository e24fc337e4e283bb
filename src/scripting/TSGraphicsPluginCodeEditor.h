#pragma once
// The script editor of one graphics plug-in, opened beside its settings window by
// "スクリプトを編集": above, read-only, the parameter script the settings window makes for a
// preview (EFDef, as high as its lines); below, the plug-in's own script (EFImp), editable.
// A splitter between them moves the boundary, at least 100 pixels from the top of the content and,
// where the window allows it, 100 from its bottom. "適用" hands the text to the settings window,
// which previews with it and runs it; "保存" writes it to the script file through the atomic-save
// helper, UTF-8 as the plug-in reads it; "元に戻す..." reads the file back.
//
// The editor locks its settings window (IsLocked) while it is open; the lock is one flag, which
// any closing editor clears. It holds the window by QPointer and keeps the script file it was
// opened with, so that saving and reverting still work when the window closed meanwhile; "適用"
// then closes the editor.
//
// Edit state: PBSave enabled = changes not saved (the closing question asks about them),
// PBApply enabled = changes not applied. Closing with unsaved changes asks whether to save; a
// save that fails keeps the window open with its text.
//
// It shows the application's menu bar above its content (every document window does here) and
// handles "EditSelectAll", "FileClose" and "FileSaveSeve" while in front. Sizes and places below
// are those of the content, under the menu bar. Main thread only; the editor deletes itself once
// closed. Made as a window of the settings window, so that the modal
// settings window does not block it; when that window goes, the editor stays on its own.
#include <QPointer>
#include <QString>
#include <QWidget>

#include "commands/MenuHandlerOwner.h"
#include "controls/DragableCanvas.h"
#include "framework/FolderItem.h"

class QLabel;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class TSGraphicsPluginWindow;

// The splitter: a draggable strip with a three-line grip.
class TSCodeEditorSplitter : public DragableCanvas {
    Q_OBJECT
public:
    explicit TSCodeEditorSplitter(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TSGraphicsPluginCodeEditor : public QWidget, public MenuHandlerOwner {
    Q_OBJECT
public:
    // parent: the settings window the editor is opened from (may be none).
    explicit TSGraphicsPluginCodeEditor(QWidget* parent = nullptr);
    ~TSGraphicsPluginCodeEditor() override;

    // Links the settings window, locks it, fills both areas and shows the editor; with none the
    // editor closes itself.
    void InitWithSettingWindow(TSGraphicsPluginWindow* window);

    // ---- Controls.
    QLabel* StaticText1() const { return m_context; }
    QPlainTextEdit* EFDef() const { return m_def; }
    QPlainTextEdit* EFImp() const { return m_imp; }
    QPushButton* PBSave() const { return m_save; }
    QPushButton* PBApply() const { return m_apply; }
    QPushButton* PushButton1() const { return m_revert; }
    TSCodeEditorSplitter* DragableCanvas1() const { return m_splitter; }
    TSGraphicsPluginWindow* SettingWindow() const { return SW.data(); }
    const FolderItem& ScriptFile() const { return m_scriptFile; }
    // The height of one line of the script areas' font.
    int LineHeight() const;
    // The content under the menu bar.
    QWidget* Content() const { return m_content; }
    int ContentHeight() const;
    // Gives the content that size (the window takes the menu bar's height more).
    void ResizeContent(int width, int height);

    // ---- Handlers.
    void EFImp_TextChange();
    // True when the file was written.
    bool PBSave_Action();
    void PBApply_Action();
    void PushButton1_Action();
    bool DragableCanvas1_MouseDown(int32_t x, int32_t y);
    void DragableCanvas1_MouseDrag(int32_t x, int32_t y);
    void DragableCanvas1_MouseUp(int32_t x, int32_t y);

    // ---- Menu commands while in front.
    MenuHandlerTable& MenuHandlers() override { return m_handlers; }
    void EnableMenuItems() override;
    bool _EditSelectAll_Action();
    bool _FileClose_Action();
    bool _FileSaveSeve_Action();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void AddMenuHandlers();
    void SyncToSettingWin();
    void SyncFromSettingWin();
    void SetContsHeight();
    void LayoutWidths();
    void LayoutContent();
    int MenuBarHeight() const;
    // Answers whether the window may close (the question of unsaved changes).
    bool Event_CancelClose();
    void Event_Close();

    QPointer<TSGraphicsPluginWindow> SW;
    FolderItem m_scriptFile;
    // The text last put into the script area (opened or reverted, then saved): untouched lines
    // keep its line ends.
    QString m_loadedText;
    // The script area's text as typed (non-breaking spaces kept), its lines ended with LF.
    QString EditedText() const;
    bool m_linked = false;
    bool m_filling = false;
    bool m_closed = false;
    MenuHandlerTable m_handlers;

    QMenuBar* m_menuBar = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_context = nullptr;
    QPlainTextEdit* m_def = nullptr;
    TSCodeEditorSplitter* m_splitter = nullptr;
    QPlainTextEdit* m_imp = nullptr;
    QPushButton* m_revert = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_apply = nullptr;
};
