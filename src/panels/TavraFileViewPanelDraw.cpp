// The grid's redraw: in full, or in place (only the cells that differ, rows moved on a scroll).
#include "panels/TavraFileViewPanel.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "platform/HugePageImage.h"
#include "style/TavraStyleGraphics.h"

namespace {
const QString kFileViewDrawSender = QStringLiteral("TvFVP");

// A grid's backdrop and background are window-sized pictures made fresh for each window (and
// each new size). Written the first time in 4 KiB pages, a full-HD one costs thousands of page
// faults, more than drawing its cells; in huge-page mappings it costs a handful.
QImage FileViewLargeImage(const QSize& size) { return HugePageImage::Make(size, QImage::Format_ARGB32_Premultiplied); }

}  // namespace

// The same pixels as ToQImageWithAlpha converted to Format_ARGB32_Premultiplied, without the
// intermediate copy and its second pass.
QImage TavraFileViewPanel::PremultipliedPicture(Picture& picture) {
    const QImage& colour = picture.Image();
    const PicturePtr mask = picture.HasMask() ? picture.Mask(false) : nullptr;
    if (!mask || mask->IsNull() || mask->Image().size() != colour.size() || colour.format() != QImage::Format_ARGB32)
        return picture.ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage out(colour.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull()) return out;
    const QImage& levels = mask->Image();
    const int width = out.width();
    const int height = out.height();
    for (int y = 0; y < height; ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        const uchar* level = levels.constScanLine(y);
        QRgb* to = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const uint alpha = 255u - level[x];
            to[x] = alpha == 255u ? (from[x] | 0xFF000000u)
                    : alpha == 0u ? 0u
                                  : qPremultiply((from[x] & 0x00FFFFFFu) | (alpha << 24));
        }
    }
    return out;
}

namespace {
// Both images Format_ARGB32_Premultiplied; the rectangle lies inside both.
void FileViewDrawCopyRect(QImage& target, const QImage& source, const QRect& rect) {
    const size_t bytes = size_t(rect.width()) * 4;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::memcpy(target.scanLine(y) + size_t(rect.x()) * 4, source.constScanLine(y) + size_t(rect.x()) * 4, bytes);
}

// The band of the grid's rows inside the image: from the first row's top to the last row's
// bottom, whole lines.
// Writes the cell's rectangle into its view (the hit tests and the drag read it).
void FileViewPlaceCell(TavraFileView& view, const QRect& cell) {
    view.ShouldUseMask = true;
    view.Left = cell.x();
    view.Top = cell.y();
    view.Width = cell.width();
    view.Height = cell.height();
}

QRect FileViewDrawRowBand(const FileViewGridGeometry& grid, const QSize& size) {
    const int32_t top = grid.CellRect(grid.First).y();
    return QRect(0, top, size.width(), grid.Rows * grid.CellHeight).intersected(QRect(QPoint(0, 0), size));
}
}  // namespace

const QImage& TavraFileViewPanel::PremultipliedCell(const TavraFileView* view, const std::shared_ptr<Picture>& picture) {
    auto drawn = CellImagesDrawn.find(view);
    if (drawn != CellImagesDrawn.end() && drawn->Source.lock() == picture) return drawn->Image;
    CellImage cell;
    const auto kept = CellImages.constFind(view);
    // A weak reference cannot match a newer picture at a reused address: the old one is gone.
    if (kept != CellImages.constEnd() && kept->Source.lock() == picture) {
        cell = *kept;
    } else {
        cell.Source = picture;
        cell.Image = PremultipliedPicture(*picture);
        ++CellConversions;
    }
    return CellImagesDrawn.insert(view, std::move(cell))->Image;
}

const QImage& TavraFileViewPanel::ConvertedCell(const TavraFileView* view, const std::shared_ptr<Picture>& picture) {
    auto kept = CellImages.find(view);
    if (kept != CellImages.end() && kept->Source.lock() == picture) return kept->Image;
    CellImage cell;
    cell.Source = picture;
    cell.Image = PremultipliedPicture(*picture);
    ++CellConversions;
    return CellImages.insert(view, std::move(cell))->Image;
}

