#pragma once
// The script test window: the menu bar, an editor, a context chooser and Run / Clear. Choosing
// another context puts its sample in the editor ("FolderViewer" and "Graphics"; the others empty
// it; picking the chosen one again keeps the text); "すべてを選択" selects the editor's text and
// "閉じる" closes the window while it is in front; Run hands the
// editor's text, unchanged, to a new runner under the chosen context. At most one window:
// Instance gives the open one or a new one. Main thread only; a run holds the window until the
// script ends.
#include "commands/MenuHandlerOwner.h"
#include "framework/Runtime.h"
#include <QPointer>
#include <QWidget>

class QComboBox;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

class TavraScriptWindow : public QWidget, public MenuHandlerOwner, public RuntimeCounted<TavraScriptWindow> {
    Q_OBJECT
public:
    static TavraScriptWindow* Instance();
    static TavraScriptWindow* Current();

    static QString FolderViewerSample();
    static QString GraphicsSample();

    QPlainTextEdit* EditField1() const { return m_edit; }
    QComboBox* PopupMenu1() const { return m_popup; }
    QPushButton* PushButton1() const { return m_run; }
    QPushButton* PushButton2() const { return m_clear; }

    void PushButton1_Action();
    void PushButton2_Action();
    void PopupMenu1_Change(int index);
    bool _EditSelectAll_Action();
    bool _FileClose_Action();
    MenuHandlerTable& MenuHandlers() override { return m_handlers; }
    void EnableMenuItems() override;
    int MenuBarHeight() const;

private:
    TavraScriptWindow();
    MenuHandlerTable m_handlers;
    QMenuBar* m_menuBar = nullptr;
    int m_chosen = 0;  // the context whose sample the editor was given
    QPlainTextEdit* m_edit = nullptr;
    QComboBox* m_popup = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_clear = nullptr;
};
