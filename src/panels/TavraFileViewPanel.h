#pragma once
// The thumbnail grid: the folder window's main panel in the list view. It lays the items of its
// folder out in equal cells from FirstNum on (FileViewGridGeometry), draws each item's cell
// picture (made and cached by the item's TavraFileView) into an off-screen backdrop and paints
// that backdrop. The hit tests and ViewRange describe the last redraw, not the current size.
//
// Drawing cost: the backdrop is a Format_ARGB32_Premultiplied QImage reused while the panel keeps
// its size; each cell's picture is kept in premultiplied form with its mask applied, converted
// once per rebuild of the cell picture (the cell view hands out the same picture object until it
// rebuilds), and only for the cells of the last redraw. A redraw at the same size, image size and
// layout draws only the cells whose picture differs from what the backdrop shows there, so a
// redraw that changes nothing writes no pixel; a scroll by whole rows (less than a page) moves the
// backdrop's rows and draws the rows that came into view, when the background repeats from row
// to row (a plain fill does; a pattern that does not is drawn again in full); the window's pixels
// move the same way (QWidget::scroll), so only those rows are painted. The result equals a full
// redraw pixel for pixel.
//
// Ownership: a child widget of the folder window. Threads: main thread only.
// Failures: an exception during a redraw is logged ("TvFVP", "Err@UpdateRedraw:...") and a new
// backdrop is then not taken; a reused one keeps what was drawn so far.
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "model/ClickInfo.h"
#include "controls/DefaultKeyAccepter.h"
#include "panels/FileViewGridGeometry.h"
#include "panels/TavraPanelBase.h"

class PanelNameEditorChecker;
class Picture;
class QDrag;
class QMimeData;
class QPainter;
class TavraFile;
class Graphics;
class TavraFileView;
using TavraFilePtr = std::shared_ptr<TavraFile>;
class TavraStyleGraphics;

// Marked as the control that takes the key focus when its window's own surface is clicked.
class TavraFileViewPanel : public TavraPanelBase, public DefaultKeyAccepter {
    Q_OBJECT
public:
    explicit TavraFileViewPanel(QWidget* parent = nullptr);
    ~TavraFileViewPanel() override;

    // Stores the size as the cells' image size; draws nothing.
    void ChangeSize(int32_t size) override;
    int32_t GetImgSize() override { return ImgSize; }
    // Columns and rows that fit the current size; at least 1.
    int32_t GetXCount() override;
    int32_t GetYCount() override;
    // (first shown number, columns x rows) of the last redraw; the end may pass Count.
    Coodinates::sRange ViewRange() override;

    int32_t MaxScrollValue() { return Count(); }
    int32_t GetScrollPositionOfItemNum(int32_t itemNum) { return itemNum; }
    // The cell view of that item of CrFolder; null when there is no such item.
    std::shared_ptr<TavraFileView> ItemViews(int32_t itemNum);

    // The last backdrop drawn (null before the first redraw).
    const QImage& Backdrop() const { return BackdropImage; }
    // Changes whenever the backdrop's pixels may have changed (a redraw that drew something);
    // equal values: the same pixels. (The image's cacheKey moves at every redraw, even one that
    // finds nothing to draw, since painting on it detaches it.)
    uint64_t BackdropGeneration() const { return BackdropGen; }
    // How many cell pictures were converted to their premultiplied form (the cost the cache saves).
    int32_t CellConversionCount() const { return CellConversions; }
    // How many cell pictures the grid asked its cell views to build again (views marked changed).
    int32_t CellBuildCount() const { return CellBuilds; }
    // Rows above and below the view whose converted cell pictures the grid keeps, and which
    // PrepareCellsNearView makes ready: a row scrolled out and back is copied, not made again.
    static constexpr int32_t kNearRows = 2;
    // Builds and converts, off the frame, the pictures of the cells in view and in the kNearRows
    // rows around it whose views were marked changed (new previews landed), so that the redraw
    // that shows them only copies. Draws nothing; a grid not drawn in place yet does nothing.
    // Answers how many cells it prepared.
    int32_t PrepareCellsNearView();
    // A cell picture as the grid draws it: Format_ARGB32_Premultiplied with the mask applied as
    // alpha, made in one pass (the pixels of ToQImageWithAlpha converted); null when memory runs out.
    static QImage PremultipliedPicture(Picture& picture);
    // Cells the last redraw drew (a full one: every cell in view; one that changed nothing: 0).
    int32_t CellsDrawnCount() const { return CellsDrawn; }
    // Cells whose view and picture the last redraw asked for (0 when it found nothing moved).
    int32_t CellsLookedUpCount() const { return CellsLookedUp; }
    // Whether the last redraw drew everything (false: only what changed, or nothing).
    bool LastRedrawWasFull() const { return LastFull; }
    // While set, a full redraw plots the cells straight into the backdrop, without making their
    // pictures and without the file type icons (a loaded preview shows): a window's first frame
    // waits neither for the icons nor for the cells' pictures, whose fresh memory costs a page
    // fault per 4 KiB. The next redraw after clearing it draws everything again, icons and all
    // (the plotted cells hold no pictures to update in place).
    void SetPlotCells(bool plot) {
        if (PlotCells && !plot) Drawn.Valid = false;
        PlotCells = plot;
    }

