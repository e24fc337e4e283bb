#pragma once
// The chooser "アプリケーションを選択": a list of applications (icon and name) with "開く" (the
// default button, Return) and "キャンセル" (Escape). The first row is selected when it shows; a
// double click only selects. Made for one prompt and deleted by its caller.
// Main thread only.
#include "framework/Runtime.h"
#include <QDialog>

#include <vector>

#include "framework/FolderItem.h"

class QLabel;
class QListWidget;
class QPushButton;

class WinOpenerSelecter : public QDialog, public RuntimeCounted<WinOpenerSelecter> {
    Q_OBJECT
public:
    explicit WinOpenerSelecter(QWidget* parent = nullptr);

    // Lists the applications in the given order and shows the window modally (window-modal to
    // the parent's window when a parent is given). The chosen application, or the null item when
    // the user cancelled or no row was selected. Leaves the window for the caller to close.
    FolderItem ShowDialogWithApplications(const std::vector<FolderItem>& apps, QWidget* parent);

    QLabel* StaticText1() const { return m_staticText1; }
    QListWidget* LBApps() const { return m_lbApps; }
    QPushButton* PBOpen() const { return m_pbOpen; }
    QPushButton* PushButton2() const { return m_pushButton2; }

protected:
    void resizeEvent(QResizeEvent* event) override;

    void LBApps_Change();
    void PBOpen_Action();
    void PushButton2_Action();

    void SetList();
    FolderItem GetResult() const;

    // The applications, row i for element i.
    std::vector<FolderItem> AppArr;
    // Set by "開く" during the current showing.
    bool IsOk = false;

private:
    void CreateControls();
    void Layout();
    // The prompt's width in its font, rounded up: the label is at least this wide.
    int PromptWidth() const;

    QLabel* m_staticText1 = nullptr;
    QListWidget* m_lbApps = nullptr;
    QPushButton* m_pbOpen = nullptr;
    QPushButton* m_pushButton2 = nullptr;
};
