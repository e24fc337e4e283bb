#pragma once
// The page thumbnail's first step: a picture of a large window's grid sampled down so that its
// longer side is at most a given length (aspect kept, at least one pixel each way), each target
// pixel taking the source pixel nearest its centre. Smaller pictures come back as they are.
//
// A plain function, any thread. Nothing is raised; a picture that cannot be made comes back null.
#include <QImage>

namespace FolderWindowBackdropSample {

// 32-bit pictures are sampled through one table of columns, a row at a time (a wheel step pays
// for the small picture only); a premultiplied one comes back as Format_ARGB32, the same colours.
// Other depths go through QImage::scaled.
QImage Shrink(const QImage& picture, int longSide);

}  // namespace FolderWindowBackdropSample
