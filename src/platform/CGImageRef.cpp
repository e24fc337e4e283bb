/*
 * Forwards to the nil-safe CGImage functions, so an object holding nullptr answers 0 for sizes and
 * is destroyed without effect.
 */
#include "platform/CGImageRef.h"

#include "platform/CGImage.h"

namespace OSLib {

CGImageRef::~CGImageRef() { CGImageRelease(Pointer); }

int32_t CGImageRef::GetWidth() const { return CGImageGetWidth(Pointer); }

int32_t CGImageRef::GetHeight() const { return CGImageGetHeight(Pointer); }

int32_t CGImageRef::GetBitsPerPixel() const { return CGImageGetBitsPerPixel(Pointer); }

}  // namespace OSLib
