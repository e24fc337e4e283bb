#pragma once
// Core Graphics values: single-precision structures laid out as the platform's 32-bit ones.
// StringValue carries them through the framework's introspection as bytes: with littleEndian
// true each 4-byte field is stored little-endian (the structure as stored), with false each
// field is byte-swapped (EndianSwap). Setting from too few bytes raises OutOfBoundsException;
// extra bytes are ignored. Any thread.
#include <QByteArray>

#include "framework/Color.h"

namespace OSLib {

// The float with its four bytes in reverse order.
float EndianSwap(float value);

struct CGPoint {
    float x = 0, y = 0;
    void SetStringValue(bool littleEndian, const QByteArray& bytes);
};

struct CGRect {
    float x = 0, y = 0, width = 0, height = 0;
    QByteArray StringValue(bool littleEndian) const;
    void SetStringValue(bool littleEndian, const QByteArray& bytes);
};

// A point (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty).
struct CGAffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    void SetStringValue(bool littleEndian, const QByteArray& bytes);
};

// The transform that draws a w x h image upright for an Exif orientation, scaled by sx, sy,
// in a space with the origin bottom-left and y up. Orientations outside 1..8 give the identity
// scale (sx, 0, 0, sy, 0, 0).
CGAffineTransform GetCGAffinTransformForOrient(int32_t orientation, float sx, float sy, float w, float h);
CGAffineTransform GetCGAffinTransform(float a, float b, float c, float d, float tx, float ty);
CGRect GetCGRect(float x, float y, float w, float h);
CGPoint GetCGPoint(float x, float y);

// 16 bytes: the singles x, y, w, h in the machine's byte order.
QByteArray GetCGRectAsMB(float x, float y, float w, float h);
// 6 bytes: red, green, blue as unsigned 16-bit values (v * 257) in the machine's byte order.
QByteArray GetRGBColorAsMB(Color color);

}  // namespace OSLib
