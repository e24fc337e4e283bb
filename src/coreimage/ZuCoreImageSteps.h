#pragma once
// The step factory with the Core Image kind: the picture editing module's steps, and the Core Image
// step of a filter class made by its name ("ZuCIGaussianBlur"...) with Core Image's defaults; each
// filter has its setting dialog. The application installs it at start-up, and it registers the
// engine's archivable classes.
//
// Threads: as PicEditStepFactory.
#include "coreimage/ZuCIFilter.h"
#include "picedit/PicEditStandardSteps.h"

class ZuCoreImageSteps : public PicEditStandardSteps {
public:
    ZuCoreImageSteps();
    // A filter class of the picture menu: its step with the editor; null for another name.
    std::shared_ptr<PicEditTask> MakeCoreImageStep(const QString& filterClass, KiriImgEditor* editor) override;
    // The filter of an archived class by its name (the 21 classes and ZuCustomCIHSVAdjust); null
    // for any other name.
    static ZuCIFilterPtr MakeCIFilter(const QString& filterClass);
};
