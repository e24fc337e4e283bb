#pragma once
// First step of every edit and save chain of an opened picture: answers the item's current picture
// (the object the item holds, not a copy). Codes: 4 without an item, 5 when the item gives no
// picture. The item is held until the picture is delivered or the step is cancelled.
//
// Threads: made on the main thread, run on a worker; the item reference is guarded.
#include "framework/Runtime.h"
#include <QString>

#include <memory>
#include <mutex>

#include "tasks/Task.h"

class PVTItem;
using PVTItemPtr = std::shared_ptr<PVTItem>;

class TGetImgFromPVTItem : public Task, public RuntimeCounted<TGetImgFromPVTItem> {
public:
    explicit TGetImgFromPVTItem(PVTItemPtr item);
    QString ClassName() const override { return QStringLiteral("TGetImgFromPVTItem"); }

    // For owners and tests: the item still held.
    PVTItemPtr ParamItem() const;

protected:
    Variant RunTask(const Variant& input) override;
    void TaskCanceled() override;

private:
    mutable std::mutex m_itemMutex;
    PVTItemPtr ParamPItem;
};
