#pragma once
// The picture of one file that a single window waits for (the information window's 64 x 64
// preview, the quick preview's picture): the program's reduced decode, upright, within the pixel
// budget, and split over the program's thread pool where the format allows (the thumbnail
// workers leave it alone because they already fill every core; a single preview has it to itself).
// Null for a file that is no picture, a damaged, truncated or over-budget one.
// Any thread.
#include <QColor>
#include <QImage>

class FolderItem;

namespace SinglePreview {
// Fitted into width x height, proportions kept, never enlarged; with boxed, centred on a picture
// of exactly that size filled with the background. Transparent parts show the background, the
// picture's alpha blended over it (white: the decoder's own flattening).
QImage Make(const FolderItem& file, int width, int height, bool boxed, const QColor& background = Qt::white);
}  // namespace SinglePreview
