#pragma once
// Walks a JPEG's markers up to its first scan and notes what the properties need: the TIFF
// block of the first APP1 "Exif\0\0" segment, the frame header (size, sample precision,
// components) and the JFIF density. Every length is checked against the buffer and the number
// of segments is bounded. Raises RuntimeException when the data is no JPEG or a segment runs past
// the end of the buffer. Threads: any.
#include <cstddef>
#include <cstdint>

namespace JpegMarkers {

struct Info {
    // The Exif TIFF block as offset and length into the buffer; length 0 when there is none.
    size_t exifOffset = 0;
    size_t exifLength = 0;
    // The frame header; components 0 when none was reached.
    int width = 0;
    int height = 0;
    int precision = 0;
    int components = 0;
    // JFIF density: units 0 none (aspect only), 1 per inch, 2 per centimetre; 0 when absent.
    int densityUnits = 0;
    int densityX = 0;
    int densityY = 0;
    bool hasJfif = false;
};

constexpr int kMaxSegments = 1024;

// True when the data starts with a JPEG's start-of-image marker.
bool LooksLikeJpeg(const uint8_t* data, size_t size);
Info Scan(const uint8_t* data, size_t size);

}  // namespace JpegMarkers
