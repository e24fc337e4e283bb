#pragma once
// The files of the picture disk cache: our own raw format, fast to write and to read back.
// A 48-byte header (magic "TVCPIC", version, width, height, flags, payload length, checksum)
// followed by the ARGB32 pixels, row after row, and, when the picture has a mask, its
// Grayscale8 levels. Files are made and read by this process only (native byte order).
//
// Write goes through a temporary file beside the target, checks every write, the size and the
// close, and renames it over the target: a failed write leaves no partial file and an earlier
// file as it was. Read checks the header, the length and the checksum against the expected size.
// Any thread may call; the caller keeps two threads off the same file.
#include <QString>

#include <cstdint>

#include "framework/Picture.h"

namespace CPicCacheFile {
// Writes the picture (pixels and mask) to the path. False on any failure, with the reason in
// *error (when given); the target is then as it was before.
bool Write(const Picture& picture, const QString& path, QString* error = nullptr);
// A new plain picture from the file; nullptr when the file is missing, not ours, truncated,
// damaged (checksum), of another size than expected, or when memory runs out; the reason in
// *error.
PicturePtr Read(const QString& path, int expectedWidth, int expectedHeight, QString* error = nullptr);
// Bytes of the file a picture of that size takes.
int64_t FileSize(int64_t width, int64_t height, bool withMask);
}  // namespace CPicCacheFile
