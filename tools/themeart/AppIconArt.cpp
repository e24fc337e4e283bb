/*
 * Builds the program icon from one set of shape constants and writes it out as PNGs and as an SVG.
 * DrawAppIcon paints the shapes with QPainter, while AppIconSvg prints the same numbers as markup,
 * both from back to front, so a change to a constant reaches both. DrawAppIcons ties them
 * together: it walks the list from AppIconFiles, picks the painter or the SVG text by position,
 * and saves each result. That pairing relies on the PNG names coming first, in the order of
 * AppIconSizes.
 */
#include "themeart/AppIconArt.h"

#include <QColor>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSaveFile>

#include "themeart/ArtPixels.h"

namespace ThemeArt {

namespace {

// The mark in 256 x 256 units; the SVG and the painted sizes read the same numbers.
constexpr int kIconUnits = 256;

// Position, size and corner radius in icon units; a radius of 0 means square corners.
struct IconBox {
    int x, y, w, h, r;
};

// The rounded square, its gradient running from top to bottom.
constexpr IconBox kIconBack{16, 16, 224, 224, 48};
constexpr QRgb kIconBackTop = 0xFF4A86D8;
constexpr QRgb kIconBackBottom = 0xFF1E4A8C;
// The photograph: a white frame with a wider bottom edge, and the picture inside it.
constexpr IconBox kIconFrame{48, 60, 160, 136, 8};
constexpr QRgb kIconFrameColour = 0xFFFFFFFF;
// Inset in the frame by 12 units left, top and right, and by 28 at the bottom: 60 + 136 - (72 +
// 96) = 28.
constexpr IconBox kIconPhoto{60, 72, 136, 96, 0};
constexpr QRgb kIconSky = 0xFFA8D8F8;
constexpr int kIconSunX = 164, kIconSunY = 100, kIconSunR = 14;
constexpr QRgb kIconSun = 0xFFFFD23F;
// The outline starts and ends on the photograph's bottom edge, y = 72 + 96 = 168, and spans its
// full width, x = 60 to 196. Moving kIconPhoto means moving these points too, as nothing clips the
// hills to it.
constexpr int kIconHills[][2] = {{60, 168}, {60, 146}, {98, 112}, {128, 140}, {148, 124}, {196, 162}, {196, 168}};
constexpr QRgb kIconHillColour = 0xFF3C9A5F;

const char* const kIconName = "tavra";

// Drops the alpha byte: 0xFF4A86D8 becomes "#4a86d8".
QString HexOf(QRgb colour) { return QColor(colour).name(QColor::HexRgb); }

QString SvgBox(const IconBox& b, const QString& fill) {
    QString rect = QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\"").arg(b.x).arg(b.y).arg(b.w).arg(b.h);
    if (b.r > 0) rect += QStringLiteral(" rx=\"%1\" ry=\"%1\"").arg(b.r);
    return rect + QStringLiteral(" fill=\"%1\"/>\n").arg(fill);
}

QPainterPath PathOf(const IconBox& b) {
    QPainterPath path;
    if (b.r > 0)
        path.addRoundedRect(QRectF(b.x, b.y, b.w, b.h), b.r, b.r);
    else
        path.addRect(QRectF(b.x, b.y, b.w, b.h));
    return path;
}

QPolygonF HillPolygon() {
    QPolygonF hills;
    for (const auto& point : kIconHills) hills << QPointF(point[0], point[1]);
    return hills;
}

bool SaveBytes(const QByteArray& bytes, const QString& path, QString* error) {
    QSaveFile file(path);
    // The flush forces buffered bytes out so that a write error shows before the commit. On any
    // failure the file is never committed, and QSaveFile leaves an existing target as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() ||
        file.error() != QFileDevice::NoError || !file.commit()) {
        if (error) *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

}  // namespace

QList<int> AppIconSizes() { return {16, 32, 48, 64, 128, 256}; }

QImage DrawAppIcon(int size) {
    QImage icon(size, size, QImage::Format_ARGB32);
    // A size of 0 or less gives a null image, which is handed back unpainted.
    if (icon.isNull()) return icon;
    // A new QImage holds uninitialised pixels; clearing them is what makes the corners
    // transparent.
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on all coordinates are icon units: at size 16 the factor is 0.0625, so the frame's
    // left edge at 48 lands on pixel 3.
    p.scale(qreal(size) / kIconUnits, qreal(size) / kIconUnits);
    p.setPen(Qt::NoPen);
    QLinearGradient back(0, kIconBack.y, 0, kIconBack.y + kIconBack.h);
    back.setColorAt(0, QColor(kIconBackTop));
    back.setColorAt(1, QColor(kIconBackBottom));
    p.fillPath(PathOf(kIconBack), back);
    p.fillPath(PathOf(kIconFrame), QColor(kIconFrameColour));
    p.fillPath(PathOf(kIconPhoto), QColor(kIconSky));
    p.setBrush(QColor(kIconSun));
    p.drawEllipse(QPointF(kIconSunX, kIconSunY), kIconSunR, kIconSunR);
    p.setBrush(QColor(kIconHillColour));
    p.drawPolygon(HillPolygon());
    // The painter must let go of the image before it is returned.
    p.end();
    return icon;
}

QByteArray AppIconSvg() {
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n")
                      .arg(kIconUnits);
    // userSpaceOnUse makes y1 and y2 icon units, 16 to 240, the same span as the painter's
    // gradient. The id is what the url(#back) fill below refers to.
    svg += QStringLiteral("<defs>\n<linearGradient id=\"back\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"%1\" x2=\"0\" y2=\"%2\">\n"
                          "<stop offset=\"0\" stop-color=\"%3\"/>\n<stop offset=\"1\" stop-color=\"%4\"/>\n"
                          "</linearGradient>\n</defs>\n")
               .arg(kIconBack.y)
               .arg(kIconBack.y + kIconBack.h)
               .arg(HexOf(kIconBackTop), HexOf(kIconBackBottom));
    svg += SvgBox(kIconBack, QStringLiteral("url(#back)"));
    svg += SvgBox(kIconFrame, HexOf(kIconFrameColour));
    svg += SvgBox(kIconPhoto, HexOf(kIconSky));
    svg += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"/>\n").arg(kIconSunX).arg(kIconSunY).arg(kIconSunR).arg(HexOf(kIconSun));
    QStringList points;
    for (const auto& point : kIconHills) points << QStringLiteral("%1,%2").arg(point[0]).arg(point[1]);
    svg += QStringLiteral("<polygon points=\"%1\" fill=\"%2\"/>\n").arg(points.join(QLatin1Char(' ')), HexOf(kIconHillColour));
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
}

