#pragma once
// The folder window's single-picture panel: one item of the folder, fitted into the panel, first
// as a placeholder drawn from its thumbnail cell (never reading the file), then as its reduced and
// full pictures, read in two stages by a picture source (PVTPictureSource) on the viewer's tasks. A row of five overlay buttons ("コピー",
// "編集画面で開く", "一覧に戻る", "▲", "▼") lies over the picture; the arrow keys step through the
// folder. To the window it is a panel of one column and one row.
//
// Loading: each Redraw that finds another item (or the same item changed on disk, or the same
// item after SetFolder) cancels the pending load and posts a new one. Only the loader current when
// a completion arrives may set the picture, so a late load never covers a newer one. A Redraw on
// the same unchanged item keeps the user's zoom and scroll; it fits again only when the item or
// the panel's own size changed.
//
// Pictures come in two stages, as an opened picture's do: each item shown or beside the shown one
// has a PVTPictureSource, whose decodes run on the viewer's task manager. A new item first posts
// its reduced decode (a JPEG decoded at a reduced scale for the panel), then draws the
// placeholder; the reduced picture arrives as a stand-in for the full picture (the view works in
// the full picture's pixels), and the loader's full picture replaces it at the same factor (the
// reduced one stays as the view's smaller copy to draw from). Once the shown picture is whole,
// the previous and next items are prefetched under the picture window's rule
// (PVTPictureSource::PrefetchFits): their reduced pictures first (for their size and first
// paint), then their full pictures kept by their sources, so that a step onto a neighbour shows
// its full picture at once, without a placeholder or a load. Sources of items that are neither
// shown nor neighbours are cancelled at each step (a decode under way stops between rows), as
// are all of them when the panel goes or gets another folder; cancelling the loader cancels its
// source's decode too, so that a closing viewer never waits for a whole picture.
//
// Ahead of a switch: while the grid shows the folder, the window names its focused item
// (PrepareAhead) to the hidden panel, which has the panel's size already. When the focus rests
// there a moment the panel makes the item's source, posts its reduced decode with the copy fitted
// to the panel made on the same worker, and prepares its placeholder, so that the switch shows
// the reduced picture in its first frame (no placeholder, no scaling on the main thread) and only
// the full decode is left. A reduced picture arriving later is fitted on the worker too.
//
// Stepping costs no one-time work: when the panel is shown or resized while shown, it makes its
// placeholder picture at the new size and draws one placeholder of the folder's first entry (on a
// cell of its own) into it, which loads the icon theme, the cell's frame and font at that size.
// No placeholder waits for Qt's global thread pool, which Qt's smooth scaling and its larger
// draws are shared out over (the main thread would wait there while the pool is busy): the panel
// scales the cell's preview itself, on the main thread alone, to the size the cell draws it at,
// keeping the last few copies so that stepping back and forth scales nothing again; a plain
// cell is then drawn a band of rows at a time. A framed cell (a theme's template) is drawn in one
// go, and its template may share its own scaling out.
//
// Threads: main thread only; the loader runs on the viewer's worker and its result arrives through
// the task's completion callback on the main thread. Failures: an unreadable file leaves the
// placeholder on screen; an action that fails is logged and answers the neutral result.
#include <QSize>
#include <QTimer>

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "framework/FolderItem.h"
#include "panels/KiriImgViewButtonLine.h"
#include "controls/KiriImgViewEdit.h"
#include "controls/KiriImgViewScaledCache.h"
#include "panels/TavraPanelBaseIF.h"
#include "tasks/PVTPictureSource.h"
#include "tasks/Task.h"

class FolderItem;
class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;
class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

class CellImageTemplate;
class CellStyleGraphics;
class TavraFileView;
struct FileCellContent;

class TavraSingleViewPanel : public KiriImgViewEdit, public TavraPanelBaseIF {
    Q_OBJECT
public:
    explicit TavraSingleViewPanel(QWidget* parent = nullptr);
    ~TavraSingleViewPanel() override;

    // ---- TavraPanelBaseIF.
    void ChangeSize(int32_t size) override;
    void ClosePanel() override;
    int32_t Count() override;
    TavraFolderPtr CrFolder() override;
    bool HoldsFolder(const TavraFolderPtr& folder) const override { return Folder == folder; }
    int32_t GetImgSize() override;
    int32_t GetXCount() override;
    int32_t GetYCount() override;
    bool PostKeyEvent(const QString& key) override;
    void Redraw() override;
    void SetFolder(const TavraFolderPtr& folder) override;
    Coodinates::sRange ViewRange() override;
    std::shared_ptr<ViewerInterface> ViewerSelfInterface() override;
    void SetViewerSelfInterface(const std::shared_ptr<ViewerInterface>& viewer) override;
    int32_t FirstNum() override;
    void SetFirstNum(int32_t number) override;
    QWidget* ViewObject() override;
    // The picture view's own drawing, into a context (no default: Redraw() is the panel's).
    void Redraw(Graphics* g) override { KiriImgViewEdit::Redraw(g); }

