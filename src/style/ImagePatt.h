#pragma once
// ImagePatt: a theme's nine-slice pattern, read from a pattern folder ("patt.ppref", document
// name "Class:ImagePatt", compatibility version at most 100, pieces "1.<ext>" to "9.<ext>" with
// optional masks "1Mask.<ext>"...), or a single picture file used as the repeated centre.
// CreateImg lays the pieces over a rectangle of any size: corners at natural size, edges
// repeated, centred or stretched by ImgResizeMethodX/Y, the centre always repeated; drawing order
// background, centre, top, bottom, left, right, corners 1, 3, 7, 9.
//
// Ownership: shared (style caches hold it). Threads: the object is never changed after its
// constructor, so any number of threads may call CreateImg at once. Failures: the constructor
// raises nothing for a missing or unsuitable file (IsInited stays false) but passes on the
// OutOfBoundsException of a short "&c" background colour; CreateImg answers nullptr for a side
// below 1 or when no picture can be made.
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>

#include "framework/Color.h"
#include "framework/FolderItem.h"
#include "framework/Object.h"
#include "framework/Picture.h"

class ImagePatt : public Object {
public:
    explicit ImagePatt(const FolderItem& file);

    QString ClassName() const override { return QStringLiteral("ImagePatt"); }

    bool IsInited() const { return m_inited; }
    // A new width x height picture (no mask) with the pattern laid out over it; the caller owns it.
    PicturePtr CreateImg(int32_t width, int32_t height) const;

    // "255,128,0" (decimal parts, each clamped to 0..255; missing parts 0) or "&cFF8000" (hex
    // pairs at characters 3 to 8; a shorter text raises OutOfBoundsException).
    static Color CreateColor(const QString& text);

    // 1 repeat, 2 once centred, anything else stretch.
    int32_t ImgResizeMethodX = 0;
    int32_t ImgResizeMethodY = 0;
    // White means no background fill.
    Color BGColor;
    QString Info_Creator;
    QString Info_URL;
    QString Info_Message;

protected:
    // Piece n at index n - 1; nullptr for an absent piece.
    std::array<PicturePtr, 9> Imgs;

private:
    void readDocument(const FolderItem& file);
    void preparePieces();

    bool m_inited = false;
    // Each present piece as it is drawn: premultiplied with its mask as alpha (RGB32 when it is
    // opaque), and a tile of whole copies at least kMinTile wide and high for repeated fills, so
    // a small piece costs no more per pixel than a large one.
    std::array<QImage, 9> m_pieces;
    std::array<QImage, 9> m_tiles;
};
