#pragma once
// Builds TIFF/Exif blocks and small JPEG/PNG files for the platform tests.
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <cstdint>
#include <vector>

namespace ExifBuilder {

struct Entry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint32_t> values;  // numeric types: one per value (rationals: numerator, denominator)
    QByteArray bytes;              // Ascii and Undefined
};

Entry Short(uint16_t tag, uint32_t value);
Entry Shorts(uint16_t tag, std::vector<uint32_t> values);
Entry Long(uint16_t tag, uint32_t value);
Entry Rational(uint16_t tag, uint32_t numerator, uint32_t denominator);
Entry Rationals(uint16_t tag, std::vector<uint32_t> pairs);
Entry Ascii(uint16_t tag, const QByteArray& text);
Entry Undefined(uint16_t tag, const QByteArray& bytes);

struct Tiff {
    bool bigEndian = false;
    std::vector<Entry> ifd0, exif, gps, ifd1;
    QByteArray thumbnail;  // placed after IFD1, its offset and length entries added
};

// The TIFF block; the Exif and GPS pointer entries are added to IFD0 when those are not empty.
QByteArray Build(const Tiff& tiff);

// A JPEG with the TIFF block spliced in as an APP1 "Exif" segment right after the SOI marker.
QByteArray JpegWithExif(const QImage& image, const QByteArray& tiffBlock);
QByteArray Jpeg(const QImage& image);

// A w x h image of four solid quadrants: top-left, top-right, bottom-left, bottom-right.
QImage Quadrants(int w, int h, QColor tl, QColor tr, QColor bl, QColor br);

// A PNG chunk: big-endian length, type, data and its CRC.
QByteArray PngChunk(const char* type, const QByteArray& data);
// The PNG with `chunks` inserted before its IEND (after the image data).
QByteArray PngBeforeEnd(const QByteArray& png, const QByteArray& chunks);
// A PNG signature, an IHDR declaring the size (valid CRC), a short IDAT of junk and IEND.
QByteArray PngHeaderOnly(uint32_t width, uint32_t height);

// A RIFF chunk: type, little-endian length, payload and the padding byte of an odd length.
QByteArray RiffChunk(const char* type, const QByteArray& payload);
// WebP bytes from Qt's writer (empty without a WebP writer), made an extended file: a VP8X chunk
// with the Exif flag (and the alpha flag when the image has alpha) before the image chunks, then
// `before` (extra chunks) and an "EXIF" chunk with the TIFF block, "Exif\0\0" first when
// exifPrefix.
QByteArray WebpWithExif(const QImage& image, const QByteArray& tiffBlock, bool exifPrefix,
                        const QByteArray& before = QByteArray());

}  // namespace ExifBuilder
