/*
 * Works out where a picture lands in a grid cell, reduces it to the pixels that cell can use and
 * draws it there. Place does the geometry, CutFor adds the pixel limit, and both NeededDecode and
 * Prepare start from CutFor, so a reduced decode and the later scaling agree on the part shown.
 * Job, Prepare and DrawPrepared run in that order; DrawPicture chains them for a picture already
 * in memory. The running count m_printedImgCount alone decides cell, row and page, and only
 * DrawPrepared advances it.
 */
#include "commands/PicturePagePrinter.h"

#include <QPainter>
#include <QThread>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "commands/OutputService.h"
#include "commands/PrinterGraphics.h"
#include "foundation/LogMng.h"
#include "framework/ParallelJobs.h"

namespace {

// The finest a printer is handed: pixels per inch of the printed size.
constexpr double kMaxPrintDpi = 600.0;

// Cuts towards zero and limits to the int32_t range, since converting an out-of-range or
// non-finite double to an integer is undefined in C++. NaN and infinity become 0, as when Place
// divides a resolution by a scale of 0.
int32_t IntPart(double value) {
    if (!std::isfinite(value)) return 0;
    return int32_t(std::clamp(value, -2147483648.0, 2147483647.0));
}

// An inch is 0.0254 metres: 2835 dots per metre give about 72 pixels per inch.
double ImageDpi(int dotsPerMeter) { return dotsPerMeter * 0.0254; }

}  // namespace

// Both counts are raised to at least 1, so the divisions and remainders by them and by
// m_imgPerPage never meet a zero.
PicturePagePrinter::PicturePagePrinter(PrinterGraphics* g, int32_t xCount, int32_t yCount)
    : G(g), m_imgXCount(std::max<int32_t>(1, xCount)), m_imgYCount(std::max<int32_t>(1, yCount)) {
    m_imgPerPage = m_imgXCount * m_imgYCount;
}

// The delegated constructor sets up the grid without a target first; G then borrows the printer
// that m_ownPrinter owns, and stays null when none was answered.
PicturePagePrinter::PicturePagePrinter() : PicturePagePrinter(nullptr, 1, 1) {
    m_ownPrinter = OutputService::Current()->GetPrinter(nullptr);
    G = m_ownPrinter.get();
}

PicturePagePrinter::~PicturePagePrinter() { LogMng::AddToLog(QStringLiteral("PPP"), QStringLiteral("Cloed")); }

void PicturePagePrinter::Print() {
    // Cleared before the printer is released, so that G never points at a destroyed target; later
    // draw calls return at their null checks.
    G = nullptr;
    // Releasing the dialog's printer sends its job.
    m_ownPrinter.reset();
}

