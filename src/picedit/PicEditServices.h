#pragma once
// Pixel operations shared by the editing steps and the previews of their dialogs. Stateless; any
// thread may call, each picture used by one thread at a time (the caller's duty).
//
// The steps call them on their task's worker, the dialogs on the main thread for their previews,
// so none of them opens a message box: a failure is logged through ErrMng and the answer is null
// (or false); a main-thread caller that wants to tell the user shows FailureText. The long
// operations (the turn, the colour changes) run their rows in bands on every core (PicEditBands),
// the calling thread taking a band, and look at the caller's cancel flag once per row.
#include <QRect>
#include <QRgb>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>

#include "framework/Color.h"
#include "framework/ColorHSV.h"
#include "framework/Picture.h"

class Graphics;

namespace PicEditServices {

// What a caller hands the long operations beside their parameters; both may be empty.
struct Control {
    // Set by another thread to stop the work before its next row; the operation then answers
    // null (the turn) or false (the colour changes, with the rows already done changed).
    const std::atomic<bool>* cancel = nullptr;
    // The share of rows done, 0 to 100, never falling; called on any of the working threads, one
    // call at a time.
    std::function<void(int32_t percent)> progress;
};

// A new 32-bit managed picture of the source's size with the source's pixels and a copy of its
// mask (a transparent picture stays transparent). nullptr when the source is null or the new
// picture cannot be made.
PicturePtr CopyPicture(const PicturePtr& source);

// Degrees to radians with the program's pi (3.141592653589): degrees × pi ÷ 180.
double ChangeAngleToRadian(double degrees);

// The margins the turn adds on each side (negative: the canvas shrinks there). Without growth
// both are 0. With it, each is the half of (the turned picture's bounding box less the side),
// rounded up, from the angle's double-precision sine and cosine; a half within 1e-9 of a whole
// number counts as that number, so exact quarter and half turns keep the turned picture's size
// (100 × 50 at 90° gives 50 × 100, 10 × 10 at 180° stays 10 × 10). A non-finite angle counts as 0.
struct TurnMargins {
    int32_t x = 0;
    int32_t y = 0;
};
TurnMargins TurnMarginsFor(int32_t width, int32_t height, double radian, bool resizeCanvas);

// A new picture of the source turned by the angle (radians; positive turns counter-clockwise on
// the screen) about its centre, its size the source's plus twice the margins above. Each new pixel
// samples the source bilinearly; what the turned source does not cover takes the background
// colour (laid opaque, its alpha ignored), and the edges are blended into it. A source with a
// mask gets a turned mask (its colours are blended by their opacity). Exact quarter and half
// turns copy pixels without blending; angle 0 without growth gives the source's pixels. A
// non-finite angle turns by 0. nullptr when the source is null, the new picture cannot be made
// (a side below 1 or no memory), or the work was cancelled.
PicturePtr TurnPictureWithRadian(const PicturePtr& source, double radian, bool resizeCanvas, Color background,
                                 const Control& control = {});

// One pixel's colour changed in the HSV model: hue + hueShift wrapped into 0 to 1 (1 is a full
// turn), saturation × saturationFactor and value × valueFactor, each held to 0 to 1. The sum and
// the products are taken in double precision and kept in single precision, so a caller with
// single-precision parameters (the dialogs' previews) and one with double ones (the colour step)
// share every step after the parameters. A non-finite shift leaves the hue; a non-finite factor
// counts as 0. The alpha byte is kept. Shared by the colour step and the previews of its dialog.
inline QRgb ChangePixelHSV(QRgb pixel, double hueShift, double saturationFactor, double valueFactor);
// One pixel's colour with the offsets added to red, green and blue, each sum taken in double
// precision, its fraction dropped (toward zero) and held to 0 to 255; a NaN offset leaves the
// channel. Whole-number offsets give the same bytes whichever caller passes them. The alpha byte
// is kept.
inline QRgb ChangePixelRGB(QRgb pixel, double redOffset, double greenOffset, double blueOffset);

// The picture's colours changed in place by ChangePixelHSV / ChangePixelRGB; its mask is left as it
// is. Callers that must keep the picture hand a CopyPicture. False when the picture is null, when
// the work was cancelled (the rows done so far are changed) or when it failed (logged).
bool ChangeColorHSV(const PicturePtr& picture, float hueShift, float saturationFactor, float valueFactor,
                    const Control& control = {});
bool ChangeColorRGB(const PicturePtr& picture, int32_t redOffset, int32_t greenOffset, int32_t blueOffset,
                    const Control& control = {});

// Draws the whole picture centred into the drawing area, as large as fits but never larger than
// the largest scale: scale = min(largest, area width ÷ picture width, area height ÷ picture
// height); the position and size are truncated to whole pixels. Answers the rectangle drawn into;
// an empty one (nothing drawn) for a null picture or area, or a largest scale of 0 or less.
QRect PaintPicture(Graphics* area, const PicturePtr& picture, double largestScale);

// The texts a main-thread caller shows when an operation above failed.
QString CopyPictureFailureText();
QString TurnPictureFailureText();
QString ChangeColorHSVFailureText();
QString ChangeColorRGBFailureText();

// ---- The per-pixel colour routines, inline so that the row loops of the step and the previews
// take them in; written without branches on the pixel's colour (selects, no table), which keeps
// the work per pixel the same whatever the picture holds.

namespace ColourDetail {

inline float Clamp01(float v) { return v >= 0.0f ? (v > 1.0f ? 1.0f : v) : 0.0f; }  // NaN: 0

// A 0 to 1 value as a byte, rounded half away from zero (as lround, without a library call).
inline uint32_t Channel(float v) {
    const float scaled = Clamp01(v) * 255.0f;
    const int whole = int(scaled);
    return uint32_t(whole + (scaled - float(whole) >= 0.5f ? 1 : 0));
}

}  // namespace ColourDetail

inline QRgb ChangePixelHSV(QRgb pixel, double hueShift, double saturationFactor, double valueFactor) {
    using ColourDetail::Channel;
    using ColourDetail::Clamp01;
    // The program's one HSV model (framework/ColorHSV.h), in single precision.
    const ColorHSVModel::HSV<float> hsv =
        ColorHSVModel::FromRGB<float>(int((pixel >> 16) & 255), int((pixel >> 8) & 255), int(pixel & 255));
    const float hue = hsv.h, saturation = hsv.s, value = hsv.v;

    const float summed = float(double(hue) + hueShift);
    const float shifted = std::isfinite(summed) ? summed : hue;
    // shifted − floor(shifted): below 2^23 a float's whole part fits an int; above it has no fraction.
    const bool small = std::fabs(shifted) < 8388608.0f;
    const float truncated = float(int32_t(small ? shifted : 0.0f));
    const float floored = small ? (truncated > shifted ? truncated - 1.0f : truncated) : shifted;
    float h = float(double(shifted) - double(floored));
    h = h < 1.0f ? h : 0.0f;  // a shift just below a whole number can round up to 1
    const float s = Clamp01(float(double(saturation) * saturationFactor));
    const float v = Clamp01(float(double(value) * valueFactor));

    float red, green, blue;
    ColorHSVModel::ToRGB<float>(h, s, v, red, green, blue);
    return (pixel & 0xff000000u) | Channel(red) << 16 | Channel(green) << 8 | Channel(blue);
}

inline QRgb ChangePixelRGB(QRgb pixel, double redOffset, double greenOffset, double blueOffset) {
    const auto add = [](int channel, double offset) {
        const double sum = std::trunc(double(channel) + offset);
        if (std::isnan(sum)) return channel;
        return int(std::clamp(sum, 0.0, 255.0));
    };
    return qRgba(add(qRed(pixel), redOffset), add(qGreen(pixel), greenOffset), add(qBlue(pixel), blueOffset), qAlpha(pixel));
}

}  // namespace PicEditServices
