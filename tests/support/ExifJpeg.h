#pragma once
// A JPEG of the picture carrying a small Exif block (camera maker and orientation), as cameras
// write them: the APP1 "Exif" segment right after the start marker, a little-endian TIFF block
// with one directory. For tests that need a file whose Exif a rewrite would lose.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>

namespace exifjpeg {

inline void PutU16(QByteArray& out, uint16_t v) {
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}
inline void PutU32(QByteArray& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// The TIFF block: IFD0 with Make (ASCII) and Orientation (SHORT).
inline QByteArray TiffBlock(const QByteArray& make, uint16_t orientation) {
    QByteArray tiff("II*\0", 4);
    PutU32(tiff, 8);
    const uint16_t entries = 2;
    const uint32_t dataOffset = 8 + 2 + 12 * entries + 4;
    PutU16(tiff, entries);
    PutU16(tiff, 0x010F);  // Make
    PutU16(tiff, 2);       // ASCII
    PutU32(tiff, uint32_t(make.size() + 1));
    PutU32(tiff, dataOffset);
    PutU16(tiff, 0x0112);  // Orientation
    PutU16(tiff, 3);       // SHORT
    PutU32(tiff, 1);
    PutU16(tiff, orientation);
    PutU16(tiff, 0);
    PutU32(tiff, 0);  // no next directory
    tiff.append(make);
    tiff.append('\0');
    return tiff;
}

// The picture as a JPEG (Qt's writer, the quality given) with the Exif block spliced in.
inline QByteArray Jpeg(const QImage& image, const QByteArray& make = QByteArrayLiteral("TavraCam"),
                       uint16_t orientation = 1, int quality = 90) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", quality));
    const QByteArray payload = QByteArray("Exif\0\0", 6) + TiffBlock(make, orientation);
    QByteArray segment("\xFF\xE1", 2);
    const int length = int(payload.size()) + 2;
    segment.append(char((length >> 8) & 0xFF));
    segment.append(char(length & 0xFF));
    segment.append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

}  // namespace exifjpeg
