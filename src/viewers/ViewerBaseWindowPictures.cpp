// The picture commands of a folder window: each command of the table of editing commands
// (PicEditCommands) asks the installed step factory for its step and has the viewer edit every
// selected picture file with it, in place, as one background batch. A command that gets no step
// posts nothing. The Core Image filters go through EditPictureWithTask and carry the window's
// picture view for their dialog's preview.
#include "commands/PicEditCommands.h"
#include "model/TvFList.h"
#include "picedit/PicEditClasses.h"
#include "picedit/PicEditLastAction.h"
#include "picedit/PicEditTask.h"
#include "viewers/ViewerBaseWindow.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace {

// Posts the step for the viewer's selection; false without viewer or step (the post's own answer
// is not the command's: a cancelled dialog still counts as handled).
bool PicturesPost(const std::shared_ptr<ViewerInterface>& viewer, const std::shared_ptr<PicEditTask>& step, bool ask) {
    if (!viewer || !step) return false;
    // The batch copies each step through the archive: the step classes must be known there.
    PicEditClasses::RegisterArchiveClasses();
    ViewerOptionalFuncsInterface::ViewerOFI_PostPicEditTask(viewer, step, ask);
    return true;
}

}  // namespace

bool ViewerBaseWindow::EditPictureWithTask(const std::shared_ptr<PicEditTask>& step, bool ask) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer || !step) return false;
    if (viewer->Selection().Count() == 0) return false;
    PicEditClasses::RegisterArchiveClasses();
    return ViewerOptionalFuncsInterface::ViewerOFI_PostPicEditTask(viewer, step, ask);
}

// The window's one function for the table of editing commands: the step from the installed
// factory, then the batch over the selection; a Core Image step carries the window's picture view
// for its dialog's preview and goes through EditPictureWithTask. False when there is no step.
bool ViewerBaseWindow::RunEditCommand(const PicEditCommand& command, int index) {
    KiriImgEditor* editor = command.previewsInView ? Event_RequestViewEditor() : nullptr;
    const std::shared_ptr<PicEditTask> step = PicEditCommands::MakeStep(command, index, editor);
    if (!step) return false;
    if (command.previewsInView) return EditPictureWithTask(step, command.asksSettings);
    return PicturesPost(Viewer(), step, command.asksSettings);
}

bool ViewerBaseWindow::RunEditCommand(const char* name, int index) {
    const PicEditCommand* command = PicEditCommands::Find(QString::fromLatin1(name));
    return command && RunEditCommand(*command, index);
}

// Repeats the step the last batch stored, without a dialog; nothing when none was stored.
bool ViewerBaseWindow::_MPicLastAction_Action() {
    const std::shared_ptr<PicEditTask> step = PicEditLastAction::Get();
    if (!Viewer() || !step) return false;
    return PicturesPost(Viewer(), step, false);
}

bool ViewerBaseWindow::_MPicFilterItem_Action(int index) { return RunEditCommand("MPicFilterItem", index); }
bool ViewerBaseWindow::_MPicPluginItem_Action(int index) { return RunEditCommand("MPicPluginItem", index); }
bool ViewerBaseWindow::_MPicRefH_Action() { return RunEditCommand("MPicRefH"); }
bool ViewerBaseWindow::_MPicRefV_Action() { return RunEditCommand("MPicRefV"); }
bool ViewerBaseWindow::_MPicTurnR_Action() { return RunEditCommand("MPicTurnR"); }
bool ViewerBaseWindow::_MPicTurnL_Action() { return RunEditCommand("MPicTurnL"); }
bool ViewerBaseWindow::_MPicRotateWithAngle_Action() { return RunEditCommand("MPicRotateWithAngle"); }
bool ViewerBaseWindow::_MPicResize_Action() { return RunEditCommand("MPicResize"); }
bool ViewerBaseWindow::_MPicColorHSV_Action() { return RunEditCommand("MPicColorHSV"); }
bool ViewerBaseWindow::_MPicFilterEdit_Action() { return RunEditCommand("MPicFilterEdit"); }
bool ViewerBaseWindow::_MPicCustomCIHSVAdjust_Action() { return RunEditCommand("MPicCustomCIHSVAdjust"); }
bool ViewerBaseWindow::_MPicCIColorControls_Action() { return RunEditCommand("MPicCIColorControls"); }
bool ViewerBaseWindow::_MPicCIExposureAdjust_Action() { return RunEditCommand("MPicCIExposureAdjust"); }
bool ViewerBaseWindow::_MPicCIGammaAdjust_Action() { return RunEditCommand("MPicCIGammaAdjust"); }
bool ViewerBaseWindow::_MPicCIGaussianBlur_Action() { return RunEditCommand("MPicCIGaussianBlur"); }
bool ViewerBaseWindow::_MPicCIUnsharpMask_Action() { return RunEditCommand("MPicCIUnsharpMask"); }
bool ViewerBaseWindow::_MPicCINoiseReduction_Action() { return RunEditCommand("MPicCINoiseReduction"); }
bool ViewerBaseWindow::_MPicCIMotionBlur_Action() { return RunEditCommand("MPicCIMotionBlur"); }
bool ViewerBaseWindow::_MPicCIZoomBlur_Action() { return RunEditCommand("MPicCIZoomBlur"); }
bool ViewerBaseWindow::_MPicCICrystallize_Action() { return RunEditCommand("MPicCICrystallize"); }
bool ViewerBaseWindow::_MPicCIBloom_Action() { return RunEditCommand("MPicCIBloom"); }
bool ViewerBaseWindow::_MPicCIGloom_Action() { return RunEditCommand("MPicCIGloom"); }
bool ViewerBaseWindow::_MPicCIEdgeWork_Action() { return RunEditCommand("MPicCIEdgeWork"); }
bool ViewerBaseWindow::_MPicCIEdges_Action() { return RunEditCommand("MPicCIEdges"); }
bool ViewerBaseWindow::_MPicCIPixellate_Action() { return RunEditCommand("MPicCIPixellate"); }
bool ViewerBaseWindow::_MPicCIPointillize_Action() { return RunEditCommand("MPicCIPointillize"); }
bool ViewerBaseWindow::_MPicCIKaleidoscope_Action() { return RunEditCommand("MPicCIKaleidoscope"); }
bool ViewerBaseWindow::_MPicCITriangleTitle_Action() { return RunEditCommand("MPicCITriangleTitle"); }
