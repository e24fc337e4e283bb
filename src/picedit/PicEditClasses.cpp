#include "picedit/PicEditClasses.h"

#include "picedit/TCopyPicture.h"
#include "picedit/TOpenImage.h"
#include "picedit/standins/PicEditFlip.h"
#include "picedit/standins/PicEditStandInStep.h"
#include "picedit/standins/TPicEditCoreImageFilter.h"
#include "picedit/standins/TPicEditReflect.h"
#include "picedit/standins/TPicEditTurn.h"
#include "picedit/standins/TSavePicture.h"

namespace PicEditClasses {

void RegisterArchiveClasses() {
    TCopyPicture::RegisterArchiveClass();
    TOpenImage::RegisterArchiveClass();
    TSavePicture::RegisterArchiveClass();
    TPicEditReflect::RegisterArchiveClass();
    TPicEditTurn::RegisterArchiveClass();
    PicEditFlip::RegisterArchiveClass();
    PicEditStandInStep::RegisterArchiveClasses();
    TPicEditCoreImageFilter::RegisterArchiveClass();
}

}  // namespace PicEditClasses
