/*
 * Turns a size rule and a picture's dimensions into a canvas size and an image size, then draws
 * the picture by them. SizesFor does the arithmetic; Resize and ResizePreview both reach it
 * through GetSizeFor, test the outcome with IsDrawable and only then hand a placement to
 * PicEditResample. The sizes are not stored, so a changed field takes effect at the next call. The
 * archive methods carry the same fields through a signed dictionary; an unknown resize method or
 * unit number is accepted there and surfaces later as a refused size.
 */
#include "picedit/PictureResizer.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "framework/Format.h"
#include "picedit/PicEditResample.h"
#include "platform/OSLib.h"
#include "settings/DictionaryServices.h"

using Coodinates::sSize;

namespace {

// A whole number of an archive value: numbers, Booleans and texts through the Double they read
// as, so an out-of-range or non-finite value saturates instead of wrapping.
int32_t resizerArchivedInt32(const Variant& value) { return PictureResizer::Int32Of(value.DoubleValue()); }

// A side of the box or of the picture's placement, rounded half up.
int32_t resizerRoundedSide(double value) { return PictureResizer::Int32Of(value + 0.5); }

// Floors rather than truncates, so negative offsets move the same way as positive ones: -8.5 gives
// -9, not -8. The clamp keeps the cast inside the int64 range, where it is defined.
int64_t resizerFloorToInt64(double value) {
    if (!(value == value)) return 0;
    return int64_t(std::clamp(std::floor(value), -9.0e18, 9.0e18));
}

}  // namespace

PictureResizer::PictureResizer(double width, double height, int32_t resizeMethod, int32_t unit, int32_t clipMethod)
    : ResizeMethod(resizeMethod), Width(width), Height(height), Unit(unit), ClipMethod(clipMethod) {}

int32_t PictureResizer::Int32Of(double value) { return SaturatedInt32(value); }

// Fit and Fill differ only in taking the smaller or larger of the two side ratios. A 400 x 300
// picture in a 100 x 100 pixel box has ratios 0.25 and 0.333: Fit makes the image 100 x 75, Fill
// 133 x 100.
void PictureResizer::SizesFor(int32_t pictureWidth, int32_t pictureHeight, sSize& cSize, sSize& iSize) const {
    const double pw = pictureWidth;
    const double ph = pictureHeight;
    double bw = 0.0, bh = 0.0;
    if (Unit == Percent) {
        bw = Width * pw * 0.01;
        bh = Height * ph * 0.01;
    } else if (Unit == Pixels) {
        bw = Width;
        bh = Height;
    }
    double cw = 0.0, ch = 0.0, iw = 0.0, ih = 0.0;
    if (ResizeMethod == Stretch) {
        cw = iw = bw;
        ch = ih = bh;
    } else if (ResizeMethod == Fit || ResizeMethod == Fill) {
        // A picture side of 0 gives an infinite or not-a-number ratio here; the matching image
        // side then comes out as 0, which IsDrawable refuses.
        const double rw = bw / pw;
        const double rh = bh / ph;
        const double s = ResizeMethod == Fit ? std::min(rw, rh) : std::max(rw, rh);
        iw = s * pw;
        ih = s * ph;
        // Other pairings, such as Trim with Fill, keep the box as the canvas. In the 100 x 100 Fit
        // example, Trim gives a 100 x 75 canvas and None a 100 x 100 one.
        const bool followImage = (ResizeMethod == Fit && ClipMethod == Trim) || (ResizeMethod == Fill && ClipMethod == Extend);
        cw = followImage ? iw : bw;
        ch = followImage ? ih : bh;
    }
    cSize.Width = resizerRoundedSide(cw);
    cSize.Height = resizerRoundedSide(ch);
    iSize.Width = resizerRoundedSide(iw);
    iSize.Height = resizerRoundedSide(ih);
}

void PictureResizer::GetSizeFor(const PicturePtr& picture, sSize& cSize, sSize& iSize) {
    if (!picture) return;
    SizesFor(picture->Width(), picture->Height(), cSize, iSize);
}

bool PictureResizer::IsDrawable(const sSize& cSize, const sSize& iSize) {
    if (cSize.Width < 1 || cSize.Height < 1 || iSize.Width < 1 || iSize.Height < 1) return false;
    // The image has no upper limit of its own: with Fill it may reach far beyond the canvas, and
    // only the canvas counts against the budget.
    if (cSize.Width > kMaxSide || cSize.Height > kMaxSide) return false;
    return int64_t(cSize.Width) * int64_t(cSize.Height) <= OSLib::PixelBudget();
}

void PictureResizer::LogInvalidSize(const sSize& cSize, const sSize& iSize) {
    ErrMng::LogError(LogSender(), QStringLiteral("Invalid Size : CSize=[") + Coodinates::SizeToString(cSize) +
                                      QStringLiteral("],ISize=[") + Coodinates::SizeToString(iSize) + QStringLiteral("]"));
}

