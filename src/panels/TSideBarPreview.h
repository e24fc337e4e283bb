#pragma once
// The side preview's file task: a thumbnail of the file at most the pane's size, centred on the
// pane's fill, handed to the pane (see SidePreviewTask for how it gets there).
//
// The task asks a TavraFile of its own for the thumbnail, so the folder's cached previews keep
// the size the grid gave them. A file gone before the run cancels the task (error code 4) and the
// pane keeps its placeholder; no thumbnail gives the bare fill.
//
// Threads: made on the main thread, run once on a worker; ReqCancel from any thread.
#include <memory>
#include <mutex>

#include "framework/FolderItem.h"
#include "panels/SidePreviewTask.h"

class TavraStyleGraphics;

class TSideBarPreview : public SidePreviewTask {
public:
    // Kept only when the file exists and the pane is given; otherwise the task stays nameless
    // and hidden and its run cancels it.
    TSideBarPreview(const FolderItem& file, SideFilePreview* pane, std::shared_ptr<TavraStyleGraphics> drawer);

    QString ClassName() const override { return QStringLiteral("TSideBarPreview"); }

protected:
    Variant RunTask(const Variant& input) override;
    void TaskCanceled() override;

    std::mutex m_paramMutex;  // Param_F: the run and a cancel may meet
    FolderItem Param_F;
    std::shared_ptr<TavraStyleGraphics> Param_SG;
};
