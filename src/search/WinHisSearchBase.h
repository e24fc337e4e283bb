#pragma once
// The Go window ("移動"): a text field that completes a folder's name (or a piece of its path)
// from the folder history, a two-column list without a header (name, path) of the matching
// folders, the selected folder's cell picture beside it, and the buttons "ブラウズ", "キャンセル"
// and "移動". The window only hides itself (Go, Cancel, a folder chosen by browsing); its caller
// (HistorySearch::OpenSelector) reads Result and closes it.
//
// Two kinds with the same controls: WinHisSearchSheet, a window-modal dialog on its parent window
// (497 wide, resizable: the Go and Cancel buttons keep their distance from the right edge), and
// WinHisSearch, an application-modal window of its own (447 wide, fixed). Both are first shown 96
// high without the list; 196 with it.
//
// Keys in the text field come through FrameworkKeyText: up (30) and down (31) move the list's
// selection within its rows; no key is consumed, so Return reaches "移動" and Escape
// "キャンセル".
//
// The list's rows live in a small model: only the rows in view are drawn and their names read.
// Ownership: Qt parent tree. Threads: main thread only.
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

#include "framework/FolderItem.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class HisSearchListModel;
class TavraFile;

class WinHisSearchBase : public QDialog {
    Q_OBJECT
public:
    // The chosen folder: set by a selected row whose folder exists and by browsing; nil after
    // Cancel; Go leaves it.
    FolderItem Result;

    // Shows the window modally and returns once it hides.
    void ShowModalAndWait();

    QLabel* StaticText1() const { return m_staticText1; }
    QLineEdit* EditField1() const { return m_editField1; }
    QTreeView* ListBox1() const { return m_listBox1; }
    QLabel* Canvas1() const { return m_canvas1; }
    QPushButton* PBOK() const { return m_pbOK; }
    QPushButton* PBcan() const { return m_pbCan; }
    QPushButton* PBBr() const { return m_pbBr; }

    // The list: its row count, the selected row (-1 for none), and the path of a row.
    int ListCount() const;
    int ListIndex() const;
    void SetListIndex(int index);
    QString RowPath(int row) const;
    QString RowName(int row) const;
    bool IsSheet() const { return m_sheet; }

    // The folder dialog of "ブラウズ": QFileDialog::getExistingDirectory unless a test put its
    // own answer in (null puts the dialog back). A null item means cancelled.
    using FolderChooser = std::function<FolderItem(QWidget* parent)>;
    static FolderChooser SetFolderChooser(FolderChooser chooser);

    // The handlers, public for the tests that drive the window as a user would.
    void EditField1_TextChange();
    bool EditField1_KeyDown(const QString& key);
    void ListBox1_Open();
    void ListBox1_Change();
    void PBOK_Action();
    void PBcan_Action();
    void PBBr_Action();

protected:
    WinHisSearchBase(bool sheet, QWidget* parent);
    // Escape, through the dialog's own handling, is the cancel button.
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The object whose cell renders the preview of the folder.
    virtual std::shared_ptr<TavraFile> PreviewObject(const FolderItem& folder) = 0;

private:
    void Layout();
    void CreateControls();
    void HideList();
    void ShowList();
    void PlaceButtons(int top);

    bool m_sheet;
    QLabel* m_staticText1 = nullptr;
    QLineEdit* m_editField1 = nullptr;
    QTreeView* m_listBox1 = nullptr;
    HisSearchListModel* m_rows = nullptr;
    QLabel* m_canvas1 = nullptr;
    QPushButton* m_pbOK = nullptr;
    QPushButton* m_pbCan = nullptr;
    QPushButton* m_pbBr = nullptr;
    int m_buttonTop = 158;
};

