#pragma once
// The folder tree of the folder window's side bar: unselected rows painted with the fill colour,
// text colour, font and text size of the style "app.folderView.dirList", read once when the tree
// opens (selected rows keep the system's selection colours). Raises Open after that, for the
// window to Init the tree.
//
// Files dropped on a folder's row are moved into that folder (copied when the drop's action is
// copy or Option is held, and across volumes), with the dialogs of the move; the tree takes its
// own drops (DropObject), the window adds nothing.
// Main thread only.
#include <QColor>

#include <cstdint>

#include <memory>

#include "panels/KiriDirTree.h"

class QMimeData;
class TavraStyleGraphics;

class FolderViewerDirTree : public KiriDirTree {
    Q_OBJECT
public:
    explicit FolderViewerDirTree(QWidget* parent = nullptr);
    ~FolderViewerDirTree() override;

    QColor GetFillColor() const { return FillColor; }
    QColor GetTextColor() const { return TextColor; }

    // A drop on a row (row: as SpringListBox counts them; action: Qt::DropAction). Only local
    // files are taken (other URLs are passed over); a row without a folder item, a folder gone or
    // no folder, or nothing local dropped changes nothing. Items already in the folder stay where
    // they are, without a dialog. A failure is logged and the drop ends; items moved before it
    // stay moved.
    void DropOnRow(const QMimeData* data, int32_t row, int32_t action);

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