PicturePtr PictureResizer::Resize(const PicturePtr& picture) {
    if (!picture) return nullptr;
    sSize cSize, iSize;
    GetSizeFor(picture, cSize, iSize);
    if (!IsDrawable(cSize, iSize)) {
        LogInvalidSize(cSize, iSize);
        return nullptr;
    }
    // Centred; with Fill and None the offsets are negative and the edges fall off both sides.
    PicEditResample::Placement placement;
    placement.canvasWidth = cSize.Width;
    placement.canvasHeight = cSize.Height;
    placement.imageWidth = iSize.Width;
    placement.imageHeight = iSize.Height;
    // The half pixel is dropped toward zero: a 133 wide image on a 100 wide canvas starts at -16,
    // not -17. ResizePreview must compute its offsets the same way to match.
    placement.x = Int32Of(double(int64_t(cSize.Width) - iSize.Width) / 2.0);
    placement.y = Int32Of(double(int64_t(cSize.Height) - iSize.Height) / 2.0);
    PicturePtr made = picture->IsNull() ? nullptr : PicEditResample::DrawScaled(*picture, placement);
    if (!made)
        ErrMng::LogError(LogSender(), QStringLiteral("Fail to create new Picture : w=") + QString::number(cSize.Width) +
                                          QStringLiteral(",h=") + QString::number(cSize.Height));
    return made;
}

PicturePtr PictureResizer::ResizePreview(const PicturePtr& picture, const PicturePtr& reduced, double scale) {
    // The negated comparison also turns away a scale that is not a number. These refusals are
    // silent, unlike a refused size.
    if (!picture || !reduced || reduced->IsNull() || !(scale > 0.0) || !std::isfinite(scale)) return nullptr;
    sSize cSize, iSize;
    GetSizeFor(picture, cSize, iSize);
    if (!IsDrawable(cSize, iSize)) {
        LogInvalidSize(cSize, iSize);
        return nullptr;
    }
    const int64_t x = Int32Of(double(int64_t(cSize.Width) - iSize.Width) / 2.0);
    const int64_t y = Int32Of(double(int64_t(cSize.Height) - iSize.Height) / 2.0);
    PicEditResample::Placement shown;
    shown.canvasWidth = std::max(1, Int32Of(cSize.Width * scale));
    shown.canvasHeight = std::max(1, Int32Of(cSize.Height * scale));
    // The image's edges at that scale, so that a Stretch image covers exactly the canvas shown.
    shown.x = resizerFloorToInt64(double(x) * scale);
    shown.y = resizerFloorToInt64(double(y) * scale);
    // Both edges are floored and then subtracted, instead of scaling the width, so rounding cannot
    // shift the far edge. With x -16, width 133 and scale 0.5 the edges are -8 and 58, giving a
    // width of 66.
    shown.imageWidth = std::max<int64_t>(1, resizerFloorToInt64(double(x + iSize.Width) * scale) - shown.x);
    shown.imageHeight = std::max<int64_t>(1, resizerFloorToInt64(double(y + iSize.Height) * scale) - shown.y);
    return PicEditResample::DrawScaled(*reduced, shown);
}

DictionaryPtr PictureResizer::ArchiveAsDict() {
    DictionaryPtr dict = DictionaryServices::CreateSignedDict(*this);
    dict->SetValue(QStringLiteral("ClipMethod"), ClipMethod);
    dict->SetValue(QStringLiteral("ResizeMethod"), ResizeMethod);
    dict->SetValue(QStringLiteral("Unit"), Unit);
    dict->SetValue(QStringLiteral("Width"), Width);
    dict->SetValue(QStringLiteral("Height"), Height);
    dict->SetValue(QStringLiteral("OnlyCondense"), OnlyCondense);
    return dict;
}

void PictureResizer::InitWithArchiveDict(const DictionaryPtr& dict) {
    try {
        // The signature is tested before any field is written, so a dictionary of another class
        // leaves the rule untouched.
        if (!DictionaryServices::CheckSignedDict(dict, *this)) {
            ErrMng::LogError(LogSender(), QStringLiteral("Invalid archived string."));
            return;
        }
        // Each field as soon as its key is read: a missing key leaves the later ones as they were.
        ClipMethod = resizerArchivedInt32(dict->Value(QStringLiteral("ClipMethod")));
        ResizeMethod = resizerArchivedInt32(dict->Value(QStringLiteral("ResizeMethod")));
        Unit = resizerArchivedInt32(dict->Value(QStringLiteral("Unit")));
        Width = dict->Value(QStringLiteral("Width")).DoubleValue();
        Height = dict->Value(QStringLiteral("Height")).DoubleValue();
        OnlyCondense = dict->Value(QStringLiteral("OnlyCondense")).BooleanValue();
    } catch (...) {
        const RuntimeException failure = ToRuntimeException(std::current_exception());
        ErrMng::LogError(LogSender(), QStringLiteral("Invalid archived string : ") + failure.Message());
    }
}

QByteArray PictureResizer::Archive() { return DictionaryServices::Dictionary_Description(ArchiveAsDict()); }

// The text is parsed before InitWithArchiveDict is entered, hence outside its try block: parse
// failures reach the caller.
void PictureResizer::InitWithArchive(const QByteArray& archive) {
    InitWithArchiveDict(DictionaryServices::Dictionary_InitDictWithArchive(archive));
}

PictureResizerPtr PictureResizer::CreateMaxPixelResizer(int32_t maxWidth, int32_t maxHeight, bool flag) {
    (void)flag;
    // The constructor's values are placeholders, all replaced below. With a 200 x 200 limit, an
    // 800 x 600 picture becomes 200 x 150 and a 100 x 50 one grows to 200 x 100.
    auto rule = std::make_shared<PictureResizer>(100, 100, Stretch, Percent, None);
    rule->Width = maxWidth;
    rule->Height = maxHeight;
    rule->ResizeMethod = Fit;
    rule->ClipMethod = Trim;
    rule->Unit = Pixels;
    return rule;
}
