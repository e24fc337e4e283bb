/*
 * Opens a painter on a paged device or a picture and scales it so that callers draw in units, not
 * device pixels. Both constructors go through begin, which sets size, scale and page count only
 * once the painter has opened, so a failed target keeps its zeros and NextPage leaves it alone.
 */
#include "commands/PrinterGraphics.h"

#include <QPagedPaintDevice>
#include <QPainter>

#include "framework/Graphics.h"

PrinterGraphics::PrinterGraphics(QPagedPaintDevice* device) : m_paged(device) {
    if (!device) return;
    // At 600 dpi a point is 600 / 72 = 8.33 pixels; a device that reports no resolution counts as
    // 72 dpi, one pixel per point.
    const int dpi = device->logicalDpiX() > 0 ? device->logicalDpiX() : 72;
    begin(device, dpi / 72.0);
}

PrinterGraphics::PrinterGraphics(QImage* image) {
    if (image && !image->isNull()) begin(image, 1.0);
}

void PrinterGraphics::begin(QPaintDevice* device, double pixelsPerUnit) {
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(device)) return;
    m_pixelsPerUnit = pixelsPerUnit;
    m_width = device->width() / pixelsPerUnit;
    m_height = device->height() / pixelsPerUnit;
    if (pixelsPerUnit != 1.0) painter->scale(pixelsPerUnit, pixelsPerUnit);
    m_painter = std::move(painter);
    // Whole units only: a page 595.2 units wide gives 595 here, while Width() keeps the fraction.
    m_graphics = std::make_unique<::Graphics>(*m_painter, int(m_width), int(m_height));
    m_pages = 1;
}

PrinterGraphics::~PrinterGraphics() {
    // Made over the painter, so it goes before the painter ends.
    m_graphics.reset();
    if (m_painter && m_painter->isActive()) m_painter->end();
}

bool PrinterGraphics::IsActive() const { return m_painter && m_painter->isActive(); }

QPainter& PrinterGraphics::Painter() {
    if (!m_painter) m_painter = std::make_unique<QPainter>();  // inactive: draws nothing
    return *m_painter;
}

::Graphics& PrinterGraphics::G() {
    if (!m_graphics) m_graphics = std::make_unique<::Graphics>(Painter(), 0, 0);
    return *m_graphics;
}

void PrinterGraphics::NextPage() {
    if (!m_paged || !IsActive()) return;
    if (m_paged->newPage()) ++m_pages;
}
