#include "framework/Graphics.h"

#include "framework/Fonts.h"
#include "framework/Picture.h"

#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
constexpr int kDefaultTextSize = 12;

// The rectangle x, y, w, h from 64-bit sums, its corners kept within 2^30 of the origin so that no
// int of it overflows (what is cut lies far outside any drawable area).
QRect safeRect(int64_t x, int64_t y, int64_t w, int64_t h) {
    constexpr int64_t kFar = int64_t(1) << 30;
    const int64_t x0 = std::clamp(x, -kFar, kFar), y0 = std::clamp(y, -kFar, kFar);
    const int64_t x1 = std::clamp(x + w, -kFar, kFar), y1 = std::clamp(y + h, -kFar, kFar);
    return QRect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

// floor(n / d) for d > 0.
__int128 floorDiv(__int128 n, __int128 d) {
    __int128 q = n / d;
    if ((n % d != 0) && (n < 0)) --q;
    return q;
}

// The pixels a w x h pen covers when it is dragged from (x1, y1) to (x2, y2), as rectangles that
// do not overlap, one run per row (merged over rows with equal runs). The line's points follow
// the major axis; the minor coordinate is the exact one rounded half up, so both end points
// are on the line. Only what can reach the area 0..areaW-1 x 0..areaH-1 is computed.
std::vector<QRect> penLineRects(int x1, int y1, int x2, int y2, int pw, int ph, int areaW, int areaH) {
    std::vector<QRect> out;
    if (pw <= 0 || ph <= 0 || areaW <= 0 || areaH <= 0) return out;
    const int64_t dx = int64_t(x2) - x1;
    const int64_t dy = int64_t(y2) - y1;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    int64_t a1 = xMajor ? x1 : y1, a2 = xMajor ? x2 : y2;
    int64_t b1 = xMajor ? y1 : x1, b2 = xMajor ? y2 : x2;
    if (a1 > a2) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    const int64_t da = a2 - a1;
    const int64_t db = b2 - b1;
    auto minorAt = [&](int64_t a) -> int64_t {
        if (da == 0) return b1;
        return b1 + int64_t(floorDiv(__int128(2) * (a - a1) * db + da, __int128(2) * da));
    };
    // A point at c covers c .. c + pen - 1 on each axis.
    const int64_t penA = xMajor ? pw : ph;
    const int64_t areaA = xMajor ? areaW : areaH;
    const int64_t from = std::max<int64_t>(a1, 1 - penA);
    const int64_t to = std::min<int64_t>(a2, areaA - 1);
    if (from > to) return out;

    const int64_t yFirst = xMajor ? minorAt(from) : from;
    const int64_t yLast = xMajor ? minorAt(to) : to;
    const int64_t rowLo = std::max<int64_t>(0, std::min(yFirst, yLast));
    const int64_t rowHi = std::min<int64_t>(areaH - 1, std::max(yFirst, yLast) + ph - 1);
    if (rowLo > rowHi) return out;
    struct Run {
        int64_t lo = INT64_MAX;
        int64_t hi = INT64_MIN;
    };
    std::vector<Run> runs(size_t(rowHi - rowLo + 1));
    for (int64_t a = from; a <= to; ++a) {
        const int64_t b = minorAt(a);
        const int64_t px = xMajor ? a : b;
        const int64_t py = xMajor ? b : a;
        const int64_t r0 = std::max(py, rowLo);
        const int64_t r1 = std::min(py + ph - 1, rowHi);
        for (int64_t r = r0; r <= r1; ++r) {
            Run& run = runs[size_t(r - rowLo)];
            run.lo = std::min(run.lo, px);
            run.hi = std::max(run.hi, px + pw - 1);
        }
    }
    // Keep the runs inside the area, then merge rows with the same run.
    for (size_t i = 0; i < runs.size(); ++i) {
        Run run = runs[i];
        run.lo = std::max<int64_t>(run.lo, 0);
        run.hi = std::min<int64_t>(run.hi, areaW - 1);
        const int row = int(rowLo + int64_t(i));
        if (run.lo > run.hi) continue;
        const QRect rect(int(run.lo), row, int(run.hi - run.lo + 1), 1);
        if (!out.empty() && out.back().left() == rect.left() && out.back().width() == rect.width() &&
            out.back().bottom() + 1 == row)
            out.back().setHeight(out.back().height() + 1);
        else
            out.push_back(rect);
    }
    return out;
}

// Rectangles of a polygon's outline drawn segment by segment with the pen, without overlaps.
std::vector<QRect> penPolygonRects(const std::vector<int>& points, int pw, int ph, int areaW, int areaH) {
    const size_t n = points.size() / 2;
    if (n == 0) return {};
    QRegion region;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        const auto rects = penLineRects(points[2 * i], points[2 * i + 1], points[2 * j], points[2 * j + 1], pw, ph,
                                        areaW, areaH);
        if (rects.empty()) continue;
        QRegion segment;
        segment.setRects(rects.data(), int(rects.size()));
        region |= segment;
    }
    return std::vector<QRect>(region.begin(), region.end());
}