std::shared_ptr<Picture> TavraFileViewPanel::CellPicture(int32_t itemNum, const FileViewGridGeometry& grid,
                                                         std::shared_ptr<TavraFileView>& view,
                                                         const TavraFile*& shownItem) {
    ++CellsLookedUp;
    const TavraFilePtr item = CrFolder()->GetContentsAtNum(itemNum);
    shownItem = item.get();
    view = item ? item->FileView() : nullptr;
    if (!view) return nullptr;
    const QRect cell = grid.CellRect(itemNum);
    FileViewPlaceCell(*view, cell);
    if (view->ImgSize != ImgSize) {
        view->ImgSize = ImgSize;
        view->Update();
    }
    if (view->HasChanged.load()) ++CellBuilds;
    PicturePtr picture = view->GetImgView(*item, cell.width(), cell.height());
    if (picture && picture->IsNull()) picture.reset();
    return picture;
}

void TavraFileViewPanel::plotCell(Graphics* g, int32_t itemNum, const FileViewGridGeometry& grid, DrawnSlot& slot) {
    ++CellsLookedUp;
    const TavraFilePtr item = CrFolder()->GetContentsAtNum(itemNum);
    slot.Item = item.get();
    const std::shared_ptr<TavraFileView> view = item ? item->FileView() : nullptr;
    slot.View = view.get();
    if (!view) return;
    const QRect cell = grid.CellRect(itemNum);
    FileViewPlaceCell(*view, cell);
    if (view->ImgSize != ImgSize) {
        view->ImgSize = ImgSize;
        view->Update();
    }
    if (!g || plotCellContent(*g, *item, *view, cell)) ++CellsDrawn;
}

bool TavraFileViewPanel::plotCellContent(Graphics& g, TavraFile& item, TavraFileView& view, const QRect& cell) {
    try {
        const PicturePtr preview = item.IsPreviewLoaded() ? item.LoadedPreview() : nullptr;
        view.PlotContent(g, view.ContentOf(item, preview, ImgSize, false), cell.x(), cell.y(), cell.width(),
                         cell.height());
        return true;
    } catch (const std::exception& e) {
        ErrMng::LogError(kFileViewDrawSender, QStringLiteral("Err@PlotCell:") + QString::fromUtf8(e.what()));
    }
    return false;
}

void TavraFileViewPanel::paintPlottedFrame(QPainter& painter, const FileViewGridGeometry& grid) {
    try {
        fillBackground(painter, width(), height());
        if (Count() <= 0) return;
        const TavraFolderPtr folder = CrFolder();
        Graphics g(painter, width(), height());
        const int32_t last = std::min(grid.Last, folder->Count());
        for (int32_t n = grid.First; n <= last; ++n) {
            const TavraFilePtr item = folder->GetContentsAtNum(n);
            const std::shared_ptr<TavraFileView> view = item ? item->FileView() : nullptr;
            if (view) plotCellContent(g, *item, *view, grid.CellRect(n));
        }
        drawRubberBand(painter);
    } catch (const std::exception& e) {
        ErrMng::LogError(kFileViewDrawSender, QStringLiteral("Err@PaintPlotted:") + QString::fromUtf8(e.what()));
    }
}

void TavraFileViewPanel::drawCells(QPainter* painter) {
    const int32_t count = CrFolder()->Count();
    const FileViewGridGeometry grid = CurrentGeometry();
    PrShowingFNum = grid.First;
    PrShowingTNum = grid.Last;
    DrawnSlots.assign(size_t(grid.Columns) * size_t(grid.Rows), DrawnSlot{});
    const int32_t lastDrawn = std::min(grid.Last, count);
    const bool plotting = PlotCells || !painter;
    std::optional<Graphics> plot;
    if (plotting && painter) plot.emplace(*painter, painter->device()->width(), painter->device()->height());
    for (int32_t n = grid.First; n <= grid.Last; ++n) {
        DrawnSlot& slot = DrawnSlots[size_t(n - grid.First)];
        slot.Known = true;
        if (n > lastDrawn) continue;
        if (plotting) {
            plotCell(plot ? &*plot : nullptr, n, grid, slot);
            continue;
        }
        std::shared_ptr<TavraFileView> view;
        const PicturePtr picture = CellPicture(n, grid, view, slot.Item);
        slot.View = view.get();
        if (!picture) continue;
        slot.Shown = picture;
        painter->drawImage(grid.CellRect(n).topLeft(), PremultipliedCell(view.get(), picture));
        ++CellsDrawn;
    }
    Drawn = DrawnLayout{true,        BackdropImage.size(), ImgSize,         grid.First,
                        grid.Columns, grid.Rows,           grid.CellWidth, grid.CellHeight};
}

bool TavraFileViewPanel::HasRubberBand() const { return MouseClickInfo && StatesDragType == 2 && MouseDragPoint; }