    // --- Mouse and selection (TavraFileViewPanelMouse.cpp) ---
    // Panel coordinates. Selection, double click (opens the selection), arming the rename
    // launcher; answers true (the panel takes the following drag and up events).
    bool Event_MouseDown(int32_t x, int32_t y);
    // Drags the selected items out, or draws the rubber band.
    void Event_MouseDrag(int32_t x, int32_t y);
    void Event_MouseUp(int32_t x, int32_t y);
    // A contextual press (the right button, the menu key): the press selection (an item already
    // selected keeps its group, a press beside the items clears it), but it is no end of a double
    // click: it forgets the press before, records none for the press after, arms no rename and
    // opens nothing. Raises ContextualMouseDown; answers the item under the point, 0 for none.
    int32_t Event_ContextualMouseDown(int32_t x, int32_t y);
    // Leaves the selection alone and answers false, so that the window's handler selects all.
    bool _EditSelectAll_Action();
    // Runs a drag of items out of a grid; answers the action the drop took. The standard one
    // calls QDrag::exec; tests replace it (null puts the standard one back).
    using DragStarter = std::function<Qt::DropAction(QDrag& drag)>;
    static DragStarter SetDragStarter(DragStarter starter);

    // --- Drops and spring-loaded folders (TavraFileViewPanelDrop.cpp) ---
    // Panel coordinates; data is the drag's payload, action a Qt::DropAction. Answers false
    // (the drop is acceptable).
    bool Event_DragOver(int32_t x, int32_t y, const QMimeData* data, int32_t action);
    void Event_DragExit(const QMimeData* data, int32_t action);
    // (x, y): where the pointer was at the drop, panel coordinates.
    void Event_DropObject(const QMimeData* data, int32_t action, int32_t x, int32_t y);
    // The private type and payload every drag out of a grid carries.
    static const QString& OwnDragType();
    static const QByteArray& OwnDragPayload();
    // True when the drag carries the private "tVra" payload: it started in one of our grids.
    static bool IsOwnDrag(const QMimeData* data);

private:
    // --- Drop part: spring target and the selection a drag found (TavraFileViewPanelDrop.cpp) ---
    // The spring timer's slot: opens SpringTarget as its drag asked, then redraws.
    void Event_SpringFired();
    // Keeps the selection at a drag's first drag-over, once per drag.
    void RememberDragSelection();
    // Puts the kept selection back when the folder is still the same; true when it did.
    bool RestoreDragSelection();
    TavraFilePtr SpringTarget;
    bool SpringOwnDrag = false;
    bool SpringTimerReady = false;
    bool DragSelectionKept = false;
    TavraFolderPtr DragSelectionFolder;
    std::vector<int32_t> DragSelection;
    int32_t DragSelectionFocus = 0;

signals:
    // Raised once, when the panel is first shown.
    void Open();
    // At the end of every mouse press, after the selection was updated; item 0 for none.
    void MouseDown(int x, int y, int itemNum);
    // At the end of every contextual press, after the selection was updated; item 0 for none.
    void ContextualMouseDown(int x, int y, int itemNum);

protected:
    // Number of the shown item whose cell contains the point, edges included (a shared edge
    // belongs to the lower number); 0 for none.
    int32_t GetFileNumAtPoint(int32_t x, int32_t y);
    // Numbers of the shown items whose inner box overlaps the rectangle strictly (touching edges
    // do not count), ascending; a negative width or height extends left or up.
    std::vector<int32_t> GetFileNumInRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // The drawing style "app.folderView.panel", made on first use.
    TavraStyleGraphics& StyleGraphics();

