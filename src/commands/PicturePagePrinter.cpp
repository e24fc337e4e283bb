#include "commands/PicturePagePrinter.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "commands/PrinterGraphics.h"
#include "foundation/LogMng.h"

namespace {

// The finest a printer is handed: pixels per inch of the printed size.
constexpr double kMaxPrintDpi = 600.0;

int32_t IntPart(double value) {
    if (!std::isfinite(value)) return 0;
    return int32_t(std::clamp(value, -2147483648.0, 2147483647.0));
}

double ImageDpi(int dotsPerMeter) { return dotsPerMeter * 0.0254; }

}  // namespace

PicturePagePrinter::PicturePagePrinter(PrinterGraphics* g, int32_t xCount, int32_t yCount)
    : G(g), m_imgXCount(std::max<int32_t>(1, xCount)), m_imgYCount(std::max<int32_t>(1, yCount)) {
    m_imgPerPage = m_imgXCount * m_imgYCount;
}

PicturePagePrinter::~PicturePagePrinter() { LogMng::AddToLog(QStringLiteral("PPP"), QStringLiteral("Cloed")); }

void PicturePagePrinter::Print() { G = nullptr; }

QRectF PicturePagePrinter::GetNextPrintRect() const {
    const int32_t k = m_printedImgCount % m_imgPerPage;
    const int32_t row = k / m_imgXCount;
    const int32_t column = m_printedImgCount % m_imgXCount;
    const double width = G ? G->Width() : 0;
    const double height = G ? G->Height() : 0;
    const int32_t cellWidth = IntPart(std::ceil(width / m_imgXCount));
    const int32_t cellHeight = IntPart(std::ceil(height / m_imgYCount));
    return QRectF(double(column) * cellWidth, double(row) * cellHeight, cellWidth, cellHeight);
}

PicturePagePrinter::Placement PicturePagePrinter::Place(int32_t pw, int32_t ph, const QRectF& r, bool shouldTurn,
                                                        bool removeMargin, int32_t minResolution,
                                                        double horizontalResolution, double verticalResolution) {
    Placement p;
    if (pw < 1 || ph < 1) return p;
    p.turned = shouldTurn && ((ph < pw) != (r.height() < r.width()));
    const double b = p.turned ? ph : pw;
    const double c = p.turned ? pw : ph;
    double s = removeMargin ? std::max(r.width() / b, r.height() / c) : std::min(r.width() / b, r.height() / c);
    int32_t f = 72;
    if (horizontalResolution > 1 && verticalResolution > 1)
        f = IntPart(std::min(horizontalResolution / s, verticalResolution / s));
    if (minResolution >= 1 && f < minResolution) s = s * f / minResolution;
    p.scale = s;
    // Into the cell: centred, clipped to it, the overflow's centre part taken.
    const int32_t w = IntPart(s * b);
    const int32_t h = IntPart(s * c);
    const int32_t x = IntPart(r.x() - (w - r.width()) / 2);
    const int32_t y = IntPart(r.y() - (h - r.height()) / 2);
    p.destination = QRect(IntPart(std::max<double>(x, r.x())), IntPart(std::max<double>(y, r.y())),
                          IntPart(std::min<double>(w, r.width())), IntPart(std::min<double>(h, r.height())));
    if (s <= 0) return p;
    const int32_t sw = IntPart(std::min(b, r.width() / s));
    const int32_t sh = IntPart(std::min(c, r.height() / s));
    p.source = QRect(IntPart(std::max(0.0, (b - sw) / 2)), IntPart(std::max(0.0, (c - sh) / 2)), sw, sh);
    return p;
}

void PicturePagePrinter::DrawPicture(const PicturePtr& pic) {
    if (!pic) return;
    const QImage& image = pic->Image();
    DrawPicture(pic, ImageDpi(image.dotsPerMeterX()), ImageDpi(image.dotsPerMeterY()));
}

void PicturePagePrinter::DrawPicture(const PicturePtr& pic, double horizontalResolution, double verticalResolution) {
    if (!pic || !G) return;
    if (m_printedImgCount != 0 && m_printedImgCount % m_imgPerPage == 0) G->NextPage();
    const QRectF r = GetNextPrintRect();
    const QImage& original = pic->Image();
    if (original.isNull() || original.width() < 1 || original.height() < 1) {
        ++m_printedImgCount;  // nothing to scale: the cell stays empty
        return;
    }
    const Placement p = Place(original.width(), original.height(), r, ShouldTurnImg, ShouldRemoveMargin,
                              MinResolution, horizontalResolution, verticalResolution);
    QImage turned;
    if (p.turned) {
        // The quarter turn is clockwise; the new picture is filled, so no stale memory shows.
        turned = QImage(original.height(), original.width(), QImage::Format_ARGB32);
        if (!turned.isNull()) {
            turned.fill(Qt::white);
            QPainter painter(&turned);
            painter.setTransform(QTransform(0, 1, -1, 0, original.height(), 0));
            painter.drawImage(0, 0, original);
        }
    }
    const QImage& image = p.turned ? turned : original;
    if (!image.isNull()) drawIn(image, p.destination, p.source);
    ++m_printedImgCount;
    if (!ShouldRepeat || image.isNull()) {
        while (ShouldRepeat && m_printedImgCount % m_imgPerPage != 0) ++m_printedImgCount;
        return;
    }
    // The repeated cells keep the first cell's turn and scale: only the position moves.
    while (m_printedImgCount % m_imgPerPage != 0) {
        const QRectF cell = GetNextPrintRect();
        drawIn(image, p.destination.translated((cell.topLeft() - r.topLeft()).toPoint()), p.source);
        ++m_printedImgCount;
    }
}

void PicturePagePrinter::drawIn(const QImage& image, const QRect& destination, const QRect& source) {
    if (!G || !G->IsActive() || destination.width() < 1 || destination.height() < 1 || source.width() < 1 ||
        source.height() < 1)
        return;
    // Never more pixels than the device can use: 600 per inch of the printed size on a printer,
    // the drawn size on a picture.
    const double pixelsPerUnit = G->IsPaged() ? kMaxPrintDpi / 72.0 : 1.0;
    const int maxWidth = std::max(1, int(std::ceil(destination.width() * pixelsPerUnit)));
    const int maxHeight = std::max(1, int(std::ceil(destination.height() * pixelsPerUnit)));
    QPainter& painter = G->Painter();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (source.width() > maxWidth || source.height() > maxHeight) {
        const QImage part = image.copy(source).scaled(std::min(source.width(), maxWidth),
                                                      std::min(source.height(), maxHeight), Qt::IgnoreAspectRatio,
                                                      Qt::SmoothTransformation);
        painter.drawImage(QRectF(destination), part);
        return;
    }
    painter.drawImage(QRectF(destination), image, QRectF(source));
}
