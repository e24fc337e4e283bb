/*
 * Fills in the constructors and setters of the filter classes, mostly by two macros. A constructor
 * signs the dictionary and then chooses the engine filter, so setters can be called as soon as it
 * returns. Numbers and PointVector centres go through overloads of SetValueForKey that also record
 * them for the archive, while values wrapped in RawValue reach the engine filter alone. A filter
 * rebuilt from its archive therefore needs those set again.
 */
#include "coreimage/ZuCIFilters.h"

#include "coreimage/PointVector.h"
#include "foundation/ErrMng.h"

namespace {

// Wraps the centre in a new PointVector on each call, so filters set through here do not share the
// object their dictionaries hold. With relative true, (0.5, 0.25) on a 200 by 100 input at the
// origin means the point (100, 25).
void SetPoint(ZuCIFilter& f, float x, float y, bool relative) {
    f.SetValueForKey(std::make_shared<PointVector>(x, y, relative), QStringLiteral("inputCenter"));
}

}  // namespace

// Sign runs in the subclass constructor's body, where ClassName already answers the name of Class;
// a class derived from one of these would have to call Sign again. Both names must be string
// literals, since QStringLiteral takes nothing else. An unknown ciName raises out of the
// constructor.
#define ZU_CI_CONSTRUCTOR(Class, ciName, display) \
    Class::Class() {                              \
        Sign();                                   \
        InitWithFilterName(QStringLiteral(ciName), QStringLiteral(display)); \
    }
#define ZU_CI_NUMBER(Class, Setter, Type, key) \
    void Class::Setter(Type v) { SetValueForKey(double(v), QStringLiteral(key)); }

ZU_CI_CONSTRUCTOR(ZuCIKaleidoscope, "CIKaleidoscope", "万華鏡")
void ZuCIKaleidoscope::inputCenter(float x, float y, bool relative) { SetPoint(*this, x, y, relative); }
ZU_CI_NUMBER(ZuCIKaleidoscope, inputAngle, float, "inputAngle")

ZU_CI_CONSTRUCTOR(ZuCIUnsharpMask, "CIUnsharpMask", "シャープ")
ZU_CI_NUMBER(ZuCIUnsharpMask, inputRadius, float, "inputRadius")
ZU_CI_NUMBER(ZuCIUnsharpMask, inputIntensity, float, "inputIntensity")

ZU_CI_CONSTRUCTOR(ZuCIAffineTransform, "CIAffineTransform", "アフィン変換")
void ZuCIAffineTransform::inputTransform(double scale) {
    SetValueForKey(RawValue(ZuCoreImage::Transform{scale}), QStringLiteral("inputTransform"));
}

ZU_CI_CONSTRUCTOR(ZuCICrystallize, "CICrystallize", "水晶")
void ZuCICrystallize::inputCenter(float x, float y) {
    // Uses the same key as SetPoint but carries a fixed vector, so the centre does not move when
    // an input of another size is set.
    SetValueForKey(RawValue(ZuCoreImage::Vector2{x, y}), QStringLiteral("inputCenter"));
}
// The int32_t parameter cuts off a fraction at the call: 7.9 arrives as 7.
ZU_CI_NUMBER(ZuCICrystallize, inputRadius, int32_t, "inputRadius")

ZU_CI_CONSTRUCTOR(ZuCISepiaTone, "CISepiaTone", "セピア調")
ZU_CI_NUMBER(ZuCISepiaTone, inputIntensity, float, "inputIntensity")

ZU_CI_CONSTRUCTOR(ZuCIColorPosterize, "CIColorPosterize", "ポスタライズ")
ZU_CI_NUMBER(ZuCIColorPosterize, inputLevels, float, "inputLevels")

ZU_CI_CONSTRUCTOR(ZuCIHueAdjust, "CIHueAdjust", "色相の調整")
ZU_CI_NUMBER(ZuCIHueAdjust, inputAngle, double, "inputAngle")

ZU_CI_CONSTRUCTOR(ZuCIColorControls, "CIColorControls", "色調整")
ZU_CI_NUMBER(ZuCIColorControls, inputSaturation, float, "inputSaturation")
ZU_CI_NUMBER(ZuCIColorControls, inputBrightness, float, "inputBrightness")
ZU_CI_NUMBER(ZuCIColorControls, inputContrast, float, "inputContrast")

