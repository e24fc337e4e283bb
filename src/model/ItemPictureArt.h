#pragma once
// The file model's item pictures as shapes on a 128 x 128 canvas: the one drawing behind both the
// committed files (the artwork generator writes them) and the model's own pictures when those
// files are missing, so the two can never drift apart. Each function draws over whatever the
// painter holds; callers start from a transparent canvas with antialiasing on.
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
