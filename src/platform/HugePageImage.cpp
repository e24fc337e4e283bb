/*
 * Puts a large image's pixels in a huge-page mapping that the image carries with it: the release
 * function and its record are handed to QImage, which calls them at the end.
 */
#include "platform/HugePageImage.h"

#include "platform/HugePageMapping.h"

namespace HugePageImage {
namespace {

// 1 MiB: 512 x 512 pixels at 4 bytes each just reach it.
constexpr qsizetype kHugePageImageFrom = qsizetype(HugePageMapping::kHugePage) / 2;

struct Mapping {
    uint8_t* base;
    size_t bytes;
};

void unmapImage(void* info) {
    auto* mapping = static_cast<Mapping*>(info);
    HugePageMapping::Unmap(mapping->base, mapping->bytes);
    delete mapping;
}

}  // namespace

QImage Make(const QSize& size, QImage::Format format) {
    if (size.isEmpty()) return QImage();
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const qsizetype need = bytesPerLine * size.height();
    if (need >= kHugePageImageFrom) {
        const size_t bytes = HugePageMapping::RoundUp(size_t(need), HugePageMapping::kHugePage);
        if (uint8_t* base = HugePageMapping::MapAligned(bytes)) {
            auto* mapping = new Mapping{base, bytes};
            QImage image(base, size.width(), size.height(), bytesPerLine, format, unmapImage, mapping);
            if (!image.isNull()) return image;
            // A null image has not taken the mapping over, so it is released here before the
            // ordinary allocation.
            unmapImage(mapping);
        }
    }
    return QImage(size, format);
}

}  // namespace HugePageImage
