/*
 * Holds a static table for each filter dialog and the function that carries its slider positions
 * into the filter. A constructor hands the table to the frame, which builds the controls;
 * Event_updateFilter then checks the filter's class, reads positions by the table's short names
 * and calls the setters. The scales are written in both places, so a change of name or scale in a
 * table must be repeated in the matching Event_updateFilter. NewDialogFor chooses the dialog from
 * the filter's class.
 */
#include "coreimage/dialogs/CIFilterDialogs.h"

#include "coreimage/ZuCICustom.h"
#include "coreimage/ZuCIFilters.h"

namespace {
// Degrees to radians with the dialogs' constant, the division first.
constexpr double kPi = 3.141592;
// 90 degrees gives 0.5 * 3.141592 = 1.570796, and 360 gives 6.283184, a little short of a full
// turn. Multiplying first could change the last bits of the result.
double Radians(int degrees) { return double(degrees) / 180.0 * kPi; }
// A position over a scale, computed in double precision and rounded to single precision.
float Single(int position, double scale) { return float(double(position) / scale); }

// Gives null both for a null filter and for one of another class, so callers need a single test.
// The raw pointer is borrowed and valid only while the shared pointer keeps the filter alive.
template <class Filter>
Filter* As(const ZuCIFilterPtr& filter) {
    return dynamic_cast<Filter*>(filter.get());
}
}  // namespace

// A function-local static is made on first use and lives until the program ends, as the frame's
// reference to it needs. Row values run: caption number, caption, short name, top, minimum,
// maximum, initial position, initial text, pattern, scale. Hue stands first on screen, but caption
// 1 puts saturation first in creation and keyboard order.
const CIDialogSpec& WinCustomCIHSVAdjust::Spec() {
    static const CIDialogSpec spec{"WinCustomCIHSVAdjust", "色の調整", 261, {
         {3, "色相：", "Hue", 35, -180, 180, 0, "0", "0.0", 1},
         {1, "彩度：", "Sat", 94, 0, 300, 100, "1.00", "0.00", 100},
         {2, "輝度：", "Bri", 153, -100, 100, 0, "0", "0.00", 100},
    }};
    return spec;
}
WinCustomCIHSVAdjust::WinCustomCIHSVAdjust() : CIFilterDialogFrame(Spec()) {}

// The extra values are caption left and width, slider left and width, and focus. The saturation
// row starts at x = 379, outside the window's fixed width of 365, and takes no focus. Its slider
// therefore stays at 100 unless code moves it, and the filter receives a saturation of 1.0.
const CIDialogSpec& WinCIColorControls::Spec() {
    static const CIDialogSpec spec{"WinCIColorControls", "輝度・コントラスト", 187, {
         {1, "彩度：", "Sat", 14, 0, 300, 100, "1.00", "0.00", 100, 379, 55, 484, 220, false},
         {2, "輝度：", "Bri", 29, -100, 100, 0, "0", "0.00", 100, 20, 55, 125, 220},
         {3, "コントラスト：", "Cont", 88, 25, 400, 100, "1.00", "0.00", 100, 20, 93, 125, 220},
    }};
    return spec;
}
WinCIColorControls::WinCIColorControls() : CIFilterDialogFrame(Spec()) {}

// Positions -500 to 500 over 100 give -5.00 to 5.00 in steps of 0.01.
const CIDialogSpec& WinCIExposureAdjust::Spec() {
    static const CIDialogSpec spec{"WinCIExposureAdjust", "露出", 161, {
         {1, "F値：", "EV", 34, -500, 500, 0, "0.00", "##0.00", 100, 20, 55, 73, 272},
    }};
    return spec;
}
WinCIExposureAdjust::WinCIExposureAdjust() : CIFilterDialogFrame(Spec()) {}

