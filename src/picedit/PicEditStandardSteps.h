#pragma once
// The editing steps this module builds, made through the step factory: the flip
// (TPicEditReflect), the quarter turn (TPicEditTurn), the rotation by an angle (TPicEditRotate),
// each named "画像の反転" or "画像の回転" as the repeat item shows it, and the resize (TPicEditResizer,
// "リサイズ"), the colour change (TPicEditChangeColor, "色調の変更") and the convolution filter
// (TPicEditFilter, "フィルタの適用": a copy of a Filter menu member's filter, or the custom filter
// window's step). The plug-in and Core Image steps are none here (null): the modules that build
// them derive from this factory or wrap it. The application installs it at start-up.
//
// Threads: as PicEditStepFactory.
#include "commands/PicEditStepFactory.h"

class PicEditStandardSteps : public PicEditStepFactory {
public:
    std::shared_ptr<PicEditTask> MakeReflect(bool paramH, bool paramV) override;
    std::shared_ptr<PicEditTask> MakeTurn(bool clockwise) override;
    // With its defaults (30 degrees, no growth, black); the command then asks for its settings.
    std::shared_ptr<PicEditTask> MakeRotate() override;
    // The unchanged size; the command then asks for its settings (the resize window).
    std::shared_ptr<PicEditTask> MakeResizer() override;
    // The neutral colour change; the command then asks for its settings (the colour dialog).
    std::shared_ptr<PicEditTask> MakeChangeColor() override;
    // A member of the editing module's filter class with a filter: a step on a copy of it (null
    // for a member without one); no member: the identity, asking for its filter.
    std::shared_ptr<PicEditTask> MakeFilter(const MenuItem* filterMember) override;
    // Any step class of this module's archive classes (PicEditClasses), with its defaults; null
    // for a name that is no editing step of the archive.
    std::shared_ptr<PicEditTask> MakeStep(const QString& stepClass) override;
};
