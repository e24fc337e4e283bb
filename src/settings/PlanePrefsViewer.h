#pragma once
// A plain window listing one settings document as a two-column table ("key", "value"): the rows
// "Name" and "Version", then one row per setting in the document's key order. The rows are a
// copy; the window keeps no reference to the document. It deletes itself when closed.
// Main thread only.
#include <QWidget>

class PlanePrefs;
class QTableWidget;

class PlanePrefsViewer : public QWidget {
    Q_OBJECT
public:
    // Made hidden; InitWithPPref fills and shows it. Parentless unless a parent is given.
    explicit PlanePrefsViewer(QWidget* parent = nullptr);

    // Fills the list from the document and shows the window. A null document shows the empty
    // list with its headings and the title "名称未設定.ppref".
    void InitWithPPref(const PlanePrefs* document);

    QTableWidget* ListBox1() const { return m_listBox1; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddRow(const QString& key, const QString& value);

    QTableWidget* m_listBox1 = nullptr;
};
