/*
 * Checks the size, then makes the picture through the factory held in one shared hook, or as a
 * plain framework picture when that is empty.
 */
#include "model/ModelPictures.h"

#include "framework/Hook.h"

namespace ModelPictures {
namespace {
// Built on first use, so a factory can be set even during another file's static initialisation.
Hook<PictureFactory>& pictureFactoryHook() {
    static Hook<PictureFactory> hook;
    return hook;
}
}  // namespace

PicturePtr NewPicture(int32_t width, int32_t height, int32_t depth) {
    if (width < 1 || height < 1 || depth < 1) return nullptr;
    if (const PictureFactory factory = pictureFactoryHook().Get()) return factory(width, height, depth);
    PicturePtr picture = Picture::New(width, height, depth);
    if (picture && picture->IsNull()) return nullptr;
    return picture;
}

PictureFactory SetPictureFactory(PictureFactory factory) { return pictureFactoryHook().Set(std::move(factory)); }
}  // namespace ModelPictures