ZU_CI_CONSTRUCTOR(ZuCIExposureAdjust, "CIExposureAdjust", "露出")
ZU_CI_NUMBER(ZuCIExposureAdjust, inputEV, float, "inputEV")

ZU_CI_CONSTRUCTOR(ZuCIGammaAdjust, "CIGammaAdjust", "ガンマ調整")
ZU_CI_NUMBER(ZuCIGammaAdjust, inputPower, float, "inputPower")

ZU_CI_CONSTRUCTOR(ZuCIBloom, "CIBloom", "光彩")
ZU_CI_NUMBER(ZuCIBloom, inputRadius, float, "inputRadius")
ZU_CI_NUMBER(ZuCIBloom, inputIntensity, float, "inputIntensity")

ZU_CI_CONSTRUCTOR(ZuCIEdgeWork, "CIEdgeWork", "エッジワーク")
ZU_CI_NUMBER(ZuCIEdgeWork, inputRadius, float, "inputRadius")

ZU_CI_CONSTRUCTOR(ZuCIEdges, "CIEdges", "エッジ")
ZU_CI_NUMBER(ZuCIEdges, inputIntensity, float, "inputIntensity")

ZU_CI_CONSTRUCTOR(ZuCIGloom, "CIGloom", "暗影")
ZU_CI_NUMBER(ZuCIGloom, inputRadius, float, "inputRadius")
ZU_CI_NUMBER(ZuCIGloom, inputIntensity, float, "inputIntensity")

ZU_CI_CONSTRUCTOR(ZuCIPixellate, "CIPixellate", "モザイク")
ZU_CI_NUMBER(ZuCIPixellate, inputScale, float, "inputScale")
void ZuCIPixellate::inputCenter(float x, float y, bool relative) { SetPoint(*this, x, y, relative); }

ZU_CI_CONSTRUCTOR(ZuCIPointillize, "CIPointillize", "点描")
ZU_CI_NUMBER(ZuCIPointillize, inputRadius, float, "inputRadius")
void ZuCIPointillize::inputCenter(float value) {
    ErrMng::LogError(QStringLiteral("ZuCIPointillize"),
                     QStringLiteral("inputCenter needs x and y; %1 alone sets nothing").arg(double(value)));
}

// Its centre goes through SetPoint and so is archived, unlike that of ZuCICrystallize.
ZU_CI_CONSTRUCTOR(ZuCITriangleTile, "CITriangleTile", "三角タイル")
void ZuCITriangleTile::inputCenter(float x, float y, bool relative) { SetPoint(*this, x, y, relative); }
ZU_CI_NUMBER(ZuCITriangleTile, inputAngle, float, "inputAngle")
ZU_CI_NUMBER(ZuCITriangleTile, inputWidth, float, "inputWidth")

ZU_CI_CONSTRUCTOR(ZuCIGaussianBlur, "CIGaussianBlur", "ぼかし")
ZU_CI_NUMBER(ZuCIGaussianBlur, inputRadius, float, "inputRadius")

ZU_CI_CONSTRUCTOR(ZuCIMotionBlur, "CIMotionBlur", "モーションブラー")
ZU_CI_NUMBER(ZuCIMotionBlur, inputAngle, float, "inputAngle")
ZU_CI_NUMBER(ZuCIMotionBlur, inputRadius, float, "inputRadius")

ZU_CI_CONSTRUCTOR(ZuCINoiseReduction, "CINoiseReduction", "ノイズ低減")
ZU_CI_NUMBER(ZuCINoiseReduction, inputNoiseLevel, float, "inputNoiseLevel")
ZU_CI_NUMBER(ZuCINoiseReduction, inputSharpness, float, "inputSharpness")

ZU_CI_CONSTRUCTOR(ZuCIZoomBlur, "CIZoomBlur", "ズームブラー")
ZU_CI_NUMBER(ZuCIZoomBlur, inputAmount, float, "inputAmount")
void ZuCIZoomBlur::inputCenter(float x, float y, bool relative) { SetPoint(*this, x, y, relative); }
