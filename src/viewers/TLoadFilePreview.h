#pragma once
// The thumbnail task of a folder window: on a thumbnail worker it has the item make its preview
// at the cell's size, marks the item's cell as changed and, when it carries the viewer (the task
// of the last item in view), asks the viewer to redraw. Made by ViewerContentsUpdater::Update.
//
// Threads: made on the main thread, run on a worker of the updater's task manager. The item's
// preview and cell mark are safe from a worker; ViewerInterface::Redraw hands itself over to the
// main thread. The viewer reference is dropped on the main thread, so that a worker never
// destroys a viewer.
// Failures: an exception of the work is logged ("TLoadPreview") and the task ends normally.
#include "framework/Runtime.h"
#include "tasks/Task.h"

#include <functional>
#include <memory>

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class ViewerInterface;

class TLoadFilePreview : public Task, public RuntimeCounted<TLoadFilePreview> {
public:
    // viewer: the viewer to redraw once the preview is made; null for all but one task of a batch.
    TLoadFilePreview(TavraFilePtr file, std::shared_ptr<ViewerInterface> viewer);
    ~TLoadFilePreview() override;

    QString ClassName() const override { return QStringLiteral("TLoadFilePreview"); }

    // For owners and tests.
    TavraFilePtr File() const;
    bool CarriesViewer() const;
    // Called on the worker when this task stored a new preview and carries no viewer (the
    // updater's notice, which hands it to the main thread).
    void SetLandingNotice(std::function<void()> notice);
    QString State() const { return TaskInfo(); }

protected:
    Variant RunTask(const Variant& input) override;

private:
    void DropReferences();

    mutable std::mutex m_paramMutex;  // guards the two references (readers on other threads)
    TavraFilePtr ParamTvF;
    std::shared_ptr<ViewerInterface> ParamVIF;
    // The PDF setting as it stood when the batch was made: settings belong to the main thread.
    bool m_loadPDF = true;
    std::function<void()> m_landingNotice;  // set before the task is posted
};