// In a grid of 2 columns and 3 rows, a count of 9 gives k = 3, so row 1 and column 1 of the second
// page. The column can use the whole count because a page holds whole rows. Cell sizes are rounded
// up to whole units: a width of 595 in 2 columns gives cells of 298. Without a target the size is
// zero.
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
    // Turns only when exactly one of picture and cell is wider than high; a square counts as not
    // wider. From here b and c are the width and height after the turn.
    p.turned = shouldTurn && ((ph < pw) != (r.height() < r.width()));
    const double b = p.turned ? ph : pw;
    const double c = p.turned ? pw : ph;
    // The larger ratio covers the cell, the smaller one fits inside it. A 400 x 200 picture in a
    // 100 x 100 cell gets 0.5 when covering and 0.25 when fitting.
    double s = removeMargin ? std::max(r.width() / b, r.height() / c) : std::min(r.width() / b, r.height() / c);
    // The effective resolution used when the picture states none: a minimum of 144 then halves the
    // scale, while one of 72 or less changes nothing.
    int32_t f = 72;
    if (horizontalResolution > 1 && verticalResolution > 1)
        f = IntPart(std::min(horizontalResolution / s, verticalResolution / s));
    // Shrinking raises the effective resolution to the minimum: at scale 0.5, a picture of 18
    // pixels per inch has f = 36, so a minimum of 72 brings the scale down to 0.25. A minimum
    // below 1 switches this off.
    if (minResolution >= 1 && f < minResolution) s = s * f / minResolution;
    p.scale = s;
    // Into the cell: centred, clipped to it, the overflow's centre part taken.
    const int32_t w = IntPart(s * b);
    const int32_t h = IntPart(s * c);
    const int32_t x = IntPart(r.x() - (w - r.width()) / 2);
    const int32_t y = IntPart(r.y() - (h - r.height()) / 2);
    // For the covering 400 x 200 picture above, w is 200 and x is -50; the clipping leaves a
    // destination at 0 that is 100 wide.
    p.destination = QRect(IntPart(std::max<double>(x, r.x())), IntPart(std::max<double>(y, r.y())),
                          IntPart(std::min<double>(w, r.width())), IntPart(std::min<double>(h, r.height())));
    // A cell without width or height ends here with an empty source, before the divisions by s
    // below.
    if (s <= 0) return p;
    // The cell's size taken back into picture pixels, at most the whole picture. In the same
    // example 100 / 0.5 shows 200 of the 400 columns, and the source starts at column 100.
    const int32_t sw = IntPart(std::min(b, r.width() / s));
    const int32_t sh = IntPart(std::min(c, r.height() / s));
    p.source = QRect(IntPart(std::max(0.0, (b - sw) / 2)), IntPart(std::max(0.0, (c - sh) / 2)), sw, sh);
    return p;
}

namespace {

// The part of the picture that shows and the pixels it is handed at, in the (turned) picture's
// full-size coordinates.
struct Cut {
    PicturePagePrinter::Placement placement;
    QSize target;  // turned orientation
};

// The cell is placed at the origin, so the result holds for whichever cell the picture gets later;
// DrawPrepared adds the position. An empty destination or source leaves the target size empty,
// which callers test with isEmpty.
Cut CutFor(const PicturePagePrinter::CellJob& job, QSize fullSize, double horizontalResolution,
           double verticalResolution) {
    Cut cut;
    cut.placement = PicturePagePrinter::Place(fullSize.width(), fullSize.height(), QRectF(QPointF(0, 0), job.cell),
                                              job.shouldTurn, job.removeMargin, job.minResolution,
                                              horizontalResolution, verticalResolution);
    const QRect& d = cut.placement.destination;
    const QRect& s = cut.placement.source;
    if (d.width() < 1 || d.height() < 1 || s.width() < 1 || s.height() < 1) return cut;
    // Never more pixels than the target can use; never more than the picture has.
    const int maxWidth = std::max(1, int(std::ceil(d.width() * job.pixelsPerUnit)));
    const int maxHeight = std::max(1, int(std::ceil(d.height() * job.pixelsPerUnit)));
    // The source size is the upper limit, so a small picture is handed over as it is and enlarged
    // only when it is drawn.
    cut.target = QSize(std::min(s.width(), maxWidth), std::min(s.height(), maxHeight));
    return cut;
}

// The source rectangle of the turned picture in the upright picture's coordinates (the quarter
// turn is clockwise: the turned picture's column x is the upright picture's row height - 1 - x).
QRect Unturned(const QRect& source, bool turned, int uprightHeight) {
    // With an upright height of 100, a turned source at (10, 20) of 30 x 40 comes from (20, 60) of
    // 40 x 30 in the upright picture.
    if (!turned) return source;
    return QRect(source.y(), uprightHeight - source.x() - source.width(), source.height(), source.width());
}

}  // namespace

PicturePagePrinter::CellJob PicturePagePrinter::Job() const {
    CellJob job;
    job.cell = GetNextPrintRect().size();
    job.shouldTurn = ShouldTurnImg;
    job.removeMargin = ShouldRemoveMargin;
    job.minResolution = MinResolution;
    // With 72 units to the inch, 600 dpi is about 8.33 pixels per unit, so a destination 100
    // points wide takes at most 834 pixels. A target that is not paged, or none, gets one pixel
    // per unit.
    job.pixelsPerUnit = G && G->IsPaged() ? std::min(kMaxPrintDpi / 72.0, G->DevicePixelsPerUnit()) : 1.0;
    return job;
}

