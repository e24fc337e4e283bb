#pragma once
// The file model's item pictures (not found, computer, the two trash bins) as shapes on a
// 128 x 128 canvas, for the project pictures the generator writes. Each function draws over
// whatever the painter holds; callers start from a transparent canvas with antialiasing on.
// Threads: any thread; no fonts are involved.
class QPainter;

namespace ItemPictureArt {

constexpr int kSide = 128;

// A sheet with a folded corner and a question mark: an item whose picture cannot be had.
void NotFound(QPainter& p);
// A monitor on a stand: the computer's own item.
void Computer(QPainter& p);
// The trash bin, empty or with crumpled sheets above its rim.
void Bin(QPainter& p, bool full);

}  // namespace ItemPictureArt
