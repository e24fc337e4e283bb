#pragma once
// The integer value structures that controls, panels and windows pass around, and the pure
// functions over them. All fields are signed 32-bit; every structure starts at zero; sums of an
// edge and a size wrap in 32 bits. A rectangle may hold a negative size: the functions use the
// fields as they stand, sRectNormalize turns them around on request.
//
// Byte form: the fields in declaration order, 4 bytes each, little-endian or big-endian as asked,
// nothing in between. SetStringValue raises OutOfBoundsException and leaves the structure
// unchanged when the bytes are shorter than the structure; extra bytes are ignored.
//
// Variant form (introspection): a StructValue holding the little-endian byte form, tagged
// "Coodinates.sPoint", "Coodinates.sRect", "Coodinates.sSize" or "Coodinates.sRange".
// FromVariant answers false and leaves the target unchanged for anything else: a value that is
// no structure, another tag, or a byte form of the wrong length. Tags compare without regard to
// letter case, as the framework compares type names.
//
// Pure values and stateless functions: any thread may call.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

class Variant;

namespace Coodinates {

struct sPoint {
    static constexpr const char* TypeName = "Coodinates.sPoint";
    static constexpr int ByteSize = 8;

    int32_t X = 0;
    int32_t Y = 0;

    QByteArray StringValue(bool littleEndian) const;
    void SetStringValue(bool littleEndian, const QByteArray& bytes);
    void EndianSwap();
    friend bool operator==(const sPoint&, const sPoint&) = default;
};

struct sRect {
    static constexpr const char* TypeName = "Coodinates.sRect";
    static constexpr int ByteSize = 16;

    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    QByteArray StringValue(bool littleEndian) const;
    void SetStringValue(bool littleEndian, const QByteArray& bytes);
    void EndianSwap();
    friend bool operator==(const sRect&, const sRect&) = default;
};

struct sSize {
    static constexpr const char* TypeName = "Coodinates.sSize";
    static constexpr int ByteSize = 8;

    int32_t Width = 0;
    int32_t Height = 0;

    QByteArray StringValue(bool littleEndian) const;
    void SetStringValue(bool littleEndian, const QByteArray& bytes);
    void EndianSwap();
    friend bool operator==(const sSize&, const sSize&) = default;
};

// A run of indices: the first index and the number of indices (not the last index).
struct sRange {
    static constexpr const char* TypeName = "Coodinates.sRange";
    static constexpr int ByteSize = 8;

    int32_t Start = 0;
    int32_t Length = 0;

    QByteArray StringValue(bool littleEndian) const;
    void SetStringValue(bool littleEndian, const QByteArray& bytes);
    void EndianSwap();
    friend bool operator==(const sRange&, const sRange&) = default;
};

// True when Left <= x <= Left + Width and Top <= y <= Top + Height: all four edges count as in.
bool IsIn(const sRect& r, int32_t x, int32_t y);

// The intersection of a and b, not clamped: touching rectangles give a zero size, rectangles
// that lie apart a negative one.
sRect sRectAnd(const sRect& a, const sRect& b);

// The part of a outside b as up to four bands (left, top, right, bottom, in that order, each
// only when its width and height are both positive). Cells are half-open: Left <= x < Right.
// For non-negative sizes the bands never overlap and cover exactly a minus b.
std::vector<sRect> sRectSub(const sRect& a, const sRect& b);

// The same area described with non-negative Width and Height.
sRect sRectNormalize(const sRect& r);

// "[w=640,h=480]".
QString SizeToString(const sSize& s);

Variant ToVariant(const sPoint& v);
Variant ToVariant(const sRect& v);
Variant ToVariant(const sSize& v);
Variant ToVariant(const sRange& v);
bool FromVariant(const Variant& value, sPoint& out);
bool FromVariant(const Variant& value, sRect& out);
bool FromVariant(const Variant& value, sSize& out);
bool FromVariant(const Variant& value, sRange& out);

}  // namespace Coodinates
