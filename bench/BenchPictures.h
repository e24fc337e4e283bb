#pragma once
// Pictures the timing programs draw with.
#include <QImageWriter>
#include <QRgb>
#include <QString>

#include <string>

#include "framework/Picture.h"

namespace bench {

// A photograph-like picture: smooth gradients with fine detail, so scaling has work to do.
inline PicturePtr PhotoLikePicture(int w, int h) {
    PicturePtr p = Picture::New(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(p->Image().scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb((x * 255 / w) ^ (y & 15), (y * 255 / h) ^ (x & 7), ((x >> 3) + (y >> 3)) & 255);
    }
    return p;
}

// The photograph-like picture written as a JPEG of quality 90 (the photo the editing benchmarks
// open and hand to vips).
inline bool WritePhotoJpeg(const std::string& path, int w, int h) {
    QImageWriter writer(QString::fromStdString(path), "jpeg");
    writer.setQuality(90);
    return writer.write(PhotoLikePicture(w, h)->Image());
}

// A copy of the picture seen through a half-transparent veil: its mask at mid grey (opacity 127 of
// 255) everywhere, for the timings of what keeping the alpha costs.
inline PicturePtr HalfTransparent(const PicturePtr& picture) {
    PicturePtr copy = picture ? picture->Clone() : nullptr;
    if (!copy) return nullptr;
    const PicturePtr mask = copy->Mask(true);
    if (!mask) return nullptr;
    mask->Image().fill(128);
    return copy;
}

}  // namespace bench
