/*
 * Paints pictures one after another into the cells of a page grid. DrawPicture opens the painter
 * on the first picture, takes the next cell from cellAt and lets Place compute the target
 * rectangle. Print, which the destructor also runs, forgets the device, so a later DrawPicture
 * does nothing.
 */
#include "picturewindow/PicturePagePrinter.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTransform>

#include <algorithm>

PicturePagePrinter::PicturePagePrinter(QPagedPaintDevice* device, int32_t columns, int32_t rows)
    : m_device(device), m_columns(std::max<int32_t>(1, columns)), m_rows(std::max<int32_t>(1, rows)) {}

PicturePagePrinter::~PicturePagePrinter() { Print(); }

PicturePagePrinter::Placement PicturePagePrinter::Place(int32_t pictureWidth, int32_t pictureHeight,
                                                         const QRect& cell, bool shouldTurn, double maxScale) {
    Placement placement;
    if (pictureWidth < 1 || pictureHeight < 1 || cell.width() < 1 || cell.height() < 1) return placement;
    const bool pictureWide = pictureWidth > pictureHeight;
    const bool cellWide = cell.width() > cell.height();
    placement.turned = shouldTurn && pictureWide != cellWide;
    const double w = placement.turned ? pictureHeight : pictureWidth;
    const double h = placement.turned ? pictureWidth : pictureHeight;
    // The tighter side decides: a 200 x 400 picture turned for a 600 x 400 cell counts as 400 x
    // 200, scale min(1.5, 2) = 1.5, giving 600 x 300 placed 50 below the cell's top.
    double scale = std::min(cell.width() / w, cell.height() / h);
    if (maxScale > 0) scale = std::min(scale, maxScale);
    const int tw = std::max(1, int(w * scale));
    const int th = std::max(1, int(h * scale));
    placement.target = QRect(cell.left() + (cell.width() - tw) / 2, cell.top() + (cell.height() - th) / 2, tw, th);
    return placement;
}

// Cells fill row by row; the integer division leaves any remainder unused at the right and bottom
// edges.
QRect PicturePagePrinter::cellAt(int32_t index) const {
    const int width = m_device->width() / m_columns;
    const int height = m_device->height() / m_rows;
    return QRect((index % m_columns) * width, (index / m_columns) * height, width, height);
}

void PicturePagePrinter::DrawPicture(const PicturePtr& picture) {
    if (!picture || picture->IsNull() || !m_device) return;
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_device)) {
            m_painter.reset();
            m_device = nullptr;  // the job could not start: nothing more to print
            return;
        }
        m_pages = 1;
    } else if (m_nextCell >= m_columns * m_rows) {
        // The page is turned only when another picture arrives, so a full last page leaves no
        // blank one behind it.
        m_device->newPage();
        ++m_pages;
        m_nextCell = 0;
    }
    const QRect cell = cellAt(m_nextCell++);
    // Device pixels per picture pixel: 300 dpi at 72 allows about 4.17; 0 means no limit.
    const double maxScale = MinResolution > 0 ? double(m_device->logicalDpiX()) / MinResolution : 0.0;
    const QImage image = picture->ToQImageWithAlpha();
    const Placement placement = Place(image.width(), image.height(), cell, ShouldTurnImg, maxScale);
    if (placement.target.isEmpty()) return;
    const QImage drawn = placement.turned ? image.transformed(QTransform().rotate(90)) : image;
    m_painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_painter->drawImage(placement.target, drawn);
}

void PicturePagePrinter::Print() {
    if (m_painter) m_painter->end();
    m_painter.reset();
    m_device = nullptr;
}