// The lowest position is 10, so the power stays between 0.1 and 3.0 and cannot reach 0.
const CIDialogSpec& WinCIGammaAdjust::Spec() {
    static const CIDialogSpec spec{"WinCIGammaAdjust", "ガンマ", 161, {
         {1, "ガンマ値：", "Pow", 34, 10, 300, 75, "0.75", "##0.00", 100, 20, 65, 91, 254},
    }};
    return spec;
}
WinCIGammaAdjust::WinCIGammaAdjust() : CIFilterDialogFrame(Spec()) {}

const CIDialogSpec& WinCIGaussianBlur::Spec() {
    static const CIDialogSpec spec{"WinCIGaussianBlur", "ぼかし", 147, {
         {3, "半径：", "Rad", 35, 0, 10000, 1000, "10.0", "0.0", 100},
    }};
    return spec;
}
WinCIGaussianBlur::WinCIGaussianBlur() : CIFilterDialogFrame(Spec()) {}

// The radius runs from 0 to 100 and starts at 250 / 100 = 2.5; the intensity runs from 0 to 1 and
// starts at its maximum.
const CIDialogSpec& WinCIUnsharpMask::Spec() {
    static const CIDialogSpec spec{"WinCIUnsharpMask", "シャープ", 204, {
         {3, "半径：", "Rad", 35, 0, 10000, 250, "2.5", "0.0", 100},
         {1, "強さ：", "Int", 94, 0, 100, 100, "1.00", "0.00", 100},
    }};
    return spec;
}
WinCIUnsharpMask::WinCIUnsharpMask() : CIFilterDialogFrame(Spec()) {}

// Scale 1000 allows finer steps than the two decimals of the labels: the initial level is 2 / 1000
// = 0.002 but reads "0.00". With no caption 1, the buttons and the check box are made before both
// rows and come first in keyboard order.
const CIDialogSpec& WinCINoiseReduction::Spec() {
    static const CIDialogSpec spec{"WinCINoiseReduction", "ノイズ低減", 212, {
         {3, "レベル：", "Level", 35, 0, 100, 2, "0.00", "0.00", 1000},
         {4, "強さ：", "Sharp", 94, 0, 2000, 400, "0.40", "0.00", 1000},
    }};
    return spec;
}
WinCINoiseReduction::WinCINoiseReduction() : CIFilterDialogFrame(Spec()) {}

// The angle has scale 1, so its label shows degrees, while the filter is given radians. The
// distance starts at 2000 / 100 = 20.
const CIDialogSpec& WinCIMotionBlur::Spec() {
    static const CIDialogSpec spec{"WinCIMotionBlur", "モーションブラー", 212, {
         {3, "角度：", "Angle", 35, 0, 360, 0, "0.0", "0.0", 1},
         {4, "距離：", "Rad", 94, 0, 10000, 2000, "20.0", "0.0", 100},
    }};
    return spec;
}
WinCIMotionBlur::WinCIMotionBlur() : CIFilterDialogFrame(Spec()) {}

// The centre is set as a fraction from 0 to 1 on each axis, and 50 / 100 = 0.5 is the middle.
const CIDialogSpec& WinCIZoomBlur::Spec() {
    static const CIDialogSpec spec{"WinCIZoomBlur", "ズームブラー", 261, {
         {3, "ズーム：", "Amt", 35, 0, 10000, 2000, "20.0", "0.00", 100},
         {1, "中心X：", "X", 94, 0, 100, 50, "0.50", "0.00", 100},
         {2, "中心Y：", "Y", 153, 0, 100, 50, "0.50", "0.00", 100},
    }};
    return spec;
}
WinCIZoomBlur::WinCIZoomBlur() : CIFilterDialogFrame(Spec()) {}

// The minimum of 1 keeps the radius from reaching 0.
const CIDialogSpec& WinCICrystallize::Spec() {
    static const CIDialogSpec spec{"WinCICrystallize", "水晶", 161, {
         {1, "半径：", "Radius", 34, 1, 100, 20, "20", "##0.0", 1, 20, 55, 73, 272},
    }};
    return spec;
}
WinCICrystallize::WinCICrystallize() : CIFilterDialogFrame(Spec()) {}

