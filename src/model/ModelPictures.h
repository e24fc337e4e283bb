#pragma once
// ModelPictures: where the model makes the pictures it draws into (file cells, their measuring
// and fallback pictures). Those are meant to be managed pictures (MPicMng::NewMPicture), counted
// by the picture memory; the picture memory lives in the task library, which builds on this one,
// so it installs its factory here at start-up (SetPictureFactory(MPicMng::NewMPicture)). Until
// then plain framework pictures are made.
//
// Threads: any thread may make pictures and set the factory. Failure: nullptr for a side or a
// depth below 1, or when the picture cannot be made; nothing is raised.
#include <cstdint>
#include <functional>

#include "framework/Picture.h"

namespace ModelPictures {
using PictureFactory = std::function<PicturePtr(int32_t width, int32_t height, int32_t depth)>;

// A new white picture, or nullptr (see above).
PicturePtr NewPicture(int32_t width, int32_t height, int32_t depth);
// Replaces the factory; answers the previous one. An empty factory restores plain pictures.
PictureFactory SetPictureFactory(PictureFactory factory);
}  // namespace ModelPictures
