#pragma once
// The drawn tool bar control: shows the items of one store (ToolBarDB), turns a press and a
// release over the same item into a click, adds dropped local files as items, and dispatches a
// clicked item: a ".ppref" target is a tool bar script, reported through ScriptSelected (the window
// runs it); any other target is reported through ItemSelected.
//
// Painting: in backdrop mode (PlotDirect false) the store paints the bar into a picture of the
// view's size and hands it over with SetImg; in direct mode the paint event has the store plot
// the items into the view from x 0, margins not applied. Either way Paint follows.
//
// Mouse states: idle (no FocusedItem), pressed (FocusedItem set) and dragging (IsDragging). The
// dragging state and its handlers belong to the drag handling, which a subclass adds through
// MouseDrag and MouseMoved and SetDragging; this class never enters it.
//
// Ownership: Qt parent; the view shares its store and registers with it. Main thread only.
// Without a store every handler does nothing.
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "framework/Picture.h"
#include "model/ClickInfo.h"
#include "style/ToolBarItemView.h"

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;

class Graphics;
class ToolBarDB;

class ToolBarView : public QWidget {
    Q_OBJECT
public:
    explicit ToolBarView(QWidget* parent = nullptr);
    // Lets go of the store.
    ~ToolBarView() override;

    // Shows the picture as the view's backdrop and keeps it as BackImg; nullptr only forgets
    // BackImg.
    void SetImg(const PicturePtr& picture);
    PicturePtr BackImg() const { return m_backImg; }
    // Registers with the store (nullptr: releases from the current one) and shows it.
    void SetTargetDB(const std::shared_ptr<ToolBarDB>& db);
    std::shared_ptr<ToolBarDB> DB() const { return m_db; }
    // Has the store paint the bar again (direct mode: repaints the view).
    void Redraw();
    // Slides the items to their laid-out places.
    void Arrange();

    // The press handlers, in view pixels: MouseDown answers whether
    // the press went to an item (and so whether a drag or a click may follow).
    bool MouseDown(int32_t x, int32_t y);
    void MouseUp(int32_t x, int32_t y);
    // Adds the files in the store's order (the position does not matter); answers how many.
    int32_t DropFiles(const std::vector<FolderItem>& files);

    ToolBarItemPtr FocusedItem() const { return m_focusedItem; }
    bool IsDragging() const { return m_isDragging; }

    // Accept dropped files; switched on when the view opens (a handler of Open may turn them off).
    bool EnableToAppend = false;
    bool EnableToremove = false;
    bool EnableToArrange = false;
    // Where the last press on an item happened; kept after the press.
    std::optional<ClickInfo> DragChecker;
    bool PlotDirect = false;
    // Pixels kept free left of the item row (items are hit-tested and drawn after it) and at the
    // right end, where the store leaves out an item that would reach in.
    int32_t MarginLeft = 0;
    int32_t MarginRight = 0;

signals:
    // Once, when the view is first shown, after the Enable flags were switched on.
    void Open();
    void ItemSelected(const TavraFilePtr& target);
    // A script item (a ".ppref" document, letter case aside) was chosen: the window runs it
    // through the user-scripts service.
    void ScriptSelected(const FolderItem& document);
    // After the view's own painting, with a drawing object over the view.
    void Paint(Graphics& g);

protected:
    // Dispatches a clicked item.
    void SelectItem(const ToolBarItemPtr& item);
    // Hooks of the drag handling: a move while pressed (MouseDrag) or without a press
    // (MouseMoved). The view itself does nothing on them.
    virtual void MouseDrag(int32_t x, int32_t y);
    virtual void MouseMoved(int32_t x, int32_t y);
    void SetDragging(bool dragging) { m_isDragging = dragging; }
    void SetFocusedItem(const ToolBarItemPtr& item) { m_focusedItem = item; }

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::shared_ptr<ToolBarDB> m_db;
    PicturePtr m_backImg;
    QImage m_backdrop;
    ToolBarItemPtr m_focusedItem;
    bool m_isDragging = false;
    bool m_opened = false;
};
