#pragma once
// The progress window of one task manager: one row per running task (name, state text, progress
// bar, cancel button "中止") and below them the number of waiting tasks. Everything it shows
// comes in through Update; the only thing it does by itself is to forward a row's cancel button
// to that row's task. Rows are made on demand and never destroyed (surplus rows are hidden).
// Names and state texts are one line as wide as the bar: whole when they fit, else elided in the
// middle with the whole text in the tooltip. A task that counts its progress from the start
// (Task::CountsProgress) shows an empty bar at 0 instead of the busy bar.
//
// Ownership: made, shown, placed and closed by its manager; holds the tasks of the last Update.
// Threads: main thread only. It reads the tasks' own guarded properties while workers run them.
// Failure: a failing Update is logged ("WinTaskVewer", "Error@Update") and closes the window;
// SetMsg and CancelTask swallow their failures.
#include "framework/Runtime.h"
#include "foundation/FadingWindow.h"
#include "tasks/Task.h"

#include <cstdint>
#include <vector>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

class WinTaskViewer : public FadingWindow, public RuntimeCounted<WinTaskViewer> {
    Q_OBJECT
public:
    explicit WinTaskViewer(QWidget* parent = nullptr);
    ~WinTaskViewer() override;

    void Show() override;
    // The running tasks in thread order and the number of waiting tasks. An empty list, or a
    // window that has closed, changes nothing.
    virtual void Update(const std::vector<TaskPtr>& tasks, int32_t waiting);
    // Writes one row; a row that does not exist is ignored.
    virtual void SetMsg(int32_t row, const QString& name, const QString& info, int32_t progress, bool cancelEnabled);
    // Shows exactly that many rows; the window is 120 × rows + 24 pixels high.
    virtual void ChangeCount(int32_t rows);
    // Asks the task shown in the row at the last Update to cancel and marks the row.
    virtual void CancelTask(int32_t row);
    virtual void SetTitle(const QString& title);

    // The number of rows made, shown or hidden.
    int32_t GetCrCount() const { return int32_t(STTaskName.size()); }
    // The row controls (nullptr for a row that does not exist) and the fixed ones.
    QLabel* TaskNameLabel(int32_t row) const;
    QLabel* TaskInfoLabel(int32_t row) const;
    QProgressBar* TaskProgressBar(int32_t row) const;
    QPushButton* CancelButton(int32_t row) const;
    QLabel* WaitLabel() const { return STWait; }
    QFrame* Separator() const { return Separator1; }
    const std::vector<TaskPtr>& Tasks() const { return ActiveTasks; }

protected:
    bool Event_CancelClose() override { return false; }

private:
    void PBCancel_Action(QPushButton* button);
    void MakeRow(int32_t row);
    void PlaceBottomControls();

    std::vector<TaskPtr> ActiveTasks;
    std::vector<QLabel*> STTaskName;
    std::vector<QLabel*> STTaskInfo;
    std::vector<QProgressBar*> PBarTaskProgress;
    std::vector<QPushButton*> PBCancel;
    QFrame* Separator1 = nullptr;
    QLabel* STWait = nullptr;
};