QPolygon toPolygon(const std::vector<int>& points) {
    QPolygon poly;
    for (size_t i = 0; i + 1 < points.size(); i += 2) poly << QPoint(points[i], points[i + 1]);
    return poly;
}

// Lines of a text: split at CR, LF and CRLF, each wrapped at the width when it is above 0.
QStringList layoutLines(const QString& text, const QFont& font, int wrapWidth) {
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = t.split(QLatin1Char('\n'));
    if (wrapWidth <= 0) return paragraphs;
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& para : paragraphs) {
        if (para.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(para, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(wrapWidth);
            lines << para.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
    }
    return lines;
}

QPainterPath ovalRing(int x, int y, int w, int h, int pw, int ph) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addEllipse(QRectF(x, y, w, h));
    if (int64_t(w) > 2 * int64_t(pw) && int64_t(h) > 2 * int64_t(ph))
        path.addEllipse(QRectF(double(x) + pw, double(y) + ph, double(w) - 2.0 * pw, double(h) - 2.0 * ph));
    return path;
}


// A printer's PDF engine scans every ARGB32 picture for alpha into a soft mask of its own, one
// fresh buffer per picture: an opaque one is handed as RGB32 (the same bytes, not copied), which
// it writes as it stands. `opaque`: the pixels drawn are ARGB32, all opaque, without a silhouette.
bool printsOpaque(const QPainter& p, bool opaque) {
    const QPaintEngine* engine = p.paintEngine();
    return opaque && engine && engine->type() == QPaintEngine::Pdf;
}

// The image's pixels read as RGB32; valid while the image lives.
QImage opaqueView(const QImage& image) {
    return QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(), QImage::Format_RGB32);
}

// Qt's raster engine hands every drawing of 96 rows or more to its thread pool in parts and waits
// for them; for a small picture (a cell's, a window's strip) that hand-over, waking the pool's
// threads, takes longer than the drawing. Such a picture drawn unscaled at a whole pixel goes in
// bands of fewer rows, which Qt draws on the calling thread: the same pixels. Larger pictures keep
// Qt's parts. False where it did not draw.
constexpr int kQtPoolRows = 96;  // the drawings Qt hands to its pool
constexpr int kBandRows = 64;
constexpr qint64 kBandedPixels = qint64(1) << 17;

bool drawInBands(QPainter& p, const QPointF& at, const QImage& image) {
    if (image.height() < kQtPoolRows || qint64(image.width()) * image.height() >= kBandedPixels) return false;
    if (at != QPointF(at.toPoint())) return false;
    const QTransform& t = p.worldTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy())) return false;
    const QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster) return false;
    const QPoint origin = at.toPoint();
    for (int row = 0; row < image.height(); row += kBandRows) {
        const int rows = std::min(kBandRows, image.height() - row);
        p.drawImage(origin + QPoint(0, row), image, QRect(0, row, image.width(), rows));
    }
    return true;
}

QPainterPath roundRectPath(double x, double y, double w, double h, double arcW, double arcH) {
    QPainterPath path;
    arcW = std::clamp(arcW, 0.0, w);
    arcH = std::clamp(arcH, 0.0, h);
    path.addRoundedRect(QRectF(x, y, w, h), arcW / 2.0, arcH / 2.0);
    return path;
}
}  // namespace

