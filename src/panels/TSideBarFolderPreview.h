#pragma once
// The side preview's folder task: a summary picture of the pane's size, the folder's icon and
// its name with its item count above a grid of 80 x 80 cells of its first items, handed to the
// pane (see SidePreviewTask for how it gets there).
//
// Icons are drawn on the main thread only (the icon theme is a main-thread service), so the work
// goes in two steps. The task the pane makes lists the folder on the worker; the main thread then
// loads the icons of the items to be shown into their caches, at the size the cells ask for, and
// posts the drawing step (a second task of this class), whose worker draws the cells with a cell
// drawer of its own. The folder's own icon is taken when the first step is made. A pane whose
// target changed before the icons were loaded gets no drawing step.
//
// Threads: made on the main thread, each step run once on a worker. Failures: an exception during
// a step is logged, the step ends with error code 10000 and the pane keeps its placeholder.
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "panels/SidePreviewTask.h"

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;
class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

class TavraStyleGraphics;

class TSideBarFolderPreview : public SidePreviewTask {
public:
    static constexpr int32_t kCell = 80;
    // The image size of the cells, as the thumbnail grid draws it.
    static constexpr int32_t kCellImage = 53;

    // The first step. Kept only when the folder and the pane are given; otherwise the task stays
    // nameless and hidden and its run does nothing.
    TSideBarFolderPreview(const TavraFolderPtr& folder, SideFilePreview* pane,
                          std::shared_ptr<TavraStyleGraphics> drawer);
    // The drawing step after the listing step: the first items of the folder (their icons
    // loaded) and its whole count.
    TSideBarFolderPreview(const TSideBarFolderPreview& listing, std::vector<TavraFilePtr> items, int32_t total);

    QString ClassName() const override { return QStringLiteral("TSideBarFolderPreview"); }

    // The drawing step once the main thread has posted it; null before and for the drawing step.
    std::shared_ptr<TSideBarFolderPreview> DrawingStep() const { return m_drawingStep; }

    // The cell grid of a W x H picture for a folder of `count` items: Columns x Rows cells from
    // (X0, Y0), the first Shown items drawn.
    struct Grid {
        int32_t Columns;
        int32_t Rows;
        int32_t Shown;
        int32_t X0;
        int32_t Y0;
    };
    static Grid GridFor(int32_t width, int32_t height, int32_t count);
    // The header text: the folder's name, then its whole item count.
    static QString HeaderText(const QString& name, int32_t count);

protected:
    Variant RunTask(const Variant& input) override;

    const TavraFolderPtr ParamTvF;
    const std::shared_ptr<TavraStyleGraphics> ParamSG;

private:
    void ListItems();
    void LoadIconsAndDraw(const std::vector<TavraFilePtr>& items, int32_t total);
    void DrawSummary();
    void Fail(const QString& reason);

    const bool m_isDrawingStep;
    // The folder's icon, 32 pixels square on transparency; null when it has none.
    const QImage m_headerIcon;
    // The drawing step's input.
    const std::vector<TavraFilePtr> m_items;
    const int32_t m_total;
    // Set on the main thread when the drawing step is posted.
    std::shared_ptr<TSideBarFolderPreview> m_drawingStep;
};
