#pragma once
// The tool bar strip at the top of every folder window: the shared tool bar store's items drawn
// between the window's own controls on the strip, the labels among those controls in the tool
// bar's text style, and what choosing an item does: a folder opens in this window's viewer,
// anything else (a pickup file too, or a folder before the viewer is set) goes to the
// application's opening of documents. Script items never get here (the view runs them).
//
// Opening, once, when first shown: raises Open (the window sets the margins, 257 and 165), keeps
// the strip's child controls, gives the labels among them the "app.folderView.tool" text colour,
// font and size, attaches the shared store (ToolBarStore) and draws it. A window that shows its
// first frame before the store's items (AttachStoreAtOpen off) attaches it itself (AttachStore);
// a press or a drag reaching the open strip before that attaches it first, so none is lost.
//
// The viewer is held weakly: the viewer owns the window that owns the strip. Main thread only.
// No messages of its own: a chosen item whose target is gone is ignored.
#include <QWidget>

#include <memory>
#include <vector>

#include "style/ToolBarDraggingView.h"

class ViewerCommands;

class FolderViewerToolBar : public ToolBarDraggingView {
    Q_OBJECT
public:
    explicit FolderViewerToolBar(QWidget* parent = nullptr);
    ~FolderViewerToolBar() override;

    // The viewer whose window holds the strip; a chosen folder opens in it.
    void SetInterface(const std::shared_ptr<ViewerCommands>& viewer);
    std::shared_ptr<ViewerCommands> ViewerSelfInterface() const { return m_viewer.lock(); }

    // Opens the chosen item's target (the handler of ItemSelected).
    void Event_ItemSelected(const TavraFilePtr& target);

    // Off before the strip opens: opening leaves the store to AttachStore.
    bool AttachStoreAtOpen = true;
    // Joins the shared store and draws its items, once; a strip not open yet joins when it opens.
    void AttachStore();
    bool StoreAttached() const { return m_storeAttached; }

    int32_t LastPaintedWidth() const { return m_lastPaintedWidth; }
    // The window's controls whose parent is the strip, as found when it opened.
    const std::vector<QWidget*>& ChildConts() const { return m_childConts; }

    // The tool bar style's text colour, font and size given to a label.
    static void ApplyToolTextStyle(QWidget* label, const QColor& color, const QString& font, int pixelSize);

signals:
    // First thing when the strip opens, before it joins the store: the window sets the margins.
    void Open();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    void Event_Open();
    void Event_Paint(Graphics& g);

    std::weak_ptr<ViewerCommands> m_viewer;
    int32_t m_lastPaintedWidth = 0;
    bool m_open = false;
    bool m_storeAttached = false;
    std::vector<QWidget*> m_childConts;
};