Graphics::Graphics(Picture& picture) : m_picture(&picture) {}

Graphics::Graphics(QPainter& painter, int width, int height) : m_painter(&painter), m_width(width), m_height(height) {}

Graphics::~Graphics() = default;

QFont Graphics::Font() const {
    QFont font = FrameworkFont(m_textFont, m_textSize > 0 ? m_textSize : kDefaultTextSize, m_bold);
    font.setItalic(m_italic);
    font.setUnderline(m_underline);
    return font;
}

int Graphics::Width() const { return m_picture ? m_picture->Width() : m_width; }
int Graphics::Height() const { return m_picture ? m_picture->Height() : m_height; }

double Graphics::PrintScale() const {
    if (!m_painter || !m_painter->isActive()) return 1.0;
    const QPaintDevice* device = m_painter->device();
    const QPaintEngine* engine = m_painter->paintEngine();
    const bool paged = (device && device->devType() == QInternal::Printer) ||
                       (engine && engine->type() == QPaintEngine::Pdf);
    if (!paged) return 1.0;
    const QTransform t = m_painter->deviceTransform();
    const double scale = std::min(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    return scale > 0 ? scale : 1.0;
}

void Graphics::paint(const PaintOp& op, bool antialias) {
    const QColor ink = m_foreColor.ToQColor();
    auto setup = [antialias](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, antialias);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    };
    if (m_painter) {
        m_painter->save();
        setup(*m_painter);
        op(*m_painter, ink, false);
        m_painter->restore();
        return;
    }
    if (!m_picture || m_picture->IsNull()) return;
    {
        QPainter p(&m_picture->m_image);
        setup(p);
        op(p, ink, false);
    }
    if (m_picture->m_mask && !m_picture->m_mask->IsNull()) {
        QPainter p(&m_picture->m_mask->m_image);
        setup(p);
        op(p, QColor(0, 0, 0, ink.alpha()), true);
    }
}

void Graphics::fillRects(const std::vector<QRect>& rects) {
    if (rects.empty()) return;
    paint(
        [&rects](QPainter& p, const QColor& ink, bool) {
            for (const QRect& r : rects) p.fillRect(r, ink);
        },
        false);
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    fillRects(penLineRects(x1, y1, x2, y2, m_penWidth, m_penHeight, Width(), Height()));
}

void Graphics::FillRect(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    fillRects({safeRect(x, y, w, h)});
}

void Graphics::DrawRect(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0 || !outlineVisible()) return;
    const int64_t pw = std::min(m_penWidth, w);
    const int64_t ph = std::min(m_penHeight, h);
    if (2 * pw >= w || 2 * ph >= h) {
        fillRects({safeRect(x, y, w, h)});
        return;
    }
    fillRects({safeRect(x, y, w, ph), safeRect(x, int64_t(y) + h - ph, w, ph), safeRect(x, int64_t(y) + ph, pw, h - 2 * ph),
               safeRect(int64_t(x) + w - pw, int64_t(y) + ph, pw, h - 2 * ph)});
}

void Graphics::DrawOval(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0 || !outlineVisible()) return;
    const QPainterPath path = ovalRing(x, y, w, h, m_penWidth, m_penHeight);
    paint([&path](QPainter& p, const QColor& ink, bool) { p.fillPath(path, ink); }, true);
}

void Graphics::FillOval(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    QPainterPath path;
    path.addEllipse(QRectF(x, y, w, h));
    paint([&path](QPainter& p, const QColor& ink, bool) { p.fillPath(path, ink); }, true);
}

void Graphics::DrawRoundRect(int x, int y, int w, int h, int arcWidth, int arcHeight) {
    if (w <= 0 || h <= 0 || !outlineVisible()) return;
    QPainterPath path = roundRectPath(x, y, w, h, arcWidth, arcHeight);
    if (int64_t(w) > 2 * int64_t(m_penWidth) && int64_t(h) > 2 * int64_t(m_penHeight))
        path.addPath(roundRectPath(double(x) + m_penWidth, double(y) + m_penHeight, double(w) - 2.0 * m_penWidth,
                                   double(h) - 2.0 * m_penHeight, std::max(0.0, double(arcWidth) - 2.0 * m_penWidth),
                                   std::max(0.0, double(arcHeight) - 2.0 * m_penHeight)));
    path.setFillRule(Qt::OddEvenFill);
    paint([&path](QPainter& p, const QColor& ink, bool) { p.fillPath(path, ink); }, true);
}

