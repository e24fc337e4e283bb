/*
 * Builds a list that pairs a filter's class name with a factory, so a caller can loop over the
 * filters without naming their types. All fills the list but makes no filter: that happens when a
 * caller invokes make, with false for the first setting or true for the far end. The factories
 * capture nothing and share no state, so presets may be copied, kept and called in any order.
 */
#pragma once
// Each filter of the engine and the colour adjustment as its setting dialog first sets it, and with
// every slider at its far end: shared by the engine's tests, its benchmark and its contact sheet.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "coreimage/ZuCICustom.h"
#include "coreimage/ZuCIFilters.h"

namespace CoreImagePresets {

struct Preset {
    QString name;  // the filter class
    // Each call allocates a new filter, so what a caller changes on one does not carry over to the
    // next.
    std::function<ZuCIFilterPtr(bool atMaximum)> make;
};

// The dialogs' constant for half a turn, kept as they send it.
constexpr double kHalfTurn = 3.141592;

// Returns a fresh vector on each call, in the order of the add calls below. Nothing registers
// itself, so a new filter needs its own add here.
inline std::vector<Preset> All() {
    std::vector<Preset> p;
    // make is auto because each lambda has its own type and returns its own filter class; storing
    // it in the std::function converts that result to ZuCIFilterPtr. The name is typed by hand, so
    // keep it in step with the class the lambda makes.
    auto add = [&p](const char* name, auto make) { p.push_back({QString::fromLatin1(name), make}); };
    add("ZuCIKaleidoscope", [](bool m) {
        auto f = std::make_shared<ZuCIKaleidoscope>();
        // A full turn here is 2 * 3.141592 = 6.283184, just short of two pi, narrowed to float.
        f->inputAngle(m ? float(2 * kHalfTurn) : 0.0f);
        f->inputCenter(m ? 1.0f : 0.5f, m ? 1.0f : 0.5f, true);
        return f;
    });
    add("ZuCIUnsharpMask", [](bool m) {
        auto f = std::make_shared<ZuCIUnsharpMask>();
        f->inputRadius(m ? 100.0f : 2.5f);
        f->inputIntensity(1.0f);
        return f;
    });
    add("ZuCICrystallize", [](bool m) {
        auto f = std::make_shared<ZuCICrystallize>();
        f->inputRadius(m ? 100 : 20);
        return f;
    });
    // The flag is unnamed because intensity is 1 at both settings, so make(false) and make(true)
    // set the filter up alike.
    add("ZuCISepiaTone", [](bool) {
        auto f = std::make_shared<ZuCISepiaTone>();
        f->inputIntensity(1.0f);
        return f;
    });
    add("ZuCIColorPosterize", [](bool m) {
        auto f = std::make_shared<ZuCIColorPosterize>();
        f->inputLevels(m ? 30.0f : 6.0f);
        return f;
    });
    add("ZuCIHueAdjust", [](bool m) {
        auto f = std::make_shared<ZuCIHueAdjust>();
        // Rounded to float and widened again, so the filter gets the float nearest 3.141592; the
        // HSV preset below passes the double unrounded.
        f->inputAngle(m ? double(float(kHalfTurn)) : 0.0);
        return f;
    });
    add("ZuCIColorControls", [](bool m) {
        auto f = std::make_shared<ZuCIColorControls>();
        f->inputSaturation(m ? 3.0f : 1.0f);
        f->inputBrightness(m ? 1.0f : 0.0f);
        f->inputContrast(m ? 4.0f : 1.0f);
        return f;
    });
    add("ZuCIExposureAdjust", [](bool m) {
        auto f = std::make_shared<ZuCIExposureAdjust>();
        f->inputEV(m ? 5.0f : 0.0f);
        return f;
    });
    add("ZuCIGammaAdjust", [](bool m) {
        auto f = std::make_shared<ZuCIGammaAdjust>();
        f->inputPower(m ? 3.0f : 0.75f);
        return f;
    });
    add("ZuCIBloom", [](bool m) {
        auto f = std::make_shared<ZuCIBloom>();
        f->inputRadius(m ? 100.0f : 10.0f);
        f->inputIntensity(1.0f);
        return f;
    });
    add("ZuCIGloom", [](bool m) {
        auto f = std::make_shared<ZuCIGloom>();
        f->inputRadius(m ? 100.0f : 10.0f);
        f->inputIntensity(1.0f);
        return f;
    });
    add("ZuCIEdgeWork", [](bool m) {
        auto f = std::make_shared<ZuCIEdgeWork>();
        f->inputRadius(m ? 100.0f : 3.0f);
        return f;
    });
    add("ZuCIEdges", [](bool) {
        auto f = std::make_shared<ZuCIEdges>();
        f->inputIntensity(1.0f);
        return f;
    });
    add("ZuCIPixellate", [](bool m) {
        auto f = std::make_shared<ZuCIPixellate>();
        f->inputScale(m ? 100.0f : 8.0f);
        // The centre stays at 0.5 for both settings, while the kaleidoscope, triangle tile and
        // zoom blur move it to 1.0 at maximum.
        f->inputCenter(0.5f, 0.5f, true);
        return f;
    });
    add("ZuCIPointillize", [](bool m) {
        auto f = std::make_shared<ZuCIPointillize>();
        f->inputRadius(m ? 100.0f : 20.0f);
        return f;
    });
    add("ZuCITriangleTile", [](bool m) {
        auto f = std::make_shared<ZuCITriangleTile>();
        f->inputCenter(m ? 1.0f : 0.5f, m ? 1.0f : 0.5f, true);
        f->inputAngle(m ? float(2 * kHalfTurn) : 0.0f);
        f->inputWidth(m ? 200.0f : 100.0f);
        return f;
    });
    add("ZuCIGaussianBlur", [](bool m) {
        auto f = std::make_shared<ZuCIGaussianBlur>();
        f->inputRadius(m ? 100.0f : 10.0f);
        return f;
    });
    add("ZuCIMotionBlur", [](bool m) {
        auto f = std::make_shared<ZuCIMotionBlur>();
        f->inputAngle(m ? float(2 * kHalfTurn) : 0.0f);
        f->inputRadius(m ? 100.0f : 20.0f);
        return f;
    });
    add("ZuCINoiseReduction", [](bool m) {
        auto f = std::make_shared<ZuCINoiseReduction>();
        f->inputNoiseLevel(m ? 0.1f : 0.002f);
        f->inputSharpness(m ? 2.0f : 0.4f);
        return f;
    });
    add("ZuCIZoomBlur", [](bool m) {
        auto f = std::make_shared<ZuCIZoomBlur>();
        f->inputAmount(m ? 100.0f : 20.0f);
        f->inputCenter(m ? 1.0f : 0.5f, m ? 1.0f : 0.5f, true);
        return f;
    });
    add("ZuCustomCIHSVAdjust", [](bool m) {
        auto f = std::make_shared<ZuCustomCIHSVAdjust>();
        f->InputSat(m ? 3.0 : 1.0);
        f->InputVal(m ? 1.0 : 0.0);
        f->InputHue(m ? kHalfTurn : 0.0);
        return f;
    });
    return p;
}

}  // namespace CoreImagePresets
