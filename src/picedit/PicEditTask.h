#pragma once
// The base of every picture editing step. A step is a Task: it receives the picture the previous
// step of its chain produced and answers the edited picture; before it is posted it may ask the
// user for its settings (OpenSettingWindow); it keeps its parameters in the dictionary of its
// archive, so that Task::Copy makes an equal step (the repeat command keeps such a copy).
//
// Steps override the events below: RunPicEditTask (the run), SettingRequested (the settings
// dialog), and Task's ArchiveTask / InitTaskWithArchive (with HandlesInitTaskWithArchive). The
// archive dictionary of a step holds the marker "Class:" + its class name = true (MarkerKey) and
// its parameters under keys beginning "Param"; a step restores its parameters only from a
// dictionary that holds its own marker (HasMarker). Each step has a constructor without arguments
// that sets its name and default parameters, and registers itself with ArchiveService.
//
// Ownership: held by std::shared_ptr (make them with std::make_shared so that Copy works).
// Threads: construction, OpenSettingWindow and SetPreviewOfResult on the main thread; the run on
// the worker that runs the step; GetIcon and GetPreviewOfResult from any thread.
// Failure: an exception out of the step's run ends the step with ErrorCode 10000 and no result.
#include "framework/Runtime.h"
#include <functional>
#include <mutex>

#include "foundation/Coodinates.h"
#include "framework/Picture.h"
#include "tasks/Task.h"

namespace PicEditServices {
struct Control;
}

class PicEditTask : public Task, public RuntimeCounted<PicEditTask> {
public:
    QString ClassName() const override { return QStringLiteral("PicEditTask"); }

    // Lets the user set the step's parameters, previewed on the picture (null when it could not
    // be read): raises SettingRequested and answers its answer; false means the user cancelled
    // and nothing is posted. Main thread.
    virtual bool OpenSettingWindow(const PicturePtr& picture);

    // The preview of the result the step's settings dialog showed; null when none was set.
    PicturePtr GetPreviewOfResult() const;
    // The 32 by 32 icon made from that preview; without one, a new blank 32 by 32 picture.
    PicturePtr GetIcon() const override;

    // The part of the picture the step is to change, in picture pixels: the picture view's
    // selection when the command was given there; empty means the whole picture. Set on the main
    // thread before the step is posted; steps that can work on a part read it in their run, the
    // others ignore it. Copies (Task::Copy) do not carry it.
    void SetEditArea(const Coodinates::sRect& area) { m_editArea = area; }
    Coodinates::sRect EditArea() const { return m_editArea; }

    // The archive marker of a step class: "Class:" followed by the class name.
    static QString MarkerKey(const QString& className);
    // Whether the dictionary holds the marker of the class (false for null).
    static bool HasMarker(const DictionaryPtr& dict, const QString& className);

    // ---- For tests.
    // Answers OpenSettingWindow instead of the step's SettingRequested (so that tests need no
    // dialog); an empty hook gives the steps their own answer. Answers the previous hook.
    using SettingsHook = std::function<bool(PicEditTask& step, const PicturePtr& picture)>;
    static SettingsHook SetSettingsHook(SettingsHook hook);

protected:
    // ---- Events of the steps.
    // The edit: the input picture (null when the value handed to the step held no picture) and
    // the new picture, or null. May change the input in place when the chain put a copy step
    // before it. May raise (the step then ends with 10000). The default answers null.
    virtual PicturePtr RunPicEditTask(const PicturePtr& input);
    // The step's settings dialog, previewed on the picture; true when the user confirmed. The
    // default (a step without settings handler) answers false.
    virtual bool SettingRequested(const PicturePtr& picture);

    // The share of the work done, 0 to 100: the steps that work in row bands report here (from
    // any of the threads working on the step, one call at a time, never falling). Sets Progress.
    virtual void ReportProgress(int32_t percent) { SetProgress(percent); }

    // A geometry edit that works in row bands: runs `edit` with `canceled` as its cancel flag and
    // its progress reported here. No picture is code ErrNoDrawablePicture unless the step was
    // cancelled; a picture ends the progress at 100 and the information at "完了".
    PicturePtr RunBandEdit(const std::atomic<bool>& canceled,
                           const std::function<PicturePtr(const PicEditServices::Control&)>& edit);

    // Keeps the dialog's preview of the result and makes the icon from it (32 by 32, proportions
    // kept, never enlarged); null drops both.
    void SetPreviewOfResult(const PicturePtr& preview);

    // Task's run event: hands the picture the value holds (or null) to RunPicEditTask and
    // answers its picture; catches what the step raises (ErrorCode 10000, no result).
    Variant RunTask(const Variant& input) override;

private:
    mutable std::mutex m_previewMutex;  // the preview and icon may be read while the step runs
    PicturePtr m_previewOfResult;
    PicturePtr m_icon;
    Coodinates::sRect m_editArea;
};
