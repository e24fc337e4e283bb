#pragma once
// The folder window's single-picture panel: one item of the folder, fitted into the panel, first
// as a placeholder drawn from its thumbnail cell (never reading the file), then as the full
// picture read by a TOpenImage on the viewer's worker. A row of five overlay buttons ("コピー",
// "編集画面で開く", "一覧に戻る", "▲", "▼") lies over the picture; the arrow keys step through the
// folder. To the window it is a panel of one column and one row.
//
// Loading: each Redraw that finds another item (or the same item changed on disk, or the same
// item after SetFolder) cancels the pending load and posts a new one. Only the loader current when
// a completion arrives may set the picture, so a late load never covers a newer one. A Redraw on
// the same unchanged item keeps the user's zoom and scroll; it fits again only when the item or
// the panel's own size changed.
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

#include <cstdint>
#include <memory>
#include <vector>

#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "panels/KiriImgViewButtonLine.h"
#include "controls/KiriImgViewEdit.h"
#include "panels/TavraPanelBaseIF.h"
#include "tasks/Task.h"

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
    using KiriImgViewEdit::Redraw;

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

protected:
    // The loader for the file; tests hand in their own kinds.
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
};
