#pragma once
// The editing step that applies one engine filter (a filter class or a composite) to a picture:
// the whole picture, or one rectangle of it cut out, filtered and drawn back in place. It makes a
// new 32-bit picture of the source's size for its result (NOTAttachParam) and never draws into the
// picture it receives. Its task name is "フィルタ：" followed by the filter's display name.
//
// Archive: the signature "class:TPicEditCoreImageFilter", "ParamFilter" (the filter, stored by its
// class name with its own archive) and "ParamR.x/y/w/h"; copies (Task::Copy) rebuild the filter.
//
// The run filters the picture its chain hands it (ParamP when set) within ParamR, or, without one,
// within the edit area the window captured when it posted the step (the selection, in picture
// pixels). The area is clipped to the picture; one wholly outside gives the source itself back.
//
// The editor serves the settings dialog's live preview only: the run never reads it, and copies
// (Task::Copy, through the archive) carry the filter and ParamR but no editor, so that a folder's
// batch filters each file's own picture. Settings: the filter's dialog, previewing in the editor
// (its preview source and output, OnPreview after each rendering, OnPreviewEnd at the end) or,
// without one, in the dialog's own preview window on the given picture.
//
// Threads: made, set and asked on the main thread; the run on a worker, spread over the editing
// pool. Failure: a run that raises ends with ErrorCode 10000 (PicEditTask); no picture gives none.
#include "framework/Runtime.h"
#include "controls/KiriImgEditor.h"
#include "coreimage/ZuCIFilter.h"
#include "foundation/Coodinates.h"
#include "picedit/NOTAttachParam.h"
#include "picedit/PicEditTask.h"

class TPicEditCoreImageFilter : public PicEditTask, public NOTAttachParam, public RuntimeCounted<TPicEditCoreImageFilter> {
public:
    TPicEditCoreImageFilter();
    explicit TPicEditCoreImageFilter(ZuCIFilterPtr filter);
    TPicEditCoreImageFilter(PicturePtr picture, ZuCIFilterPtr filter);
    TPicEditCoreImageFilter(PicturePtr picture, ZuCIFilterPtr filter, Coodinates::sRect area, KiriImgEditor* editor);
    TPicEditCoreImageFilter(KiriImgEditor* editor, ZuCIFilterPtr filter);

    QString ClassName() const override { return QStringLiteral("TPicEditCoreImageFilter"); }
    static void RegisterArchiveClass();

    // Asks for the settings without a picture: the editor's preview (or none).
    bool OpenSettingWindow() { return PicEditTask::OpenSettingWindow(nullptr); }
    using PicEditTask::OpenSettingWindow;
    // The dialog rendered a preview: the editor shows it.
    void OnPreview();

    const ZuCIFilterPtr& Filter() const { return ParamFilter; }
    KiriImgEditor* Editor() const { return ParamTargetView; }
    Coodinates::sRect Area() const { return ParamR; }

protected:
    PicturePtr RunPicEditTask(const PicturePtr& input) override;
    bool SettingRequested(const PicturePtr& picture) override;
    DictionaryPtr ArchiveTask() override;
    void InitTaskWithArchive(const DictionaryPtr& dict) override;
    bool HandlesInitTaskWithArchive() const override { return true; }

    PicturePtr ParamP;
    Coodinates::sRect ParamR{0, 0, 0, 0};
    ZuCIFilterPtr ParamFilter;
    KiriImgEditor* ParamTargetView = nullptr;
};
