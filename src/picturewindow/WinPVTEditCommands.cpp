// The picture window's editing commands: the commands of the table of editing commands
// (PicEditCommands: made by the installed step factory, asked for their settings where they have
// some, posted to the selected tab's item and kept as a copy for the repeat command; a command
// that gets no step posts nothing; the Core Image steps ask in the window's view), the repeat
// command, and undo, redo and crop, which change the current item's undo stack on the main thread.
#include <memory>

#include "commands/PicEditCommands.h"
#include "commands/PicEditStepFactory.h"
#include "controls/KiriImgViewEdit.h"
#include "picedit/PicEditLastAction.h"
#include "picedit/PicEditTask.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTStrip.h"
#include "picturewindow/StackablePicture.h"
#include "picturewindow/WinPVT.h"
#include "picturewindow/WinPVTCommands.h"

namespace {

// The part a Core Image step filters: the view's selection, in picture pixels, when the view
// shows the item the step goes to; else none (the whole picture).
Coodinates::sRect EditSelectionFor(WinPVT& w, const PVTItemPtr& item) {
    KiriImgViewEdit* view = w.ImgView();
    if (!view || w.CrItem() != item) return {};
    return view->Selection();
}

// Ties a step to the part of the picture it works on now; the step never reads a view.
void EditCaptureArea(WinPVT& w, const PVTItemPtr& item, const std::shared_ptr<PicEditTask>& step) {
    step->SetEditArea(EditSelectionFor(w, item));
}

// Keeps a copy of the step for the repeat command. The copy is taken before the step is posted,
// so it is never read while the step runs.
void EditKeepCopy(const std::shared_ptr<PicEditTask>& step) {
    if (auto copy = std::dynamic_pointer_cast<PicEditTask>(step->Copy())) PicEditLastAction::Set(std::move(copy));
}

// The flow of every step command: true when it ends without posting, false after posting.
bool EditPostStep(WinPVT& w, const PVTItemPtr& item, const std::shared_ptr<PicEditTask>& step, bool askSettings) {
    if (!item || !step) return true;
    if (askSettings && !step->OpenSettingWindow(item->Picture())) return true;
    EditKeepCopy(step);
    EditCaptureArea(w, item, step);
    item->PostPicEditTask(step);
    return false;
}

// A Core Image step: its dialog previews in the view (the step's editor) and is given no picture
// of its own; the command answers true whatever happened.
bool EditPostInView(WinPVT& w, const PVTItemPtr& item, const std::shared_ptr<PicEditTask>& step) {
    if (!item || !step) return true;
    if (!step->OpenSettingWindow(nullptr)) return true;
    EditPostStep(w, item, step, false);
    return true;
}

// Undo or redo on the current item's stack. When the stack moved the item is edited unless it is
// back at what the file holds; its tab and the window's title show that at once.
bool EditStepStack(WinPVT& w, bool forward) {
    const PVTItemPtr item = w.CrItem();
    if (!item) return false;
    const StackablePicturePtr stack = item->PictureStack();
    if (!stack) return false;  // still loading: there is no history to move in
    const int32_t before = stack->CurrentIndex();
    if (forward)
        stack->Redo();
    else
        stack->Undo();
    const bool moved = stack->CurrentIndex() != before;
    if (KiriImgViewEdit* view = w.ImgView()) view->SetImage(stack->Picture());
    w.UpdateImgView(true);
    if (moved) {
        item->StackMoved();
        item->UpdateTabImg();
    }
    return false;
}

}  // namespace

bool WinPVT::ExecCIFilter(const QString& filterClass) {
    const PVTItemPtr item = SelectedItem();
    if (!item) return true;
    return EditPostInView(*this, item, PicEditStepFactory::Current()->MakeCoreImageStep(filterClass, ImgView()));
}

