#pragma once
// OSLib: the program's road to the system's object services, on our own layers, and the
// program's pixel budget. The picture forms (OpenAsPictureByCoreGraphics, image properties) are
// the imaging module's (imaging/OSLibImages.h). Every call runs on the calling thread and shares
// nothing but the pixel budget, which is atomic. Our functions are linked, never looked up by
// name: FunctionNotFoundException is never raised here.
#include <QString>
#include <cstdint>
#include <memory>

#include "platform/CFTypes.h"

namespace OSLib {

// Gives one reference back; nothing for nullptr.
void CFRelease(CFObject* object);
// The object's reference count; -1 for an immortal object (the platform's all-ones count).
int32_t CFGetRetainCount(CFObject* object);

// The largest picture, in pixels (width x height), that is decoded at all. Default 256
// megapixels. Values below 1 are taken as 1.
void SetPixelBudget(int64_t pixels);
int64_t PixelBudget();
constexpr int64_t kDefaultPixelBudget = 256LL * 1000 * 1000;

}  // namespace OSLib
