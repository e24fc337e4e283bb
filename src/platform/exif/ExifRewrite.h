#pragma once
// The Exif block of a picture that is written anew, made true for the new picture: the writers
// keep a photo's Exif (camera, date, exposure...) but the new pixels are upright and may have
// another size, and an embedded thumbnail would still show the old picture.
//
// ForNewPicture patches a copy of the TIFF block in place, so that every offset inside it (maker
// notes included) stays valid: IFD0's Orientation becomes 1; IFD0's ImageWidth/ImageLength and
// the Exif directory's PixelXDimension/PixelYDimension take the new size (as LONG); IFD0's link to
// IFD1 is cut, so no reader finds the thumbnail. The bytes of IFD1, its values and its thumbnail
// go: cut off when they lie after everything the other directories use, else zeroed where no
// other directory uses them.
//
// Outside bytes: every count and offset is checked against the block, entries per directory and
// in all are bounded, a directory met twice is a loop. A block that is damaged, or whose
// Orientation cannot be set, answers empty: the writer then drops the Exif (a wrong orientation
// would turn the new picture on every viewer). Never throws. Threads: any.
#include <QByteArray>

namespace ExifRewrite {

constexpr int kMaxEntriesPerIfd = 1024;
constexpr int kMaxEntriesTotal = 4096;

// The TIFF block (without JPEG's "Exif\0\0") fit for an upright picture of width x height, or
// empty when the block cannot be rewritten safely.
QByteArray ForNewPicture(const QByteArray& tiff, int width, int height);

}  // namespace ExifRewrite
