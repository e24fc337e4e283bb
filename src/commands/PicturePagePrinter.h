#pragma once
// PicturePagePrinter: lays pictures out on pages in a fixed grid of equal cells, one picture per
// cell, row by row: each scaled to fit its cell (or, with ShouldRemoveMargin, to cover it, the
// overflow cut off), centred, turned a quarter turn clockwise with ShouldTurnImg when its
// orientation (wider than high or not) differs from the cell's, made smaller when its effective
// resolution would fall below MinResolution, and with ShouldRepeat repeated until its page is
// full. A new page starts just before its first picture, never after the last one.
//
// It draws into a PrinterGraphics: a printer's (points) or a picture's (the page preview,
// pixels). A picture goes to a printer at no more than 600 pixels per inch of its printed size;
// one working copy at a time. A picture of zero size uses its cell and draws nothing.
//
// The target is only referred to and must outlive the printer's use (until Print). A null target
// draws nothing. Threads: the target's thread (the main thread for printers).
#include <QImage>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/Picture.h"

class PrinterGraphics;

class PicturePagePrinter {
public:
    // Grid arguments below 1 count as 1.
    PicturePagePrinter(PrinterGraphics* g, int32_t xCount, int32_t yCount);
    explicit PicturePagePrinter(PrinterGraphics* g) : PicturePagePrinter(g, 1, 1) {}
    // Shows the print dialog (OutputService::GetPrinter, no parent window) and lays out 1 x 1 on
    // the printer it answers, which this printer holds until Print sends the job; after a
    // cancelled dialog nothing is drawn.
    PicturePagePrinter();
    ~PicturePagePrinter();
    PicturePagePrinter(const PicturePagePrinter&) = delete;
    PicturePagePrinter& operator=(const PicturePagePrinter&) = delete;

    int32_t MinResolution = 72;
    bool ShouldTurnImg = false;
    bool ShouldRemoveMargin = false;
    bool ShouldRepeat = false;

    // Places the picture in the next free cell. Its resolution (pixels per inch) is read from
    // the image's dots per metre; 0 or 1 means none.
    void DrawPicture(const PicturePtr& pic);
    // The same with the resolution given (0: none).
    void DrawPicture(const PicturePtr& pic, double horizontalResolution, double verticalResolution);
    // Ends the layout: nothing is drawn afterwards. The target's owner ends the job.
    void Print();

    int32_t PrintedImgCount() const { return m_printedImgCount; }
    int32_t ImgPerPage() const { return m_imgPerPage; }

    // What one placement works out (pure, for tests and the layout itself).
    struct Placement {
        bool turned = false;
        double scale = 0;
        QRect destination;  // in the target's units, clipped to the cell
        QRect source;       // in the (turned) picture's pixels
    };
    // The placement of a pw x ph picture in the cell r with the options given.
    static Placement Place(int32_t pw, int32_t ph, const QRectF& r, bool shouldTurn, bool removeMargin,
                           int32_t minResolution, double horizontalResolution, double verticalResolution);
    // The rectangle of the cell that PrintedImgCount points at, on a page of width x height.
    QRectF GetNextPrintRect() const;

    // What every picture of this layout is worked out with: all cells share one size, so a
    // picture can be made ready for its cell on another thread before its place is known.
    struct CellJob {
        QSizeF cell;  // units
        bool shouldTurn = false;
        bool removeMargin = false;
        int32_t minResolution = 72;
        // Pixels per unit the picture is handed at: the target's own resolution, at most 600 dpi
        // on a paged target; 1 on a picture.
        double pixelsPerUnit = 1;
    };
    CellJob Job() const;
    // A picture made ready for one cell: the part that shows, already turned and at the size it
    // is handed to the target at, opaque pictures as RGB32 (what a PDF engine keeps unchanged).
    struct Prepared {
        bool drawn = false;   // false: a picture of zero size, its cell stays empty
        QRect destination;    // relative to the cell's top left, in units
        QImage image;         // drawn over the whole destination
    };
    // Prepares a picture of fullSize (upright pixels) of which `decoded` may be a reduced copy of
    // the same proportions. Pure: any thread.
    // `canvas`, when given, makes the picture an opaque result is drawn into (a pooled buffer
    // spares the page faults of a fresh one): filled white, then the part scaled (bilinear: the
    // decode is never more than twice the size) and turned in one pass.
    using Canvas = std::function<QImage(QSize size, QImage::Format format)>;
    static Prepared Prepare(const CellJob& job, const QImage& decoded, QSize fullSize, double horizontalResolution,
                            double verticalResolution, const Canvas& canvas = Canvas());
    // The decode `Prepare` needs at most of a picture of fullSize: the box a reduced decode is to
    // fill (the whole size when nothing less will do).
    static QSize NeededDecode(const CellJob& job, QSize fullSize, double horizontalResolution,
                              double verticalResolution);
    // Places a prepared picture in the next free cell as DrawPicture does.
    void DrawPrepared(const Prepared& prepared);

private:
    void drawIn(const QImage& image, const QRect& destination);

    PrinterGraphics* G = nullptr;
    std::unique_ptr<PrinterGraphics> m_ownPrinter;  // the dialog's printer (the no-argument form)
    int32_t m_imgXCount = 1;
    int32_t m_imgYCount = 1;
    int32_t m_imgPerPage = 1;
    int32_t m_printedImgCount = 0;
};
