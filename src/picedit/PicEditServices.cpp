/*
 * Copies, turns and recolours pictures and draws them scaled to fit an area. Copying and
 * recolouring split their rows into bands through PicEditBands, while the turn works out its
 * margins here and leaves the pixels to PicEditGeometry. The colour changes write into the picture
 * they are given, so a caller that needs the old pixels calls CopyPicture first. Exceptions in
 * these pixel operations end in a log entry and a null or false answer.
 */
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

// At 90 degrees this value gives an angle about 4e-13 short of a true quarter turn, which is why
// Margin needs its tolerance.
constexpr double kPi = 3.141592653589;
const QString kSender = QStringLiteral("PicEditServices");

// Call it only inside a catch block: std::current_exception holds the failure only while it is
// being handled.
void LogFailure(const QString& text) {
    const RuntimeException failure = ToRuntimeException(std::current_exception());
    ErrMng::LogError(kSender, text + QStringLiteral(" : ") + failure.Message());
}

// A margin: half of what the turned side adds, rounded up, a value within 1e-9 of a whole number
// counting as it (the shortened pi leaves sines and cosines of about 1e-12 at quarter turns).
int32_t Margin(double grown) {
    // For 100 × 50 at 90 degrees the x half comes out a hair above -25, and ceil alone would make
    // it -24, leaving the canvas 52 wide instead of 50.
    double half = grown / 2;
    const double whole = std::round(half);
    if (std::fabs(half - whole) <= 1e-9) half = whole;
    return int32_t(std::ceil(half));
}

}  // namespace

PicturePtr CopyPicture(const PicturePtr& source) {
    try {
        if (!source || source->IsNull()) return nullptr;
        // Only this format can be copied as raw rows of four bytes a pixel; the others are
        // converted below.
        if (source->Image().format() == QImage::Format_ARGB32) {
            // The pixels row by row in bands, and the mask with them: a transparent picture keeps
            // its alpha through the edit that changes the copy.
            PicturePtr copy = MPicMng::NewMPictureUnfilled(source->Width(), source->Height());
            if (!copy) return nullptr;
            const PicEditBands::Rows target(copy->Image());
            const QImage& from = source->Image();
            const size_t rowBytes = size_t(from.width()) * 4;
            // With no cancel flag and no progress to pass on, the result of the run is not looked
            // at.
            PicEditBands::Run(
                from.height(), 1, from.width(),
                [&](int32_t y0, int32_t y1) {
                    for (int32_t y = y0; y < y1; ++y) std::memcpy(target.Line(y), from.constScanLine(y), rowBytes);
                },
                nullptr, {});
            if (const PicturePtr mask = source->Mask(false)) copy->ApplyMask(*mask);
            // A copy that did not take the mask is dropped, since it would show transparent parts
            // as opaque.
            if (source->HasMask() && !copy->HasMask()) return nullptr;
            copy->SetDeepPixels(source->DeepPixels());
            return copy;
        }
        PicturePtr copy = MPicMng::NewMPicture(source->Width(), source->Height(), 32);
        if (!copy || copy->IsNull()) return nullptr;
        {
            QPainter painter(&copy->Image());
            // Source mode replaces the new picture's pixels, alpha included, instead of blending
            // over what it holds.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, source->Image().convertToFormat(QImage::Format_ARGB32));
        }
        if (const PicturePtr mask = source->Mask(false)) copy->ApplyMask(*mask);
        copy->SetDeepPixels(source->DeepPixels());
        return copy;
    } catch (...) {
        LogFailure(CopyPictureFailureText());
        return nullptr;
    }
}

double ChangeAngleToRadian(double degrees) { return degrees * kPi / 180.0; }

TurnMargins TurnMarginsFor(int32_t width, int32_t height, double radian, bool resizeCanvas) {
    if (!resizeCanvas) return {};
    // A NaN would pass through sine and cosine into Margin's conversion to int32_t, which is
    // undefined for it.
    if (!std::isfinite(radian)) radian = 0;
    const double s = std::sin(radian), c = std::cos(radian);
    const double w = width, h = height;
    // The absolute values keep the bounding box right in every quadrant. For 100 × 50 at 45
    // degrees both turned sides are about 106.07, so the margins are 4 and 29 and the canvas
    // becomes 108 × 108.
    return {Margin(std::fabs(w * c) + std::fabs(h * s) - w), Margin(std::fabs(h * c) + std::fabs(w * s) - h)};
}

PicturePtr TurnPictureWithRadian(const PicturePtr& source, double radian, bool resizeCanvas, Color background,
                                 const Control& control) {
    try {
        if (!source || source->IsNull()) return nullptr;
        // Repeated here because TurnMarginsFor corrects only its own copy, and Turn needs the same
        // angle the margins were made for.
        if (!std::isfinite(radian)) radian = 0;
        const TurnMargins margins = TurnMarginsFor(source->Width(), source->Height(), radian, resizeCanvas);
        return PicEditGeometry::Turn(*source, radian, margins, background, control);
    } catch (...) {
        LogFailure(TurnPictureFailureText());
        return nullptr;
    }
}

namespace {

// Runs the per-pixel change over every row of the picture in bands.
template <class Change>
bool ChangeEveryPixel(const PicturePtr& picture, const Control& control, Change change) {
    QImage& image = picture->Image();
    const int32_t width = image.width();
    const PicEditBands::Rows rows(image);
    // The bands share one change object across threads, so it must keep no state between pixels;
    // the callers' lambdas hold just their parameters, by value.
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
        // Clamping loses information: red 200 with offset 100 becomes 255, and a later offset of
        // -100 gives 155, not 200.
        return ChangeEveryPixel(picture, control, [=](QRgb p) { return ChangePixelRGB(p, redOffset, greenOffset, blueOffset); });
    } catch (...) {
        LogFailure(ChangeColorRGBFailureText());
        return false;
    }
}

QRect PaintPicture(Graphics* area, const PicturePtr& picture, double largestScale) {
    // Written as a negated comparison so that a NaN scale is turned away too.
    if (!area || !picture || picture->IsNull() || !(largestScale > 0)) return {};
    const double gw = area->Width(), gh = area->Height();
    const double pw = picture->Width(), ph = picture->Height();
    // A 1000 × 500 picture in a 400 × 300 area with largest scale 1 gets min(1, 0.4, 0.6) = 0.4,
    // and is drawn 400 × 200 at (0, 50).
    const double scale = std::min(largestScale, std::min(gw / pw, gh / ph));
    const QRect drawn(int((gw - scale * pw) / 2), int((gh - scale * ph) / 2), int(scale * pw), int(scale * ph));
    // Truncation can leave a very thin picture without a side: 1000 × 1 in a 100 × 100 area has
    // height 0.1, hence 0.
    if (drawn.width() < 1 || drawn.height() < 1) return {};
    area->DrawPicture(*picture, drawn.x(), drawn.y(), drawn.width(), drawn.height(), 0, 0, picture->Width(), picture->Height());
    return drawn;
}

QString CopyPictureFailureText() { return QStringLiteral("エラーが発生しました。: PicEdit.CopyPicture"); }
QString TurnPictureFailureText() { return QStringLiteral("エラーが発生しました。: PicEditServices.TuenPictureWithRad"); }
QString ChangeColorHSVFailureText() { return QStringLiteral("エラーが発生しました。: PicEditServices.ChangeColorHSV"); }
QString ChangeColorRGBFailureText() { return QStringLiteral("エラーが発生しました。: PicEditServices.ChangeColorRGB"); }

}  // namespace PicEditServices