void TavraFileViewPanel::drawRubberBand(QPainter& painter) {
    if (!HasRubberBand()) return;
    const int32_t pressX = MouseClickInfo->X();
    const int32_t pressY = MouseClickInfo->Y();
    const QPoint point = *MouseDragPoint;
    const int32_t left = std::min(pressX, point.x());
    const int32_t top = std::min(pressY, point.y());
    const int32_t bandWidth = std::abs(point.x() - pressX);
    const int32_t bandHeight = std::abs(point.y() - pressY);
    // Black at a quarter strength: the framework's black pixel under a 0xC0 mask.
    painter.fillRect(QRect(left, top, bandWidth, bandHeight), QColor(0, 0, 0, 255 - 0xC0));
    Graphics g(painter, width(), height());
    g.SetForeColor(Color(255, 255, 255));
    g.DrawRect(left, top, bandWidth, bandHeight);
}

void TavraFileViewPanel::fillBackground(QPainter& painter, int32_t width, int32_t height) {
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    {
        Graphics g(painter, width, height);
        StyleGraphics().FillRect(g, 0, 0, width, height);
    }
    painter.restore();
}

void TavraFileViewPanel::DrawBackground(QImage& target, QPainter& painter) {
    if (PlotCells) {
        // A plotted frame (a window's first) fills the backdrop itself and touches one large
        // image, not two: the background kept for redrawing cells in place is made by the full
        // redraw that follows the frame.
        BackgroundImage = QImage();
        BackgroundCheck.reset();
        fillBackground(painter, target.width(), target.height());
        return;
    }
    // Filled again at every full redraw: the style may have changed since the last one.
    if (BackgroundImage.size() != target.size())
        BackgroundImage = FileViewLargeImage(target.size());
    {
        QPainter painter(&BackgroundImage);
        Graphics g(painter, BackgroundImage.width(), BackgroundImage.height());
        StyleGraphics().FillRect(g, 0, 0, BackgroundImage.width(), BackgroundImage.height());
    }
    BackgroundCheck.reset();
    std::memcpy(target.bits(), BackgroundImage.constBits(), size_t(target.sizeInBytes()));
}

bool TavraFileViewPanel::BackgroundRepeats(const FileViewGridGeometry& grid) {
    const QRect band = FileViewDrawRowBand(grid, BackgroundImage.size());
    const int32_t pitch = grid.CellHeight;
    if (BackgroundCheck && std::get<0>(*BackgroundCheck) == band.y() && std::get<1>(*BackgroundCheck) == pitch &&
        std::get<2>(*BackgroundCheck) == grid.Rows)
        return std::get<3>(*BackgroundCheck);
    bool repeats = pitch > 0;
    const size_t bytes = size_t(BackgroundImage.width()) * 4;
    for (int y = band.top(); repeats && y + pitch <= band.bottom(); ++y)
        repeats = std::memcmp(BackgroundImage.constScanLine(y), BackgroundImage.constScanLine(y + pitch), bytes) == 0;
    BackgroundCheck = std::make_tuple(band.y(), pitch, grid.Rows, repeats);
    return repeats;
}

bool TavraFileViewPanel::CanRedrawInPlace(const FileViewGridGeometry& grid) {
    if (!Drawn.Valid || Drawn.Size != BackdropImage.size() || BackgroundImage.size() != BackdropImage.size() ||
        Drawn.ImgSize != ImgSize || Drawn.Columns != grid.Columns || Drawn.Rows != grid.Rows ||
        Drawn.CellWidth != grid.CellWidth || Drawn.CellHeight != grid.CellHeight ||
        DrawnSlots.size() != size_t(grid.Columns) * size_t(grid.Rows))
        return false;
    const int32_t moved = grid.First - Drawn.First;
    if (moved == 0) return true;
    if (moved % grid.Columns != 0 || std::abs(moved / grid.Columns) >= grid.Rows) return false;
    // Rows cut off at the bottom were never drawn whole, so they cannot move up.
    if (grid.CellRect(grid.First).y() + grid.Rows * grid.CellHeight > BackdropImage.height()) return false;
    return BackgroundRepeats(grid);
}

