/*
 * Runs a modal chooser over a list of applications and answers the chosen one.
 * ShowDialogWithApplications stores the list, fills the rows from it and blocks in exec; the
 * buttons end that wait, and GetResult then maps the current row back to the stored list. Row
 * numbers and AppArr indexes must therefore stay in step. Layout places the controls by their
 * distance to the designed window's edges and runs again at each resize.
 */
#include "viewers/WinOpenerSelecter.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>

#include "framework/Fonts.h"
#include "viewers/OpenApp.h"

namespace {

// The window as designed; anchored controls keep their distance to these edges.
constexpr int kSelecterWidth = 331;
constexpr int kSelecterHeight = 261;
constexpr int kSelecterRowHeight = 20;

}  // namespace

WinOpenerSelecter::WinOpenerSelecter(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("アプリケーションを選択"));
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    // Comes before the sizing, because PromptWidth and Layout use the controls it creates.
    CreateControls();
    // Wider than designed where this system's font needs more room for the prompt.
    resize(std::max(kSelecterWidth, 40 + PromptWidth()), kSelecterHeight);
    // Called directly because Qt holds back the resize event of a window that is not yet visible.
    Layout();
}

void WinOpenerSelecter::CreateControls() {
    m_staticText1 = new QLabel(QStringLiteral("ファイルを開くアプリケーションを指定して下さい："), this);
    m_staticText1->setFont(FrameworkFont(QStringLiteral("Osaka"), 13));
    m_staticText1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_staticText1->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette black = m_staticText1->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_staticText1->setPalette(black);

    const QFont controlFont = FrameworkFont(QStringLiteral("Osaka"), 12);
    m_lbApps = new QListWidget(this);
    m_lbApps->setFont(controlFont);
    m_lbApps->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lbApps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lbApps->setDragEnabled(false);
    m_lbApps->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_lbApps->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_lbApps->setIconSize(QSize(16, 16));
    m_lbApps->setUniformItemSizes(true);
    connect(m_lbApps, &QListWidget::itemSelectionChanged, this, &WinOpenerSelecter::LBApps_Change);

    m_pbOpen = new QPushButton(QStringLiteral("開く"), this);
    m_pbOpen->setFont(controlFont);
    m_pbOpen->setDefault(true);
    connect(m_pbOpen, &QPushButton::clicked, this, &WinOpenerSelecter::PBOpen_Action);

    m_pushButton2 = new QPushButton(QStringLiteral("キャンセル"), this);
    m_pushButton2->setFont(controlFont);
    // Keeps this button from becoming the default when it gets the focus, which an auto-default
    // button in a dialog would.
    m_pushButton2->setAutoDefault(false);
    connect(m_pushButton2, &QPushButton::clicked, this, &WinOpenerSelecter::PushButton2_Action);

    setTabOrder(m_lbApps, m_pbOpen);
    setTabOrder(m_pbOpen, m_pushButton2);
}

void WinOpenerSelecter::Layout() {
    const int w = width();
    const int h = height();
    m_staticText1->setGeometry(20, 14, std::max(291, PromptWidth()), 20);
    // At 331 by 261 the list is 331 - 20 - 19 = 292 wide and 261 - 46 - 63 = 152 high; extra
    // window size goes to the list.
    m_lbApps->setGeometry(20, 46, w - 20 - (kSelecterWidth - 312), h - 46 - (kSelecterHeight - 198));
    // Stays 100 from the right edge and 40 from the bottom, which is (231, 221) at the designed
    // size.
    m_pbOpen->setGeometry(w - (kSelecterWidth - 231), h - (kSelecterHeight - 221), 80, 20);
    m_pushButton2->setGeometry(w - (kSelecterWidth - 139), h - (kSelecterHeight - 221), 80, 20);
}

int WinOpenerSelecter::PromptWidth() const {
    return m_staticText1->fontMetrics().horizontalAdvance(m_staticText1->text()) + 1;
}

void WinOpenerSelecter::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Layout();
}

// A row can be current without being selected, so both are checked.
void WinOpenerSelecter::LBApps_Change() { m_pbOpen->setEnabled(m_lbApps->currentRow() >= 0 && !m_lbApps->selectedItems().isEmpty()); }

void WinOpenerSelecter::PBOpen_Action() {
    // The sole sign of a confirmed choice: exec's own result is ignored, and cancelling leaves
    // this false.
    IsOk = true;
    accept();
}

void WinOpenerSelecter::PushButton2_Action() { reject(); }

void WinOpenerSelecter::SetList() {
    m_lbApps->clear();
    for (const FolderItem& app : AppArr) {
        // Passing the list as parent appends the row and gives the list ownership of it.
        auto* row = new QListWidgetItem(OpenApp::AppIcon(app), OpenApp::AppDisplayName(app), m_lbApps);
        row->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        row->setSizeHint(QSize(1, kSelecterRowHeight));
    }
    if (m_lbApps->count() > 0) m_lbApps->setCurrentRow(0);
}

FolderItem WinOpenerSelecter::GetResult() const {
    const int row = m_lbApps->currentRow();
    // An empty list has current row -1, so even a confirmed dialog then answers the null item.
    if (!IsOk || row < 0 || m_lbApps->selectedItems().isEmpty() || size_t(row) >= AppArr.size()) return {};
    return AppArr[size_t(row)];
}

FolderItem WinOpenerSelecter::ShowDialogWithApplications(const std::vector<FolderItem>& apps, QWidget* parent) {
    AppArr = apps;
    IsOk = false;
    SetList();
    if (parent) {
        // Passing the present flags keeps this a window of its own; setParent without them would
        // make it a child widget inside the parent.
        setParent(parent->window(), windowFlags());
        setWindowModality(Qt::WindowModal);
    } else {
        setWindowModality(Qt::ApplicationModal);
    }
    m_lbApps->setFocus();
    exec();
    return GetResult();
}
