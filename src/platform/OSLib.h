#pragma once
// OSLib: the program's road to the system's picture and object services, on our own layers.
// Pictures are decoded by Qt's image readers; orientation and properties come from our own
// TIFF/Exif reader (exif/ExifReader.h). Every call runs on the calling thread (main or a task
// worker) and shares nothing but the pixel budget, which is atomic. Our functions are linked,
// never looked up by name: FunctionNotFoundException is never raised here.
#include <QString>
#include <cstdint>
#include <memory>

#include "framework/Dictionary.h"
#include "platform/CFTypes.h"

class FolderItem;
class Picture;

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

// Image 0 of the file as a new 32-bit picture, turned upright by its Exif orientation
// (values outside 1..8 read as 1). nullptr for a null, missing, unreadable or undecodable file,
// and for one whose declared size exceeds the pixel budget (refused before any decoding).
// Nothing is logged. Transparent parts come out on white.
std::shared_ptr<Picture> OpenAsPictureByCoreGraphics(const FolderItem& file);

// The image properties of the file (see exif/ImageProperties.h), converted with
// CFType::CFDictionaryRefToDictionary(recursive, strict false): nested groups ("{Exif}",
// "{TIFF}", "{GPS}") only when recursive. nullptr for a null or missing file, or one that no
// reader recognises.
DictionaryPtr GetImageSourceCopyProperties(const FolderItem& file, bool recursive);

}  // namespace OSLib