QStringList AppIconFiles() {
    QStringList files;
    for (int size : AppIconSizes())
        files << QStringLiteral("hicolor/%1x%1/apps/%2.png").arg(size).arg(QLatin1String(kIconName));
    // Must stay last: DrawAppIcons takes the entry after the sizes to be the SVG.
    files << QStringLiteral("hicolor/scalable/apps/%1.svg").arg(QLatin1String(kIconName));
    return files;
}

bool DrawAppIcons(const QString& iconsFolder, QString* error) {
    if (!QDir::isAbsolutePath(iconsFolder) || !QDir(iconsFolder).exists()) {
        if (error) *error = iconsFolder + QStringLiteral(": not an existing absolute folder");
        return false;
    }
    const QDir root(iconsFolder);
    const QStringList files = AppIconFiles();
    const QList<int> sizes = AppIconSizes();
    for (int i = 0; i < files.size(); ++i) {
        const QString path = root.filePath(files[i]);
        if (!QDir().mkpath(QFileInfo(path).path())) {
            if (error) *error = QFileInfo(path).path() + QStringLiteral(": cannot make the folder");
            return false;
        }
        // Indices 0 to 5 are the PNGs, each with its size, and index 6 is the SVG. Both savers
        // fill in the error themselves, and files written before a failure stay in place.
        const bool ok = i < sizes.size() ? SavePng(DrawAppIcon(sizes[i]), path, error) : SaveBytes(AppIconSvg(), path, error);
        if (!ok) return false;
    }
    return true;
}

}  // namespace ThemeArt
