#pragma once
// The program's one HSV model of the framework colour: hue, saturation and value as fractions
// 0 to 1 (the hue a fraction of a full turn, 0 for greys), the hexcone of the colour's largest
// and smallest channels. Script colours (HSV, Hof/Sof/Vof) and picture colour changes use it.
#include "framework/Color.h"

#include <algorithm>
#include <cmath>

struct ColorHSVValue {
    double h = 0, s = 0, v = 0;
};

inline ColorHSVValue ColorToHSV(const Color& c) {
    const double r = c.Red / 255.0, g = c.Green / 255.0, b = c.Blue / 255.0;
    const double mx = std::max(r, std::max(g, b));
    const double mn = std::min(r, std::min(g, b));
    const double delta = mx - mn;
    ColorHSVValue out;
    out.v = mx;
    out.s = mx > 0 ? delta / mx : 0;
    if (delta > 0) {
        double h;
        if (mx == r) h = (g - b) / delta;
        else if (mx == g) h = 2 + (b - r) / delta;
        else h = 4 + (r - g) / delta;
        h /= 6;
        out.h = h < 0 ? h + 1 : h;
    }
    return out;
}

// Components are clamped to 0..1 (NaN reads 0); a hue of 1 is a full turn, red again.
inline Color ColorFromHSV(double h, double s, double v) {
    auto clamp01 = [](double x) { return std::isnan(x) ? 0.0 : x < 0 ? 0.0 : x > 1 ? 1.0 : x; };
    h = clamp01(h);
    s = clamp01(s);
    v = clamp01(v);
    auto byte = [](double x) { return uint8_t(std::lround(x * 255.0)); };
    if (s <= 0) return Color(byte(v), byte(v), byte(v));
    const double scaled = (h >= 1 ? 0 : h) * 6;
    const int sector = int(scaled);
    const double f = scaled - sector;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (sector) {
    case 0: return Color(byte(v), byte(t), byte(p));
    case 1: return Color(byte(q), byte(v), byte(p));
    case 2: return Color(byte(p), byte(v), byte(t));
    case 3: return Color(byte(p), byte(q), byte(v));
    case 4: return Color(byte(t), byte(p), byte(v));
    default: return Color(byte(v), byte(p), byte(q));
    }
}
