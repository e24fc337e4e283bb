#include "picedit/PicEditServices.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "framework/Graphics.h"
#include "picedit/PicEditBands.h"
#include "picedit/PicEditGeometry.h"
#include "tasks/MPicMng.h"

namespace PicEditServices {
namespace {

constexpr double kPi = 3.141592653589;
const QString kSender = QStringLiteral("PicEditServices");

void LogFailure(const QString& text) {
    const RuntimeException failure = ToRuntimeException(std::current_exception());
    ErrMng::LogError(kSender, text + QStringLiteral(" : ") + failure.Message());
}

// A margin: half of what the turned side adds, rounded up, a value within 1e-9 of a whole number
// counting as it (the shortened pi leaves sines and cosines of about 1e-12 at quarter turns).
int32_t Margin(double grown) {
    double half = grown / 2;
    const double whole = std::round(half);
    if (std::fabs(half - whole) <= 1e-9) half = whole;
    return int32_t(std::ceil(half));
}

inline float Clamp01(float v) {
    if (!(v >= 0.0f)) return 0.0f;  // also NaN
    return v > 1.0f ? 1.0f : v;
}

inline int Channel(float v) { return int(std::lround(Clamp01(v) * 255.0f)); }

}  // namespace

PicturePtr CopyPicture(const PicturePtr& source) {
    try {
        if (!source || source->IsNull()) return nullptr;
        if (!source->HasMask() && source->Image().format() == QImage::Format_ARGB32) {
            // Opaque 32-bit pixels: drawing them over the white picture gives the same bytes.
            PicturePtr copy = MPicMng::NewMPictureUnfilled(source->Width(), source->Height());
            if (!copy) return nullptr;
            const PicEditBands::Rows target(copy->Image());
            const QImage& from = source->Image();
            const size_t rowBytes = size_t(from.width()) * 4;
            PicEditBands::Run(
                from.height(), 1, from.width(),
                [&](int32_t y0, int32_t y1) {
                    for (int32_t y = y0; y < y1; ++y) std::memcpy(target.Line(y), from.constScanLine(y), rowBytes);
                },
                nullptr, {});
            return copy;
        }
        PicturePtr copy = MPicMng::NewMPicture(source->Width(), source->Height(), 32);
        if (!copy || copy->IsNull()) return nullptr;
        QPainter painter(&copy->Image());
        painter.drawImage(0, 0, source->ToQImageWithAlpha());
        return copy;
    } catch (...) {
        LogFailure(CopyPictureFailureText());
        return nullptr;
    }
}

double ChangeAngleToRadian(double degrees) { return degrees * kPi / 180.0; }

TurnMargins TurnMarginsFor(int32_t width, int32_t height, double radian, bool resizeCanvas) {
    if (!resizeCanvas) return {};
    if (!std::isfinite(radian)) radian = 0;
    const double s = std::sin(radian), c = std::cos(radian);
    const double w = width, h = height;
    return {Margin(std::fabs(w * c) + std::fabs(h * s) - w), Margin(std::fabs(h * c) + std::fabs(w * s) - h)};
}

PicturePtr TurnPictureWithRadian(const PicturePtr& source, double radian, bool resizeCanvas, Color background,
                                 const Control& control) {
    try {
        if (!source || source->IsNull()) return nullptr;
        if (!std::isfinite(radian)) radian = 0;
        const TurnMargins margins = TurnMarginsFor(source->Width(), source->Height(), radian, resizeCanvas);
        return PicEditGeometry::Turn(*source, radian, margins, background, control);
    } catch (...) {
        LogFailure(TurnPictureFailureText());
        return nullptr;
    }
}

QRgb ChangePixelHSV(QRgb pixel, float hueShift, float saturationFactor, float valueFactor) {
    const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
    const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
    const int delta = hi - lo;
    float hue = 0.0f;
    if (delta > 0) {
        float sixth;
        if (hi == r)
            sixth = float(g - b) / float(delta);
        else if (hi == g)
            sixth = 2.0f + float(b - r) / float(delta);
        else
            sixth = 4.0f + float(r - g) / float(delta);
        hue = sixth / 6.0f;
        if (hue < 0.0f) hue += 1.0f;
    }
    const float saturation = hi == 0 ? 0.0f : float(delta) / float(hi);
    const float value = float(hi) / 255.0f;

    float shifted = float(double(hue) + double(hueShift));
    if (!std::isfinite(shifted)) shifted = hue;
    float h = shifted - std::floor(shifted);
    if (!(h < 1.0f)) h = 0.0f;  // a shift just below a whole number can round up to 1
    const float s = Clamp01(saturation * saturationFactor);
    const float v = Clamp01(value * valueFactor);

    float red = v, green = v, blue = v;
    if (s > 0.0f) {
        const float h6 = h * 6.0f;
        const int sector = std::min(5, int(h6));
        const float f = h6 - float(sector);
        const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
        switch (sector) {
        case 0: red = v, green = t, blue = p; break;
        case 1: red = q, green = v, blue = p; break;
        case 2: red = p, green = v, blue = t; break;
        case 3: red = p, green = q, blue = v; break;
        case 4: red = t, green = p, blue = v; break;
        default: red = v, green = p, blue = q; break;
        }
    }
    return qRgba(Channel(red), Channel(green), Channel(blue), qAlpha(pixel));
}

QRgb ChangePixelRGB(QRgb pixel, int32_t redOffset, int32_t greenOffset, int32_t blueOffset) {
    const auto add = [](int channel, int32_t offset) { return int(std::clamp<int64_t>(int64_t(channel) + offset, 0, 255)); };
    return qRgba(add(qRed(pixel), redOffset), add(qGreen(pixel), greenOffset), add(qBlue(pixel), blueOffset), qAlpha(pixel));
}

namespace {

// Runs the per-pixel change over every row of the picture in bands.
template <class Change>
bool ChangeEveryPixel(const PicturePtr& picture, const Control& control, Change change) {
    QImage& image = picture->Image();
    const int32_t width = image.width();
    const PicEditBands::Rows rows(image);
    return PicEditBands::Run(
        image.height(), 1, width,
        [&](int32_t y0, int32_t y1) {
            for (int32_t y = y0; y < y1; ++y) {
                QRgb* row = rows.Pixels(y);
                for (int32_t x = 0; x < width; ++x) row[x] = change(row[x]);
            }
        },
        control.cancel, {control.progress, 0, 100});
}

}  // namespace

bool ChangeColorHSV(const PicturePtr& picture, float hueShift, float saturationFactor, float valueFactor,
                    const Control& control) {
    try {
        if (!picture || picture->IsNull()) return false;
        return ChangeEveryPixel(picture, control, [=](QRgb p) { return ChangePixelHSV(p, hueShift, saturationFactor, valueFactor); });
    } catch (...) {
        LogFailure(ChangeColorHSVFailureText());
        return false;
    }
}

bool ChangeColorRGB(const PicturePtr& picture, int32_t redOffset, int32_t greenOffset, int32_t blueOffset,
                    const Control& control) {
    try {
        if (!picture || picture->IsNull()) return false;
        return ChangeEveryPixel(picture, control, [=](QRgb p) { return ChangePixelRGB(p, redOffset, greenOffset, blueOffset); });
    } catch (...) {
        LogFailure(ChangeColorRGBFailureText());
        return false;
    }
}

QRect PaintPicture(Graphics* area, const PicturePtr& picture, double largestScale) {
    if (!area || !picture || picture->IsNull() || !(largestScale > 0)) return {};
    const double gw = area->Width(), gh = area->Height();
    const double pw = picture->Width(), ph = picture->Height();
    const double scale = std::min(largestScale, std::min(gw / pw, gh / ph));
    const QRect drawn(int((gw - scale * pw) / 2), int((gh - scale * ph) / 2), int(scale * pw), int(scale * ph));
    if (drawn.width() < 1 || drawn.height() < 1) return {};
    area->DrawPicture(*picture, drawn.x(), drawn.y(), drawn.width(), drawn.height(), 0, 0, picture->Width(), picture->Height());
    return drawn;
}

QString CopyPictureFailureText() { return QStringLiteral("エラーが発生しました。: PicEdit.CopyPicture"); }
QString TurnPictureFailureText() { return QStringLiteral("エラーが発生しました。: PicEditServices.TuenPictureWithRad"); }
QString ChangeColorHSVFailureText() { return QStringLiteral("エラーが発生しました。: PicEditServices.ChangeColorHSV"); }
QString ChangeColorRGBFailureText() { return QStringLiteral("エラーが発生しました。: PicEditServices.ChangeColorRGB"); }

}  // namespace PicEditServices