bool TavraFileViewPanel::DrawnStillCurrent(const FileViewGridGeometry& grid, uint64_t epoch) {
    if (!DrawnEpoch || *DrawnEpoch != epoch || grid.First != Drawn.First) return false;
    const TavraFolderPtr folder = CrFolder();
    const int32_t count = folder->Count();
    for (int32_t n = grid.First; n <= grid.Last; ++n) {
        const DrawnSlot& slot = DrawnSlots[size_t(n - grid.First)];
        if (!slot.Known || (slot.View && !slot.Shown)) return false;
        const TavraFilePtr item = n <= count ? folder->GetContentsAtNum(n) : nullptr;
        if (item.get() != slot.Item) return false;
        if (!item) continue;
        // Grids of other windows on the same folder share the cell views and leave their own
        // rectangles in them; the hit tests read the last one written.
        const std::shared_ptr<TavraFileView> view = item->FileView();
        if (view.get() != slot.View || view->ImgSize != ImgSize) return false;
        const QRect cell = grid.CellRect(n);
        view->ShouldUseMask = true;
        view->Left = cell.x();
        view->Top = cell.y();
        view->Width = cell.width();
        view->Height = cell.height();
    }
    return true;
}

TavraFileViewPanel::InPlaceChange TavraFileViewPanel::RedrawInPlace(QPainter& painter, const FileViewGridGeometry& grid,
                                                                     bool keptCurrent) {
    InPlaceChange changed;
    const int32_t movedRows = (grid.First - Drawn.First) / grid.Columns;
    if (movedRows != 0) {
        // The rows still in view move by whole cells; those that came in are unknown.
        const QRect band = FileViewDrawRowBand(grid, BackdropImage.size());
        const int32_t shift = movedRows * grid.CellHeight;
        const size_t bytes = size_t(BackdropImage.bytesPerLine());
        uchar* const bits = BackdropImage.bits();
        const int32_t lines = band.height() - std::abs(shift);
        if (shift > 0) {
            std::memmove(bits + size_t(band.top()) * bytes, bits + size_t(band.top() + shift) * bytes,
                         size_t(std::max(0, lines)) * bytes);
        } else {
            std::memmove(bits + size_t(band.top() - shift) * bytes, bits + size_t(band.top()) * bytes,
                         size_t(std::max(0, lines)) * bytes);
        }
        const std::ptrdiff_t slotShift = std::ptrdiff_t(movedRows) * grid.Columns;
        const std::ptrdiff_t slotCount = std::ptrdiff_t(DrawnSlots.size());
        // The rows that went out of view keep their converted pictures while they stay within
        // kNearRows rows of it (a row scrolled out and back is copied again); those further out
        // let them go.
        const int32_t near = kNearRows * grid.Columns;
        const int32_t oldFirst = Drawn.First;
        const int32_t oldLast = Drawn.First + int32_t(slotCount) - 1;
        if (movedRows > 0)
            ForgetConvertedCells(oldFirst - near, std::min(oldLast + near, grid.First - near - 1));
        else
            ForgetConvertedCells(std::max(oldFirst - near, grid.Last + near + 1), oldLast + near);
        std::vector<DrawnSlot> moved(DrawnSlots.size());
        for (std::ptrdiff_t s = 0; s < slotCount; ++s) {
            const std::ptrdiff_t from = s + slotShift;
            if (from >= 0 && from < slotCount) moved[size_t(s)] = std::move(DrawnSlots[size_t(from)]);
        }
        DrawnSlots.swap(moved);
        changed.Band = band;
        changed.Shift = shift;
    }
    const TavraFolderPtr folder = CrFolder();
    const int32_t count = folder->Count();
    PrShowingFNum = grid.First;
    PrShowingTNum = grid.Last;
    const QRect image(QPoint(0, 0), BackdropImage.size());
    for (int32_t n = grid.First; n <= grid.Last; ++n) {
        DrawnSlot& slot = DrawnSlots[size_t(n - grid.First)];
        // No cell was marked changed since the pass that drew the rows kept: a kept cell that
        // still shows the same item through the same view shows what a look-up would give. Its
        // picture is not asked for, and its view's rectangle is written when a hit test needs it.
        if (keptCurrent && slot.Known && !(slot.View && !slot.Shown)) {
            const TavraFilePtr item = n <= count ? folder->GetContentsAtNum(n) : nullptr;
            if (item.get() == slot.Item) {
                if (!item) continue;
                const std::shared_ptr<TavraFileView> view = item->FileView();
                if (view.get() == slot.View && view && view->ImgSize == ImgSize) {
                    CellViewsUnplaced = true;
                    continue;
                }
            }
        }
        std::shared_ptr<TavraFileView> view;
        const TavraFile* item = nullptr;
        const PicturePtr picture = n <= count ? CellPicture(n, grid, view, item) : nullptr;
        slot.Item = item;
        // Its converted picture stays in the cache as it is.
        if (slot.Known && slot.View == view.get() && slot.Shown == picture) continue;
        if (slot.View != view.get()) CellImages.remove(slot.View);
        const QRect cell = grid.CellRect(n).intersected(image);
        if (!cell.isEmpty()) FileViewDrawCopyRect(BackdropImage, BackgroundImage, cell);
        if (picture) painter.drawImage(grid.CellRect(n).topLeft(), ConvertedCell(view.get(), picture));
        slot = DrawnSlot{view.get(), item, picture, true};
        changed.Cells = changed.Cells.united(cell);
        ++CellsDrawn;
    }
    Drawn.First = grid.First;
    // Pictures of items that changed places meanwhile (the folder re-listed) are no longer found
    // by number: past a bound, only the cells in view and near it keep theirs.
    const int32_t near = kNearRows * grid.Columns;
    if (CellImages.size() > qsizetype(DrawnSlots.size()) + 4 * qsizetype(near)) {
        QHash<const TavraFileView*, CellImage> kept;
        const int32_t last = std::min(grid.Last + near, count);
        for (int32_t n = std::max(1, grid.First - near); n <= last; ++n) {
            const TavraFilePtr item = folder->GetContentsAtNum(n);
            const std::shared_ptr<TavraFileView> view = item ? item->FileView() : nullptr;
            const auto found = view ? CellImages.constFind(view.get()) : CellImages.constEnd();
            if (found != CellImages.constEnd()) kept.insert(found.key(), found.value());
        }
        CellImages.swap(kept);
    }
    return changed;
}

