#pragma once
// The one table of the picture formats the program reads and the reader of each: libjpeg-turbo
// for JPEG (Qt's reader for the colour spaces we do not convert: CMYK, YCCK), libwebp for WebP
// (scaled decoding), Qt's readers for the rest (PNG, GIF, BMP, TIFF and whatever plug-ins are
// installed). A format is known by the file's first bytes, never by its name.
// Threads: any (constant data).
#include <QByteArray>

#include <cstddef>
#include <cstdint>

enum class ImageFormat { Unknown, Jpeg, Png, Gif, Bmp, Tiff, Webp, Other };
enum class FormatReader { None, LibJpeg, LibWebp, QtReader };

namespace FormatTable {

struct Row {
    ImageFormat format;
    const char* name;  // Qt's name of the format ("jpeg", "png"...)
    FormatReader reader;
};

// The format the first bytes show; Other when none of the table's signatures matches (Qt's
// readers may still know it), Unknown for fewer than 4 bytes.
ImageFormat Sniff(const uint8_t* data, size_t size);
const Row& RowOf(ImageFormat format);
// Every row with a signature of its own (not Unknown or Other).
const Row* Rows(size_t* count);

}  // namespace FormatTable
