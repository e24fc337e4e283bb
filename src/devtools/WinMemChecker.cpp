/*
 * Samples the live-object counts and shows them as a table and a bar graph. The timer and the
 * button both run Update, which stores the total in the ring GraphValList, rebuilds the rows and
 * calls DrawGraph for the newest bar. The table is also the memory of the previous sample: its
 * texts are read back to work out the changes, so they must be read before the list is cleared.
 * Moving the mouse over the canvas only redraws the graph with another bar emphasised and takes no
 * sample.
 */
#include "devtools/WinMemChecker.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "devtools/DevCanvas.h"
#include "devtools/DevToolsSupport.h"
#include "framework/Fonts.h"
#include "framework/Format.h"
#include "framework/Graphics.h"
#include "tasks/MPicMng.h"
#include "tasks/MPicture.h"

QPointer<WinMemChecker> WinMemChecker::s_instance;

WinMemChecker* WinMemChecker::Instance() {
    return DevTools::Accessor(s_instance, [] { return new WinMemChecker; });
}

namespace {
// Clamps before the cast, so a total too large for the graph's 32-bit slots stays at the limit:
// 3,000,000,000 is stored as 2,147,483,647.
int32_t ToInt32(int64_t n) {
    return static_cast<int32_t>(std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
}  // namespace

WinMemChecker::WinMemChecker() {
    DevTools::SetUpWindow(this, QStringLiteral("メモリ監視"), 519, 293, true);
    setFont(FrameworkFont(QStringLiteral("Osaka"), 12));

    m_timer = new QTimer(this);
    m_timer->setSingleShot(false);
    // Must agree with the "5" first put in the interval field, since nothing reads that field
    // until it is edited or the box is clicked.
    m_timer->setInterval(5000);

    m_canvas = new DevCanvas(this);
    m_canvas->setGeometry(22, 27, 200, 200);
    m_text1 = new QLabel(QStringLiteral("オブジェクト総数の推移："), this);
    m_text1->setGeometry(20, 8, 158, 20);
    m_text2 = new QLabel(QStringLiteral("最新の情報："), this);
    m_text2->setGeometry(234, 8, 124, 20);
    m_update = new QPushButton(QStringLiteral("今すぐ更新"), this);
    m_update->setGeometry(395, 256, 102, 20);
    m_auto = new QCheckBox(QStringLiteral("自動更新："), this);
    m_auto->setGeometry(217, 256, 80, 20);
    m_auto->setChecked(true);
    m_interval = new QLineEdit(QStringLiteral("5"), this);
    m_interval->setGeometry(295, 255, 39, 21);
    m_text3 = new QLabel(QStringLiteral("秒毎"), this);
    m_text3->setGeometry(341, 256, 43, 20);
    m_separator = new QFrame(this);
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Sunken);
    m_separator->setGeometry(-1, 239, 520, 4);
    m_list = new QTreeWidget(this);
    m_list->setGeometry(234, 27, 265, 200);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels({QStringLiteral("クラス名"), QStringLiteral("数"), QStringLiteral("増減")});
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The user cannot drag the columns; their widths come from resizeEvent alone.
    m_list->header()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setStretchLastSection(false);

    // The geometries above are laid out for the 519 by 293 that m_locks is constructed with, so
    // those numbers and the window size have to change together.
    m_locks.Lock(m_canvas, false, true, false, true);
    m_locks.Lock(m_text2, false, true, false, false);
    m_locks.Lock(m_update, false, false, true, true);
    m_locks.Lock(m_auto, false, false, true, true);
    m_locks.Lock(m_interval, false, false, true, true);
    m_locks.Lock(m_text3, false, false, true, true);
    m_locks.Lock(m_separator, true, false, true, true);
    m_locks.Lock(m_list, true, true, true, true);

    // Bound after the initial values, so setting them raised nothing.
    connect(m_timer, &QTimer::timeout, this, &WinMemChecker::Timer1_Action);
    connect(m_update, &QPushButton::clicked, this, &WinMemChecker::PushButton1_Action);
    connect(m_auto, &QCheckBox::clicked, this, &WinMemChecker::CheckBox1_Action);
    connect(m_interval, &QLineEdit::textChanged, this, &WinMemChecker::EditField1_TextChange);
    m_canvas->MouseMove = [this](int x, int y) { Canvas1_MouseMove(x, y); };
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        const Qt::SortOrder order = m_list->header()->isSortIndicatorShown() &&
                                            m_list->header()->sortIndicatorSection() == column &&
                                            m_list->header()->sortIndicatorOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        // The header's indicator also serves as the record of the chosen sort; Update reads it to
        // sort the rebuilt rows.
        m_list->header()->setSortIndicatorShown(true);
        m_list->header()->setSortIndicator(column, order);
        m_list->sortItems(column, order);
    });
    // No sample is taken here, so the table and the graph stay empty until the first tick or a
    // press of the button.
    m_timer->start();
}

void WinMemChecker::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The locks come first, because the column widths below are shares of the list's new width:
    // 265 gives 159, 53 and 53.
    m_locks.Apply(size());
    const int w = m_list->viewport()->width() > 0 ? m_list->width() : 265;
    m_list->setColumnWidth(0, w * 60 / 100);
    m_list->setColumnWidth(1, w * 20 / 100);
    m_list->setColumnWidth(2, w * 20 / 100);
}