void TavraFileViewPanel::ShowScrolledRows(const QRect& band, int32_t shift) {
    // What the window shows moves with the backdrop's rows, and only the rows that came into
    // view are painted (areas asked to be painted and not painted yet move along, Qt's part).
    scroll(0, -shift, band);
}

void TavraFileViewPanel::PlaceShownCellViews() {
    if (!CellViewsUnplaced) return;
    CellViewsUnplaced = false;
    const TavraFolderPtr& folder = HeldFolder();
    if (!folder || PrShowingFNum <= 0) return;
    FileViewGridGeometry grid;
    grid.Columns = std::max(1, Drawn.Columns);
    grid.Rows = std::max(1, Drawn.Rows);
    grid.CellWidth = Drawn.CellWidth;
    grid.CellHeight = Drawn.CellHeight;
    grid.First = PrShowingFNum;
    grid.Last = PrShowingTNum;
    const int32_t last = std::min(PrShowingTNum, folder->Count());
    for (int32_t n = PrShowingFNum; n <= last; ++n) {
        const TavraFilePtr item = folder->GetContentsAtNum(n);
        const std::shared_ptr<TavraFileView> view = item ? item->FileView() : nullptr;
        if (view) FileViewPlaceCell(*view, grid.CellRect(n));
    }
}

void TavraFileViewPanel::ForgetConvertedCells(int32_t from, int32_t to) {
    const TavraFolderPtr folder = CrFolder();
    const int32_t last = std::min(to, folder->Count());
    for (int32_t n = std::max(1, from); n <= last; ++n) {
        const TavraFilePtr item = folder->GetContentsAtNum(n);
        if (const std::shared_ptr<TavraFileView> view = item ? item->FileView() : nullptr) CellImages.remove(view.get());
    }
}

int32_t TavraFileViewPanel::PrepareCellsNearView() {
    // Only a grid whose backdrop is drawn in place keeps its converted cells from one redraw to
    // the next; before its first redraw the layout is not known yet.
    if (!Drawn.Valid || BackdropImage.isNull() || Count() <= 0) return 0;
    const FileViewGridGeometry grid = CurrentGeometry();
    if (grid.Columns != Drawn.Columns || grid.First != Drawn.First) return 0;
    const TavraFolderPtr folder = CrFolder();
    const int32_t near = kNearRows * grid.Columns;
    const int32_t last = std::min(grid.Last + near, folder->Count());
    int32_t prepared = 0;
    // The look-ups here are no redraw's.
    const int32_t lookedUp = CellsLookedUp;
    try {
        for (int32_t n = std::max(1, grid.First - near); n <= last; ++n) {
            const TavraFilePtr item = folder->GetContentsAtNum(n);
            const std::shared_ptr<TavraFileView> marked = item ? item->FileView() : nullptr;
            if (!marked || !marked->HasChanged.load()) continue;
            std::shared_ptr<TavraFileView> view;
            const TavraFile* shown = nullptr;
            const PicturePtr picture = CellPicture(n, grid, view, shown);
            if (!picture) continue;
            ConvertedCell(view.get(), picture);
            ++prepared;
        }
    } catch (const std::exception& e) {
        ErrMng::LogError(kFileViewDrawSender, QStringLiteral("Err@PrepareCells:") + QString::fromUtf8(e.what()));
    }
    CellsLookedUp = lookedUp;
    return prepared;
}