const CIDialogSpec& WinCIBloom::Spec() {
    static const CIDialogSpec spec{"WinCIBloom", "Bloom", 204, {
         {3, "半径：", "Rad", 35, 0, 10000, 1000, "10.0", "0.0", 100},
         {1, "強さ：", "Int", 94, 0, 100, 100, "1.00", "0.00", 100},
    }};
    return spec;
}
WinCIBloom::WinCIBloom() : CIFilterDialogFrame(Spec()) {}

const CIDialogSpec& WinCIGloom::Spec() {
    static const CIDialogSpec spec{"WinCIGloom", "Gloom", 204, {
         {3, "半径：", "Rad", 35, 0, 10000, 1000, "10.0", "0.0", 100},
         {1, "強さ：", "Int", 94, 0, 100, 100, "1.00", "0.00", 100},
    }};
    return spec;
}
WinCIGloom::WinCIGloom() : CIFilterDialogFrame(Spec()) {}

const CIDialogSpec& WinCIEdgeWork::Spec() {
    static const CIDialogSpec spec{"WinCIEdgeWork", "エッジワーク", 152, {
         {3, "半径：", "Rad", 35, 0, 10000, 300, "3.0", "0.0", 100},
    }};
    return spec;
}
WinCIEdgeWork::WinCIEdgeWork() : CIFilterDialogFrame(Spec()) {}

const CIDialogSpec& WinCIEdges::Spec() {
    static const CIDialogSpec spec{"WinCIEdges", "エッジの検出", 147, {
         {1, "強さ：", "Int", 32, 0, 100, 100, "1.00", "0.00", 100},
    }};
    return spec;
}
WinCIEdges::WinCIEdges() : CIFilterDialogFrame(Spec()) {}

// The minimum position of 100 keeps the size at 1.0 or more; the maximum gives 100.0.
const CIDialogSpec& WinCIPixellate::Spec() {
    static const CIDialogSpec spec{"WinCIPixellate", "モザイク", 147, {
         {1, "サイズ：", "Size", 32, 100, 10000, 800, "8.0", "0.0", 100},
    }};
    return spec;
}
WinCIPixellate::WinCIPixellate() : CIFilterDialogFrame(Spec()) {}

const CIDialogSpec& WinCIPointillize::Spec() {
    static const CIDialogSpec spec{"WinCIPointillize", "点描", 147, {
         {1, "半径：", "Rad", 32, 100, 10000, 2000, "20.0", "0.0", 100},
    }};
    return spec;
}
WinCIPointillize::WinCIPointillize() : CIFilterDialogFrame(Spec()) {}

const CIDialogSpec& WinCIKaleidoscope::Spec() {
    static const CIDialogSpec spec{"WinCIKaleidoscope", "万華鏡", 261, {
         {3, "角度：", "Angle", 35, 0, 360, 0, "0.0", "0.0", 1},
         {1, "中心X：", "X", 94, 0, 100, 50, "0.50", "0.00", 100},
         {2, "中心Y：", "Y", 153, 0, 100, 50, "0.50", "0.00", 100},
    }};
    return spec;
}
WinCIKaleidoscope::WinCIKaleidoscope() : CIFilterDialogFrame(Spec()) {}

// Captions 3, 4, 1, 2 run down the screen, but controls are made by number: centre X, the buttons,
// centre Y, angle, then width.
const CIDialogSpec& WinCITriangleTile::Spec() {
    static const CIDialogSpec spec{"WinCITriangleTile", "三角タイル", 323, {
         {3, "角度：", "Angle", 35, 0, 360, 0, "0.0", "0.0", 1},
         {4, "幅：", "Width", 94, 0, 20000, 10000, "100.0", "0.0", 100},
         {1, "中心X：", "X", 153, 0, 100, 50, "0.50", "0.00", 100},
         {2, "中心Y：", "Y", 212, 0, 100, 50, "0.50", "0.00", 100},
    }};
    return spec;
}
WinCITriangleTile::WinCITriangleTile() : CIFilterDialogFrame(Spec()) {}