    // The grid shows folder with item `number` focused (see the header comment); a folder other
    // than the panel's becomes its folder. Main thread; nothing happens while the panel is shown.
    void PrepareAhead(const TavraFolderPtr& folder, int32_t number);
    // The focus rested: the prepared item's reduced decode is posted now (the delay's end).
    void PrepareAheadNow();
    // Whether the item's reduced picture is in (with the copy fitted to the panel, when one is
    // needed), for the measurements and tests.
    bool IsReducedReady(const FolderItem& file) const;

    // Completion of the background load; takes the current loader, not the caller.
    Q_INVOKABLE virtual void OnImageLoaded();
    void DrawButton(Graphics& g);
    void SetButtonVisible();
    bool Event_KeyDown(const QString& key);
    // The pointing hand over a shown button; elsewhere the picture view's own cursor.
    void UpdateCursor() override;

    const KiriImgViewButtonLine& ToolButtons() const { return m_toolButtons; }
    TavraFilePtr ShownItem() const { return LastF; }
    TaskPtr CurrentLoader() const { return TLoader; }
    // The picture the next placeholder is drawn into while nobody else holds it; null until the
    // panel is shown or has stepped.
    PicturePtr PlaceholderPicture() const { return m_placeholder; }
    // Counted over the panel's life, for the measurements.
    int64_t LoadsStarted() const { return m_loadsStarted; }
    int64_t LoadsCancelled() const { return m_loadsCancelled; }
    int64_t LoadsShown() const { return m_loadsShown; }
    // Previews scaled for placeholders (a kept copy drawn again is not counted).
    int64_t PreviewsScaled() const { return m_previewsScaled; }

    // The picture sources the panel holds (the shown item and its neighbours), and whether an
    // item's full picture waits in memory (prefetched, or kept when the panel left it), for the
    // measurements and tests.
    int32_t SourceCount() const { return int32_t(m_sources.size()); }
    bool HasSourceFor(const FolderItem& file) const;
    bool IsPrefetched(const FolderItem& file) const;
    int64_t PrefetchesStarted() const { return m_prefetchesStarted; }
    // Pictures shown straight from a prefetch (no placeholder, no load).
    int64_t PrefetchesShown() const { return m_prefetchesShown; }
    int64_t ReducedShown() const { return m_reducedShown; }

protected:
    // The loader of the full picture for the file; the default takes it from the item's source
    // (a prefetch under way or queued is taken over). Tests hand in their own kinds.
    virtual TaskPtr NewLoader(const FolderItem& file);
    // Asks the user for a number with the label; "" when cancelled.
    virtual QString AskUserValue(const QString& defaultText, const QString& label);

