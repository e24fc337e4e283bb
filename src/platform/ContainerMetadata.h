#pragma once
// Metadata blocks put into the bytes Qt's image writers made, where the writers give no way to
// hand them over: PNG chunks after the header chunk (the XMP packet's iTXt, the Exif eXIf), the
// WebP's "EXIF" and "XMP " chunks (a simple file made an extended one, its VP8X chunk flagging
// them) and the TIFF's XMP tag (700) in its first directory. The blocks are given as they are to
// be written (made true for the new picture by the caller).
//
// The writers answer the bytes unchanged when they are not of the form the writer makes (logged by
// none: the caller's bytes stay a valid file). Threads: any.
#include <QByteArray>

namespace ContainerMetadata {

// A chunk of the type ("eXIf", "iTXt") right after the PNG's IHDR.
QByteArray PngWithChunk(const QByteArray& png, const char type[4], const QByteArray& data);
// The WebP with the Exif TIFF block and the XMP packet (either may be empty) in chunks of their
// own after the image data; `alpha` is whether the picture has transparency (for a new VP8X).
QByteArray WebpWithMetadata(const QByteArray& webp, const QByteArray& exif, const QByteArray& xmp, bool alpha);
// The TIFF with the XMP packet as tag 700 of its first directory (a new directory at the end
// replacing it, every other entry as it was).
QByteArray TiffWithXmp(const QByteArray& tiff, const QByteArray& xmp);
// The XMP packet of a TIFF's first directory (tag 700, of one-byte values), checked against the
// data's end; empty when there is none or it does not lie inside the data.
QByteArray TiffXmp(const QByteArray& tiff);

}  // namespace ContainerMetadata
