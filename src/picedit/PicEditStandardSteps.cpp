/*
 * Builds the editing steps behind the factory interface, one fresh step object per call. Each
 * method first has PicEditClasses register the archive classes, then constructs its step directly
 * or, in MakeStep, has ArchiveService create it from a class name. A null answer means that no
 * step fits the request.
 */
#include "picedit/PicEditStandardSteps.h"

#include "picedit/PicEditClasses.h"
#include "picedit/PictureFilterMenu.h"
#include "picedit/TPicEditChangeColor.h"
#include "picedit/TPicEditFilter.h"
#include "picedit/TPicEditReflect.h"
#include "picedit/TPicEditResizer.h"
#include "picedit/TPicEditRotate.h"
#include "picedit/TPicEditTurn.h"
#include "settings/ArchiveService.h"

std::shared_ptr<PicEditTask> PicEditStandardSteps::MakeReflect(bool paramH, bool paramV) {
    PicEditClasses::RegisterArchiveClasses();
    return std::make_shared<TPicEditReflect>(paramH, paramV);
}

std::shared_ptr<PicEditTask> PicEditStandardSteps::MakeTurn(bool clockwise) {
    PicEditClasses::RegisterArchiveClasses();
    return std::make_shared<TPicEditTurn>(clockwise);
}

std::shared_ptr<PicEditTask> PicEditStandardSteps::MakeRotate() {
    PicEditClasses::RegisterArchiveClasses();
    return std::make_shared<TPicEditRotate>();
}

std::shared_ptr<PicEditTask> PicEditStandardSteps::MakeResizer() {
    PicEditClasses::RegisterArchiveClasses();
    return std::make_shared<TPicEditResizer>();
}

std::shared_ptr<PicEditTask> PicEditStandardSteps::MakeChangeColor() {
    PicEditClasses::RegisterArchiveClasses();
    return std::make_shared<TPicEditChangeColor>();
}

std::shared_ptr<PicEditTask> PicEditStandardSteps::MakeFilter(const MenuItem* filterMember) {
    PicEditClasses::RegisterArchiveClasses();
    if (!filterMember) return std::make_shared<TPicEditFilter>();
    // A menu item of another class casts to null and ends in the null answer below, not in the
    // default filter step.
    const auto* member = qobject_cast<const PictureFilterMenu*>(filterMember);
    const std::shared_ptr<const PictureFilter> filter = member ? member->GetFilter() : nullptr;
    if (!filter) return nullptr;
    // The local shared pointer keeps the filter alive while the constructor reads it through the
    // raw pointer.
    return std::make_shared<TPicEditFilter>(nullptr, filter.get());
}

std::shared_ptr<PicEditTask> PicEditStandardSteps::MakeStep(const QString& stepClass) {
    PicEditClasses::RegisterArchiveClasses();
    // The cast turns an archive object that is not an editing step into null.
    return std::dynamic_pointer_cast<PicEditTask>(ArchiveService::NewObject(stepClass, {}));
}
