#pragma once
// The colour profile a picture's pixels were made for, where a writer meets it: the writers that
// can carry a profile embed it, the others (and the web gallery, printing) get the pixels turned
// into sRGB, so that the picture looks the same everywhere.
//
// Only RGB profiles count: the program's pixels are RGB, so a CMYK or grey photo's profile says
// nothing true about them. Threads: any. Failure: an empty, damaged or non-RGB profile is no
// profile (the pixels are taken as sRGB, as everywhere else).
#include <QByteArray>
#include <QColorSpace>
#include <QImage>

namespace ColorProfile {

// The colour space of an RGB ICC profile; invalid for anything else.
QColorSpace RgbSpace(const QByteArray& icc);
// Whether pixels made for the profile show otherwise than as sRGB (a valid RGB profile that is
// not sRGB).
bool NeedsConversion(const QByteArray& icc);
// The image's pixels turned from the profile into sRGB; the image itself when nothing needs
// turning (or the conversion cannot be made).
QImage ToSrgb(const QImage& image, const QByteArray& icc);

}  // namespace ColorProfile
