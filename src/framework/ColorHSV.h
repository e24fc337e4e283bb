#pragma once
// The program's one HSV model of the framework colour: hue, saturation and value as fractions
// 0 to 1 (the hue a fraction of a full turn, 0 for greys), the hexcone of the colour's largest
// and smallest channels. Script colours (HSV, Hof/Sof/Vof) take it in double precision; the
// picture colour change and its dialogs' previews in single precision, pixel by pixel.
#include "framework/Color.h"

#include <algorithm>
#include <cmath>

namespace ColorHSVModel {

template <typename F>
struct HSV {
    F h, s, v;
};

// The hexcone of channels 0 to 255. Written with selects rather than branches on the colour, so
// that pixel loops over it vectorise and cost the same whatever the picture holds.
template <typename F>
inline HSV<F> FromRGB(int r, int g, int b) {
    const int hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
    const int delta = hi - lo;
    // The sixth the hue lies in (by the largest channel) and the share within it.
    const int numerator = hi == r ? g - b : (hi == g ? b - r : r - g);
    const F base = hi == r ? F(0) : (hi == g ? F(2) : F(4));
    const F raw = (base + F(numerator) / F(delta > 0 ? delta : 1)) / F(6);
    F hue = delta > 0 ? raw : F(0);
    hue = hue < F(0) ? hue + F(1) : hue;
    const F saturation = hi == 0 ? F(0) : F(delta) / F(hi > 0 ? hi : 1);
    return {hue, saturation, F(hi) / F(255)};
}

// Channels 0 to 1 of a hue from 0 up to (not including) 1 and a saturation and value held to 0
// to 1; no saturation gives the grey of the value.
template <typename F>
inline void ToRGB(F h, F s, F v, F& red, F& green, F& blue) {
    const F h6 = h * F(6);
    const int sector = std::min(5, int(h6));
    const F f = h6 - F(sector);
    const F p = v * (F(1) - s), q = v * (F(1) - s * f), t = v * (F(1) - s * (F(1) - f));
    red = sector == 0 || sector == 5 ? v : (sector == 1 ? q : (sector == 4 ? t : p));
    green = sector == 1 || sector == 2 ? v : (sector == 0 ? t : (sector == 3 ? q : p));
    blue = sector == 3 || sector == 4 ? v : (sector == 2 ? t : (sector == 5 ? q : p));
    const bool grey = !(s > F(0));
    red = grey ? v : red;
    green = grey ? v : green;
    blue = grey ? v : blue;
}

}  // namespace ColorHSVModel

struct ColorHSVValue {
    double h = 0, s = 0, v = 0;
};

inline ColorHSVValue ColorToHSV(const Color& c) {
    const ColorHSVModel::HSV<double> hsv = ColorHSVModel::FromRGB<double>(c.Red, c.Green, c.Blue);
    return {hsv.h, hsv.s, hsv.v};
}

// Components are clamped to 0..1 (NaN reads 0); a hue of 1 is a full turn, red again.
inline Color ColorFromHSV(double h, double s, double v) {
    auto clamp01 = [](double x) { return std::isnan(x) ? 0.0 : x < 0 ? 0.0 : x > 1 ? 1.0 : x; };
    h = clamp01(h);
    s = clamp01(s);
    v = clamp01(v);
    auto byte = [](double x) { return uint8_t(std::lround(x * 255.0)); };
    double red, green, blue;
    ColorHSVModel::ToRGB<double>(h >= 1 ? 0 : h, s, v, red, green, blue);
    return Color(byte(red), byte(green), byte(blue));
}
