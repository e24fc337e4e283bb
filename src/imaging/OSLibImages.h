#pragma once
// OSLib's picture forms (the platform's image-source calls), over the imaging module: a file as
// a picture and its image properties. The pixel budget they hand on is the program's
// (OSLib::PixelBudget, platform/OSLib.h). Every call runs on the calling thread (main or a task
// worker).
#include <memory>

#include "framework/Dictionary.h"
#include "framework/FolderItem.h"
#include "imaging/Imaging.h"
#include "platform/OSLib.h"

class FolderItem;
class Picture;

namespace OSLib {

// Image 0 of the file as a new 32-bit picture, turned upright by its Exif orientation
// (values outside 1..8 read as 1). nullptr for a null, missing, unreadable or undecodable file,
// and for one whose declared size exceeds the pixel budget (refused before any decoding). A file
// whose data ends early gives what was decoded (the rest grey or blank) with Show, nullptr with
// Refuse. Nothing is logged. Transparent parts come out on white.
std::shared_ptr<Picture> OpenAsPictureByCoreGraphics(const FolderItem& file,
                                                     Imaging::CutShort cutShort = Imaging::CutShort::Show);

// The image properties of the file (see ImageProperties.h), converted with
// CFType::CFDictionaryRefToDictionary(recursive, strict false): nested groups ("{Exif}",
// "{TIFF}", "{GPS}") only when recursive. nullptr for a null or missing file, or one that no
// reader recognises.
DictionaryPtr GetImageSourceCopyProperties(const FolderItem& file, bool recursive);

}  // namespace OSLib