    void Event_FolderReleased() override;
    void Event_FolderChanged() override;
    void Event_RequestRedraw() override;

    // Drop target and spring timing for one position (action passed on, not used).
    void OnDragOver(int32_t x, int32_t y, int32_t action, bool first, bool own);
    // The key handling of the grid (TavraFileViewPanelKeys.cpp).
    bool Event_PostKey(const QString& key) override;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    int32_t ImgSize = 80;
    // A cell view bound to no file, asked for the minimum cell size.
    std::shared_ptr<TavraFileView> PrTemplateView;
    // The last mouse press (panel coordinates), for the rubber band and double clicks.
    std::optional<ClickInfo> MouseClickInfo;
    int32_t PrShowingFNum = 0;
    int32_t PrShowingTNum = 0;
    // What the current press does: 0 nothing, 1 pressed on an item, 2 rubber band.
    int32_t StatesDragType = 0;
    // The pointer's last position during a rubber band (panel coordinates); none before the
    // band's first move.
    std::optional<QPoint> MouseDragPoint;
    // The armed rename launcher; dropping it stops it.
    std::unique_ptr<PanelNameEditorChecker> NameEditorLaunchWatcher;
    // Spring-loaded folders: one restartable single-shot 1 s timer for every drag, restarted by
    // every drag-over on a folder cell.
    QTimer MouseSpringWaiter;
    // Microseconds (Clock::Current()) of the last drag-over of a drag of ours; 0 after a spring.
    double MouseSpringStartMS = 0;

private:
    FileViewGridGeometry CurrentGeometry();
    // The cell picture as premultiplied ARGB with its mask as alpha, converted again only when
    // the cell view handed out another picture object.
    const QImage& PremultipliedCell(const TavraFileView* view, const std::shared_ptr<Picture>& picture);
    // Null painter (PlotCells, no backdrop of the window's size): lays the cells out and leaves
    // their plotting to the next paint (paintPlottedFrame).
    void drawCells(QPainter* painter);
    void drawRubberBand(QPainter& painter);
    // The frame a plotted redraw left without a backdrop, painted straight onto the window: the
    // background, the laid-out cells' names, frames and loaded previews, the rubber band.
    void paintPlottedFrame(QPainter& painter, const FileViewGridGeometry& grid);
    bool HasRubberBand() const;

