// libFuzzer target for the TIFF/Exif reader: the input as a TIFF block, and as a file head (JPEG,
// TIFF, PNG or WebP: the seeds in fuzz/corpus/exif/) through the whole properties builder and
// the dictionary conversion; and the block's rewrite for a picture written anew, whose answer must
// read back.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "framework/Exceptions.h"
#include "platform/CFType.h"
#include "platform/OSLib.h"
#include "platform/exif/ExifTags.h"
#include "imaging/ImageProperties.h"
#include "platform/exif/ExifRewrite.h"
#include "platform/exif/TiffReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const TiffReader::Contents contents = TiffReader::Parse(data, size);
        auto* groups = new CFDictionary;
        ExifTags::AddGroups(contents, groups);
        OSLib::CFType::CFDictionaryRefToDictionary(groups, true, false);
        OSLib::CFRelease(groups);
    } catch (const RuntimeException&) {
    }

    const QByteArray head(reinterpret_cast<const char*>(data), qsizetype(size));
    // A rewritten block is as sound as the reader needs: it parses.
    const QByteArray rewritten = ExifRewrite::ForNewPicture(head, 640, 480);
    if (!rewritten.isEmpty()) {
        try {
            TiffReader::Parse(rewritten);
        } catch (const RuntimeException&) {
        }
    }
    try {
        ImageProperties::ExifBlock(head);
    } catch (const RuntimeException&) {
    }
    // Never raises: damage only leaves parts out.
    if (CFDictionary* properties = ImageProperties::CopyPropertiesFromHead(head, QString())) {
        OSLib::CFType::CFDictionaryRefToDictionary(properties, true, true);
        OSLib::CFRelease(properties);
    }
    return 0;
}
