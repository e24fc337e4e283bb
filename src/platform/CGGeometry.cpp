/*
 * Moves Core Graphics values between float fields and raw bytes, and builds the structures that
 * drawing code passes around. The SetStringValue methods list pointers to their fields in
 * structure order and hand them to readFields; CGRect::StringValue goes the other way through
 * appendField. The AsMB functions use neither helper and copy memory in the machine's own byte
 * order.
 */
#include "platform/CGGeometry.h"

#include <QtEndian>
#include <cstring>

#include "framework/Exceptions.h"

namespace OSLib {
namespace {

void appendField(QByteArray& out, float value, bool littleEndian) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    char raw[4];
    if (littleEndian)
        qToLittleEndian(bits, raw);
    else
        qToBigEndian(bits, raw);
    out.append(raw, 4);
}

// Reads count singles from bytes into fields.
void readFields(const QByteArray& bytes, bool littleEndian, float* const* fields, int count) {
    // Checked before the first write, so input that is too short throws with the fields unchanged;
    // a CGRect needs 4 * 4 = 16 bytes.
    if (bytes.size() < count * 4)
        throw OutOfBoundsException(QStringLiteral("%1 bytes given for a structure of %2")
                                       .arg(bytes.size()).arg(count * 4));
    for (int i = 0; i < count; ++i) {
        const char* at = bytes.constData() + i * 4;
        const uint32_t bits = littleEndian ? qFromLittleEndian<uint32_t>(at) : qFromBigEndian<uint32_t>(at);
        // Copies the bit pattern rather than converting the number, so the float gets exactly the
        // stored bits.
        std::memcpy(fields[i], &bits, 4);
    }
}

}  // namespace

float EndianSwap(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    bits = qbswap(bits);
    float out;
    std::memcpy(&out, &bits, 4);
    return out;
}

void CGPoint::SetStringValue(bool littleEndian, const QByteArray& bytes) {
    float* const fields[] = {&x, &y};
    readFields(bytes, littleEndian, fields, 2);
}

QByteArray CGRect::StringValue(bool littleEndian) const {
    QByteArray out;
    out.reserve(16);
    for (float v : {x, y, width, height}) appendField(out, v, littleEndian);
    return out;
}

void CGRect::SetStringValue(bool littleEndian, const QByteArray& bytes) {
    float* const fields[] = {&x, &y, &width, &height};
    readFields(bytes, littleEndian, fields, 4);
}

void CGAffineTransform::SetStringValue(bool littleEndian, const QByteArray& bytes) {
    float* const fields[] = {&a, &b, &c, &d, &tx, &ty};
    readFields(bytes, littleEndian, fields, 6);
}

// Orientations 5 to 8 swap the axes. For 6 with scale 1 and a 40 x 30 image, (x, y) goes to (y, 40
// - x): corner (0, 0) lands at (0, 40) and (40, 30) at (30, 0), filling a 30 x 40 box.
CGAffineTransform GetCGAffinTransformForOrient(int32_t orientation, float sx, float sy, float w, float h) {
    switch (orientation) {
    case 2: return {-sx, 0, 0, sy, w, 0};
    case 3: return {-sx, 0, 0, -sy, w, h};
    case 4: return {sx, 0, 0, -sy, 0, h};
    case 5: return {0, -sx, -sy, 0, h, w};
    case 6: return {0, -sx, sy, 0, 0, w};
    case 7: return {0, sx, sy, 0, 0, 0};
    case 8: return {0, sx, -sy, 0, h, 0};
    default: return {sx, 0, 0, sy, 0, 0};
    }
}

CGAffineTransform GetCGAffinTransform(float a, float b, float c, float d, float tx, float ty) {
    return {a, b, c, d, tx, ty};
}

CGRect GetCGRect(float x, float y, float w, float h) { return {x, y, w, h}; }

CGPoint GetCGPoint(float x, float y) { return {x, y}; }

QByteArray GetCGRectAsMB(float x, float y, float w, float h) {
    const float fields[4] = {x, y, w, h};
    return QByteArray(reinterpret_cast<const char*>(fields), sizeof fields);
}

QByteArray GetRGBColorAsMB(Color color) {
    // The factor spreads 0..255 over the whole 16-bit range: 255 * 257 = 65535.
    const uint16_t rgb[3] = {uint16_t(color.Red * 257), uint16_t(color.Green * 257), uint16_t(color.Blue * 257)};
    return QByteArray(reinterpret_cast<const char*>(rgb), sizeof rgb);
}

}  // namespace OSLib
