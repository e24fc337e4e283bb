#pragma once
// Pictures and measures shared by the engine's tests.
#include <QImage>
#include <QPainter>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "coreimage/ZuCoreImageClasses.h"
#include "framework/Picture.h"

namespace CoreImageTest {

inline void Register() { ZuCoreImageClasses::RegisterArchiveClasses(); }

// An asymmetric photo-like picture: gradients, a dark block in the upper-left quadrant, a
// checkerboard in the lower-right and a few lines, so that flips, shifts and blurs all show.
inline PicturePtr Fixture(int w = 96, int h = 64) {
    PicturePtr p = Picture::New(w, h);
    QImage& img = p->Image();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int r = 40 + 180 * x / std::max(1, w - 1), g = 60 + 150 * y / std::max(1, h - 1), b = 120 + ((x * 7 + y * 3) % 50);
            if (x < w / 2 && y < h / 2 && x > w / 8 && y > h / 8) r = g = b = 20;
            if (x >= w / 2 && y >= h / 2 && ((x / 4 + y / 4) % 2 == 0)) r = 250, g = 240, b = 30;
            img.setPixel(x, y, qRgb(r, g, b));
        }
    return p;
}

// A checkerboard of squares of the period: any blur in any direction changes it.
inline PicturePtr Checker(int w, int h, int period) {
    PicturePtr p = Picture::New(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p->Image().setPixel(x, y, ((x / period + y / period) % 2) ? qRgb(230, 220, 40) : qRgb(30, 40, 160));
    return p;
}

// A smooth scene with a few large shapes, as a photo at preview size looks.
inline PicturePtr Scene(int w, int h) {
    PicturePtr p = Picture::New(w, h);
    QPainter g(&p->Image());
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(40, 90, 180));
    sky.setColorAt(1, QColor(250, 200, 150));
    g.fillRect(0, 0, w, h, sky);
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(255, 230, 90));
    g.drawEllipse(QPointF(w * 0.7, h * 0.3), h * 0.15, h * 0.15);
    g.setBrush(QColor(50, 130, 60));
    g.drawEllipse(QPointF(w * 0.25, h * 0.8), w * 0.3, h * 0.25);
    return p;
}

// Scene with its lower right part see-through to varying degrees, as premultiplied pixels.
inline QImage SeeThroughScene(int w, int h) {
    QImage image = Scene(w, h)->Image().convertToFormat(QImage::Format_ARGB32);
    for (int y = h / 2; y < h; ++y)
        for (int x = w / 2; x < w; ++x) {
            const QRgb p = image.pixel(x, y);
            image.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), (x * 37 + y * 11) % 256));
        }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

inline PicturePtr Constant(int w, int h, QRgb colour) {
    PicturePtr p = Picture::New(w, h);
    p->Image().fill(colour);
    return p;
}

// The pixel at (x, y) of a 32-bit picture, as stored.
inline uint32_t PixelAt(const QImage& image, int x, int y) { return reinterpret_cast<const uint32_t*>(image.constScanLine(y))[x]; }

inline QImage Opaque(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32); }

inline int MaxDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size()) return 1000;
    int worst = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return worst;
}

inline double Psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    double se = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) se += double(d) * d;
        }
    const double mse = se / (3.0 * x.width() * x.height());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The mean absolute difference of the colour components (0 to 255) of two pictures of one size.
inline double MeanAbsDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size() || x.isNull()) return 1000;
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}

// A photo with grain finer than a fit-to-window preview's pixels: a sky's gradient with a sun and
// a hill, every pixel lightened or darkened by a fixed pseudo-random amount. Made pixel by pixel
// (a painter would spread a large picture over Qt's own threads).
inline PicturePtr GrainyPhoto(int w, int h) {
    PicturePtr p = Picture::New(w, h);
    QImage& img = p->Image();
    const auto inside = [](double x, double y, double cx, double cy, double r) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double t = (double(x) / w + double(y) / h) / 2;
            int r = int(40 + 210 * t), g = int(90 + 110 * t), b = int(180 - 30 * t);
            if (inside(x, y, w * 0.7, h * 0.3, h * 0.15)) r = 255, g = 230, b = 90;
            if (inside(x, y, w * 0.25, h * 0.85, h * 0.3)) r = 50, g = 130, b = 60;
            uint32_t k = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
            k = (k ^ (k >> 13)) * 0x5bd1e995u;
            const int d = int((k >> 8) % 61) - 30;
            img.setPixel(x, y, qRgb(std::clamp(r + d, 0, 255), std::clamp(g + d, 0, 255), std::clamp(b + d, 0, 255)));
        }
    return p;
}

// Keeps the calling thread on one core for its scope: the band pool then runs every band here.
class OneCore {
public:
    OneCore() {
        sched_getaffinity(0, sizeof(m_old), &m_old);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &m_old)) {
                CPU_SET(c, &one);
                break;
            }
        sched_setaffinity(0, sizeof(one), &one);
    }
    ~OneCore() { sched_setaffinity(0, sizeof(m_old), &m_old); }

private:
    cpu_set_t m_old;
};

}  // namespace CoreImageTest
