#pragma once
// Metadata blocks put into the bytes Qt's image writers made, where the writers give no way to
// hand them over: PNG chunks after the header chunk (the XMP packet's iTXt, the Exif eXIf), the
// WebP's "EXIF" and "XMP " chunks (a simple file made an extended one, its VP8X chunk flagging
// them) and the TIFF's Exif and XMP in its first directory. The blocks are given as they are to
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
// The TIFF with a photo's Exif (the TIFF block of a JPEG's APP1) and the XMP packet (either may
// be empty) in its first directory, in the TIFF's byte order: the Exif's first-directory entries
// that describe the picture (maker, model, date, artist, copyright, orientation...) where the TIFF
// has none of its own (its own description of its pixels wins), its Exif directory and its GPS
// directory copied with their values, pointed at by tags 34665 and 34853 (not what the Exif says
// of a JPEG's compressed data, ComponentsConfiguration and CompressedBitsPerPixel, nor its
// interoperability directory of the JPEG's DCF rules), and the packet as tag 700. Never the Exif's thumbnail (IFD1). A new first
// directory at the end replaces the old one, every other entry as it was. An Exif block that does
// not read adds nothing; entries of it whose values lie outside it are left out.
QByteArray TiffWithMetadata(const QByteArray& tiff, const QByteArray& exif, const QByteArray& xmp);
// The Exif of a TIFF file as a block of its own, as a JPEG's APP1 carries it (in the file's byte
// order): the first directory's entries that describe the picture, its Exif and GPS directories;
// never its storage (size, samples, strips or tiles, compression), its ICC profile or XMP packet.
// Empty when it has none of them but the orientation and resolution every writer puts, or they do
// not read. Every count and offset is checked against the data, entries and nesting are bounded,
// a directory met twice is left out.
QByteArray TiffExif(const QByteArray& tiff);
// The XMP packet of a TIFF's first directory (tag 700, of one-byte values), checked against the
// data's end; empty when there is none or it does not lie inside the data.
QByteArray TiffXmp(const QByteArray& tiff);

}  // namespace ContainerMetadata