void WinMemChecker::Update() {
    // The canvas lets go of the old graph before the counting, so it does not keep that picture
    // alive during the snapshot.
    m_canvas->SetBackdrop(nullptr);
    // One snapshot serves the sample and the rows, so they agree.
    const auto counts = Runtime::ClassCounts();
    int64_t total = 0;
    for (const auto& row : counts) total += row.second;
    // UpdateCount modulo 100 is the slot to overwrite. With UpdateCount at 250 the total goes to
    // slot 50, and after the step to 251 slot 51 holds the oldest sample.
    GraphValList[static_cast<size_t>(UpdateCount % 100)] = ToInt32(total);
    UpdateCount = UpdateCount == std::numeric_limits<int32_t>::max() ? 100 : UpdateCount + 1;

    // Keys are lower-cased here and in the lookup below, so the match ignores case. On the first
    // update the map is empty and each change equals the full count.
    std::map<QString, double> previous;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_list->topLevelItem(i);
        previous.emplace(item->text(0).toLower(), Val(item->text(1)));
    }
    m_list->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(counts.size()));
    for (const auto& [name, n] : counts) {
        const auto found = previous.find(name.toLower());
        // A fall from 12 to 9 gives -3. A class absent from the snapshot loses its row, and if it
        // comes back later it counts as new.
        const int64_t change = found == previous.end() ? n : n - static_cast<int64_t>(found->second);
        // The list sorts by text, and padding to four digits makes that agree with the numeric
        // order for counts up to 9999.
        rows.append(new QTreeWidgetItem(QStringList{name, Format(static_cast<double>(n), QStringLiteral("0000")),
                                                    Format(static_cast<double>(change), QStringLiteral("+0000"))}));
    }
    m_list->addTopLevelItems(rows);
    // New rows arrive in the order of the snapshot, so a sort the user chose has to be applied
    // again.
    if (m_list->header()->isSortIndicatorShown())
        m_list->sortItems(m_list->header()->sortIndicatorSection(), m_list->header()->sortIndicatorOrder());
    DrawGraph(99);
}

void WinMemChecker::DrawGraph(int32_t highlight) {
    const int w = m_canvas->width(), h = m_canvas->height();
    // Reset first, so an early return or a highlight outside 0 to 99 leaves it at -1.
    PrintedSample = -1;
    // Below 21 pixels no bar has room under the printed value.
    if (h < 21 || w < 1) {
        m_canvas->SetBackdrop(nullptr);
        return;
    }
    std::shared_ptr<MPicture> picture = MPicMng::NewMPicture(w, h, 32);
    if (!picture) {
        m_canvas->SetBackdrop(nullptr);
        return;
    }
    int32_t largest = 0;
    for (int32_t v : GraphValList) largest = std::max(largest, v);
    // Keeps 20 pixels free for the printed value and allows at most 5 pixels per object. At height
    // 200 a largest total of 720 gives 180 / 720 = 0.25, while 10 would give 18 and is held to 5.
    // The test for zero avoids a division by zero before any sample exists.
    const double scale = largest > 0 ? std::min(5.0, (h - 20) / static_cast<double>(largest)) : 5.0;
    Graphics& g = picture->Graphics();
    for (int b = 0; b < 100; ++b) {
        // UpdateCount points at the oldest slot, so b runs from oldest to newest. After three
        // updates b = 97 reads slot 0 and b = 99 reads slot 2; the bars to their left are still
        // zero.
        const int32_t v = GraphValList[static_cast<size_t>((UpdateCount + b) % 100)];
        if (b == highlight) {
            g.SetForeColor(RGB(128, 128, 128));
            g.DrawString(Str(v), 5, 16);
            g.SetForeColor(RGB(255, 48, 16));
            PrintedSample = v;
        } else {
            g.SetForeColor(RGB(128, 128, 128));
        }
        // The cast cuts the fraction off the top edge, so a small total still shows: 199.75
        // becomes 199, a bar one pixel high.
        const int top = static_cast<int>(h - scale * v);
        g.FillRect(2 * b, top, 2, h - top);
    }
    m_canvas->SetBackdrop(picture);
}

void WinMemChecker::Timer1_Action() { Update(); }
void WinMemChecker::PushButton1_Action() { Update(); }
// Bars are 2 pixels wide, so x of 198 or 199 selects bar 99. From 200 on no bar matches and none
// is emphasised.
void WinMemChecker::Canvas1_MouseMove(int x, int) { DrawGraph(x / 2); }

// "2.5" gives 2500 and "3000000" is held at 2,147,483,647. The test for a finite number comes
// before the cast, which would be undefined for anything else; such input gives 1000.
int WinMemChecker::PeriodFor(const QString& text) const {
    const double ms = Val(text) * 1000.0;
    if (!std::isfinite(ms) || ms < 1000.0) return 1000;
    return ms >= std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int>(ms);
}

// Connected to clicked, which only the user raises, so setChecked from code does not start or stop
// the timer.
void WinMemChecker::CheckBox1_Action() {
    m_timer->setInterval(PeriodFor(m_interval->text()));
    if (m_auto->isChecked())
        m_timer->start();
    else
        m_timer->stop();
}

void WinMemChecker::EditField1_TextChange() {
    // While the timer is stopped, any text may stand in the field; CheckBox1_Action reads it when
    // the box is ticked.
    if (!m_timer->isActive()) return;
    const double value = Val(m_interval->text());
    // Written as a negation so that a value that is not a number is caught too. The nested call
    // caused by setText has already set the period, hence the return.
    if (!(value >= 1)) {
        m_interval->setText(QStringLiteral("1"));  // raises this handler again, with "1"
        return;
    }
    // Setting the interval of a running timer restarts its countdown, so each accepted keystroke
    // puts off the next update. Typing "30" passes through 3 seconds first.
    m_timer->setInterval(PeriodFor(m_interval->text()));
}