namespace WinPVTCommands {

bool RunEditCommand(WinPVT& w, const PicEditCommand& command, int index) {
    const PVTItemPtr item = w.SelectedItem();
    if (!item) return true;
    const std::shared_ptr<PicEditTask> step = PicEditCommands::MakeStep(command, index, w.ImgView());
    if (command.previewsInView) return EditPostInView(w, item, step);
    return EditPostStep(w, item, step, command.asksSettings);
}

bool RunEditCommand(WinPVT& w, const char* name, int index) {
    const PicEditCommand* command = PicEditCommands::Find(QString::fromLatin1(name));
    return !command || RunEditCommand(w, *command, index);
}

bool _MPicFilterItem_Action(WinPVT& w, int index) { return RunEditCommand(w, "MPicFilterItem", index); }
bool _MPicPluginItem_Action(WinPVT& w, int index) { return RunEditCommand(w, "MPicPluginItem", index); }
bool _MPicColorHSV_Action(WinPVT& w) { return RunEditCommand(w, "MPicColorHSV"); }
bool _MPicFilterEdit_Action(WinPVT& w) { return RunEditCommand(w, "MPicFilterEdit"); }
bool _MPicRefH_Action(WinPVT& w) { return RunEditCommand(w, "MPicRefH"); }
bool _MPicRefV_Action(WinPVT& w) { return RunEditCommand(w, "MPicRefV"); }
bool _MPicTurnL_Action(WinPVT& w) { return RunEditCommand(w, "MPicTurnL"); }
bool _MPicTurnR_Action(WinPVT& w) { return RunEditCommand(w, "MPicTurnR"); }
bool _MPicRotateWithAngle_Action(WinPVT& w) { return RunEditCommand(w, "MPicRotateWithAngle"); }
bool _MPicResize_Action(WinPVT& w) { return RunEditCommand(w, "MPicResize"); }

bool _MPicLastAction_Action(WinPVT& w) {
    if (!PicEditLastAction::Get()) return false;
    const PVTItemPtr item = w.SelectedItem();
    if (!item) return true;
    // A fresh copy each time: the kept step never runs, so no run of it can change the next one.
    const std::shared_ptr<PicEditTask> step = PicEditLastAction::FreshCopy();
    if (!step) return false;
    EditCaptureArea(w, item, step);
    item->PostPicEditTask(step);
    return false;
}

bool _EditUndo_Action(WinPVT& w) { return EditStepStack(w, false); }

bool _EditRedo_Action(WinPVT& w) { return EditStepStack(w, true); }

bool _MPicClop_Action(WinPVT& w) {
    const PVTItemPtr item = w.CrItem();
    KiriImgViewEdit* view = w.ImgView();
    if (!item || !view) return true;
    const PicturePtr part = view->SelectionImage();
    if (!part) return true;
    const StackablePicturePtr stack = item->PictureStack();
    // An edit holds the stack: it refuses every change, so nothing is cropped.
    if (!stack || stack->IsLocked()) return true;
    const int32_t savedFrom = stack->StateIDAt(stack->CurrentIndex());
    stack->Save();
    if (stack->StateIDAt(stack->CurrentIndex()) == savedFrom) return true;  // refused: nothing changed
    stack->ChangePicture(part);
    item->SetIsEditted(true);
    // The view shows what the stack now holds, whatever it answered.
    view->SetImage(stack->Picture());
    view->SelectNone();
    view->Redraw(nullptr);
    // The tab and the title show the edited mark at once, and the size line the new size.
    w.UpdateImgView(false);
    item->UpdateTabImg();
    return false;
}

bool _MPicCICrystallize_Action(WinPVT& w) { return RunEditCommand(w, "MPicCICrystallize"); }
bool _MPicCustomCIHSVAdjust_Action(WinPVT& w) { return RunEditCommand(w, "MPicCustomCIHSVAdjust"); }
bool _MPicCIColorControls_Action(WinPVT& w) { return RunEditCommand(w, "MPicCIColorControls"); }
bool _MPicCIExposureAdjust_Action(WinPVT& w) { return RunEditCommand(w, "MPicCIExposureAdjust"); }
bool _MPicCIGammaAdjust_Action(WinPVT& w) { return RunEditCommand(w, "MPicCIGammaAdjust"); }
bool _MPicCIBloom_Action(WinPVT& w) { return RunEditCommand(w, "MPicCIBloom"); }
bool _MPicCIGloom_Action(WinPVT& w) { return RunEditCommand(w, "MPicCIGloom"); }
bool _MPicCIEdgeWork_Action(WinPVT& w) { return RunEditCommand(w, "MPicCIEdgeWork"); }
bool _MPicCIEdges_Action(WinPVT& w) { return RunEditCommand(w, "MPicCIEdges"); }
bool _MPicCIPixellate_Action(WinPVT& w) { return RunEditCommand(w, "MPicCIPixellate"); }
bool _MPicCIPointillize_Action(WinPVT& w) { return RunEditCommand(w, "MPicCIPointillize"); }
bool _MPicCIKaleidoscope_Action(WinPVT& w) { return RunEditCommand(w, "MPicCIKaleidoscope"); }
bool _MPicCITriangleTitle_Action(WinPVT& w) { return RunEditCommand(w, "MPicCITriangleTitle"); }
bool _MPicCIUnsharpMask_Action(WinPVT& w) { return RunEditCommand(w, "MPicCIUnsharpMask"); }
bool _MPicCIGaussianBlur_Action(WinPVT& w) { return RunEditCommand(w, "MPicCIGaussianBlur"); }
bool _MPicCIMotionBlur_Action(WinPVT& w) { return RunEditCommand(w, "MPicCIMotionBlur"); }
bool _MPicCINoiseReduction_Action(WinPVT& w) { return RunEditCommand(w, "MPicCINoiseReduction"); }
bool _MPicCIZoomBlur_Action(WinPVT& w) { return RunEditCommand(w, "MPicCIZoomBlur"); }

}  // namespace WinPVTCommands
