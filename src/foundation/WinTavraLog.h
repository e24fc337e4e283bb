#pragma once
// The debug log window: one row per log call (time, sender, message), the logging switch, the
// clipboard copy option and a button that clears the list. At most one exists: Take() makes and
// shows it on first use; closing it deletes it with its rows, and the next Take() makes a new one.
// Main thread only. LogMng fills it; nothing else writes rows.
#include "framework/Runtime.h"
#include <QWidget>

class QCheckBox;
class QPushButton;
class QTreeWidget;

class WinTavraLog : public QWidget, public RuntimeCounted<WinTavraLog> {
    Q_OBJECT
public:
    // The open window, or nullptr.
    static WinTavraLog* Current();
    // The open window; makes and shows one when none is open.
    static WinTavraLog* Take();

    // Appends a row and selects it. An error row has its sender and message cells in bold.
    void AppendRow(const QString& time, const QString& sender, const QString& message, bool error);
    // Deletes every row.
    void ClearRows();

    int RowCount() const;
    QString CellText(int row, int column) const;
    bool CellBold(int row, int column) const;
    // The selected row, or -1.
    int SelectedRow() const;
    // The state of the clipboard copy option (CBCp).
    bool CopiesToClipboard() const;
    // Shows the logging switch without acting on it.
    void ShowSwitch(bool on);

    QTreeWidget* ListBox1() const { return m_listBox1; }
    QCheckBox* CheckBox1() const { return m_checkBox1; }
    QCheckBox* CBCp() const { return m_cbCp; }
    QPushButton* PushButton1() const { return m_pushButton1; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WinTavraLog();
    void PlaceControls();
    void SetColumnWidths();
    void PushButton1_Action();

    QTreeWidget* m_listBox1 = nullptr;
    QCheckBox* m_checkBox1 = nullptr;
    QCheckBox* m_cbCp = nullptr;
    QPushButton* m_pushButton1 = nullptr;
};
