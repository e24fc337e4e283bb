// The picture commands of a folder window: each asks the installed step factory for its step and
// has the viewer edit every selected picture file with it, in place, as one background batch. A
// command that gets no step from the factory posts nothing. The Core Image filters go through EditPictureWithTask and carry the
// window's picture view for their dialog's preview.
#include <QAction>
#include <QMenu>

#include "commands/MenuAccessors.h"
#include "commands/PicEditStepFactory.h"
#include "commands/PicturePluginMenu.h"
#include "framework/MenuItem.h"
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

std::shared_ptr<PicEditStepFactory> PicturesFactory() { return PicEditStepFactory::Current(); }

}  // namespace

bool ViewerBaseWindow::EditPictureWithTask(const std::shared_ptr<PicEditTask>& step, bool ask) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer || !step) return false;
    if (viewer->Selection().Count() == 0) return false;
    PicEditClasses::RegisterArchiveClasses();
    return ViewerOptionalFuncsInterface::ViewerOFI_PostPicEditTask(viewer, step, ask);
}

// ---- Steps with fixed parameters: the overwrite warning only.

bool ViewerBaseWindow::_MPicRefH_Action() {
    return PicturesPost(Viewer(), PicturesFactory()->MakeReflect(true, false), false);
}

bool ViewerBaseWindow::_MPicRefV_Action() {
    return PicturesPost(Viewer(), PicturesFactory()->MakeReflect(false, true), false);
}

bool ViewerBaseWindow::_MPicTurnR_Action() { return PicturesPost(Viewer(), PicturesFactory()->MakeTurn(true), false); }

bool ViewerBaseWindow::_MPicTurnL_Action() { return PicturesPost(Viewer(), PicturesFactory()->MakeTurn(false), false); }

bool ViewerBaseWindow::_MPicFilterItem_Action(int index) {
    // Only a member of the editing module's filter class holds a filter (not the bar's template).
    const MenuItem* member = MenuAccessors::Lookup(QStringLiteral("MPicFilterItem"), index);
    if (!Viewer() || !member || member->Index() < 1) return false;
    const std::shared_ptr<PicEditTask> step = PicturesFactory()->MakeFilter(member);
    if (!step) return false;
    return PicturesPost(Viewer(), step, false);
}

// Repeats the step the last batch stored, without a dialog; nothing when none was stored.
bool ViewerBaseWindow::_MPicLastAction_Action() {
    const std::shared_ptr<PicEditTask> step = PicEditLastAction::Get();
    if (!Viewer() || !step) return false;
    return PicturesPost(Viewer(), step, false);
}

// ---- Steps that ask for their settings first.

bool ViewerBaseWindow::_MPicRotateWithAngle_Action() {
    return PicturesPost(Viewer(), PicturesFactory()->MakeRotate(), true);
}

bool ViewerBaseWindow::_MPicResize_Action() {
    return PicturesPost(Viewer(), PicturesFactory()->MakeResizer(), true);
}

bool ViewerBaseWindow::_MPicColorHSV_Action() {
    return PicturesPost(Viewer(), PicturesFactory()->MakeChangeColor(), true);
}

bool ViewerBaseWindow::_MPicFilterEdit_Action() {
    return PicturesPost(Viewer(), PicturesFactory()->MakeFilter(nullptr), true);
}

bool ViewerBaseWindow::_MPicPluginItem_Action(int index) {
    auto* member = dynamic_cast<PicturePluginMenu*>(MenuAccessors::Lookup(QStringLiteral("MPicPluginItem"), index));
    if (!Viewer() || !member) return false;
    // Read afresh from disk; a member whose plug-in is gone gives none, and nothing is edited.
    const GraphicsPluginObjectPtr plugin = member->GetPluginObj();
    if (!plugin) return false;
    return PicturesPost(Viewer(), PicturesFactory()->MakeExecuteImgPlugin(plugin), true);
}

// ---- Core Image filters.

bool ViewerBaseWindow::EditWithCoreImage(const QString& filterClass) {
    const std::shared_ptr<PicEditTask> step = PicturesFactory()->MakeCoreImageStep(filterClass, Event_RequestViewEditor());
    if (!step) return false;
    return EditPictureWithTask(step, true);
}

bool ViewerBaseWindow::_MPicCustomCIHSVAdjust_Action() { return EditWithCoreImage(QStringLiteral("ZuCustomCIHSVAdjust")); }
bool ViewerBaseWindow::_MPicCIColorControls_Action() { return EditWithCoreImage(QStringLiteral("ZuCIColorControls")); }
bool ViewerBaseWindow::_MPicCIExposureAdjust_Action() { return EditWithCoreImage(QStringLiteral("ZuCIExposureAdjust")); }
bool ViewerBaseWindow::_MPicCIGammaAdjust_Action() { return EditWithCoreImage(QStringLiteral("ZuCIGammaAdjust")); }
bool ViewerBaseWindow::_MPicCIGaussianBlur_Action() { return EditWithCoreImage(QStringLiteral("ZuCIGaussianBlur")); }
bool ViewerBaseWindow::_MPicCIUnsharpMask_Action() { return EditWithCoreImage(QStringLiteral("ZuCIUnsharpMask")); }
bool ViewerBaseWindow::_MPicCINoiseReduction_Action() { return EditWithCoreImage(QStringLiteral("ZuCINoiseReduction")); }
bool ViewerBaseWindow::_MPicCIMotionBlur_Action() { return EditWithCoreImage(QStringLiteral("ZuCIMotionBlur")); }
bool ViewerBaseWindow::_MPicCIZoomBlur_Action() { return EditWithCoreImage(QStringLiteral("ZuCIZoomBlur")); }
bool ViewerBaseWindow::_MPicCICrystallize_Action() { return EditWithCoreImage(QStringLiteral("ZuCICrystallize")); }
bool ViewerBaseWindow::_MPicCIBloom_Action() { return EditWithCoreImage(QStringLiteral("ZuCIBloom")); }
bool ViewerBaseWindow::_MPicCIGloom_Action() { return EditWithCoreImage(QStringLiteral("ZuCIGloom")); }
bool ViewerBaseWindow::_MPicCIEdgeWork_Action() { return EditWithCoreImage(QStringLiteral("ZuCIEdgeWork")); }
bool ViewerBaseWindow::_MPicCIEdges_Action() { return EditWithCoreImage(QStringLiteral("ZuCIEdges")); }
bool ViewerBaseWindow::_MPicCIPixellate_Action() { return EditWithCoreImage(QStringLiteral("ZuCIPixellate")); }
bool ViewerBaseWindow::_MPicCIPointillize_Action() { return EditWithCoreImage(QStringLiteral("ZuCIPointillize")); }
bool ViewerBaseWindow::_MPicCIKaleidoscope_Action() { return EditWithCoreImage(QStringLiteral("ZuCIKaleidoscope")); }
// The menu item keeps its old spelling; the filter is the triangle tile.
bool ViewerBaseWindow::_MPicCITriangleTitle_Action() { return EditWithCoreImage(QStringLiteral("ZuCITriangleTile")); }
