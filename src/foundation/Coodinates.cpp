/*
 * Turns four small structures of 32-bit integers into byte strings and Variants and back, and does
 * wrapping arithmetic on rectangles. The members of each structure hand their fields to Pack,
 * Unpack and Swap, and the order of those lists is the byte layout, so writing and reading must
 * name the fields in the same order. The Variant overloads go through Tagged and Untag, which
 * build on the little-endian byte form. The rectangle functions work out their edges with Add and
 * Sub and keep no state.
 */
#include "foundation/Coodinates.h"

#include <QtEndian>
#include <algorithm>
#include <initializer_list>

#include "framework/Exceptions.h"
#include "framework/Variant.h"

namespace Coodinates {
namespace {

// Edge sums wrap in 32 bits; the arithmetic runs unsigned so that it is defined.
int32_t Add(int32_t a, int32_t b) {
    // 2147483647 + 1 gives -2147483648 here, where a plain signed sum would be undefined.
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t Sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The lowest value, -2147483648, has no positive counterpart and comes back unchanged.
int32_t Negate(int32_t a) {
    return Sub(0, a);
}

QByteArray Pack(std::initializer_list<int32_t> fields, bool littleEndian) {
    // The buffer may start uninitialized because the loop writes four bytes for each field and so
    // fills it whole.
    QByteArray bytes(static_cast<qsizetype>(fields.size() * 4), Qt::Uninitialized);
    char* p = bytes.data();
    for (int32_t f : fields) {
        if (littleEndian)
            qToLittleEndian<int32_t>(f, p);
        else
            qToBigEndian<int32_t>(f, p);
        p += 4;
    }
    return bytes;
}

// Reads the fields from bytes; raises before touching any field when the bytes are too few.
void Unpack(std::initializer_list<int32_t*> fields, bool littleEndian, const QByteArray& bytes,
            const char* typeName) {
    const qsizetype need = static_cast<qsizetype>(fields.size() * 4);
    if (bytes.size() < need) {
        throw OutOfBoundsException(QStringLiteral("%1 needs %2 bytes, got %3")
                                       .arg(QLatin1String(typeName))
                                       .arg(need)
                                       .arg(bytes.size()));
    }
    const char* p = bytes.constData();
    for (int32_t* f : fields) {
        *f = littleEndian ? qFromLittleEndian<int32_t>(p) : qFromBigEndian<int32_t>(p);
        p += 4;
    }
}

// Reverses the four bytes of each field in place: 1 becomes 16777216, and a second call restores
// it.
void Swap(std::initializer_list<int32_t*> fields) {
    for (int32_t* f : fields) *f = qbswap(*f);
}

template <class T>
Variant Tagged(const T& v) {
    return Variant(StructValue{QLatin1String(T::TypeName), v.StringValue(true)});
}

// Runs its checks from the outside in: kind, tag, then exact length. The target is written only
// after all of them pass, so a refused value leaves it untouched.
template <class T>
bool Untag(const Variant& value, T& out) {
    if (value.VarType() != Variant::TypeStructure) return false;
    const StructValue s = value.StructureValue();
    if (s.TypeName.compare(QLatin1String(T::TypeName), Qt::CaseInsensitive) != 0) return false;
    // Stricter than Unpack, which accepts surplus bytes. ByteSize has to stay four times the
    // number of fields the structure packs, or its own Variants would be refused.
    if (s.Bytes.size() != T::ByteSize) return false;
    out.SetStringValue(true, s.Bytes);
    return true;
}

}  // namespace

QByteArray sPoint::StringValue(bool littleEndian) const {
    return Pack({X, Y}, littleEndian);
}
void sPoint::SetStringValue(bool littleEndian, const QByteArray& bytes) {
    Unpack({&X, &Y}, littleEndian, bytes, TypeName);
}
void sPoint::EndianSwap() {
    Swap({&X, &Y});
}

QByteArray sRect::StringValue(bool littleEndian) const {
    return Pack({Left, Top, Width, Height}, littleEndian);
}
void sRect::SetStringValue(bool littleEndian, const QByteArray& bytes) {
    Unpack({&Left, &Top, &Width, &Height}, littleEndian, bytes, TypeName);
}
void sRect::EndianSwap() {
    Swap({&Left, &Top, &Width, &Height});
}

QByteArray sSize::StringValue(bool littleEndian) const {
    return Pack({Width, Height}, littleEndian);
}
void sSize::SetStringValue(bool littleEndian, const QByteArray& bytes) {
    Unpack({&Width, &Height}, littleEndian, bytes, TypeName);
}
void sSize::EndianSwap() {
    Swap({&Width, &Height});
}

QByteArray sRange::StringValue(bool littleEndian) const {
    return Pack({Start, Length}, littleEndian);
}
void sRange::SetStringValue(bool littleEndian, const QByteArray& bytes) {
    Unpack({&Start, &Length}, littleEndian, bytes, TypeName);
}
void sRange::EndianSwap() {
    Swap({&Start, &Length});
}

// The far edges count as inside: Left 10 with Width 5 takes x from 10 to 15, six values. sRectSub
// treats the same edge as outside.
bool IsIn(const sRect& r, int32_t x, int32_t y) {
    return r.Left <= x && x <= Add(r.Left, r.Width) && r.Top <= y && y <= Add(r.Top, r.Height);
}

// Takes the larger near edge and the smaller far edge on each axis. Spans 0 to 10 and 6 to 16 give
// Left 6, Width 4; spans 0 to 10 and 15 to 20 give Left 15, Width -5, so callers must look at the
// sign.
sRect sRectAnd(const sRect& a, const sRect& b) {
    sRect r;
    r.Left = std::max(a.Left, b.Left);
    r.Width = Sub(std::min(Add(a.Left, a.Width), Add(b.Left, b.Width)), r.Left);
    r.Top = std::max(a.Top, b.Top);
    r.Height = Sub(std::min(Add(a.Top, a.Height), Add(b.Top, b.Height)), r.Top);
    return r;
}

std::vector<sRect> sRectSub(const sRect& a, const sRect& b) {
    const int32_t aR = Add(a.Left, a.Width);
    const int32_t aB = Add(a.Top, a.Height);
    const int32_t bR = Add(b.Left, b.Width);
    const int32_t bB = Add(b.Top, b.Height);

    // A pinwheel around b: left band from b's top down, top band up to b's right edge, right band
    // down to b's bottom edge, bottom band from b's left edge.
    sRect bands[4];
    // With a = 0,0,10,10 and b = 3,3,4,4 (left, top, width, height) the bands are 0,3,3,7, then
    // 0,0,7,3, then 7,0,3,7, then 3,7,7,3: four times 21 cells, which is 100 less the 16 of b.
    bands[0].Left = a.Left;
    // Limiting b's edge to a's keeps the band inside a when b lies wholly to the right.
    bands[0].Width = Sub(std::min(b.Left, aR), a.Left);
    bands[0].Top = std::max(a.Top, b.Top);
    bands[0].Height = Sub(aB, bands[0].Top);

    bands[1].Left = a.Left;
    bands[1].Width = Sub(std::min(bR, aR), a.Left);
    bands[1].Top = a.Top;
    bands[1].Height = Sub(std::min(b.Top, aB), a.Top);

    bands[2].Left = std::max(a.Left, bR);
    bands[2].Width = Sub(aR, bands[2].Left);
    bands[2].Top = a.Top;
    bands[2].Height = Sub(std::min(bB, aB), a.Top);

    bands[3].Left = std::max(a.Left, b.Left);
    bands[3].Width = Sub(aR, bands[3].Left);
    bands[3].Top = std::max(a.Top, bB);
    bands[3].Height = Sub(aB, bands[3].Top);

    std::vector<sRect> result;
    for (const sRect& band : bands) {
        // Bands on a side where b reaches or passes a's edge come out zero or negative and are
        // dropped here; a b that covers a leaves the result empty.
        if (band.Width > 0 && band.Height > 0) result.push_back(band);
    }
    return result;
}

sRect sRectNormalize(const sRect& r) {
    sRect n = r;
    if (n.Width < 0) {
        // The edge moves while the width is still negative: Left 10, Width -4 becomes Left 6,
        // Width 4. Negating first would move it the wrong way.
        n.Left = Add(n.Left, n.Width);
        n.Width = Negate(n.Width);
    }
    if (n.Height < 0) {
        n.Top = Add(n.Top, n.Height);
        n.Height = Negate(n.Height);
    }
    return n;
}

QString SizeToString(const sSize& s) {
    return QStringLiteral("[w=%1,h=%2]").arg(s.Width).arg(s.Height);
}

Variant ToVariant(const sPoint& v) { return Tagged(v); }
Variant ToVariant(const sRect& v) { return Tagged(v); }
Variant ToVariant(const sSize& v) { return Tagged(v); }
Variant ToVariant(const sRange& v) { return Tagged(v); }
bool FromVariant(const Variant& value, sPoint& out) { return Untag(value, out); }
bool FromVariant(const Variant& value, sRect& out) { return Untag(value, out); }
bool FromVariant(const Variant& value, sSize& out) { return Untag(value, out); }
bool FromVariant(const Variant& value, sRange& out) { return Untag(value, out); }

}  // namespace Coodinates