    // --- Drawing only what changed (TavraFileViewPanelDraw.cpp) ---
    // What the last redraw left in one cell of the backdrop.
    struct DrawnSlot {
        const TavraFileView* View = nullptr;
        const TavraFile* Item = nullptr;
        std::shared_ptr<Picture> Shown;  // null: the background alone
        bool Known = false;              // false: rows moved in, content unknown
    };
    // One cell as SetPlotCells has it drawn; its slot gets no picture. Null g: only laid out (the
    // plotted frame's paint draws it).
    void plotCell(Graphics* g, int32_t itemNum, const FileViewGridGeometry& grid, DrawnSlot& slot);
    // A laid-out cell's name, frame and loaded preview; false when it could not be plotted (logged).
    bool plotCellContent(Graphics& g, TavraFile& item, TavraFileView& view, const QRect& cell);
    // The layout of the last redraw; Valid only when the backdrop holds it without a rubber band.
    struct DrawnLayout {
        bool Valid = false;
        QSize Size;
        int32_t ImgSize = 0;
        int32_t First = 0;
        int32_t Columns = 0;
        int32_t Rows = 0;
        int32_t CellWidth = 0;
        int32_t CellHeight = 0;
    };
    // The background of a full redraw into the kept background image, copied into the target
    // (a plotted frame: drawn into the target with its painter, nothing kept).
    void DrawBackground(QImage& target, QPainter& painter);
    // The style's background filled over the painter's whole width x height, replacing what is there.
    void fillBackground(QPainter& painter, int32_t width, int32_t height);
    // Whether the kept background's lines in the rows of the grid repeat from one row to the next.
    bool BackgroundRepeats(const FileViewGridGeometry& grid);
    bool CanRedrawInPlace(const FileViewGridGeometry& grid);
    // What an in-place redraw changed: the band of rows it moved by Shift pixels (positive: the
    // rows went up), and the cells it drew afterwards (empty: none).
    struct InPlaceChange {
        QRect Band;
        int32_t Shift = 0;
        QRect Cells;
    };
    // Moves the backdrop's rows by the rows scrolled and draws the cells that differ. keptCurrent:
    // no cell view was marked changed since the last pass that left the backdrop whole, so a
    // moved cell still showing the same item through the same view is left as it is.
    InPlaceChange RedrawInPlace(QPainter& painter, const FileViewGridGeometry& grid, bool keptCurrent);
    // Moves the pixels the window shows with the backdrop's rows (QWidget::scroll) instead of
    // painting the band again; the rows that came in are painted.
    void ShowScrolledRows(const QRect& band, int32_t shift);
    // Writes the shown cells' rectangles into their views (the hit tests read them) when a
    // redraw left some unwritten.
    void PlaceShownCellViews();
    // Some shown cell views may still hold the rectangle of an earlier position.
    bool CellViewsUnplaced = false;
    // The cell's converted picture from the kept ones (CellImages), converted when it is new; the
    // in-place redraw keeps that cache up to date cell by cell.
    const QImage& ConvertedCell(const TavraFileView* view, const std::shared_ptr<Picture>& picture);
    // The cell view and picture of an item for this layout (its rectangle set for the hit tests).
    std::shared_ptr<Picture> CellPicture(int32_t itemNum, const FileViewGridGeometry& grid,
                                         std::shared_ptr<TavraFileView>& view, const TavraFile*& shownItem);
    // Whether the backdrop still shows what the folder has: the same item in every cell, no cell
    // marked changed since the pass that drew them (ChangeEpoch read before it), none left
    // without a picture it could be asked for again. Costs a look-up of each shown item.
    bool DrawnStillCurrent(const FileViewGridGeometry& grid, uint64_t epoch);
    DrawnLayout Drawn;
    std::vector<DrawnSlot> DrawnSlots;
    // TavraFileView::ChangeEpoch as read before the last pass that left the backdrop whole.
    std::optional<uint64_t> DrawnEpoch;
    QImage BackgroundImage;
    // The background repeat check of the kept background: for (top, pitch, rows).
    std::optional<std::tuple<int32_t, int32_t, int32_t, bool>> BackgroundCheck;
    bool PlotCells = false;
    int32_t CellsDrawn = 0;
    int32_t CellsLookedUp = 0;
    bool LastFull = false;

    // --- Walks over every item of a folder (TavraFileViewPanel.cpp) ---
    // Giving the cell views their size and letting an old folder's pictures go cost about 0.3 us
    // an item: past the first slice, a folder of 100,000 items is walked between events.
    struct FolderWalk {
        TavraFolderPtr Folder;
        int32_t Next = 0;
        int32_t Last = 0;
    };
    // Walks at most `budget` items, the sizing first; the timer takes the rest.
    void ContinueFolderWalks(int32_t budget);
    std::optional<FolderWalk> PendingSizing;
    std::vector<FolderWalk> PendingReleases;
    QTimer FolderWalkTimer;

    struct CellImage {
        std::weak_ptr<Picture> Source;
        QImage Image;
    };
    QHash<const TavraFileView*, CellImage> CellImages;
    QHash<const TavraFileView*, CellImage> CellImagesDrawn;
    QImage BackdropImage;
    // Set by a plotted redraw that made no backdrop: the layout each paint plots onto the window
    // until a redraw makes a backdrop. A window's first frame so fills no fresh screen-sized image.
    std::optional<FileViewGridGeometry> PlottedFrame;
    uint64_t BackdropGen = 0;
    std::unique_ptr<TavraStyleGraphics> SG;
    int32_t CellConversions = 0;
    int32_t CellBuilds = 0;
    // Lets go of the converted pictures of the items between from and to (item numbers) that
    // are no longer within kNearRows rows of the view.
    void ForgetConvertedCells(int32_t from, int32_t to);
    bool Opened = false;
};
