#pragma once
// The folder tree of the folder window's side bar: unselected rows painted with the fill colour,
// text colour, font and text size of the style "app.folderView.dirList", read once when the tree
// opens (selected rows keep the system's selection colours). Raises Open after that, for the
// window to Init the tree.
// Main thread only.
#include <QColor>

#include <memory>

#include "panels/KiriDirTree.h"

class TavraStyleGraphics;

class FolderViewerDirTree : public KiriDirTree {
    Q_OBJECT
public:
    explicit FolderViewerDirTree(QWidget* parent = nullptr);
    ~FolderViewerDirTree() override;

    QColor GetFillColor() const { return FillColor; }
    QColor GetTextColor() const { return TextColor; }

protected:
    // The drawing object of the style, made on the first call.
    TavraStyleGraphics& StyleGraphics();

    void Event_Open() override;
    bool Event_CellBackDropPaint(QPainter& painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) override;

    std::unique_ptr<TavraStyleGraphics> SG;
    QColor FillColor = Qt::black;
    QColor TextColor = Qt::black;
};