void Graphics::FillRoundRect(int x, int y, int w, int h, int arcWidth, int arcHeight) {
    if (w <= 0 || h <= 0) return;
    const QPainterPath path = roundRectPath(x, y, w, h, arcWidth, arcHeight);
    paint([&path](QPainter& p, const QColor& ink, bool) { p.fillPath(path, ink); }, true);
}

void Graphics::DrawPolygon(const std::vector<int>& points) {
    if (!outlineVisible()) return;
    fillRects(penPolygonRects(points, m_penWidth, m_penHeight, Width(), Height()));
}

void Graphics::FillPolygon(const std::vector<int>& points) {
    const QPolygon poly = toPolygon(points);
    if (poly.size() < 3) return;
    paint(
        [&poly](QPainter& p, const QColor& ink, bool) {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawPolygon(poly, Qt::OddEvenFill);
        },
        false);
}

void Graphics::DrawString(const QString& text, int x, int baselineY, int wrapWidth, bool condense) {
    if (text.isEmpty()) return;
    const QFont font = Font();
    QStringList lines;
    if (wrapWidth > 0 && condense) {
        QString one = text;
        one.replace(QLatin1String("\r\n"), QLatin1String(" "));
        one.replace(QLatin1Char('\r'), QLatin1Char(' '));
        one.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << QFontMetricsF(font).elidedText(one, Qt::ElideRight, wrapWidth);
    } else {
        lines = layoutLines(text, font, wrapWidth);
    }
    const int lineHeight = TextHeight();
    paint(
        [&](QPainter& p, const QColor& ink, bool) {
            p.setFont(font);
            p.setPen(ink);
            for (int i = 0; i < lines.size(); ++i)
                if (!lines[i].isEmpty()) p.drawText(QPointF(x, double(baselineY) + double(i) * lineHeight), lines[i]);
        },
        true);
}

int Graphics::StringWidth(const QString& text) const {
    const QFont font = Font();
    const QFontMetricsF fm(font);
    double widest = 0;
    for (const QString& line : layoutLines(text, font, 0)) widest = std::max(widest, fm.horizontalAdvance(line));
    return int(std::ceil(widest));
}

int Graphics::StringHeight(const QString& text, int wrapWidth) const {
    return int(layoutLines(text, Font(), wrapWidth).size()) * TextHeight();
}

int Graphics::TextAscent() const { return int(std::ceil(QFontMetricsF(Font()).ascent())); }

int Graphics::TextDescent() const { return int(std::ceil(QFontMetricsF(Font()).descent())); }

int Graphics::TextHeight() const { return int(std::ceil(QFontMetricsF(Font()).height())); }

int Graphics::CentredBaseline(int top, int height) const {
    const QFontMetricsF metrics(Font());
    return top + int(std::lround((height + metrics.ascent() - metrics.descent()) / 2.0));
}

void Graphics::DrawPicture(const Picture& picture, int x, int y) {
    DrawPicture(picture, x, y, picture.Width(), picture.Height(), 0, 0, picture.Width(), picture.Height());
}

