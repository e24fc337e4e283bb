#pragma once
// The background half of a folder-list row icon: decodes one picture item into a square preview
// on a worker and hands the finished QImage to the list on the main thread.
//
// Everything the worker needs is copied in on the main thread when the task is made (edge
// length, fill colour, the item, the list's folder generation): the worker never looks at the
// list. The result travels by a queued call to the application object, which outlives every
// list; there the list is reached through a QPointer, so a list deleted meanwhile gets nothing.
// The list itself drops a result whose folder generation or row item is no longer current.
//
// Ownership: held by std::shared_ptr (the task manager while queued or running, the list's
// table of outstanding requests while it lives). Threads: made on the main thread, run on a
// worker; Outcome may be read anywhere. Failures: a decode that fails delivers an empty image
// (the list keeps its type icon); an exception reaches Task::Run, which logs it.
#include "framework/Runtime.h"
#include <QColor>
#include <QImage>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>

#include "tasks/Task.h"

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class TavraFolderListbox;

class FolderListIconTask : public Task, public RuntimeCounted<FolderListIconTask> {
public:
    enum class Result { Waiting, Taken, Dropped };

    FolderListIconTask(TavraFolderListbox* list, int32_t row, const TavraFilePtr& item, double itemTime,
                       int32_t size, const QColor& fill, uint64_t generation);

    QString ClassName() const override { return QStringLiteral("FolderListIconTask"); }

    // What the main thread did with the result: Waiting until it got there.
    Result Outcome() const { return m_outcome->load(); }
    int32_t Row() const { return m_row; }

protected:
    Variant RunTask(const Variant& input) override;

private:
    const QPointer<TavraFolderListbox> m_list;
    const int32_t m_row;
    const TavraFilePtr m_item;
    const double m_itemTime;
    const int32_t m_size;
    const QColor m_fill;
    const uint64_t m_generation;
    // Shared with the queued call, which may run after the task is gone.
    const std::shared_ptr<std::atomic<Result>> m_outcome;
};
