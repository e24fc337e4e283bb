#include "themeart/DefaultThemeArt.h"

#include "themeart/ArtPixels.h"
#include "themeart/PrintFrameArt.h"

#include <QDir>
#include <QFileInfo>

namespace ThemeArt {

namespace {

const QRgb White = qRgb(255, 255, 255);
// The icons are drawn white-as-transparent: exactly white and this one grey, no blended pixels.
const QRgb IconInk = qRgb(0x55, 0x55, 0x55);

const QRgb TabBorder = qRgb(0x9A, 0x9A, 0x9A);
const QRgb TabActiveFill = qRgb(0xF6, 0xF6, 0xF6);
const QRgb TabInactiveFill = qRgb(0xDE, 0xDE, 0xDE);
// The pattern's background colour: what the masked corners leave showing.
const QRgb TabOutside = qRgb(0xD4, 0xD4, 0xD4);
constexpr int TabCorner = 4;

// A "×" of two diagonals, each two pixels across in every row: 8 wide and 7 high, the rows
// meeting in one two-pixel row in the middle, so it is symmetric both ways. It sits in the middle
// of the 12 × 12 close box, half a pixel high as the odd height allows.
QImage CloseBox() {
    QImage image = FilledPiece(12, 12, White);
    constexpr int left = 2;
    constexpr int top = 2;
    constexpr int rows = 7;
    for (int y = 0; y < rows; ++y) {
        for (int step = 0; step <= 1; ++step) {
            image.setPixel(left + y + step, top + y, IconInk);
            image.setPixel(left + rows - 1 - y + step, top + y, IconInk);
        }
    }
    return image;
}

// A "+" with two-pixel arms, ten pixels long, centred in 16 × 16.
QImage AddTab() {
    QImage image = FilledPiece(16, 16, White);
    for (int i = 3; i < 13; ++i) {
        for (int w = 7; w <= 8; ++w) {
            image.setPixel(w, i, IconInk);
            image.setPixel(i, w, IconInk);
        }
    }
    return image;
}

// A top corner of a rounded tab: a quarter circle of radius TabCorner whose outermost pixel ring
// is the border. Each pixel is sampled 16 × 16 times; partly covered pixels get a grey mask level
// and the border and fill mixed by the share of each, so the arc is smooth at any scale the
// pattern is drawn. `right` mirrors it into the top-right corner.
void TabCornerPiece(QRgb fill, bool right, QImage* piece, QImage* mask) {
    constexpr int sub = 16;
    constexpr int unit = 2 * sub;  // sample positions are odd multiples of 1/(2 sub)
    constexpr int centre = TabCorner * unit;
    constexpr int outer = TabCorner * unit;
    constexpr int inner = (TabCorner - 1) * unit;
    *piece = FilledPiece(TabCorner, TabCorner, TabOutside);
    *mask = FilledMask(TabCorner, TabCorner, 255);
    for (int y = 0; y < TabCorner; ++y) {
        for (int x = 0; x < TabCorner; ++x) {
            int inOuter = 0;
            int inInner = 0;
            for (int sy = 0; sy < sub; ++sy) {
                for (int sx = 0; sx < sub; ++sx) {
                    const int dx = x * unit + 2 * sx + 1 - centre;
                    const int dy = y * unit + 2 * sy + 1 - centre;
                    const int d2 = dx * dx + dy * dy;
                    if (d2 <= outer * outer) ++inOuter;
                    if (d2 <= inner * inner) ++inInner;
                }
            }
            const int px = right ? TabCorner - 1 - x : x;
            if (inOuter > 0) piece->setPixel(px, y, Mix(TabBorder, fill, inInner, inOuter));
            const int level = 255 - (255 * inOuter * 2 + sub * sub) / (2 * sub * sub);
            mask->scanLine(y)[px] = uchar(level);
        }
    }
}

void AddTabPattern(std::vector<ThemePicture>& out, const QString& folder, QRgb fill) {
    const auto add = [&](const QString& name, const QImage& image) {
        out.push_back({folder + QLatin1Char('/') + name, image});
    };
    QImage corner;
    QImage cornerMask;
    TabCornerPiece(fill, false, &corner, &cornerMask);
    add(QStringLiteral("1.png"), corner);
    add(QStringLiteral("1Mask.png"), cornerMask);

    QImage top = FilledPiece(1, TabCorner, fill);
    top.setPixel(0, 0, TabBorder);
    add(QStringLiteral("2.png"), top);

    TabCornerPiece(fill, true, &corner, &cornerMask);
    add(QStringLiteral("3.png"), corner);
    add(QStringLiteral("3Mask.png"), cornerMask);

    // The side pieces are as wide as the corners, so the bar colour never shows beside the fill.
    QImage left = FilledPiece(TabCorner, 1, fill);
    left.setPixel(0, 0, TabBorder);
    add(QStringLiteral("4.png"), left);
    add(QStringLiteral("5.png"), FilledPiece(1, 1, fill));
    QImage rightSide = FilledPiece(TabCorner, 1, fill);
    rightSide.setPixel(TabCorner - 1, 0, TabBorder);
    add(QStringLiteral("6.png"), rightSide);
}

// A bar: a highlight line on top, a vertical gradient, a darker line at the bottom.
void AddBarPattern(std::vector<ThemePicture>& out, const QString& folder, int height, QRgb top, QRgb bottom) {
    out.push_back({folder + QStringLiteral("/2.png"), FilledPiece(1, 1, qRgb(0xFA, 0xFA, 0xFA))});
    out.push_back({folder + QStringLiteral("/5.png"), VerticalGradient(1, height, top, bottom)});
    out.push_back({folder + QStringLiteral("/8.png"), FilledPiece(1, 1, qRgb(0xA8, 0xA8, 0xA8))});
}

}  // namespace

std::vector<ThemePicture> DefaultThemePictures() {
    std::vector<ThemePicture> pictures;
    pictures.push_back({QStringLiteral("closebox.png"), CloseBox()});
    pictures.push_back({QStringLiteral("addtab.png"), AddTab()});
    AddBarPattern(pictures, QStringLiteral("toolBG"), 58, qRgb(0xF2, 0xF2, 0xF2), qRgb(0xDC, 0xDC, 0xDC));
    AddBarPattern(pictures, QStringLiteral("tabBarBG"), 24, qRgb(0xDC, 0xDC, 0xDC), qRgb(0xCC, 0xCC, 0xCC));
    AddTabPattern(pictures, QStringLiteral("tabActive"), TabActiveFill);
    AddTabPattern(pictures, QStringLiteral("tabInactive"), TabInactiveFill);
    pictures.push_back({QStringLiteral("printFrame/frame.png"), PrintFrameRGB()});
    pictures.push_back({QStringLiteral("printFrame/frameMask.png"), PrintFrameMask()});
    pictures.push_back({QStringLiteral("printFrame/pictureMask.png"), PrintPictureMask()});
    return pictures;
}

bool DrawDefaultThemeArt(const QString& themeFolder, QString* error) {
    const QDir theme(themeFolder);
    for (const ThemePicture& picture : DefaultThemePictures()) {
        const QString path = theme.filePath(picture.relativePath);
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder)) {
            if (error) *error = folder + QStringLiteral(": フォルダを作成できません");
            return false;
        }
        if (!SavePng(picture.image, path, error)) return false;
    }
    return true;
}

}  // namespace ThemeArt
