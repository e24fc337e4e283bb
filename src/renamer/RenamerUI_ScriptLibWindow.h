#pragma once
// Lists the names of the rule library and deletes names from it, at once and for good. A QDialog
// run with exec() by the file list window. Main thread.
#include "framework/Runtime.h"
#include <QDialog>

#include "framework/Dictionary.h"

class QListWidget;
class QPushButton;

class RenamerUI_ScriptLibWindow : public QDialog, public RuntimeCounted<RenamerUI_ScriptLibWindow> {
    Q_OBJECT
public:
    explicit RenamerUI_ScriptLibWindow(QWidget* parent = nullptr);

    // Fills the list from the library; a null library closes the window.
    void InitWithLibDict(const DictionaryPtr& library);
    bool Initialised() const { return bool(LibDict); }

    DictionaryPtr LibDict;

    QListWidget* LBScripts() const { return m_list; }
    QPushButton* PBDel() const { return m_delete; }
    QPushButton* PushButton1() const { return m_ok; }
    void PBDel_Action();

private:
    QListWidget* m_list;
    QPushButton* m_delete;
    QPushButton* m_ok;
};
