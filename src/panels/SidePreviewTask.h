#pragma once
// What the two side-bar preview tasks share: the picture size, the pane and the pane's target
// generation, all taken on the main thread when the task is made, and the hand-over of the
// finished QImage.
//
// The worker never looks at the pane: the picture comes back by a queued call to the application
// object, which outlives every pane; there the pane is reached through a QPointer (a pane deleted
// meanwhile gets nothing) and takes the picture only when its target is still the one the task
// was made for, so a late picture never covers a newer target or an empty pane.
//
// Ownership: held by std::shared_ptr (the pane while its start is pending, then the manager).
// Threads: made on the main thread, run on a worker; Outcome may be read anywhere.
#include "framework/Runtime.h"
#include <QImage>
#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>

#include "tasks/Task.h"

class SideFilePreview;

class SidePreviewTask : public Task, public RuntimeCounted<SidePreviewTask> {
public:
    enum class Delivery { Waiting, Taken, Dropped };
    // Marks the constructor of a later step of the same preview.
    struct NextStep {};

    // What the pane did with the picture: Waiting until the main thread got there, Dropped also
    // when the task ended without one.
    Delivery Outcome() const { return m_outcome->load(); }
    int32_t PictureWidth() const { return m_width; }
    int32_t PictureHeight() const { return m_height; }

protected:
    // Reads the pane's size and target generation; a null pane gives a 0 x 0 size.
    explicit SidePreviewTask(SideFilePreview* pane);
    // The same pane, size, target and hand-over as an earlier step of the same preview.
    explicit SidePreviewTask(const SidePreviewTask& earlierStep, NextStep);

    // Main thread: whether the pane still exists and still shows the target of this task.
    bool TargetStillWanted() const;

    bool HasPane() const { return m_hadPane; }
    // Queues the picture for the pane. Any thread; once per task.
    void Deliver(QImage image);
    // The task ends without a picture.
    void DeliverNothing() { m_outcome->store(Delivery::Dropped); }

private:
    const QPointer<SideFilePreview> m_pane;
    const bool m_hadPane;
    const int32_t m_width;
    const int32_t m_height;
    const uint64_t m_generation;
    // Shared with the queued call, which may run after the task is gone.
    const std::shared_ptr<std::atomic<Delivery>> m_outcome;
};
