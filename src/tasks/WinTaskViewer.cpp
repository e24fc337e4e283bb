/*
 * Paints the state of running tasks into fixed-geometry rows and passes cancel clicks back to
 * them. Update stores the task list, lets ChangeCount create or reveal enough rows, then fills
 * each through SetMsg. A click goes the other way: the button's position in PBCancel gives the
 * row, and the same index picks the task from ActiveTasks. Both directions therefore rely on the
 * control vectors and the last task list sharing one row numbering.
 */
#include "tasks/WinTaskViewer.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "framework/Fonts.h"

namespace {
constexpr int kWidth = 364;
// Holds only until the first ChangeCount: one row then gives 120 × 1 + 24 = 144.
constexpr int kTaskViewerHeight = 149;
constexpr int kRowPitch = 120;
constexpr int kHeightBesideRows = 24;
constexpr int kTextWidth = 326;  // the name and state lines, as wide as the progress bar
const QString kCancelingText = QStringLiteral("処理の中断を待っています...");

// One line, the whole text when it fits; else elided in the middle, the whole text in the tooltip.
void ShowWhole(QLabel* label, const QString& text) {
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width());
    label->setText(shown);
    // Clearing the tooltip matters when a short text replaces an elided one, since the old long
    // text would otherwise stay.
    label->setToolTip(shown == text ? QString() : text);
}

QPalette BlackText(QPalette palette) {
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}
}  // namespace

// CustomizeWindowHint drops the default title bar buttons, and only the minimize button is asked
// for again, so there is no close button.
WinTaskViewer::WinTaskViewer(QWidget* parent)
    : FadingWindow(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint) {
    setWindowTitle(QStringLiteral(" タヴラ"));
    setFixedSize(kWidth, kTaskViewerHeight);
    MakeRow(0);

    Separator1 = new QFrame(this);
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    STWait = new QLabel(QStringLiteral("処理待ち：０項目"), this);
    STWait->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    STWait->setPalette(BlackText(STWait->palette()));
    STWait->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Needs both bottom controls to exist, as it moves them.
    PlaceBottomControls();
}

WinTaskViewer::~WinTaskViewer() = default;

// Builds the controls of one row, shifted down by 120 pixels per row: the bar of row 1 sits at y =
// 64 + 120 = 184. Callers must pass the current row count, because the controls are appended and
// their index becomes the row.
void WinTaskViewer::MakeRow(int32_t row) {
    const int dy = kRowPitch * row;

    auto* name = new QLabel(QStringLiteral("処理"), this);
    name->setFont(FrameworkFont(QStringLiteral("System"), 13, true));
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    name->setPalette(BlackText(name->palette()));
    // One line as wide as the bar below: a long name is elided in the middle (ShowWhole).
    name->setGeometry(20, 17 + dy, kTextWidth, 19);

    auto* info = new QLabel(QStringLiteral("処理中..."), this);
    info->setFont(FrameworkFont(QStringLiteral("System"), 11));
    info->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    info->setPalette(BlackText(info->palette()));
    info->setGeometry(20, 36 + dy, kTextWidth, 19);

    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setGeometry(20, 64 + dy, 326, 12);

    auto* cancel = new QPushButton(QStringLiteral("中止"), this);
    cancel->setFont(FrameworkFont(QStringLiteral("Osaka"), 12));
    cancel->setAutoDefault(false);
    cancel->setDefault(false);
    cancel->setGeometry(277, 92 + dy, 69, 20);
    // Captures the button rather than a row number; PBCancel_Action looks its row up.
    connect(cancel, &QPushButton::clicked, this, [this, cancel] { PBCancel_Action(cancel); });

    // All four vectors grow together: GetCrCount measures only STTaskName, yet its answer bounds
    // the access to the others.
    STTaskName.push_back(name);
    STTaskInfo.push_back(info);
    PBarTaskProgress.push_back(bar);
    PBCancel.push_back(cancel);
}

// Measures from the bottom edge, so it must run again after every height change.
void WinTaskViewer::PlaceBottomControls() {
    Separator1->setGeometry(1, height() - 27, kWidth, 4);
    STWait->setGeometry(7, height() - 21, 182, 20);
}

void WinTaskViewer::Show() { FadingWindow::Show(); }

void WinTaskViewer::SetTitle(const QString& title) { setWindowTitle(title); }

