#pragma once
// A JPEG for the picture window's tests that carries an orientation: an APP1 Exif segment right
// after its SOI marker whose IFD0 holds only the orientation (a little-endian TIFF block written
// by hand).
#include <QByteArray>

#include <cstdint>

inline QByteArray WithOrientation(const QByteArray& jpeg, int orientation) {
    auto le16 = [](QByteArray& b, int v) { b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto le32 = [&](QByteArray& b, uint32_t v) {
        le16(b, int(v & 0xFFFF));
        le16(b, int(v >> 16));
    };
    QByteArray tiff("II*\0", 4);
    le32(tiff, 8);
    le16(tiff, 1);
    le16(tiff, 0x0112);
    le16(tiff, 3);
    le32(tiff, 1);
    le16(tiff, orientation);
    le16(tiff, 0);
    le32(tiff, 0);
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}
