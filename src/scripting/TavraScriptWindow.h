#pragma once
// The script test window: an editor, a context chooser and Run / Clear. Choosing a context puts
// its sample in the editor ("FolderViewer" and "Graphics"; the others empty it); Run hands the
// editor's text, unchanged, to a new runner under the chosen context. At most one window:
// Instance gives the open one or a new one. Main thread only; a run holds the window until the
// script ends.
#include "framework/Runtime.h"
#include <QPointer>
#include <QWidget>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

class TavraScriptWindow : public QWidget, public RuntimeCounted<TavraScriptWindow> {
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

private:
    TavraScriptWindow();
    QPlainTextEdit* m_edit = nullptr;
    QComboBox* m_popup = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_clear = nullptr;
};
