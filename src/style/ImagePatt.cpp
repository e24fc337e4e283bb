/*
 * Loads up to nine images once and then composes them into pictures of whatever size is asked for.
 * The constructor puts a lone image in the centre slot or lets readDocument fill the slots from a
 * pattern document, and preparePieces then converts what was loaded into images ready to draw.
 * CreateImg works from those prepared images, the two resize methods and the background colour,
 * and does not go back to Imgs. One index finds the same piece in Imgs, m_pieces and m_tiles, and
 * a null QImage there marks an absent piece.
 */
#include "style/ImagePatt.h"

#include <QBrush>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "framework/Exceptions.h"
#include "framework/Format.h"
#include "model/BasicFileInfo.h"
#include "imaging/OSLibImages.h"
#include "settings/PlanePrefs.h"
#include "style/ThemeImageUtil.h"
#include "tasks/MPicMng.h"

namespace PattDraw {
// Repeated fills draw tiles at least this large: Qt blends a texture one tile row at a time, so a
// 4-pixel piece would otherwise cost many short runs per scan line.
constexpr int kMinTile = 64;

// The values index the piece arrays and equal the file's number minus 1, so piece 5 is Centre (4).
// Reordering them would put pieces in the wrong places.
enum Piece { TopLeft = 0, Top, TopRight, Left, Centre, Right, BottomLeft, Bottom, BottomRight };

// Clamping before the cast keeps a huge number from overflowing int: 300.7 gives 255, 127.9 gives
// 127.
int colourPart(const QString& text) { return int(std::clamp(std::trunc(Val(text)), 0.0, 255.0)); }

// Mask level 0 is fully opaque, so a single non-zero level means the piece needs alpha.
bool isOpaque(Picture& picture) {
    const PicturePtr maskPicture = picture.Mask(false);
    if (!maskPicture) return true;
    const QImage& mask = maskPicture->Image();
    for (int y = 0; y < mask.height(); ++y) {
        const uchar* row = mask.constScanLine(y);
        // Stops at the width because Qt pads scan lines to four bytes, and the padding is not
        // picture data.
        if (std::any_of(row, row + mask.width(), [](uchar level) { return level != 0; })) return false;
    }
    return true;
}

QImage tileOf(const QImage& piece) {
    if (piece.width() >= kMinTile && piece.height() >= kMinTile) return piece;
    // Rounds up to whole copies so the tile repeats without a seam: a width of 10 gives 10 * (73 /
    // 10) = 70, a width of 4 gives 64.
    const int w = piece.width() * ((kMinTile + piece.width() - 1) / piece.width());
    const int h = piece.height() * ((kMinTile + piece.height() - 1) / piece.height());
    QImage tile(w, h, piece.format());
    // The bare piece repeats to the same pattern, only more slowly.
    if (tile.isNull()) return piece;
    QPainter p(&tile);
    // A new QImage holds uninitialised pixels; Source overwrites them, where the default mode
    // would blend translucent pieces with them.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(tile.rect(), QBrush(piece));
    return tile;
}

// Whole copies from the rectangle's top-left corner, the last ones cut at its far edges.
void fillRepeated(QPainter& p, const QImage& tile, const QRect& area) {
    if (area.isEmpty()) return;
    // Qt aligns a texture brush to the painter's origin unless told otherwise, which would start
    // the area in the middle of a tile.
    p.setBrushOrigin(area.topLeft());
    p.fillRect(area, QBrush(tile));
}

void drawStretched(QPainter& p, const QImage& piece, const QRect& area) {
    // A span of exactly 0 gets past the edge checks in CreateImg and ends here.
    if (area.isEmpty()) return;
    if (area.size() == piece.size()) {
        p.drawImage(area.topLeft(), piece);
        return;
    }
    p.drawImage(area.topLeft(), piece.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Start of a piece of the given length centred in a span; the fraction is dropped toward zero,
// so an odd difference leaves the extra pixel after the piece.
int centredStart(int from, int span, int length) {
    // From 20 with a span of 10 and a length of 5, 2.5 becomes 2 and the piece starts at 22. A
    // piece longer than the span starts before it.
    return from + ThemeImageUtil::ToInt32((double(span) - length) / 2.0);
}
}  // namespace PattDraw

ImagePatt::ImagePatt(const FolderItem& file) {
    using namespace PattDraw;
    if (BasicFileInfo::CheckBasicalFileErr(file)) return;
    if (BasicFileInfo::FInfo_IsImageFile(file)) {
        Imgs[Centre] = OSLib::OpenAsPictureByCoreGraphics(file);
        m_inited = Imgs[Centre] != nullptr;
    } else {
        readDocument(file);
    }
    // Also runs when readDocument turned the document down; the slots are then empty and are
    // skipped.
    preparePieces();
}

void ImagePatt::readDocument(const FolderItem& file) {
    const PlanePrefs prefs(file);
    // Both checks come before anything is stored, so an unsuitable document leaves the defaults in
    // place.
    if (prefs.Name.compare(QLatin1String("Class:ImagePatt"), Qt::CaseInsensitive) != 0) return;
    if (prefs.CompVersion > 100) return;

    const FolderItem folder = file.Parent();
    const QString extension = prefs.GetPrefForKey(QStringLiteral("ImgExtension"));
    for (int n = 1; n <= 9; ++n) {
        // A name that is not one component of the pattern's own folder counts as a missing piece.
        const QString pieceName = QString::number(n) + QLatin1Char('.') + extension;
        if (!FolderItem::IsValidName(pieceName)) continue;
        const FolderItem pieceFile = folder.Child(pieceName);
        if (!pieceFile.Exists()) continue;
        PicturePtr piece = OSLib::OpenAsPictureByCoreGraphics(pieceFile);
        if (!piece) continue;
        const FolderItem maskFile = folder.Child(QString::number(n) + QStringLiteral("Mask.") + extension);
        if (maskFile.Exists()) {
            // A mask that cannot be opened leaves the piece unmasked rather than dropping it.
            if (const PicturePtr mask = OSLib::OpenAsPictureByCoreGraphics(maskFile)) piece->ApplyMask(*mask);
        }
        Imgs[size_t(n - 1)] = std::move(piece);
    }

    ImgResizeMethodX = ThemeImageUtil::ToInt32(Val(prefs.GetPrefForKey(QStringLiteral("ImgResizeMethodX"))));
    ImgResizeMethodY = ThemeImageUtil::ToInt32(Val(prefs.GetPrefForKey(QStringLiteral("ImgResizeMethodY"))));
    const QString background = prefs.GetPrefForKey(QStringLiteral("ColorBackground"));
    BGColor = background.isEmpty() ? RGB(255, 255, 255) : CreateColor(background);
    Info_Creator = prefs.GetPrefForKey(QStringLiteral("Info_Creator"));
    Info_Message = prefs.GetPrefForKey(QStringLiteral("Info_Message"));
    Info_URL = prefs.GetPrefForKey(QStringLiteral("Info_URL"));
    // Missing pieces do not prevent this: a document without a single usable piece still counts as
    // inited, and CreateImg then lays out no pieces.
    m_inited = true;
}

void ImagePatt::preparePieces() {
    using namespace PattDraw;
    for (size_t i = 0; i < Imgs.size(); ++i) {
        if (!Imgs[i]) continue;
        Picture& piece = *Imgs[i];
        // RGB32 lets Qt copy pixels without blending, and premultiplied ARGB32 is the form it
        // blends fastest.
        m_pieces[i] = isOpaque(piece) ? piece.Image().convertToFormat(QImage::Format_RGB32)
                                      : piece.ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        m_tiles[i] = tileOf(m_pieces[i]);
    }
}

Color ImagePatt::CreateColor(const QString& text) {
    using namespace PattDraw;
    if (!text.startsWith(QLatin1String("&c"), Qt::CaseInsensitive)) {
        const QStringList fields = text.split(QLatin1Char(','));
        // Absent fields count as 0 and extra ones are ignored: "12,34" gives RGB(12, 34, 0).
        auto field = [&fields](int i) { return i < fields.size() ? colourPart(fields[i]) : 0; };
        return RGB(field(0), field(1), field(2));
    }
    // Characters 3 and 4, 5 and 6, 7 and 8 (counting from 1) are the hex pairs.
    auto pair = [&text](int first) {
        // Checked first because mid() would quietly return a shorter text. "&cFF80" yields 255 and
        // 128, then raises for character 7.
        for (int i = first; i < first + 2; ++i) {
            if (i >= text.size())
                throw OutOfBoundsException(QStringLiteral("CreateColor: the colour text \"%1\" has no character %2")
                                               .arg(text)
                                               .arg(i + 1));
        }
        return int(Val(QStringLiteral("&h") + text.mid(first, 2)));
    };
    // Separate statements fix the order, which function arguments would not, so the exception
    // names the first missing character.
    const int red = pair(2);
    const int green = pair(4);
    const int blue = pair(6);
    return RGB(red, green, blue);
}

PicturePtr ImagePatt::CreateImg(int32_t width, int32_t height) const {
    using namespace PattDraw;
    if (width < 1 || height < 1) return nullptr;
    PicturePtr result;
    // Lower depths are tried only when the picture could not be made at the higher ones.
    for (int32_t depth : {32, 24, 16, 8}) {
        result = MPicMng::NewMPicture(width, height, depth);
        if (result) break;
    }
    if (!result) return nullptr;

    QImage canvas = ThemeImageUtil::WritableView(result->Image());
    if (canvas.isNull()) return nullptr;
    if (!(BGColor.Red == 255 && BGColor.Green == 255 && BGColor.Blue == 255))
        canvas.fill(QColor(BGColor.Red, BGColor.Green, BGColor.Blue));

    auto widthOf = [this](int i) { return m_pieces[size_t(i)].isNull() ? 0 : m_pieces[size_t(i)].width(); };
    auto heightOf = [this](int i) { return m_pieces[size_t(i)].isNull() ? 0 : m_pieces[size_t(i)].height(); };
    // The wider corner on each side sets the border; edge pieces do not count. With left corners
    // 10 and 14 wide, right corners 12 wide and a width of 100, x0 is 14, x1 is 88 and spanX is
    // 74.
    const int x0 = std::max(widthOf(TopLeft), widthOf(BottomLeft));
    const int x1 = width - std::max(widthOf(TopRight), widthOf(BottomRight));
    const int y0 = std::max(heightOf(TopLeft), heightOf(TopRight));
    const int y1 = height - std::max(heightOf(BottomLeft), heightOf(BottomRight));
    const int spanX = x1 - x0;
    const int spanY = y1 - y0;

    QPainter p(&canvas);
    // A single image file has no corners, so its span is the whole picture.
    if (!m_tiles[Centre].isNull() && spanX > 0 && spanY > 0) fillRepeated(p, m_tiles[Centre], QRect(x0, y0, spanX, spanY));

    // A span shorter than nothing (the borders are wider than the picture) gets no edge at all.
    auto horizontalEdge = [&](int i, int y) {
        const QImage& piece = m_pieces[size_t(i)];
        if (piece.isNull() || spanX < 0) return;
        // A centred piece is not cut to the span: 60 wide in a span of 40 from x0 = 20, it covers
        // 10 to 69.
        if (ImgResizeMethodX == 1)
            fillRepeated(p, m_tiles[size_t(i)], QRect(x0, y, spanX, piece.height()));
        else if (ImgResizeMethodX == 2)
            p.drawImage(centredStart(x0, spanX, piece.width()), y, piece);
        else
            drawStretched(p, piece, QRect(x0, y, spanX, piece.height()));
    };
    auto verticalEdge = [&](int i, int x) {
        const QImage& piece = m_pieces[size_t(i)];
        if (piece.isNull() || spanY < 0) return;
        if (ImgResizeMethodY == 1)
            fillRepeated(p, m_tiles[size_t(i)], QRect(x, y0, piece.width(), spanY));
        else if (ImgResizeMethodY == 2)
            p.drawImage(x, centredStart(y0, spanY, piece.height()), piece);
        else
            drawStretched(p, piece, QRect(x, y0, piece.width(), spanY));
    };
    horizontalEdge(Top, 0);
    horizontalEdge(Bottom, height - heightOf(Bottom));
    verticalEdge(Left, 0);
    verticalEdge(Right, width - widthOf(Right));

    const std::pair<int, QPoint> corners[] = {
        {TopLeft, QPoint(0, 0)}, {TopRight, QPoint(x1, 0)}, {BottomLeft, QPoint(0, y1)}, {BottomRight, QPoint(x1, y1)}};
    // Drawn last so that the corners cover centred edge pieces reaching into them.
    for (const auto& [i, at] : corners) {
        if (!m_pieces[size_t(i)].isNull()) p.drawImage(at, m_pieces[size_t(i)]);
    }
    return result;
}
