/*
 * Both calls answer nullptr for a null or missing file before any decoder runs. The picture path
 * passes the program's pixel budget to Imaging::Full and moves the decoded image into a Picture.
 * The properties path resolves a readable path, gets a CFDictionary for it and returns a converted
 * dictionary.
 */
#include "imaging/OSLibImages.h"

#include "framework/DecoderWarnings.h"
#include "framework/FolderItem.h"
#include "framework/Picture.h"
#include "framework/ReadablePath.h"
#include "imaging/ImageProperties.h"
#include "imaging/Imaging.h"
#include "platform/CFType.h"

namespace OSLib {

std::shared_ptr<Picture> OpenAsPictureByCoreGraphics(const FolderItem& file, Imaging::CutShort cutShort) {
    if (file.IsNull() || !file.Exists()) return nullptr;
    Imaging::Request request;
    request.pixels = Imaging::Pixels::OpaqueOnWhite;
    DecodeLimits limits;
    limits.maxPixels = PixelBudget();
    Imaging::Decoded decoded = Imaging::Full(file, request, limits);
    if (decoded.status != Imaging::Status::Ok || decoded.image.isNull()) return nullptr;
    // Status Ok also covers an image that is not whole, so Refuse needs this second test.
    if (cutShort == Imaging::CutShort::Refuse && !decoded.Whole()) return nullptr;
    return Picture::FromQImage(std::move(decoded.image));
}

DictionaryPtr GetImageSourceCopyProperties(const FolderItem& file, bool recursive) {
    if (file.IsNull() || !file.Exists()) return nullptr;
    const DecoderWarnings::FileScope decoding(file);
    const ReadablePath source(file);
    const QString& path = source.Path();
    if (path.isEmpty()) return nullptr;
    CFDictionary* properties = ImageProperties::CopyProperties(path);
    if (!properties) return nullptr;
    DictionaryPtr converted = CFType::CFDictionaryRefToDictionary(properties, recursive, false);
    // Released after the conversion has read it, on the one path where it is not null.
    OSLib::CFRelease(properties);
    return converted;
}

}  // namespace OSLib
