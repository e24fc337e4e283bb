// The picture window's editing commands: the step commands (made by the installed step factory,
// asked for their settings where they have some, posted to the selected tab's item and kept as a
// copy for the repeat command; a command that gets no step posts nothing), the Core Image commands through ExecCIFilter, the repeat command, and undo, redo and
// crop, which change the current item's undo stack on the main thread.
#include <memory>

#include "framework/MenuItem.h"
#include "commands/MenuAccessors.h"
#include "commands/PicEditStepFactory.h"
#include "commands/PicturePluginMenu.h"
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

std::shared_ptr<PicEditStepFactory> EditFactory() { return PicEditStepFactory::Current(); }

bool EditCoreImage(WinPVT& w, const char* filterClass) { return w.ExecCIFilter(QString::fromLatin1(filterClass)); }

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
    const std::shared_ptr<PicEditTask> step = EditFactory()->MakeCoreImageStep(filterClass, ImgView());
    if (!step) return true;
    // The dialog previews in the view (the step's editor); it is given no picture of its own.
    if (!step->OpenSettingWindow(nullptr)) return true;
    EditPostStep(*this, item, step, false);
    return true;
}

namespace WinPVTCommands {

bool _MPicColorHSV_Action(WinPVT& w) {
    const PVTItemPtr item = w.SelectedItem();
    if (!item) return true;
    return EditPostStep(w, item, EditFactory()->MakeChangeColor(), true);
}

bool _MPicFilterItem_Action(WinPVT& w, int index) {
    // The bar's template (index 0) holds no filter.
    const MenuItem* member = MenuAccessors::Lookup(QStringLiteral("MPicFilterItem"), index);
    if (!member || member->Index() < 1) return true;
    const PVTItemPtr item = w.SelectedItem();
    if (!item) return true;
    const std::shared_ptr<PicEditTask> step = EditFactory()->MakeFilter(member);
    if (!step) return true;
    return EditPostStep(w, item, step, false);
}

bool _MPicFilterEdit_Action(WinPVT& w) {
    const PVTItemPtr item = w.SelectedItem();
    if (!item) return true;
    return EditPostStep(w, item, EditFactory()->MakeFilter(nullptr), true);
}

bool _MPicRefH_Action(WinPVT& w) {
    const PVTItemPtr item = w.SelectedItem();
    if (!item) return true;
    return EditPostStep(w, item, EditFactory()->MakeReflect(true, false), false);
}

bool _MPicRefV_Action(WinPVT& w) {
    const PVTItemPtr item = w.SelectedItem();
    if (!item) return true;
    return EditPostStep(w, item, EditFactory()->MakeReflect(false, true), false);
}

bool _MPicTurnL_Action(WinPVT& w) {
    const PVTItemPtr item = w.SelectedItem();
    if (!item) return true;
    return EditPostStep(w, item, EditFactory()->MakeTurn(false), false);
}

bool _MPicTurnR_Action(WinPVT& w) {
    const PVTItemPtr item = w.SelectedItem();
    if (!item) return true;
    return EditPostStep(w, item, EditFactory()->MakeTurn(true), false);
}

bool _MPicRotateWithAngle_Action(WinPVT& w) {
    const PVTItemPtr item = w.SelectedItem();
    if (!item) return true;
    return EditPostStep(w, item, EditFactory()->MakeRotate(), true);
}

bool _MPicResize_Action(WinPVT& w) {
    const PVTItemPtr item = w.SelectedItem();
    if (!item) return true;
    return EditPostStep(w, item, EditFactory()->MakeResizer(), true);
}

bool _MPicPluginItem_Action(WinPVT& w, int index) {
    auto* member = dynamic_cast<PicturePluginMenu*>(MenuAccessors::Lookup(QStringLiteral("MPicPluginItem"), index));
    if (!member) return true;
    const GraphicsPluginObjectPtr plugin = member->GetPluginObj();
    if (!plugin) return true;
    const PVTItemPtr item = w.SelectedItem();
    if (!item) return true;
    return EditPostStep(w, item, EditFactory()->MakeExecuteImgPlugin(plugin), true);
}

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

bool _MPicCICrystallize_Action(WinPVT& w) { return EditCoreImage(w, "ZuCICrystallize"); }
bool _MPicCustomCIHSVAdjust_Action(WinPVT& w) { return EditCoreImage(w, "ZuCustomCIHSVAdjust"); }
bool _MPicCIColorControls_Action(WinPVT& w) { return EditCoreImage(w, "ZuCIColorControls"); }
bool _MPicCIExposureAdjust_Action(WinPVT& w) { return EditCoreImage(w, "ZuCIExposureAdjust"); }
bool _MPicCIGammaAdjust_Action(WinPVT& w) { return EditCoreImage(w, "ZuCIGammaAdjust"); }
bool _MPicCIBloom_Action(WinPVT& w) { return EditCoreImage(w, "ZuCIBloom"); }
bool _MPicCIGloom_Action(WinPVT& w) { return EditCoreImage(w, "ZuCIGloom"); }
bool _MPicCIEdgeWork_Action(WinPVT& w) { return EditCoreImage(w, "ZuCIEdgeWork"); }
bool _MPicCIEdges_Action(WinPVT& w) { return EditCoreImage(w, "ZuCIEdges"); }
bool _MPicCIPixellate_Action(WinPVT& w) { return EditCoreImage(w, "ZuCIPixellate"); }
bool _MPicCIPointillize_Action(WinPVT& w) { return EditCoreImage(w, "ZuCIPointillize"); }
bool _MPicCIKaleidoscope_Action(WinPVT& w) { return EditCoreImage(w, "ZuCIKaleidoscope"); }
// The item keeps its old spelling; the filter is the triangle tile.
bool _MPicCITriangleTitle_Action(WinPVT& w) { return EditCoreImage(w, "ZuCITriangleTile"); }
bool _MPicCIUnsharpMask_Action(WinPVT& w) { return EditCoreImage(w, "ZuCIUnsharpMask"); }
bool _MPicCIGaussianBlur_Action(WinPVT& w) { return EditCoreImage(w, "ZuCIGaussianBlur"); }
bool _MPicCIMotionBlur_Action(WinPVT& w) { return EditCoreImage(w, "ZuCIMotionBlur"); }
bool _MPicCINoiseReduction_Action(WinPVT& w) { return EditCoreImage(w, "ZuCINoiseReduction"); }
bool _MPicCIZoomBlur_Action(WinPVT& w) { return EditCoreImage(w, "ZuCIZoomBlur"); }

}  // namespace WinPVTCommands
