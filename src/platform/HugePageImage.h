#pragma once
// Large pictures made fresh: a picture of half a huge page or more lives in a huge-page mapping
// of its own (HugePageMapping.h), so that its first writing faults in a handful of 2 MiB pages
// instead of thousands of 4 KiB ones (about 10 µs each on the machines we run on, far more under
// load); a smaller one, or one for which no mapping can be had, is an ordinary QImage. The pixels
// are not written yet. The mapping goes with the last QImage sharing it, on whichever thread that
// is. Qt does not count such a buffer as the image's own: a format conversion of it copies instead
// of converting in place, so the picture should be made in the format it is used in.
//
// Threads: any; nothing is shared.
#include <QImage>
#include <QSize>

namespace HugePageImage {

// A picture of that size and 32-bit format; null when no memory can be had.
QImage Make(const QSize& size, QImage::Format format);

}  // namespace HugePageImage
