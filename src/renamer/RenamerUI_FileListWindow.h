#pragma once
// The window in which a batch is shown before anything is renamed: the rule in force, each item's
// old and new name with the icon of its most severe error, a message area, and the commands: a
// rule from the library, the rule editor, saving the rule under a new name, editing the library,
// keeping the extensions, running or cancelling. A QDialog run with exec(); it holds the batch
// from InitWithRenamer until it closes. Main thread.
#include "framework/Runtime.h"
#include <QDialog>
#include <QPointer>

#include "framework/Dictionary.h"
#include "renamer/Renamer.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class RenamerFileListModel;

class RenamerUI_FileListWindow : public QDialog, public RuntimeCounted<RenamerUI_FileListWindow> {
    Q_OBJECT
public:
    RenamerUI_FileListWindow();
    ~RenamerUI_FileListWindow() override;

    // Links the batch, fills the rule pop-up (applying its first rule) and shows the window
    // modally; returns when it has closed. A null batch closes the window at once.
    void InitWithRenamer(const RenamerPtr& batch);
    // Rebuilds the list and the summary from the batch.
    void UpdateList();

    RenamerPtr LinkedRenamer;

    // The controls, for tests.
    QComboBox* PopScripts() const { return m_popScripts; }
    QLabel* STScript() const { return m_stScript; }
    QPushButton* PushButton1() const { return m_edit; }
    QPushButton* PBSave() const { return m_save; }
    QTableView* LBFiles() const { return m_files; }
    QLabel* CanErr() const { return m_canErr; }
    QLabel* STErr() const { return m_stErr; }
    QCheckBox* CBShouldSaveExtension() const { return m_keepExtension; }
    QPushButton* PushButton3() const { return m_run; }
    QPushButton* PushButton4() const { return m_cancel; }
    int CurrentErrType() const { return m_shownType; }

    void PopScripts_Change();
    void PushButton1_Action();
    void PBSave_Action();
    void CBShouldSaveExtension_Action();
    void PushButton3_Action();
    void PushButton4_Action();
    void LBFiles_Change();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    void LoadScriptLibrary();
    void ChangeScript(const QString& rule);
    void SetErrMsg(int type, const QString& message, bool remember);
    void SetDefaultErrMsg();

    DictionaryPtr LibDict;
    QString CrDefaultMsg;
    int CrDefaultErrType = 0;

private:
    QComboBox* m_popScripts;
    QLabel* m_stScript;
    QPushButton* m_edit;
    QPushButton* m_save;
    QTableView* m_files;
    RenamerFileListModel* m_model;
    QLabel* m_canErr;
    QLabel* m_stErr;
    QCheckBox* m_keepExtension;
    QPushButton* m_run;
    QPushButton* m_cancel;
    int m_shownType = 0;
};
