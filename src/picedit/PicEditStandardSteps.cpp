#include "picedit/PicEditStandardSteps.h"

#include "picedit/PicEditClasses.h"
#include "picedit/TPicEditReflect.h"
#include "picedit/TPicEditTurn.h"

bool PicEditStandardSteps::Offers(Kind kind) const {
    return kind == Kind::Reflect || kind == Kind::Turn || PicEditStepFactory::Offers(kind);
}

std::shared_ptr<PicEditTask> PicEditStandardSteps::MakeReflect(bool paramH, bool paramV) {
    PicEditClasses::RegisterArchiveClasses();
    auto step = std::make_shared<TPicEditReflect>(paramH, paramV);
    step->SetTaskName(QStringLiteral("画像の反転"));
    return step;
}

std::shared_ptr<PicEditTask> PicEditStandardSteps::MakeTurn(bool clockwise) {
    PicEditClasses::RegisterArchiveClasses();
    auto step = std::make_shared<TPicEditTurn>(clockwise);
    step->SetTaskName(QStringLiteral("画像の回転"));
    return step;
}