QSize PicturePagePrinter::NeededDecode(const CellJob& job, QSize fullSize, double horizontalResolution,
                                       double verticalResolution) {
    const Cut cut = CutFor(job, fullSize, horizontalResolution, verticalResolution);
    // Nothing of the picture will show, so the smallest valid size is asked for.
    if (cut.target.isEmpty()) return QSize(1, 1);
    const QRect& s = cut.placement.source;
    // The larger ratio is used so that neither direction gets too few pixels. If 200 x 200 of a
    // 400 x 200 picture shows in 100 x 100 pixels, k is 0.5 and the whole picture is needed at 200
    // x 100.
    const double k = std::min(1.0, std::max(double(cut.target.width()) / s.width(),
                                            double(cut.target.height()) / s.height()));
    return QSize(std::min(fullSize.width(), int(std::ceil(fullSize.width() * k))),
                 std::min(fullSize.height(), int(std::ceil(fullSize.height() * k))));
}

PicturePagePrinter::Prepared PicturePagePrinter::Prepare(const CellJob& job, const QImage& decoded, QSize fullSize,
                                                         double horizontalResolution, double verticalResolution,
                                                         const Canvas& canvas) {
    Prepared prepared;
    if (decoded.isNull() || fullSize.width() < 1 || fullSize.height() < 1) return prepared;
    // Set before the remaining early returns, because DrawPrepared treats a picture without size
    // differently from one whose image came out empty.
    prepared.drawn = true;
    const Cut cut = CutFor(job, fullSize, horizontalResolution, verticalResolution);
    prepared.destination = cut.placement.destination;
    if (cut.target.isEmpty()) return prepared;
    const bool turned = cut.placement.turned;
    // The part that shows, in the decoded copy's pixels (edges rounded outwards).
    const QRect upright = Unturned(cut.placement.source, turned, fullSize.height());
    // The cut is known in full-size coordinates; these factors carry it over to the decoded copy
    // and are 1 when that copy is the full picture.
    const double fx = double(decoded.width()) / fullSize.width();
    const double fy = double(decoded.height()) / fullSize.height();
    // The limits keep at least one pixel in each direction: x0 stops at the last column and x1
    // starts at x0 + 1.
    const int x0 = std::clamp(int(std::floor(upright.left() * fx)), 0, decoded.width() - 1);
    const int y0 = std::clamp(int(std::floor(upright.top() * fy)), 0, decoded.height() - 1);
    const int x1 = std::clamp(int(std::ceil((upright.left() + upright.width()) * fx)), x0 + 1, decoded.width());
    const int y1 = std::clamp(int(std::ceil((upright.top() + upright.height()) * fy)), y0 + 1, decoded.height());
    QImage source = decoded;
    // The part below is addressed with 4 bytes per pixel, so other depths are converted first;
    // alpha is kept where the format has it.
    if (source.depth() != 32)
        source = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                 : QImage::Format_RGB32);
    if (source.isNull()) return prepared;
    // A view of the part, no copy: the scaling reads it in place.
    const QImage part(source.constBits() + qsizetype(y0) * source.bytesPerLine() + qsizetype(x0) * 4, x1 - x0, y1 - y0,
                      source.bytesPerLine(), source.format());
    // Scaling works on the upright part, so the target size is swapped back when the picture is to
    // be turned.
    const QSize size = turned ? cut.target.transposed() : cut.target;
    if (canvas && source.format() == QImage::Format_RGB32) {
        QImage drawn = canvas(cut.target, QImage::Format_RGB32);
        // A canvas that answers null or another size is not used, and the plain path below makes
        // the image instead.
        if (!drawn.isNull() && drawn.size() == cut.target) {
            // The quarter turn is clockwise: the upright row y lands in column height - 1 - y.
            const QTransform turn = turned ? QTransform(0, 1, -1, 0, cut.target.width(), 0) : QTransform();
            // Taken once before the bands start: the non-const bits() may detach the image, and
            // each band then writes only its own rows through this pointer.
            uchar* const bits = drawn.bits();
            const qsizetype stride = drawn.bytesPerLine();
            const int height = drawn.height();
            // In bands of rows on all cores: each band samples the whole part through the same
            // transform, so the bands meet without a seam.
            const int bands = std::clamp(height / 256, 1, std::max(1, QThread::idealThreadCount()));
            const auto drawBand = [&](int band) {
                // Each band ends where the next begins, so no row is missed or drawn twice: 3
                // bands of 1000 rows cover 0-333, 333-666 and 666-1000. The 64-bit product cannot
                // overflow.
                const int y0 = int(int64_t(height) * band / bands);
                const int y1 = int(int64_t(height) * (band + 1) / bands);
                QImage rows(bits + qsizetype(y0) * stride, drawn.width(), y1 - y0, stride, QImage::Format_RGB32);
                rows.fill(Qt::white);
                QPainter painter(&rows);
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.setRenderHint(QPainter::SmoothPixmapTransform, part.size() != size);
                // The turn applies first, then the shift that brings row y0 of the canvas to the
                // top of this band.
                painter.setTransform(turn * QTransform::fromTranslate(0, -y0));
                painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), part);
            };
            ParallelJobs::RunShared(bands, bands - 1, drawBand);
            prepared.image = std::move(drawn);
            return prepared;
        }
    }
    // The part only borrows the memory of source, which may go when this function returns, so even
    // an unscaled result needs a copy of its own.
    QImage made = part.size() == size ? part.copy()
                                      : part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (turned && !made.isNull()) made = made.transformed(QTransform().rotate(90));
    prepared.image = std::move(made);
    return prepared;
}

