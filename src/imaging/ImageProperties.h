#pragma once
// The ImageIO-style properties of a picture file, as a Core Foundation dictionary tree:
// top level "PixelWidth", "PixelHeight", "Orientation" (only when the file says), "DPIWidth",
// "DPIHeight", "Depth" (bits per sample), "ColorModel" ("RGB", "Gray", "CMYK"), "HasAlpha" where
// known, and the groups "{TIFF}", "{Exif}", "{GPS}" read by our TIFF/Exif reader (JPEG Exif
// segments, TIFF files, PNG eXIf chunks, WebP EXIF chunks). Pixel sizes come from the format's
// header through Imaging::Header; nothing is decoded. A damaged Exif block or container leaves the
// groups and "Orientation" out; the rest still arrives. Threads: any.
#include <QByteArray>
#include <QString>

#include "platform/CFTypes.h"

namespace ImageProperties {

// The bytes read from the start of a file to find its header and Exif block.
constexpr qint64 kHeadBytes = 1024 * 1024;

// Owned dictionary, or nullptr when the file cannot be read or no image reader recognises it.
CFDictionary* CopyProperties(const QString& path);
// The same for a file's first bytes (the whole file or its head) and, when known, its path for
// Imaging::Header; with an empty path only what the bytes tell is given (fuzzing, tests). A WebP's
// chunks are read from the file when the path is given, else from the bytes.
CFDictionary* CopyPropertiesFromHead(const QByteArray& head, const QString& path);
// The TIFF block of the Exif data in a file's first bytes (JPEG APP1, a TIFF file, a PNG eXIf
// chunk, a WebP EXIF chunk: for WebP, which keeps its Exif after the image data, pass the whole
// file); empty when there is none. Raises RuntimeException on a damaged container.
QByteArray ExifBlock(const QByteArray& head);

}  // namespace ImageProperties
