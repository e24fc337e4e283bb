#pragma once
// Pictures and recorders shared by the geometry tests (flip, quarter turn, rotation, the pixel
// operations).
#include <QImage>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "framework/Picture.h"

namespace geomtest {

// Every pixel different from its neighbours (up to the sizes the tests use), opaque.
inline QRgb PatternPixel(int x, int y) { return qRgb((x * 37 + y * 11) & 255, (x * 13 + y * 71 + 5) & 255, (x * y * 7 + 3) & 255); }
inline uchar PatternMask(int x, int y) { return uchar((x * 29 + y * 17) & 255); }

inline PicturePtr Patterned(int width, int height, bool withMask = false) {
    PicturePtr picture = Picture::New(width, height);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture->Image().scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = PatternPixel(x, y);
    }
    if (withMask) {
        QImage& mask = picture->Mask(true)->Image();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) mask.scanLine(y)[x] = PatternMask(x, y);
    }
    return picture;
}

inline PicturePtr Filled(int width, int height, QRgb colour) {
    PicturePtr picture = Picture::New(width, height);
    picture->Image().fill(colour);
    return picture;
}

inline QRgb At(const PicturePtr& picture, int x, int y) { return picture->Image().pixel(x, y); }
inline int MaskAt(const PicturePtr& picture, int x, int y) { return picture->Mask(false)->Image().constScanLine(y)[x]; }

// The picture made by mapping every destination pixel to a source pixel.
inline PicturePtr Mapped(const PicturePtr& source, int width, int height, const std::function<QPoint(int x, int y)>& from) {
    PicturePtr out = Picture::New(width, height);
    if (source->HasMask()) out->Mask(true);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QPoint p = from(x, y);
            out->Image().setPixel(x, y, source->Image().pixel(p));
            if (source->HasMask()) out->Mask(false)->Image().scanLine(y)[x] = source->Mask(false)->Image().constScanLine(p.y())[p.x()];
        }
    return out;
}

// Pixels and mask equal.
inline bool SamePicture(const PicturePtr& a, const PicturePtr& b) {
    if (!a || !b) return a == b;
    if (a->Image() != b->Image() || a->HasMask() != b->HasMask()) return false;
    return !a->HasMask() || a->Mask(false)->Image() == b->Mask(false)->Image();
}

// A step that records the progress it reports and may act on each report (on the thread that
// reports it).
template <class Step>
class Recording : public Step {
public:
    using Step::Step;
    std::vector<int32_t> Seen() const {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    std::function<void(Recording& step, int32_t percent)> onProgress;

protected:
    void ReportProgress(int32_t percent) override {
        {
            std::lock_guard lock(m_mutex);
            m_seen.push_back(percent);
        }
        Step::ReportProgress(percent);
        if (onProgress) onProgress(*this, percent);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<int32_t> m_seen;
};

// Whether the values never fall and stay within 0 to 100.
inline bool Rising(const std::vector<int32_t>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] < 0 || values[i] > 100) return false;
        if (i > 0 && values[i] < values[i - 1]) return false;
    }
    return true;
}

}  // namespace geomtest
