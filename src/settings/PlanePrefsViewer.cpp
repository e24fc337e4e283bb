/*
 * Builds the table once in the constructor and fills it in InitWithPPref, which copies the
 * document's texts into rows through AddRow. The window is shown only after the filling. From then
 * on resizeEvent fits the table to the window, using the same margins as the starting layout.
 */
#include "settings/PlanePrefsViewer.h"

#include <QHeaderView>
#include <QTableWidget>

#include "framework/Fonts.h"
#include "settings/PlanePrefs.h"

namespace {
// The list's place in the 439 × 311 design: left 0, top −1, 439 × 298, held at every edge.
constexpr int ListTop = -1;
// The space left under the list: 311 − (−1 + 298) = 14.
constexpr int ListBottomMargin = 311 - (ListTop + 298);
const QString UntitledTitle = QStringLiteral("名称未設定.ppref");
}  // namespace

PlanePrefsViewer::PlanePrefsViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(UntitledTitle);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent does not
    // run before the list below exists.
    resize(439, 311);

    m_listBox1 = new QTableWidget(0, 2, this);
    m_listBox1->setObjectName(QStringLiteral("ListBox1"));
    m_listBox1->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    m_listBox1->setHorizontalHeaderLabels({QStringLiteral("key"), QStringLiteral("value")});
    m_listBox1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_listBox1->horizontalHeader()->setSectionsMovable(false);
    m_listBox1->verticalHeader()->hide();
    m_listBox1->setShowGrid(false);
    m_listBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listBox1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listBox1->setDragEnabled(false);
    m_listBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_listBox1->setFocusPolicy(Qt::StrongFocus);
    m_listBox1->setGeometry(0, ListTop, 439, 298);
}

void PlanePrefsViewer::InitWithPPref(const PlanePrefs* document) {
    if (!document) {
        show();
        return;
    }
    // Drops the rows of an earlier call, so a further call replaces the list instead of adding to
    // it.
    m_listBox1->setRowCount(0);
    AddRow(QStringLiteral("Name"), document->Name);
    AddRow(QStringLiteral("Version"), QString::number(document->Version));
    for (int32_t i = 0; i < document->Count(); ++i) {
        const QString key = document->GetKeyAtIndex(i);
        AddRow(key, document->GetPrefForKey(key));
    }
    // A document whose file is not on disk leaves the window title as it is.
    if (!document->PrefFile.IsNull() && document->PrefFile.Exists()) setWindowTitle(document->PrefFile.Name());
    show();
}

void PlanePrefsViewer::AddRow(const QString& key, const QString& value) {
    const int row = m_listBox1->rowCount();
    m_listBox1->insertRow(row);
    // The table takes ownership of the items and deletes them with their rows.
    m_listBox1->setItem(row, 0, new QTableWidgetItem(key));
    m_listBox1->setItem(row, 1, new QTableWidgetItem(value));
}

void PlanePrefsViewer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At the starting height this gives 311 + 1 − 14 = 298. The lower bound keeps the height from
    // going negative.
    m_listBox1->setGeometry(0, ListTop, width(), qMax(0, height() - ListTop - ListBottomMargin));
}
