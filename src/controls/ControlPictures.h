#pragma once
// Picture helpers of the controls. WhiteTransparent gives the picture drawn "white is
// transparent": a copy whose pure white (FFFFFF) pixels are transparent in its mask, on top of
// what the picture's own mask already hides. The result for the last few sources is kept, so a
// theme picture asked on every paint is converted once. Null in, null out. Main thread only.
#include "framework/Picture.h"

namespace ControlPictures {
PicturePtr WhiteTransparent(const PicturePtr& source);
}