    bool MouseDown(int32_t x, int32_t y) override;
    int32_t InputValue(const QString& name, int32_t value) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void makeButtons();
    // Runs the action of the button with this caption; false for an unknown caption.
    bool pressButton(const QString& caption);
    void cancelLoad();
    void showPlaceholder(TavraFile& item);
    // Draws the item's cell into the picture at the placeholder's layout; false when it cannot.
    bool plotPlaceholder(TavraFile& item, Picture& holder);
    // Draws the content into the placeholder a band of rows at a time (see the source).
    void plotInBands(TavraFileView& cell, const FileCellContent& content, Picture& holder);
    // The item's icon centred on a white square of that side, as the cell makes it without a
    // preview (which sets the item's IconSize); null when it cannot be made.
    PicturePtr iconSquare(TavraFile& item, int32_t side);
    // The preview scaled to size, from the kept copies or made now; null where it is drawn
    // unscaled anyway (or size is empty, or the preview is masked).
    PicturePtr fittedPreview(const PicturePtr& preview, const QSize& size);
    // The frame template of the cell's kind; null for a plain cell.
    std::shared_ptr<CellImageTemplate> cellFrame(TavraFileView& cell);
    // The size the placeholder's cell draws a picture of that size at, with that frame (null: a
    // plain cell); empty where a copy of that size would be scaled again by the frame.
    QSize drawnSize(const CellImageTemplate* frame, const QSize& picture) const;
    // The one-time work of the first step done ahead, for the panel's present size (see above).
    void prepareForSteps();
    // A white picture for the placeholder: the previous one again when it has the size.
    PicturePtr placeholderPicture(int32_t width, int32_t height);
    void startLoad(TavraFile& item);
    // The pictures of one item: its source and what its reduced stage told.
    struct SourceEntry {
        QByteArray path;
        double modified = 0;
        std::shared_ptr<PVTPictureSource> source;
        bool reducedPosted = false;
        PicturePtr reduced;  // for the panel's size when posted; null until in (or none)
        QImage reducedFitted;  // the reduced picture fitted to the panel (made on the worker); null when not needed
        QSize reducedFittedFor;  // the panel size reducedFitted was made for
        QSize fullSize;      // from the reduced stage; empty until it came
        bool prefetchStarted = false;
        QImage fitted;  // the full picture fitted to the panel (made on the worker); null until in
    };
    SourceEntry* findSource(const QByteArray& path);
    // The entry of the item (made when missing; one of another modification time is replaced).
    SourceEntry& sourceFor(TavraFile& item);
    // Cancels and forgets every entry whose path is not among keep.
    void keepSources(const std::vector<QByteArray>& keep);
    void dropSources();
    void postReduced(SourceEntry& entry);
    // The reduced stage's answer, with its picture and fitted copy made on the worker.
    void onReducedReady(PVTPictureSource* source, uint64_t generation, const PVTPictureSource::ReducedPicture& reduced,
                        const PicturePtr& picture, const QImage& fitted, const QSize& panel);
    // Shows the entry's reduced picture as the stand-in for the full one, with its fitted copy;
    // false when it is not in.
    bool showReduced(SourceEntry& entry);
    // The entry's fitted reduced picture as the view's prescaled copy, where it is the one the
    // view would draw now (the stand-in, or the full picture drawn from the reduced one).
    void useReducedFitted(const SourceEntry& entry);
    // The reduced picture scaled to the size a fit into a panel of that size shows the full
    // picture at; null when it already has that size or is masked (the paint scales those). Any
    // thread.
    static QImage fittedReduced(const Picture& reduced, const QSize& fullSize, const QSize& panel);
    // Shows the full picture the entry's source has in memory; false when it has none.
    bool showKeptFull(SourceEntry& entry);
    // The neighbours' entries made and their pictures warmed (see the header comment).
    void prefetchNeighbours();
    void prefetchIfFits(SourceEntry& entry);
    bool shownPictureWhole() const;
    // The full picture scaled to the size a fit into a panel of that size shows it at (as the view
    // would scale it); null when no scaling is needed. The shown picture waits for its copy
    // (Awaited: shared out over the program's pool); a neighbour's is made Ahead, on the calling
    // thread alone.
    static QImage fittedCopy(const Picture& picture, const QSize& panel, KiriImgViewScaledCache::Urgency urgency);
    // Whether the shown item's load makes that copy (it delays the full picture): not for a
    // baseline JPEG, whose reduced picture (for a box of the panel's size) has the pixels a fitted
    // paint takes and stays as the view's smaller copy; a progressive one's (its DC scans) and
    // other formats' have not. A neighbour's copy is made in the background in every case (its
    // paint then scales nothing). Any thread (reads the file's header).
    static bool needsFittedCopy(const FolderItem& file);
    // Posts the making of the fitted copy of a neighbour's kept picture.
    void postFittedCopy(SourceEntry& entry);
    void onFullReady(PVTPictureSource* source, uint64_t generation, PVTPictureSource::Status status);
    void onFittedReady(PVTPictureSource* source, const QImage& fitted, const QSize& panel);
    // Gives the view the entry's fitted copy when it fits the shown picture at the panel's size.
    void usePrescaled(const SourceEntry& entry);
    // The paths of the folder's items beside item `number` (those that exist).
    std::vector<QByteArray> neighbourPaths(int32_t number) const;
    void fitToPanel();
    void backToList();
    void stepTo(int32_t target);
    bool canGoUpToList();

    TavraFilePtr LastF;
    TavraFolderPtr Folder;
    int32_t _FirstNum = 0;
    std::shared_ptr<ViewerInterface> VIF;
    double LastModif = 0;
    TaskPtr TLoader;
    KiriImgViewButtonLine m_toolButtons;
    PicturePtr m_placeholder;
    // The panel size the picture was last fitted to.
    QSize m_fittedTo;
    // The panel size prepareForSteps last prepared for.
    QSize m_preparedFor;
    int64_t m_loadsStarted = 0;
    int64_t m_loadsCancelled = 0;
    int64_t m_loadsShown = 0;
    // The last scaled previews, newest last; an entry holds its source weakly and is valid while
    // that picture lives with the same pixels.
    struct FittedPreview {
        std::weak_ptr<Picture> source;
        qint64 pixels = 0;
        QSize size;
        PicturePtr fitted;
    };
    std::vector<FittedPreview> m_fittedPreviews;
    int64_t m_previewsScaled = 0;
    // The cell styles' drawers (plain and pickup), made on first use, to find a frame template.
    std::unique_ptr<CellStyleGraphics> m_cellDrawer;
    std::unique_ptr<CellStyleGraphics> m_pickupCellDrawer;
    // The last icon square, made again over its old pixels while nobody else holds it.
    PicturePtr m_iconSquare;
    std::list<SourceEntry> m_sources;  // a list: entries stay where they are while others come and go
    int64_t m_prefetchesStarted = 0;
    int64_t m_prefetchesShown = 0;
    int64_t m_reducedShown = 0;
    // PrepareAhead's item, taken when its delay ends.
    std::weak_ptr<TavraFolder> m_aheadFolder;
    int32_t m_aheadNumber = 0;
    QTimer* m_aheadTimer = nullptr;
};
