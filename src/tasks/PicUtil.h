#pragma once
// Resized copies of pictures. Both functions leave the source untouched and answer a new 32-bit
// managed picture (MPicMng::NewMPicture), or nullptr when the source is null or the new picture
// cannot be made (a side below 1, no memory); they log nothing.
// Any thread may call; the source is only read (the caller keeps other threads off it).
#include <cstdint>

#include "framework/Picture.h"

namespace PicUtil {
// Scaled so that the longer side is `length` pixels; sides rounded half up. No mask.
PicturePtr PicUtil_ResizePictureWithLongSide(const PicturePtr& source, int32_t length);
// A width x height picture. Without keepRatio the source is stretched over it (no mask). With
// keepRatio it is scaled by the smallest of the two side ratios and maxScale, centred with equal
// margins on both sides of each axis, and the margins are transparent in the result's mask.
PicturePtr PicUtil_ResizePicture(const PicturePtr& source, int32_t width, int32_t height, bool keepRatio,
                                 float maxScale);
}  // namespace PicUtil
