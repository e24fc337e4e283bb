#pragma once
// The drawing target of printing: a painter on a paint device with page breaks, in the units the
// page layouts count in. On a paged device (a QPrinter, a QPdfWriter) one unit is one point
// (1/72 inch) over the paintable page; on a picture one unit is one pixel. Pictures drawn through
// Painter() land at the device's own resolution (the painter only scales coordinates).
//
// The target owns its painter; the device is only referred to (a subclass may own it) and must
// outlive the target. Destroying the target ends the painter: a printer sends its job then, a PDF
// writer finishes its file. A device the painter could not open gives an inactive target that
// draws nothing.
// Threads: the thread that owns the device (the main thread for printers).
#include <QImage>

#include <cstdint>
#include <memory>

class Graphics;
class QPaintDevice;
class QPagedPaintDevice;
class QPainter;

class PrinterGraphics {
public:
    // Paints on the paged device in points.
    explicit PrinterGraphics(QPagedPaintDevice* device);
    // Paints on the image in pixels; NextPage does nothing.
    explicit PrinterGraphics(QImage* image);
    virtual ~PrinterGraphics();
    PrinterGraphics(const PrinterGraphics&) = delete;
    PrinterGraphics& operator=(const PrinterGraphics&) = delete;

    bool IsActive() const;
    // A printer or PDF writer (points), not a picture (pixels).
    bool IsPaged() const { return m_paged != nullptr; }
    QPainter& Painter();
    // The framework drawing object over the painter, Width() x Height() units.
    ::Graphics& G();
    // The paintable page in units, fractions kept.
    double Width() const { return m_width; }
    double Height() const { return m_height; }
    // Device pixels per unit (the printer's resolution / 72; 1 on a picture).
    double DevicePixelsPerUnit() const { return m_pixelsPerUnit; }
    // Starts a new sheet (nothing on a picture or an inactive target).
    virtual void NextPage();
    // Sheets begun so far (1 once painting started, 0 when inactive).
    int32_t PagesBegun() const { return m_pages; }

    // The page range the print dialog gave, 0 for none.
    int32_t FirstPage = 0;
    int32_t LastPage = 0;

private:
    void begin(QPaintDevice* device, double pixelsPerUnit);

    QPagedPaintDevice* m_paged = nullptr;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<::Graphics> m_graphics;
    double m_width = 0;
    double m_height = 0;
    double m_pixelsPerUnit = 1;
    int32_t m_pages = 0;
};