void Graphics::DrawPicture(const Picture& picture, int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
    if (picture.IsNull() || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    const QRect part = safeRect(sx, sy, sw, sh).intersected(picture.m_image.rect());
    if (part.isEmpty()) return;
    const double scaleX = double(w) / sw;
    const double scaleY = double(h) / sh;
    const QRectF target(x + (double(part.x()) - sx) * scaleX, y + (double(part.y()) - sy) * scaleY, part.width() * scaleX,
                        part.height() * scaleY);
    // Parts are copied first, so drawing a picture into itself reads the old pixels.
    QImage colour = picture.partWithAlpha(part);
    QImage silhouette = picture.partSilhouette(part);
    const bool scaled = part.width() != qRound(target.width()) || part.height() != qRound(target.height());
    QPointF at = target.topLeft();
    if (m_picture && scaled) {
        // Pictures have no transform: scale once here, which averages when shrinking.
        const QSize size(std::max(1, qRound(target.width())), std::max(1, qRound(target.height())));
        colour = colour.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!silhouette.isNull()) silhouette = silhouette.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        at = QPointF(qRound(target.x()), qRound(target.y()));
    }
    const bool drawScaled = !m_picture && scaled;
    // Whether the pixels drawn are opaque, for a picture and a PDF engine (below): the whole
    // picture unchanged shares its pixels and takes the picture's own answer (kept from an
    // earlier check); anything else is scanned.
    const QPaintEngine* engine = m_painter ? m_painter->paintEngine() : nullptr;
    const bool asked = m_picture || (engine && engine->type() == QPaintEngine::Pdf);
    const bool opaque = asked && colour.format() == QImage::Format_ARGB32 && silhouette.isNull() &&
                        (colour.cacheKey() == picture.m_image.cacheKey() ? picture.PixelsOpaque()
                                                                         : ImageIsOpaque(colour));
    // Opaque pixels drawn over a picture replace what was there: copied as they are, they take
    // Qt's plain copy instead of its per-pixel blending (which it splits over its thread pool).
    const bool copyOpaque = m_picture && opaque;
    paint(
        [&](QPainter& p, const QColor&, bool forMask) {
            const QImage& image = forMask ? silhouette : colour;
            if (!forMask && copyOpaque) {
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.setRenderHint(QPainter::SmoothPixmapTransform, false);
                p.drawImage(at.toPoint(), image);
                return;
            }
            if (forMask && image.isNull()) {
                // An unmasked source is opaque over its whole area (only pictures reach here).
                p.fillRect(QRect(at.toPoint(), colour.size()), Qt::black);
                return;
            }
            const QImage& drawn = !forMask && printsOpaque(p, opaque) ? opaqueView(colour) : image;
            if (drawScaled)
                p.drawImage(target, drawn);
            else
                DrawImage(p, at, drawn);
        },
        false);
}

void Graphics::DrawImage(QPainter& painter, const QPointF& at, const QImage& image) {
    if (!drawInBands(painter, at, image)) painter.drawImage(at, image);
}

void Graphics::ClearRect(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    const QRect rect = safeRect(x, y, w, h);
    if (m_painter) {
        m_painter->fillRect(rect, m_painter->background());
        return;
    }
    if (!m_picture || m_picture->IsNull()) return;
    QPainter p(&m_picture->m_image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect, Qt::white);
}

Color Graphics::Pixel(int x, int y) const {
    const QImage* image = nullptr;
    if (m_picture)
        image = &m_picture->m_image;
    else if (m_painter && m_painter->device() && m_painter->device()->devType() == QInternal::Image)
        image = static_cast<const QImage*>(m_painter->device());
    if (!image || !image->rect().contains(x, y)) return Color();
    if (image->format() == QImage::Format_Grayscale8) {
        const uchar v = image->constScanLine(y)[x];
        return Color(v, v, v);
    }
    const QRgb c = image->pixel(x, y);
    return Color(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
}

void Graphics::SetPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return;
    if (m_painter) {
        m_painter->fillRect(QRect(x, y, 1, 1), color.ToQColor());
        return;
    }
    if (!m_picture || m_picture->IsNull()) return;
    QImage& image = m_picture->m_image;
    if (m_picture->m_isMask) {
        image.scanLine(y)[x] = uchar(qGray(color.Red, color.Green, color.Blue));
        return;
    }
    reinterpret_cast<QRgb*>(image.scanLine(y))[x] = qRgb(color.Red, color.Green, color.Blue);
    if (m_picture->m_mask && !m_picture->m_mask->IsNull()) m_picture->m_mask->m_image.scanLine(y)[x] = color.Alpha;
}

bool ImageIsOpaque(const QImage& image) {
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied) return false;
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb all = 0xFF000000u;
        for (int x = 0; x < width; ++x) all &= row[x];
        if ((all & 0xFF000000u) != 0xFF000000u) return false;
    }
    return true;
}
