#pragma once
// The rule editor of one batch: the rule text, checked on every change (icon and message under
// it), three word lists (sources, selectors, actions) whose words go into the text by double
// click or drag, and "プレビュー", "OK" and "キャンセル" (which gives the batch back the rule it
// had when the editor opened). A QDialog run with exec() by Renamer::OpenEditorWindow.
// Main thread.
#include <QDialog>

#include "renamer/Renamer.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

class RenamerUI_Editor : public QDialog {
    Q_OBJECT
public:
    RenamerUI_Editor();

    // Links the batch, puts its rule into the field and shows the window modally; returns when it
    // has closed. A null batch closes the window at once.
    void InitWithRenamer(const RenamerPtr& batch);
    void SetDescription(const QString& text);

    RenamerPtr LinkedRenamer;
    QString OrgScript;

    QPlainTextEdit* EFScript() const { return m_script; }
    QPlainTextEdit* EFDesc() const { return m_desc; }
    QLabel* CanErrIcon() const { return m_icon; }
    QLabel* STErrMsg() const { return m_message; }
    QListWidget* ListBox(int which) const { return m_lists[which - 1]; }
    // The type whose icon the check shows; -1 for none.
    int ShownIconType() const { return m_iconType; }

    void ListBox_DoubleClick(int which);
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void EFScript_TextChange();

    QPlainTextEdit* m_script;
    QPlainTextEdit* m_desc;
    QLabel* m_icon;
    QLabel* m_message;
    QListWidget* m_lists[3];
    int m_iconType = -1;
};
