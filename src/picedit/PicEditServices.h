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

#include <atomic>
#include <cstdint>
#include <functional>

#include "framework/Color.h"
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

// A new 32-bit managed picture of the source's size with the source drawn into it at (0, 0): a
// masked source is drawn over white through its mask, so the copy has no mask. nullptr when the
// source is null or the new picture cannot be made.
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
// turn), saturation × saturationFactor and value × valueFactor, each held to 0 to 1. The alpha
// byte is kept. Shared by the colour step and the previews of its dialog.
QRgb ChangePixelHSV(QRgb pixel, float hueShift, float saturationFactor, float valueFactor);
// One pixel's colour with the offsets added to red, green and blue, each held to 0 to 255. The
// alpha byte is kept.
QRgb ChangePixelRGB(QRgb pixel, int32_t redOffset, int32_t greenOffset, int32_t blueOffset);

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

}  // namespace PicEditServices
