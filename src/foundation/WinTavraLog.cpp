/*
 * Shows log rows in a three-column list and passes the user's choices on to LogMng. A guarded
 * global pointer tracks the open window: Take fills it and closeEvent empties it. The logging
 * switch works both ways, since clicks go to LogMng while ShowSwitch updates the box silently.
 * Controls are placed by hand from the design size on each resize, and the column widths follow
 * the list's viewport through an event filter.
 */
#include "foundation/WinTavraLog.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include "foundation/LogMng.h"
#include "framework/Fonts.h"

namespace {
QPointer<WinTavraLog> g_logWindow;

// Design size; controls keep their distance to the edges they are anchored to.
constexpr int kDesignWidth = 440;
constexpr int kDesignHeight = 268;
}  // namespace

WinTavraLog* WinTavraLog::Current() { return g_logWindow.data(); }

WinTavraLog* WinTavraLog::Take() {
    if (!g_logWindow) {
        g_logWindow = new WinTavraLog();
        // Shown only when new, so fetching an open window for another row does not call show
        // again.
        g_logWindow->show();
    }
    return g_logWindow.data();
}

WinTavraLog::WinTavraLog() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Log"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kDesignWidth, kDesignHeight);

    m_listBox1 = new QTreeWidget(this);
    m_listBox1->setFont(FrameworkFont(QStringLiteral("System"), 12));
    m_listBox1->setColumnCount(3);
    m_listBox1->setHeaderLabels({QStringLiteral("時間"), QStringLiteral("送信者"), QStringLiteral("内容")});
    m_listBox1->setRootIsDecorated(false);
    m_listBox1->setUniformRowHeights(true);
    m_listBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_listBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_listBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listBox1->header()->setStretchLastSection(true);
    m_listBox1->header()->setSectionsMovable(false);
    // The viewport also changes width when the vertical scroll bar comes or goes, which the
    // window's own resizeEvent would not see.
    m_listBox1->viewport()->installEventFilter(this);

    const QFont osaka = FrameworkFont(QStringLiteral("Osaka"), 12);
    m_checkBox1 = new QCheckBox(QStringLiteral("全てのメッセージを記録"), this);
    m_checkBox1->setFont(osaka);
    // Set before the connection below, so that showing the present state is not reported back to
    // LogMng as a change.
    m_checkBox1->setChecked(LogMng::LogMng_ShouldShowLog());
    connect(m_checkBox1, &QCheckBox::toggled, this, [](bool on) { LogMng::SetLogMng_ShouldShowLog(on); });

    m_cbCp = new QCheckBox(QStringLiteral("クリップボードに出力"), this);
    m_cbCp->setFont(osaka);
    m_cbCp->setChecked(false);

    m_pushButton1 = new QPushButton(QStringLiteral("消去"), this);
    m_pushButton1->setFont(osaka);
    m_pushButton1->setAutoDefault(false);
    m_pushButton1->setDefault(false);
    connect(m_pushButton1, &QPushButton::clicked, this, [this] { PushButton1_Action(); });

    PlaceControls();
}

void WinTavraLog::PlaceControls() {
    // Growth against the design size. At 540 by 300, dw is 100 and dh is 32: the list becomes 542
    // by 267, and the clear button moves to 451, 272 without changing size.
    const int dw = width() - kDesignWidth;
    const int dh = height() - kDesignHeight;
    // Starting at -1 with two pixels more than the window's width puts the list's outermost pixels
    // beyond the left, top and right edges.
    m_listBox1->setGeometry(-1, -1, std::max(0, 442 + dw), std::max(0, 235 + dh));
    m_checkBox1->setGeometry(7, 240 + dh, 165, 20);
    m_cbCp->setGeometry(176, 240 + dh, 152, 20);
    m_pushButton1->setGeometry(351 + dw, 240 + dh, 69, 20);
}

void WinTavraLog::SetColumnWidths() {
    // The last column stretches over what the first two leave. A viewport 438 wide gives 87 and
    // 109 after integer division, so 242 remain.
    const int w = m_listBox1->viewport()->width();
    m_listBox1->setColumnWidth(0, w * 20 / 100);
    m_listBox1->setColumnWidth(1, w * 25 / 100);
}

void WinTavraLog::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlaceControls();
}

bool WinTavraLog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_listBox1->viewport() && event->type() == QEvent::Resize) SetColumnWidths();
    // The base filter answers false, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void WinTavraLog::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The window goes away with its rows; the next row makes a new one even before this one
    // is deleted.
    if (event->isAccepted() && g_logWindow == this) g_logWindow = nullptr;
}

void WinTavraLog::AppendRow(const QString& time, const QString& sender, const QString& message, bool error) {
    // Made without a parent: the list takes ownership when the item is added below, and clearing
    // the list deletes it.
    auto* item = new QTreeWidgetItem(QStringList{time, sender, message});
    if (error) {
        const QFont bold = FrameworkFont(QStringLiteral("System"), 12, true);
        item->setFont(1, bold);
        item->setFont(2, bold);
    }
    m_listBox1->addTopLevelItem(item);
    // In single selection mode this selects the new row and deselects the previous one.
    m_listBox1->setCurrentItem(item);
    m_listBox1->scrollToItem(item);
}

void WinTavraLog::ClearRows() { m_listBox1->clear(); }

int WinTavraLog::RowCount() const { return m_listBox1->topLevelItemCount(); }

QString WinTavraLog::CellText(int row, int column) const {
    // The list answers nullptr for a row out of range, which becomes an empty text here.
    const QTreeWidgetItem* item = m_listBox1->topLevelItem(row);
    return item ? item->text(column) : QString();
}

bool WinTavraLog::CellBold(int row, int column) const {
    const QTreeWidgetItem* item = m_listBox1->topLevelItem(row);
    return item && item->font(column).bold();
}

int WinTavraLog::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = m_listBox1->selectedItems();
    return selected.isEmpty() ? -1 : m_listBox1->indexOfTopLevelItem(selected.first());
}

bool WinTavraLog::CopiesToClipboard() const { return m_cbCp->isChecked(); }

void WinTavraLog::ShowSwitch(bool on) {
    // Without the blocker, setChecked would emit toggled and call SetLogMng_ShouldShowLog. It ends
    // with this scope, so later clicks act as usual.
    const QSignalBlocker block(m_checkBox1);
    m_checkBox1->setChecked(on);
}

void WinTavraLog::PushButton1_Action() {
    // Rows called for before the click are cleared with the others.
    LogMng::FlushPending();
    ClearRows();
    // Logged after the clearing, or this message would be wiped with the old rows.
    LogMng::AddToLog(QStringLiteral("Log"), QStringLiteral("Log Cleared"));
}