void PicturePagePrinter::DrawPicture(const PicturePtr& pic) {
    if (!pic) return;
    const QImage& image = pic->Image();
    DrawPicture(pic, ImageDpi(image.dotsPerMeterX()), ImageDpi(image.dotsPerMeterY()));
}

void PicturePagePrinter::DrawPicture(const PicturePtr& pic, double horizontalResolution, double verticalResolution) {
    if (!pic || !G) return;
    const QImage& image = pic->Image();
    // The picture serves as its own full-size decode.
    DrawPrepared(Prepare(Job(), image, image.size(), horizontalResolution, verticalResolution));
}

// Without a target nothing is counted either. The page is turned here, when a picture arrives for
// a full page, so a last page that is exactly full brings no blank page after it.
void PicturePagePrinter::DrawPrepared(const Prepared& prepared) {
    if (!G) return;
    if (m_printedImgCount != 0 && m_printedImgCount % m_imgPerPage == 0) G->NextPage();
    const QRectF r = GetNextPrintRect();
    if (!prepared.drawn) {
        // Only this one cell is used up, even with ShouldRepeat.
        ++m_printedImgCount;  // nothing to scale: the cell stays empty
        return;
    }
    const QImage& image = prepared.image;
    if (!image.isNull()) drawIn(image, prepared.destination.translated(r.topLeft().toPoint()));
    ++m_printedImgCount;
    // When repeating, an image that came out empty still uses up the rest of its page, so the next
    // picture starts on a new one.
    if (!ShouldRepeat || image.isNull()) {
        while (ShouldRepeat && m_printedImgCount % m_imgPerPage != 0) ++m_printedImgCount;
        return;
    }
    // The repeated cells keep the first cell's turn and scale: only the position moves. The one
    // image is drawn each time, so a PDF keeps it once.
    while (m_printedImgCount % m_imgPerPage != 0) {
        const QRectF cell = GetNextPrintRect();
        drawIn(image, prepared.destination.translated(cell.topLeft().toPoint()));
        ++m_printedImgCount;
    }
}

// An image smaller than its destination is stretched over it, which is how a picture limited in
// pixels still reaches its full printed size.
void PicturePagePrinter::drawIn(const QImage& image, const QRect& destination) {
    if (!G || !G->IsActive() || destination.width() < 1 || destination.height() < 1 || image.isNull()) return;
    QPainter& painter = G->Painter();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(destination), image);
}
