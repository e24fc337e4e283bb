#pragma once
// Pixel operations shared by the editing steps and the previews of their dialogs. Stateless; any
// thread may call, each picture used by one thread at a time (the caller's duty).
#include "framework/Picture.h"

namespace PicEditServices {
// A new 32-bit managed picture of the source's size with the source drawn into it at (0, 0): a
// masked source is drawn over white through its mask, so the copy has no mask. nullptr when the
// source is null or the new picture cannot be made.
PicturePtr CopyPicture(const PicturePtr& source);
}  // namespace PicEditServices
