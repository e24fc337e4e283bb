#include "themeart/RoundedFieldArt.h"

namespace ThemeArt {

namespace {

// The field is a capsule: 24 pixels high with ends of radius 12 and a one-pixel border.
constexpr int kRoundedFieldHeight = 24;
constexpr int kRoundedFieldRadius = 12;
// The left end is wide enough to hold the magnifying glass before the text starts at 24; the
// right end leaves the 16 pixels the field keeps free on its right.
constexpr int kRoundedLeftWidth = 24;
constexpr int kRoundedMidWidth = 4;
constexpr int kRoundedRightWidth = 16;

// Samples per pixel and axis; a sample's position in units is an odd multiple of 1 / (2 sub).
constexpr int kRoundedSub = 8;
constexpr int kRoundedUnit = 2 * kRoundedSub;
constexpr int kRoundedSamples = kRoundedSub * kRoundedSub;

const QRgb kRoundedBorder = qRgb(0x9A, 0x9A, 0x9A);
const QRgb kRoundedFill = qRgb(0xFF, 0xFF, 0xFF);
const QRgb kRoundedInk = qRgb(0x78, 0x78, 0x78);

enum class RoundedEnd { None, Left, Right };

struct RoundedPieceShape {
    int width;
    RoundedEnd end;
    int centreX;  // pixels: the centre of the end's half circle
    bool glass;
};

RoundedPieceShape RoundedShapeOf(int index) {
    switch (index) {
    case 0: return {kRoundedLeftWidth, RoundedEnd::Left, kRoundedFieldRadius, true};
    case 1: return {kRoundedMidWidth, RoundedEnd::None, 0, false};
    default: return {kRoundedRightWidth, RoundedEnd::Right, kRoundedRightWidth - kRoundedFieldRadius, false};
    }
}

// Inside the capsule of the given radius (units) at the sample (units from the piece's top left).
bool RoundedInside(const RoundedPieceShape& shape, int sx, int sy, int radius) {
    const int dy = sy - kRoundedFieldRadius * kRoundedUnit;
    const int dx = sx - shape.centreX * kRoundedUnit;
    const bool onEnd = (shape.end == RoundedEnd::Left && dx < 0) || (shape.end == RoundedEnd::Right && dx > 0);
    if (onEnd) return dx * dx + dy * dy <= radius * radius;
    return dy * dy <= radius * radius;
}

// The magnifying glass: a ring round (10, 10) from radius 3.5 to 5 and a two-pixel handle down
// and right from the ring to (17.5, 17.5).
bool RoundedGlassInk(int sx, int sy) {
    const int dx = sx - 10 * kRoundedUnit;
    const int dy = sy - 10 * kRoundedUnit;
    const int d2 = dx * dx + dy * dy;
    const int outer = 5 * kRoundedUnit;
    const int inner = 7 * kRoundedUnit / 2;
    if (d2 <= outer * outer && d2 >= inner * inner) return true;
    const int along = sx + sy;
    const int across = sx - sy;
    return along >= 27 * kRoundedUnit && along <= 35 * kRoundedUnit && 2 * across * across <= (2 * kRoundedUnit) * (2 * kRoundedUnit);
}

int RoundedMixChannel(int border, int ink, int fill, int nBorder, int nInk, int nFill) {
    const int total = nBorder + nInk + nFill;
    return (border * nBorder + ink * nInk + fill * nFill + total / 2) / total;
}

// The piece (colours) and its mask in one pass over the samples.
void RoundedDraw(int index, QImage* piece, QImage* mask) {
    const RoundedPieceShape shape = RoundedShapeOf(index);
    *piece = QImage(shape.width, kRoundedFieldHeight, QImage::Format_RGB32);
    *mask = QImage(shape.width, kRoundedFieldHeight, QImage::Format_Grayscale8);
    if (piece->isNull() || mask->isNull()) return;
    const int outer = kRoundedFieldRadius * kRoundedUnit;
    const int inner = (kRoundedFieldRadius - 1) * kRoundedUnit;
    for (int y = 0; y < kRoundedFieldHeight; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(piece->scanLine(y));
        uchar* levels = mask->scanLine(y);
        for (int x = 0; x < shape.width; ++x) {
            int nBorder = 0;
            int nInk = 0;
            int nFill = 0;
            for (int j = 0; j < kRoundedSub; ++j) {
                for (int i = 0; i < kRoundedSub; ++i) {
                    const int sx = x * kRoundedUnit + 2 * i + 1;
                    const int sy = y * kRoundedUnit + 2 * j + 1;
                    if (!RoundedInside(shape, sx, sy, outer)) continue;
                    if (!RoundedInside(shape, sx, sy, inner))
                        ++nBorder;
                    else if (shape.glass && RoundedGlassInk(sx, sy))
                        ++nInk;
                    else
                        ++nFill;
                }
            }
            const int covered = nBorder + nInk + nFill;
            if (covered == 0) {
                row[x] = kRoundedFill;
            } else {
                row[x] = qRgb(RoundedMixChannel(qRed(kRoundedBorder), qRed(kRoundedInk), qRed(kRoundedFill), nBorder, nInk, nFill),
                              RoundedMixChannel(qGreen(kRoundedBorder), qGreen(kRoundedInk), qGreen(kRoundedFill), nBorder, nInk, nFill),
                              RoundedMixChannel(qBlue(kRoundedBorder), qBlue(kRoundedInk), qBlue(kRoundedFill), nBorder, nInk, nFill));
            }
            levels[x] = uchar(255 - (255 * covered * 2 + kRoundedSamples) / (2 * kRoundedSamples));
        }
    }
}

constexpr int kRoundedPieceCount = 6;

const char* RoundedFileName(int index) {
    static const char* const names[kRoundedPieceCount] = {"PicLeft.png",     "PicMid.png",     "PicRight.png",
                                                          "PicLeftMask.png", "PicMidMask.png", "PicRightMask.png"};
    return names[index];
}

}  // namespace

QStringList RoundedFieldFileNames() {
    QStringList names;
    for (int i = 0; i < kRoundedPieceCount; ++i) names << QLatin1String(RoundedFileName(i));
    return names;
}

QImage RoundedFieldPiece(const QString& fileName) {
    for (int index = 0; index < kRoundedPieceCount; ++index) {
        if (fileName != QLatin1String(RoundedFileName(index))) continue;
        QImage piece;
        QImage mask;
        RoundedDraw(index % 3, &piece, &mask);
        return index < 3 ? piece : mask;
    }
    return QImage();
}

}  // namespace ThemeArt
