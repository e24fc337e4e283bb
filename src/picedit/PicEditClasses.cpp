/*
 * Gathers the archive registrations of the editing steps behind a single call that takes effect
 * once per process.
 */
#include "picedit/PicEditClasses.h"

#include <mutex>

#include "picedit/PicEditFlip.h"
#include "picedit/TCopyPicture.h"
#include "picedit/TOpenImage.h"
#include "picedit/TPicEditChangeColor.h"
#include "picedit/TPicEditChangeColorAuto.h"
#include "picedit/TPicEditFilter.h"
#include "picedit/TPicEditReflect.h"
#include "picedit/TPicEditResizer.h"
#include "picedit/TPicEditRotate.h"
#include "picedit/TPicEditTurn.h"
#include "picedit/TSavePicture.h"

namespace PicEditClasses {

void RegisterArchiveClasses() {
    static std::once_flag registered;
    // Callers arriving during the first registration wait until it has finished, so the classes
    // are registered when this returns. If a registration throws, the flag stays unset and the
    // next call starts again from the first class.
    std::call_once(registered, [] {
        TCopyPicture::RegisterArchiveClass();
        TOpenImage::RegisterArchiveClass();
        TSavePicture::RegisterArchiveClass();
        TPicEditReflect::RegisterArchiveClass();
        TPicEditTurn::RegisterArchiveClass();
        TPicEditRotate::RegisterArchiveClass();
        TPicEditResizer::RegisterArchiveClass();
        PicEditFlip::RegisterArchiveClass();
        TPicEditChangeColorAuto::RegisterArchiveClass();
        TPicEditChangeColor::RegisterArchiveClass();
        TPicEditFilter::RegisterArchiveClass();
    });
}

}  // namespace PicEditClasses