void TavraFileViewPanel::Event_RequestRedraw() {
    LogMng::AddToLog(kFileViewDrawSender, QStringLiteral("@UpdateRedraw:Redraw:start"));
    const QSize size(std::max(0, width()), std::max(0, height()));
    // Same size: draw into the backdrop in place, so that a redraw allocates nothing.
    QImage fresh;
    const bool reuse = !BackdropImage.isNull() && BackdropImage.size() == size;
    // Plotted without a backdrop of this size: the cells are laid out here and plotted by the
    // paint straight onto the window; the full redraw after it makes the backdrop.
    const bool plotOnWindow = PlotCells && !reuse && !size.isEmpty();
    if (!reuse && !size.isEmpty() && !plotOnWindow) fresh = FileViewLargeImage(size);
    PlottedFrame.reset();
    QImage& target = reuse ? BackdropImage : fresh;
    CellsDrawn = 0;
    CellsLookedUp = 0;
    LastFull = false;
    // Read before any picture is asked for: a cell marked during this pass moves it past.
    const uint64_t epoch = TavraFileView::ChangeEpoch();
    const std::optional<uint64_t> drawnEpoch = std::exchange(DrawnEpoch, std::nullopt);
    try {
        InPlaceChange changed;
        changed.Cells = QRect(QPoint(0, 0), size);
        if (plotOnWindow) {
            const bool band = Count() > 0 && HasRubberBand();
            const FileViewGridGeometry grid = CurrentGeometry();
            CellImages.clear();
            CellImagesDrawn.clear();
            CellViewsUnplaced = false;
            LastFull = true;
            BackgroundImage = QImage();
            BackgroundCheck.reset();
            if (Count() > 0) {
                drawCells(nullptr);
                if (!band) DrawnEpoch = epoch;
            }
            // Nothing of it is in a backdrop to redraw in place.
            Drawn.Valid = false;
            PlottedFrame = grid;
        } else if (!target.isNull()) {
            const bool band = Count() > 0 && HasRubberBand();
            const FileViewGridGeometry grid = CurrentGeometry();
            QPainter painter(&target);
            if (reuse && Count() > 0 && !band && CanRedrawInPlace(grid)) {
                DrawnEpoch = drawnEpoch;
                const bool keptCurrent = drawnEpoch && *drawnEpoch == epoch;
                changed = DrawnStillCurrent(grid, epoch) ? InPlaceChange{} : RedrawInPlace(painter, grid, keptCurrent);
                DrawnEpoch = epoch;
            } else {
                CellImagesDrawn.clear();
                CellViewsUnplaced = false;
                LastFull = true;
                Drawn.Valid = false;
                DrawBackground(target, painter);
                if (Count() > 0) {
                    drawCells(&painter);
                    drawRubberBand(painter);
                    // What the band covers is no cell's picture: the next redraw draws in full.
                    if (band) Drawn.Valid = false;
                    if (!band) DrawnEpoch = epoch;
                }
                // Pictures of cells no longer drawn go; those drawn stay for the next redraw.
                CellImages.swap(CellImagesDrawn);
                CellImagesDrawn.clear();
            }
        }
        if (!reuse) {
            BackdropImage = std::move(fresh);
            Drawn.Size = BackdropImage.size();
        }
        const bool drewSomething = !changed.Cells.isEmpty() || changed.Shift != 0;
        if (drewSomething || !reuse) ++BackdropGen;
        if (changed.Shift != 0) ShowScrolledRows(changed.Band, changed.Shift);
        if (!changed.Cells.isEmpty()) update(changed.Cells);
        LogMng::AddToLog(kFileViewDrawSender, QStringLiteral("@UpdateRedraw:Redraw:fin"));
    } catch (const std::exception& e) {
        ++BackdropGen;
        Drawn.Valid = false;
        ErrMng::LogError(kFileViewDrawSender, QStringLiteral("Err@UpdateRedraw:") + QString::fromUtf8(e.what()));
        update();
    }
}
