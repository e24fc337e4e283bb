#pragma once
// Walks the RIFF chunks of a WebP file and notes what the properties need: the canvas size and
// alpha from the VP8X, VP8 or VP8L header, and where the "EXIF" chunk's TIFF block lies (after a
// leading "Exif\0\0" that some writers put before it). The Exif chunk usually follows the image
// data, so the walk reads chunk headers through a reader rather than from a buffer: from a file
// it seeks from header to header and never reads the image data.
// Every chunk length and offset is checked against the end of the data (the RIFF size, or the
// file size when that is smaller), odd-length chunks skip their padding byte, and the number of
// chunks is bounded. Raises RuntimeException when the data is no WebP, the header is cut short
// or a chunk runs past the end. Threads: any.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace WebpChunks {

struct Info {
    int width = 0;  // 0 when no image header was found
    int height = 0;
    bool hasAlpha = false;
    bool lossless = false;
    // The Exif TIFF block as offset and length into the file; length 0 when there is none.
    uint64_t exifOffset = 0;
    uint64_t exifLength = 0;
};

constexpr int kMaxChunks = 100000;
// An Exif chunk larger than this is damage (JPEG caps Exif at 64 KiB).
constexpr uint64_t kMaxExifBytes = 16u * 1024 * 1024;

// Reads up to `length` bytes at `offset` into `out`; answers how many it read.
using Reader = std::function<size_t(uint64_t offset, uint8_t* out, size_t length)>;

// True when the data starts with "RIFF", a size and "WEBP".
bool LooksLikeWebp(const uint8_t* data, size_t size);
// The walk over a file of `fileSize` bytes.
Info Scan(const Reader& read, uint64_t fileSize);
// The walk over a buffer holding the whole file.
Info Scan(const uint8_t* data, size_t size);

}  // namespace WebpChunks
