#pragma once
// The framework colour: red, green and blue of 8 bits each, and an alpha where 0 is opaque
// (the framework's convention; archives keep the alpha byte as written).
#include <QColor>
#include <cstdint>

struct Color {
    uint8_t Red = 0;
    uint8_t Green = 0;
    uint8_t Blue = 0;
    uint8_t Alpha = 0;

    constexpr Color() = default;
    constexpr Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 0) : Red(r), Green(g), Blue(b), Alpha(a) {}

    // The framework's 32-bit form: alpha, red, green, blue from the high byte down.
    constexpr uint32_t ToUInt32() const {
        return (uint32_t(Alpha) << 24) | (uint32_t(Red) << 16) | (uint32_t(Green) << 8) | Blue;
    }
    static constexpr Color FromUInt32(uint32_t v) {
        return Color(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24));
    }
    QColor ToQColor() const { return QColor(Red, Green, Blue, 255 - Alpha); }
    static Color FromQColor(const QColor& c) {
        return Color(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()), uint8_t(255 - c.alpha()));
    }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color RGB(int r, int g, int b) { return Color(uint8_t(r), uint8_t(g), uint8_t(b)); }
