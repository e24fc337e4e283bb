// libFuzzer target for the TIFF/Exif reader: the input as a TIFF block, and as a file head (JPEG,
// TIFF, PNG or WebP: the seeds in fuzz/corpus/exif/) through the whole properties builder and
// the dictionary conversion; the block's rewrite for a picture written anew, whose answer must
// read back; and the TIFF writer's and reader's Exif (ContainerMetadata): the input carried into a
// small TIFF (which must keep the packet given with it) and read back from the input as a TIFF.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "framework/Exceptions.h"
#include "platform/CFType.h"
#include "platform/ContainerMetadata.h"
#include "platform/OSLib.h"
#include "platform/exif/ExifTags.h"
#include "imaging/ImageProperties.h"
#include "platform/exif/ExifRewrite.h"
#include "platform/exif/TiffReader.h"

namespace {

// A 1 × 1 grey TIFF, little-endian, its directory at 8 and its pixel after it.
QByteArray FuzzExifBaseTiff() {
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    const auto put = [&tiff](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) tiff.append(char((v >> (8 * i)) & 0xFF));
    };
    const uint16_t entries[][3] = {{256, 3, 1}, {257, 3, 1}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                                   {273, 4, 8 + 2 + 9 * 12 + 4}, {277, 3, 1}, {278, 3, 1}, {279, 4, 1}};
    put(9, 2);
    for (const auto& e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        put(1, 4);
        put(e[2], 4);
    }
    put(0, 4);
    tiff.append(char(0x80));
    return tiff;
}

}  // namespace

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
    // The input as a photo's Exif carried into a TIFF: the TIFF keeps the packet given with it,
    // and reads whole.
    static const QByteArray base = FuzzExifBaseTiff();
    const QByteArray carried = ContainerMetadata::TiffWithMetadata(base, head, QByteArray("<x/>"));
    if (ContainerMetadata::TiffXmp(carried) != QByteArray("<x/>")) __builtin_trap();
    try {
        TiffReader::Parse(carried);
    } catch (const RuntimeException&) {
    }
    // The input as a TIFF file: its Exif read back as a block of its own, and carried into the
    // input itself.
    const QByteArray own = ContainerMetadata::TiffExif(head);
    if (!own.isEmpty()) {
        try {
            TiffReader::Parse(own);
        } catch (const RuntimeException&) {
        }
    }
    (void)ContainerMetadata::TiffWithMetadata(head, own, QByteArray("<x/>"));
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
