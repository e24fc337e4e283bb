/*
 * Makes reference-counted images from QImages, all in one pixel format, and answers nullptr when
 * creation fails, which the functions below accept.
 */
#include "platform/CGImage.h"

#include <new>

CGImage* CGImageCreateWithQImage(QImage image) {
    if (image.isNull()) return nullptr;
    try {
        QImage pixels = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A conversion can report failure as a null image instead of throwing, so both are caught.
        if (pixels.isNull()) return nullptr;
        return new CGImage(std::move(pixels));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int CGImageGetWidth(CGImage* image) { return image ? image->Width() : 0; }

int CGImageGetHeight(CGImage* image) { return image ? image->Height() : 0; }

int CGImageGetBitsPerPixel(CGImage* image) { return image ? image->Image().depth() : 0; }

void CGImageRelease(CGImage* image) {
    if (image) image->Release();
}
