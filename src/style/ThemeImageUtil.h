#pragma once
// Helpers of the theme images (ImagePatt, ImageTemplate).
//
// Framework pictures hold opaque ARGB32 pixels, whose bytes are the same in the premultiplied
// format. QPainter draws several times faster into (and from) premultiplied images, so the theme
// images paint through a premultiplied view of a picture's own pixel buffer instead of converting.
// Only for images whose every pixel is opaque; the view shares the buffer and must not outlive it.
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/Format.h"

namespace ThemeImageUtil {
// A writable view (the image is detached first when its pixels are shared).
inline QImage WritableView(QImage& image) {
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        return QImage();
    uchar* bits = image.bits();
    return QImage(bits, image.width(), image.height(), image.bytesPerLine(), QImage::Format_ARGB32_Premultiplied);
}

// A read-only view; any other format is converted.
inline QImage ReadOnlyView(const QImage& image) {
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied)
        return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                      QImage::Format_ARGB32_Premultiplied);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A number from a document as Int32: the fraction dropped toward zero, values out of range held
// at the limits, not-a-number 0.
inline int32_t ToInt32(double value) { return SaturatedInt32(value); }
}  // namespace ThemeImageUtil
