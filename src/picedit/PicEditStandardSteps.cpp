#include "picedit/PicEditStandardSteps.h"

#include "picedit/PicEditClasses.h"
#include "picedit/TPicEditChangeColor.h"
#include "picedit/TPicEditReflect.h"
#include "picedit/TPicEditResizer.h"
#include "picedit/TPicEditRotate.h"
#include "picedit/TPicEditTurn.h"

bool PicEditStandardSteps::Offers(Kind kind) const {
    if (kind == Kind::ChangeColor) return true;
    return kind == Kind::Reflect || kind == Kind::Turn || kind == Kind::Rotate || kind == Kind::Resize || PicEditStepFactory::Offers(kind);
}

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
