#pragma once
// The task group of one edit of one opened picture (take, copy, edit, put back). Whenever its
// progress is asked for it writes "処理中：<p>%" into the item's tab text and rebuilds the tab,
// which also puts the text into the window title. That write happens on the main thread (queued
// when the progress is read elsewhere) and stops once the group has finished. A group that ends
// while its text still shows (cancelled, failed: no new picture came to put a size there) gives
// the tab and the title back the text they had before.
//
// Threads: made on the main thread, run on a worker; GetProgress on any thread.
#include "framework/Runtime.h"
#include <QString>

#include <memory>
#include <mutex>

#include "tasks/TaskGroup.h"

class PVTItem;
using PVTItemPtr = std::shared_ptr<PVTItem>;

class TPVTPicEditTaskGroup : public TaskGroup, public RuntimeCounted<TPVTPicEditTaskGroup> {
public:
    explicit TPVTPicEditTaskGroup(PVTItemPtr item);
    QString ClassName() const override { return QStringLiteral("TPVTPicEditTaskGroup"); }

    int32_t GetProgress() const override;
    // The item whose tab shows the progress; null once the group has finished.
    PVTItemPtr TargetItem() const;

protected:
    void Finish() override;

private:
    mutable std::mutex m_targetMutex;
    PVTItemPtr TargetPVTItem;
    QString m_infoBefore;  // the item's tab text when the group was made
};