void WinTaskViewer::Update(const std::vector<TaskPtr>& tasks, int32_t waiting) {
    if (tasks.empty() || IsClosed) return;
    try {
        // Kept before any row is drawn, so a cancel click meets the tasks whose rows are shown.
        ActiveTasks = tasks;
        const int32_t n = int32_t(tasks.size());
        // Must precede the loop, because SetMsg silently ignores rows not made yet.
        ChangeCount(n);
        for (int32_t i = 0; i < n; ++i) {
            const TaskPtr& task = tasks[size_t(i)];
            if (!task) throw NilObjectException(QStringLiteral("task list entry %1").arg(i));
            if (task->IsCanceled())
                SetMsg(i, task->TaskName(), kCancelingText, task->GetProgress(), false);
            else
                SetMsg(i, task->TaskName(), task->GetStates(), task->GetProgress(), true);
            // A task that counts its work from the start shows an empty bar at 0, not a busy one.
            if (task->CountsProgress() && !task->IsCanceled() && task->GetProgress() <= 0) {
                // Undoes the 0 to 0 range SetMsg has just set for a progress of 0 or less.
                PBarTaskProgress[size_t(i)]->setRange(0, 100);
                PBarTaskProgress[size_t(i)]->setValue(0);
            }
        }
        STWait->setText(waiting >= 1 ? QStringLiteral("処理待ち：") + QString::number(waiting) + QStringLiteral("項目")
                                     : QStringLiteral("処理待ち：なし"));
    } catch (...) {
        ErrMng::LogError(QStringLiteral("WinTaskVewer"), QStringLiteral("Error@Update"));
        close();
    }
}

void WinTaskViewer::SetMsg(int32_t row, const QString& name, const QString& info, int32_t progress,
                           bool cancelEnabled) {
    if (row < 0 || row >= GetCrCount()) return;
    const size_t r = size_t(row);
    ShowWhole(STTaskName[r], name);
    ShowWhole(STTaskInfo[r], info);
    // A maximum of 0 is the busy bar without a fraction.
    PBarTaskProgress[r]->setRange(0, progress > 0 ? 100 : 0);
    // The range is set first because QProgressBar ignores values outside it. Progress 150 shows as
    // 100, and -5 as a busy bar.
    PBarTaskProgress[r]->setValue(std::clamp(progress, 0, 100));
    PBCancel[r]->setEnabled(cancelEnabled);
}

void WinTaskViewer::ChangeCount(int32_t rows) {
    rows = std::max(0, rows);
    setFixedSize(kWidth, kRowPitch * rows + kHeightBesideRows);
    PlaceBottomControls();
    const int32_t existing = GetCrCount();
    for (int32_t r = existing; r < rows; ++r) MakeRow(r);
    // Also shows the rows just made: Qt keeps a child added to an already visible window hidden
    // until it is told to show.
    for (int32_t r = 0; r < GetCrCount(); ++r) {
        const bool shown = r < rows;
        const size_t i = size_t(r);
        STTaskName[i]->setVisible(shown);
        STTaskInfo[i]->setVisible(shown);
        PBarTaskProgress[i]->setVisible(shown);
        PBCancel[i]->setVisible(shown);
    }
}

void WinTaskViewer::CancelTask(int32_t row) {
    try {
        // Checks against the task list, not the row count: with three rows made and one task, rows
        // 1 and 2 are refused.
        if (row < 0 || row >= int32_t(ActiveTasks.size())) return;
        const TaskPtr task = ActiveTasks[size_t(row)];
        if (!task) return;
        task->ReqCancel();
        // Progress 0 turns the bar busy at once; the next Update puts a task at 40 back to 40
        // while keeping the canceling text.
        SetMsg(row, task->TaskName(), kCancelingText, 0, false);
    } catch (...) {
        // A failed cancel leaves the row as it was.
    }
}

void WinTaskViewer::PBCancel_Action(QPushButton* button) {
    const auto it = std::find(PBCancel.begin(), PBCancel.end(), button);
    if (it != PBCancel.end()) CancelTask(int32_t(it - PBCancel.begin()));
}

// Like the other three row accessors, it also answers for hidden rows: after three rows shrink to
// one, row 2 still gives its label.
QLabel* WinTaskViewer::TaskNameLabel(int32_t row) const {
    return row >= 0 && row < GetCrCount() ? STTaskName[size_t(row)] : nullptr;
}

QLabel* WinTaskViewer::TaskInfoLabel(int32_t row) const {
    return row >= 0 && row < GetCrCount() ? STTaskInfo[size_t(row)] : nullptr;
}

QProgressBar* WinTaskViewer::TaskProgressBar(int32_t row) const {
    return row >= 0 && row < GetCrCount() ? PBarTaskProgress[size_t(row)] : nullptr;
}

QPushButton* WinTaskViewer::CancelButton(int32_t row) const {
    return row >= 0 && row < GetCrCount() ? PBCancel[size_t(row)] : nullptr;
}
