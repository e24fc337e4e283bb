/*
 * Tells a picture's format from its first bytes and finds the row that names its reader. Sniff
 * tries the signatures in turn; RowOf takes its result and falls back on two rows kept outside the
 * table, so a lookup yields a row for Other and Unknown too.
 */
#include "imaging/FormatTable.h"

#include <cstring>

namespace FormatTable {
namespace {

const Row kFormatRows[] = {
    {ImageFormat::Jpeg, "jpeg", FormatReader::LibJpeg},  {ImageFormat::Webp, "webp", FormatReader::LibWebp},
    {ImageFormat::Png, "png", FormatReader::QtReader},   {ImageFormat::Gif, "gif", FormatReader::QtReader},
    {ImageFormat::Bmp, "bmp", FormatReader::QtReader},   {ImageFormat::Tiff, "tiff", FormatReader::QtReader},
};
const Row kFormatOther{ImageFormat::Other, "", FormatReader::QtReader};
const Row kFormatUnknown{ImageFormat::Unknown, "", FormatReader::None};

// The size test comes first so that memcmp stays inside the data; the length is passed because the
// TIFF signatures contain a NUL.
bool FormatStarts(const uint8_t* data, size_t size, const char* magic, size_t n, size_t at = 0) {
    return size >= at + n && std::memcmp(data + at, magic, n) == 0;
}

}  // namespace

ImageFormat Sniff(const uint8_t* data, size_t size) {
    if (!data || size < 4) return ImageFormat::Unknown;
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
    if (FormatStarts(data, size, "\x89PNG\r\n\x1a\n", 8)) return ImageFormat::Png;
    // RIFF also begins WAV and AVI files, so the type at byte 8 must match too.
    if (FormatStarts(data, size, "RIFF", 4) && FormatStarts(data, size, "WEBP", 4, 8)) return ImageFormat::Webp;
    if (FormatStarts(data, size, "GIF87a", 6) || FormatStarts(data, size, "GIF89a", 6)) return ImageFormat::Gif;
    // Two letters are a weak signature, so shorter data falls through to Other.
    if (FormatStarts(data, size, "BM", 2) && size >= 26) return ImageFormat::Bmp;
    if (FormatStarts(data, size, "II*\0", 4) || FormatStarts(data, size, "MM\0*", 4)) return ImageFormat::Tiff;
    return ImageFormat::Other;
}

const Row& RowOf(ImageFormat format) {
    for (const Row& r : kFormatRows)
        if (r.format == format) return r;
    return format == ImageFormat::Other ? kFormatOther : kFormatUnknown;
}

const Row* Rows(size_t* count) {
    *count = sizeof kFormatRows / sizeof kFormatRows[0];
    return kFormatRows;
}

}  // namespace FormatTable