// With a null pattern the label shows the position itself, so -90 reads "-90".
const CIDialogSpec& WinCICHueAdjust::Spec() {
    static const CIDialogSpec spec{"WinCICHueAdjust", "色相の調整", 161, {
         {1, "色相：", "Hue", 34, -180, 180, 0, "0", nullptr, 1, 20, 55, 73, 272},
    }};
    return spec;
}
WinCICHueAdjust::WinCICHueAdjust() : CIFilterDialogFrame(Spec()) {}

const CIDialogSpec& WinCISepiaTone::Spec() {
    static const CIDialogSpec spec{"WinCISepiaTone", "セピア調", 147, {
         {1, "強さ：", "Int", 32, 0, 100, 100, "1.00", "0.00", 100},
    }};
    return spec;
}
WinCISepiaTone::WinCISepiaTone() : CIFilterDialogFrame(Spec()) {}

// Positions 0 to 3000 over 100 give 0.00 to 30.00 levels, starting at 6.00.
const CIDialogSpec& WinCIColorPosterize::Spec() {
    static const CIDialogSpec spec{"WinCIColorPosterize", "ポスタライズ", 147, {
         {1, "強さ：", "Level", 32, 0, 3000, 600, "6.00", "0.00", 100},
    }};
    return spec;
}
WinCIColorPosterize::WinCIColorPosterize() : CIFilterDialogFrame(Spec()) {}

// ---- updateFilter: the setters in the order each dialog calls them.

void WinCustomCIHSVAdjust::Event_updateFilter(const ZuCIFilterPtr& filter) {
    auto* f = As<ZuCustomCIHSVAdjust>(filter);
    // A filter of another class is left untouched; the other update functions follow the same
    // rule.
    if (!f) return;
    // Handed over in double precision.
    f->InputSat(double(Pos("Sat")) / 100.0);
    f->InputVal(double(Pos("Bri")) / 100.0);
    // The slider's -180 to 180 degrees become -3.141592 to 3.141592 radians.
    f->InputHue(Radians(Pos("Hue")));
}

void WinCIColorControls::Event_updateFilter(const ZuCIFilterPtr& filter) {
    auto* f = As<ZuCIColorControls>(filter);
    if (!f) return;
    // Read even though this slider lies outside the window: its position of 100 sets the
    // saturation to 1.0 on each update.
    f->inputSaturation(Single(Pos("Sat"), 100));
    f->inputBrightness(Single(Pos("Bri"), 100));
    f->inputContrast(Single(Pos("Cont"), 100));
}

void WinCIExposureAdjust::Event_updateFilter(const ZuCIFilterPtr& filter) {
    // Position 150 becomes 1.5, and -50 becomes -0.5.
    if (auto* f = As<ZuCIExposureAdjust>(filter)) f->inputEV(Single(Pos("EV"), 100));
}

void WinCIGammaAdjust::Event_updateFilter(const ZuCIFilterPtr& filter) {
    if (auto* f = As<ZuCIGammaAdjust>(filter)) f->inputPower(Single(Pos("Pow"), 100));
}

void WinCIGaussianBlur::Event_updateFilter(const ZuCIFilterPtr& filter) {
    if (auto* f = As<ZuCIGaussianBlur>(filter)) f->inputRadius(Single(Pos("Rad"), 100));
}

void WinCIUnsharpMask::Event_updateFilter(const ZuCIFilterPtr& filter) {
    auto* f = As<ZuCIUnsharpMask>(filter);
    if (!f) return;
    f->inputRadius(Single(Pos("Rad"), 100));
    f->inputIntensity(Single(Pos("Int"), 100));
}

