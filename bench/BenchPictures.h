#pragma once
// Pictures the timing programs draw with.
#include <QByteArray>
#include <QImageWriter>
#include <QRgb>
#include <QString>

#include <string>
#include <utility>

#include "framework/Picture.h"
#include "imaging/ImagingInstall.h"
#include "imaging/PixelPool.h"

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
// 255) everywhere, for the timings of what keeping the alpha costs. With TAVRA_BENCH_VEIL=varied
// the opacity changes from pixel to pixel instead (64 to 191, about as transparent on the whole),
// so that no run of pixels shares one level: what the roads that take a level once for many
// pixels cannot shorten. It is made as the decoder
// makes a transparent photo (Imaging::Full, then Picture::FromQImage): the colours with their
// alpha in a pooled buffer (PixelPool, huge pages, as the opaque photo's), the alpha then split
// into the mask, itself from the pool as the program installs it at start-up, so that both sides
// of a comparison read the same kind of memory.
inline PicturePtr HalfTransparent(const PicturePtr& picture) {
    if (!picture || picture->IsNull()) return nullptr;
    imaging::InstallServices();
    const QImage& from = picture->Image();
    QImage image = PixelPool::Take(from.size(), QImage::Format_ARGB32);
    if (image.isNull()) return nullptr;
    const bool varied = qgetenv("TAVRA_BENCH_VEIL") == "varied";
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(from.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb alpha = varied ? QRgb(64 + ((x * 5 + y * 3) & 127)) : 0x7Fu;
            out[x] = (in[x] & 0x00FFFFFFu) | (alpha << 24);
        }
    }
    PicturePtr copy = Picture::FromQImage(std::move(image));
    if (!copy || !copy->HasMask()) return nullptr;
    return copy;
}

}  // namespace bench
