#pragma once
// The picture of one file that a single window waits for (the information window's 64 x 64
// preview, the quick preview's picture): the program's reduced decode, upright, within the pixel
// budget, and split over the program's thread pool where the format allows (the thumbnail
// workers leave it alone because they already fill every core; a single preview has it to itself).
// Null for a file that is no picture, a damaged, truncated or over-budget one.
// Any thread.
#include <QImage>

class FolderItem;

namespace SinglePreview {
// Fitted into width x height, proportions kept, never enlarged; with boxed, centred on a white
// picture of exactly that size.
QImage Make(const FolderItem& file, int width, int height, bool boxed);
}  // namespace SinglePreview
