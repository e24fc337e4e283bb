#pragma once
// The view state of one picture as its owner keeps it between views: the two scroll offsets (view
// pixels from the picture's centre to the view's centre), the zoom factor and the selection in
// picture pixels. A new record holds offsets 0 and factor 0; a factor of 0 or below tells a view
// that takes the record to fit the picture.
//
// Shared by std::shared_ptr between an owner and the KiriImgView it hands the record to; the view
// writes its current state back into the record each time the owner reads the view's Status.
// A plain value holder: main thread only, like the views that share it.
#include <cstdint>

#include "foundation/Coodinates.h"

class ImgViewerStatus {
public:
    int32_t ScrollX = 0;
    int32_t ScrollY = 0;
    double Scale = 0.0;
    Coodinates::sRect SelectionRect;

    friend bool operator==(const ImgViewerStatus&, const ImgViewerStatus&) = default;
};
