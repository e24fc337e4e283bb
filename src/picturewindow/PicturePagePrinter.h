#pragma once
// Stand-in for the page printer of the printing subsystem until it is built: pictures in a grid
// of columns by rows on each page of a paged device (a QPrinter, a QPdfWriter).
//
// Each picture goes into the next cell (a new page when the page is full), turned a quarter
// turn clockwise when ShouldTurnImg is set and its orientation (wider than high or not) differs
// from the cell's, scaled to the largest size that fits the cell, never larger than MinResolution
// picture pixels per inch allow, and centred. Print ends the job.
//
// The device is only referred to; it must outlive the printer's job (until Print or the
// destructor). A null device draws and prints nothing.
// Threads: main thread (it paints on the device).
#include <QRect>

#include <cstdint>
#include <memory>

#include "framework/Picture.h"

class QPagedPaintDevice;
class QPainter;

class PicturePagePrinter {
public:
    PicturePagePrinter(QPagedPaintDevice* device, int32_t columns, int32_t rows);
    // Ends a job still open (as Print does).
    ~PicturePagePrinter();
    PicturePagePrinter(const PicturePagePrinter&) = delete;
    PicturePagePrinter& operator=(const PicturePagePrinter&) = delete;

    int32_t MinResolution = 72;
    bool ShouldTurnImg = false;

    // Nothing for a null picture or device.
    void DrawPicture(const PicturePtr& picture);
    // Ends the job (the device writes its pages out).
    void Print();

    // Pages begun so far.
    int32_t PageCount() const { return m_pages; }

    // Where a picture of that size lands in a cell, and whether it is turned (pure: for tests).
    struct Placement {
        QRect target;  // device pixels
        bool turned = false;
    };
    static Placement Place(int32_t pictureWidth, int32_t pictureHeight, const QRect& cell, bool shouldTurn,
                           double maxScale);

private:
    QRect cellAt(int32_t index) const;

    QPagedPaintDevice* m_device = nullptr;
    std::unique_ptr<QPainter> m_painter;
    int32_t m_columns = 1;
    int32_t m_rows = 1;
    int32_t m_nextCell = 0;
    int32_t m_pages = 0;
};