void WinCINoiseReduction::Event_updateFilter(const ZuCIFilterPtr& filter) {
    auto* f = As<ZuCINoiseReduction>(filter);
    if (!f) return;
    // These divide by 1000, not 100, to match the table: position 400 gives a sharpness of 0.4.
    f->inputNoiseLevel(Single(Pos("Level"), 1000));
    f->inputSharpness(Single(Pos("Sharp"), 1000));
}

void WinCIMotionBlur::Event_updateFilter(const ZuCIFilterPtr& filter) {
    auto* f = As<ZuCIMotionBlur>(filter);
    if (!f) return;
    // The angle is worked out in double precision and rounded to single once, at the end.
    f->inputAngle(float(Radians(Pos("Angle"))));
    f->inputRadius(Single(Pos("Rad"), 100));
}

void WinCIZoomBlur::Event_updateFilter(const ZuCIFilterPtr& filter) {
    auto* f = As<ZuCIZoomBlur>(filter);
    if (!f) return;
    // The centre first, although its rows stand below the amount's.
    f->inputCenter(Single(Pos("X"), 100), Single(Pos("Y"), 100), true);
    // Position 2000 gives an amount of 20.0.
    f->inputAmount(Single(Pos("Amt"), 100));
}

void WinCICrystallize::Event_updateFilter(const ZuCIFilterPtr& filter) {
    // Whole positions 1 to 100 are exact in single precision.
    if (auto* f = As<ZuCICrystallize>(filter)) f->inputRadius(int32_t(float(Pos("Radius"))));
}

void WinCIBloom::Event_updateFilter(const ZuCIFilterPtr& filter) {
    auto* f = As<ZuCIBloom>(filter);
    if (!f) return;
    f->inputRadius(Single(Pos("Rad"), 100));
    f->inputIntensity(Single(Pos("Int"), 100));
}

void WinCIGloom::Event_updateFilter(const ZuCIFilterPtr& filter) {
    auto* f = As<ZuCIGloom>(filter);
    if (!f) return;
    f->inputRadius(Single(Pos("Rad"), 100));
    f->inputIntensity(Single(Pos("Int"), 100));
}

void WinCIEdgeWork::Event_updateFilter(const ZuCIFilterPtr& filter) {
    if (auto* f = As<ZuCIEdgeWork>(filter)) f->inputRadius(Single(Pos("Rad"), 100));
}

void WinCIEdges::Event_updateFilter(const ZuCIFilterPtr& filter) {
    if (auto* f = As<ZuCIEdges>(filter)) f->inputIntensity(Single(Pos("Int"), 100));
}

void WinCIPixellate::Event_updateFilter(const ZuCIFilterPtr& filter) {
    auto* f = As<ZuCIPixellate>(filter);
    if (!f) return;
    // The dialog has a slider for the size alone; the centre below is a constant.
    f->inputScale(Single(Pos("Size"), 100));
    // Kept in the middle of whatever the filter is applied to.
    f->inputCenter(0.5f, 0.5f, true);
}

void WinCIPointillize::Event_updateFilter(const ZuCIFilterPtr& filter) {
    if (auto* f = As<ZuCIPointillize>(filter)) f->inputRadius(Single(Pos("Rad"), 100));
}

void WinCIKaleidoscope::Event_updateFilter(const ZuCIFilterPtr& filter) {
    auto* f = As<ZuCIKaleidoscope>(filter);
    if (!f) return;
    // Positions 25 and 75 give the centre (0.25, 0.75), as fractions and not pixels.
    f->inputCenter(Single(Pos("X"), 100), Single(Pos("Y"), 100), true);
    f->inputAngle(float(Radians(Pos("Angle"))));
}

void WinCITriangleTile::Event_updateFilter(const ZuCIFilterPtr& filter) {
    auto* f = As<ZuCITriangleTile>(filter);
    if (!f) return;
    f->inputCenter(Single(Pos("X"), 100), Single(Pos("Y"), 100), true);
    f->inputAngle(float(Radians(Pos("Angle"))));
    // Position 10000 gives a width of 100.0, and position 0 passes a width of 0.
    f->inputWidth(Single(Pos("Width"), 100));
}

