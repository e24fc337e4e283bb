#pragma once
// Area-averaging reduction for the picture view's scaled copy. A target pixel (X, Y) of the
// picture scaled by (kx, ky), both below 1, is the mean of the source pixels its footprint
// [X / kx, (X + 1) / kx) x [Y / ky, (Y + 1) / ky) covers, each weighted by the covered part. A
// pixel depends only on its own position, so any part of the scaled picture can be made alone
// and matches the same pixels of a whole reduction: a scrolled copy keeps what it has and
// reduces only the new bands. The rows of a large part are shared out in bands among the calling
// thread and the program's pool threads that are free (ParallelJobs::RunShared); the call returns
// when all are done. Opaque RGB32 in and out; any thread, one call per target at a time.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace KiriImgViewReduce {
// source: pixels of the picture whose top-left pixel is the picture's sourceOrigin; it has to
// hold every source pixel under part. pictureSize bounds the footprints. part is in scaled
// pixels; target's top-left pixel is the scaled pixel targetOrigin.
void Reduce(const QImage& source, const QPoint& sourceOrigin, const QSize& pictureSize, double kx, double ky,
            QImage& target, const QPoint& targetOrigin, const QRect& part);
}  // namespace KiriImgViewReduce
