#pragma once
// The XMP packet of a picture that is written anew, made true for the new picture as its Exif is
// (ExifRewrite): the new pixels are upright and may have another size. Every property of the
// packet stays (ratings, keywords, description, lens...); only the TIFF namespace's Orientation
// becomes 1, and the TIFF ImageWidth/ImageLength and the Exif PixelXDimension/PixelYDimension,
// where the packet has them, take the new size. Both spellings are met: an attribute
// (tiff:Orientation="6") and an element (<tiff:Orientation>6</tiff:Orientation>), under whatever
// prefix the packet binds to the namespace.
//
// Outside bytes: the packet is text; nothing is parsed beyond the few properties. A packet that is
// no UTF-8 text answers empty (the writer then drops it). Never throws. Threads: any.
#include <QByteArray>

namespace XmpRewrite {

QByteArray ForNewPicture(const QByteArray& xmp, int width, int height);

}  // namespace XmpRewrite
