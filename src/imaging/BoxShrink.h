#pragma once
// Shrinks a picture by area averaging (every output pixel the coverage-weighted mean of the
// source pixels under it), on the calling thread.
// Why not QImage::scaled(Qt::SmoothTransformation): Qt hands the rows of a larger picture to its
// own thread pool, which several preview workers then queue on; a worker's preview costs more on
// every core than on one thread, and the pool's threads compete with the workers for the cores.
// - Any format: pictures with alpha are averaged premultiplied (transparent pixels lend no
//   colour) and come back as ARGB32_Premultiplied, others as RGB32.
// - Weights in 1/4096 that sum exactly to one per axis, so a uniform picture stays uniform.
// A null image when `size` is empty or larger than the source in either direction, or when
// memory runs out. Threads: any.
#include <QImage>
#include <QSize>

namespace BoxShrink {

QImage Shrink(const QImage& image, QSize size);

}  // namespace BoxShrink
