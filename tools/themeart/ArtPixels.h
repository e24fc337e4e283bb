#pragma once
// Pixel helpers shared by the theme artwork: every value comes from integer arithmetic on fixed
// inputs, so the pictures are the same on every machine and every run.
#include <QImage>
#include <QRgb>
#include <QString>

#include <vector>

namespace ThemeArt {

// An opaque RGB picture filled with one colour.
QImage FilledPiece(int width, int height, QRgb colour);
// An opaque greyscale mask filled with one level (255 transparent, 0 opaque).
QImage FilledMask(int width, int height, int level);

// The colour a of weight (total - weight) mixed with b of weight `weight`, rounded to nearest.
QRgb Mix(QRgb a, QRgb b, int weight, int total);

// A width × height picture whose rows run evenly from `top` (row 0) to `bottom` (last row).
QImage VerticalGradient(int width, int height, QRgb top, QRgb bottom);

// The interval [begin, end) of a line of `length` samples, blurred by `passes` box blurs of the
// given radius; values run from 0 to `scale`. Samples outside the line count as empty.
std::vector<int> BlurredInterval(int length, int begin, int end, int radius, int passes, int scale);

// Writes the picture as PNG at the path, through a temporary file renamed over the old one.
// Answers false with a message in *error (when given) when the file cannot be written.
bool SavePng(const QImage& image, const QString& path, QString* error);
// The same for any format Qt writes ("jpg"...), at the writer's quality (-1: its default).
bool SaveImage(const QImage& image, const QString& path, const char* format, int quality, QString* error);

}  // namespace ThemeArt