void WinCICHueAdjust::Event_updateFilter(const ZuCIFilterPtr& filter) {
    // The setter takes double precision; the angle is rounded to single precision on the way.
    if (auto* f = As<ZuCIHueAdjust>(filter)) f->inputAngle(double(float(Radians(Pos("Hue")))));
}

void WinCISepiaTone::Event_updateFilter(const ZuCIFilterPtr& filter) {
    if (auto* f = As<ZuCISepiaTone>(filter)) f->inputIntensity(Single(Pos("Int"), 100));
}

void WinCIColorPosterize::Event_updateFilter(const ZuCIFilterPtr& filter) {
    // Fractional level counts reach the filter as they are.
    if (auto* f = As<ZuCIColorPosterize>(filter)) f->inputLevels(Single(Pos("Level"), 100));
}

namespace CIFilterDialogs {

// Makes a new dialog on each call and hands its ownership to the caller. The filter is used only
// to choose the class: the sliders start at the table's initial positions, not at the filter's
// present values. A null filter, or one that matches no row, gives null.
std::unique_ptr<ZuCoreImageSettingDialog> NewDialogFor(const ZuCIFilterPtr& filter) {
    if (!filter) return nullptr;
    using Make = std::unique_ptr<ZuCoreImageSettingDialog> (*)();
    struct Row {
        bool (*matches)(const ZuCIFilterPtr&);
        Make make;
    };
// Both lambdas capture nothing, so they convert to the plain function pointers that Row holds.
#define ZU_ROW(FilterClass, DialogClass)                                                      \
    Row{[](const ZuCIFilterPtr& f) { return As<FilterClass>(f) != nullptr; },                 \
        []() -> std::unique_ptr<ZuCoreImageSettingDialog> { return std::make_unique<DialogClass>(); }}
    // The dynamic cast also accepts subclasses, and the first match wins. A filter class derived
    // from another one listed here must therefore stand above its base, or it would get the base's
    // dialog. A new dialog needs a row here to be reachable through this function.
    static const Row rows[] = {
        ZU_ROW(ZuCIHueAdjust, WinCICHueAdjust),
        ZU_ROW(ZuCICrystallize, WinCICrystallize),
        ZU_ROW(ZuCIColorControls, WinCIColorControls),
        ZU_ROW(ZuCIExposureAdjust, WinCIExposureAdjust),
        ZU_ROW(ZuCIGammaAdjust, WinCIGammaAdjust),
        ZU_ROW(ZuCustomCIHSVAdjust, WinCustomCIHSVAdjust),
        ZU_ROW(ZuCIBloom, WinCIBloom),
        ZU_ROW(ZuCIGloom, WinCIGloom),
        ZU_ROW(ZuCIEdgeWork, WinCIEdgeWork),
        ZU_ROW(ZuCIEdges, WinCIEdges),
        ZU_ROW(ZuCIPixellate, WinCIPixellate),
        ZU_ROW(ZuCIPointillize, WinCIPointillize),
        ZU_ROW(ZuCISepiaTone, WinCISepiaTone),
        ZU_ROW(ZuCIColorPosterize, WinCIColorPosterize),
        ZU_ROW(ZuCIKaleidoscope, WinCIKaleidoscope),
        ZU_ROW(ZuCITriangleTile, WinCITriangleTile),
        ZU_ROW(ZuCIUnsharpMask, WinCIUnsharpMask),
        ZU_ROW(ZuCIGaussianBlur, WinCIGaussianBlur),
        ZU_ROW(ZuCIMotionBlur, WinCIMotionBlur),
        ZU_ROW(ZuCINoiseReduction, WinCINoiseReduction),
        ZU_ROW(ZuCIZoomBlur, WinCIZoomBlur),
    };
#undef ZU_ROW
    for (const Row& row : rows)
        if (row.matches(filter)) return row.make();
    return nullptr;
}

}  // namespace CIFilterDialogs
