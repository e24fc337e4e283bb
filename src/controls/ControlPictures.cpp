/*
 * Makes the pure white of a picture transparent and remembers recent results. WhiteTransparent
 * searches a small static cache and converts only on a miss.
 */
#include "controls/ControlPictures.h"

#include <array>

namespace {

struct ControlPicturesEntry {
    std::weak_ptr<Picture> source;
    const Picture* key = nullptr;
    PicturePtr result;
};

PicturePtr controlPicturesConvert(const Picture& source) {
    PicturePtr out = source.Clone();
    if (!out) return nullptr;
    PicturePtr mask = out->Mask(true);
    if (!mask) return out;
    const QImage& pixels = out->Image();
    QImage& levels = mask->Image();
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        uchar* m = levels.scanLine(y);
        // The alpha byte is left out of the test: 80FFFFFF counts as white, FFFFFFFE does not.
        // Other pixels keep their mask level.
        for (int x = 0; x < pixels.width(); ++x)
            if ((p[x] & 0xFFFFFF) == 0xFFFFFF) m[x] = 255;
    }
    return out;
}

}  // namespace

namespace ControlPictures {

PicturePtr WhiteTransparent(const PicturePtr& source) {
    if (!source || source->IsNull()) return nullptr;
    static std::array<ControlPicturesEntry, 8> cache;
    static size_t next = 0;
    // A new picture can get the address of a destroyed one, so the key alone proves nothing; an
    // expired weak pointer locks to null and never matches.
    for (auto& e : cache)
        if (e.key == source.get() && e.source.lock() == source) return e.result;
    // Slots are refilled in turn: the ninth conversion replaces the first.
    ControlPicturesEntry& slot = cache[next++ % cache.size()];
    slot = {source, source.get(), controlPicturesConvert(*source)};
    return slot.result;
}

}  // namespace ControlPictures
