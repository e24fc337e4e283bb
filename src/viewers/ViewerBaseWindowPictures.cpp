// The picture commands of a folder window: each builds one editing step and has the viewer edit
// every selected picture file with it, in place, as one background batch. The Core Image filters
// go through EditPictureWithTask and carry the window's picture view for their dialog's preview.
#include <QAction>
#include <QMenu>

#include <mutex>

#include "framework/MenuItem.h"
#include "viewers/MenuAccessors.h"
#include "viewers/ViewerBaseWindow.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"
#include "picedit/standins/PicEditStandInStep.h"
#include "picedit/standins/TPicEditCoreImageFilter.h"
#include "picedit/standins/TPicEditReflect.h"
#include "picedit/standins/TPicEditTurn.h"
#include "picedit/standins/ZuCIFilter.h"

namespace {

// The batch copies each step through the archive: the step classes must be known there.
void PicturesRegisterSteps() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        TPicEditReflect::RegisterArchiveClass();
        TPicEditTurn::RegisterArchiveClass();
        PicEditStandInStep::RegisterArchiveClasses();
        TPicEditCoreImageFilter::RegisterArchiveClass();
    });
}

// Posts the step for the viewer's selection; false without viewer (the post's own answer is not
// the command's: a cancelled dialog still counts as handled).
bool PicturesPost(const std::shared_ptr<ViewerInterface>& viewer, const std::shared_ptr<PicEditTask>& step, bool ask) {
    if (!viewer) return false;
    PicturesRegisterSteps();
    ViewerOptionalFuncsInterface::ViewerOFI_PostPicEditTask(viewer, step, ask);
    return true;
}

std::shared_ptr<PicEditTask> PicturesStandIn(const char* className, const QString& name,
                                             const QString& parameter = QString()) {
    return std::make_shared<PicEditStandInStep>(QString::fromLatin1(className), name, parameter);
}

}  // namespace

bool ViewerBaseWindow::EditPictureWithTask(const std::shared_ptr<PicEditTask>& step, bool ask) {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer || !step) return false;
    if (viewer->Selection().Count() == 0) return false;
    PicturesRegisterSteps();
    return ViewerOptionalFuncsInterface::ViewerOFI_PostPicEditTask(viewer, step, ask);
}

// ---- Steps with fixed parameters: the overwrite warning only.

bool ViewerBaseWindow::_MPicRefH_Action() {
    return PicturesPost(Viewer(), std::make_shared<TPicEditReflect>(true, false), false);
}

bool ViewerBaseWindow::_MPicRefV_Action() {
    return PicturesPost(Viewer(), std::make_shared<TPicEditReflect>(false, true), false);
}

bool ViewerBaseWindow::_MPicTurnR_Action() { return PicturesPost(Viewer(), std::make_shared<TPicEditTurn>(true), false); }

bool ViewerBaseWindow::_MPicTurnL_Action() { return PicturesPost(Viewer(), std::make_shared<TPicEditTurn>(false), false); }

bool ViewerBaseWindow::_MPicFilterItem_Action(int index) {
    const QAction* member = MenuAccessors::Lookup(QStringLiteral("MPicFilterItem"), index);
    if (!Viewer() || !member) return false;
    return PicturesPost(Viewer(), PicturesStandIn("TPicEditFilter", member->text(), member->text()), false);
}

// Repeats the step the last batch stored, without a dialog; nothing when none was stored.
bool ViewerBaseWindow::_MPicLastAction_Action() {
    const std::shared_ptr<PicEditTask> step = std::dynamic_pointer_cast<PicEditTask>(MenuAccessors::LastActionStep());
    if (!Viewer() || !step) return false;
    return PicturesPost(Viewer(), step, false);
}

// ---- Steps that ask for their settings first.

bool ViewerBaseWindow::_MPicRotateWithAngle_Action() {
    return PicturesPost(Viewer(), PicturesStandIn("TPicEditRotate", QStringLiteral("角度を指定して回転")), true);
}

bool ViewerBaseWindow::_MPicResize_Action() {
    return PicturesPost(Viewer(), PicturesStandIn("TPicEditResizer", QStringLiteral("サイズを調整")), true);
}

bool ViewerBaseWindow::_MPicColorHSV_Action() {
    return PicturesPost(Viewer(), PicturesStandIn("TPicEditChangeColor", QStringLiteral("色調の調整")), true);
}

bool ViewerBaseWindow::_MPicFilterEdit_Action() {
    return PicturesPost(Viewer(), PicturesStandIn("TPicEditFilter", QStringLiteral("カスタムフィルタ")), true);
}

bool ViewerBaseWindow::_MPicPluginItem_Action(int index) {
    const QAction* member = MenuAccessors::Lookup(QStringLiteral("MPicPluginItem"), index);
    if (!Viewer() || !member) return false;
    return PicturesPost(Viewer(), PicturesStandIn("TPicEditExecuteImgPlugin", member->text(), member->text()), true);
}

// ---- Core Image filters.

bool ViewerBaseWindow::EditWithCoreImage(const QString& filterClass) {
    KiriImgEditor* editor = Event_RequestViewEditor();
    const std::shared_ptr<ZuCIFilter> filter = ZuCIFilter::Make(filterClass);
    if (!filter) return false;
    return EditPictureWithTask(std::make_shared<TPicEditCoreImageFilter>(editor, filter), true);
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
