#pragma once
// The folder list of a folder window's side bar: the current folder's items in one column, each
// row a small icon and the item's name elided in the middle, the selected row under a rounded
// bar in the palette's highlight colour. The window drives it through SidePreviewIF and selects
// the row of the current picture when the list reports FileChanged.
//
// Rows carry nothing of their own: row r paints item r + 1 of the folder as it is at paint time,
// and its text becomes that item's name as it is painted (for the keyboard search of the list).
// A change of folder only adjusts the row count; each row's icon stays cached (with the
// modification time and the item it was made for) until the painted item no longer matches.
// Painting decodes nothing: a row without its picture paints the item's type icon (made once
// per file type and size) and asks the background task manager for the picture
// (FolderListIconTask); the result comes back on the main thread and is dropped when the folder
// or the row's item has changed since.
//
// Style (package "app.folderView.preview.list", read once when the list is made): "fillColor",
// "textSize", "textFont", "textColor"; rows are textSize + 12 pixels high. Open is raised once,
// at the first show, with the style already in place.
// Threads: main thread only. Failures: nothing is caught; a failure reaches the caller.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QListWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "panels/SidePreviewIF.h"

class FolderListIconTask;
class QPainter;
class TavraStyleGraphics;

class TavraFolderListbox : public QListWidget, public SidePreviewIF {
    Q_OBJECT
public:
    explicit TavraFolderListbox(QWidget* parent = nullptr);
    ~TavraFolderListbox() override;

    // SidePreviewIF.
    bool AcceptFile(const TavraFilePtr& file) override;
    TavraFilePtr GetTarget() override;
    void SetFile(const TavraFilePtr& file) override;
    void SetFolder(const TavraFolderPtr& folder) override;
    QWidget* ViewObject() override;
    TavraFolderPtr GetFolder() override;
    void UpdateFolder() override;

    TavraFolderPtr Folder() const { return m_folder; }
    // Assigning the folder: a new object (null included) is stored and the rows rebuilt; the same
    // one changes nothing.
    void AssignFolder(const TavraFolderPtr& folder);

    int32_t TextSize() const { return m_textSize; }
    QString TextFont() const { return m_textFont; }
    int32_t RowHeight() const { return m_textSize + 12; }

    // Main thread, from the icon task's queued call: stores the picture as the row's icon when
    // the folder generation is still current and the row still shows that item at that time;
    // answers whether it did. An empty image keeps the type icon.
    bool TakeRowIcon(int32_t row, const TavraFilePtr& item, double itemTime, uint64_t generation,
                     const QImage& image);

    // The row painting, called by the list's item delegate.
    void PaintRowBackground(QPainter& painter, const QRect& cell, bool selected) const;
    void PaintRowContent(QPainter& painter, const QRect& cell, int32_t row);

signals:
    void FileChanged();
    void FolderChanged();
    // The list opened (its first show).
    void Open();
    // A worker's picture became a row's icon.
    void RowIconArrived(int row);

protected:
    void showEvent(QShowEvent* event) override;

    // Rebuilds the rows from the folder.
    void UpdateList();
    // True when a folder is set and its modification time differs from the recorded one.
    bool IsChanged() const;
    TavraStyleGraphics& StyleGraphics();

    // Per row: the cached icon, the modification time and the item it was made for, and
    // whether a picture for it is still being made.
    struct RowIcon {
        QImage Icon;
        double Tag = 0;
        std::weak_ptr<TavraFile> Item;
        bool Pending = false;
    };
    const std::vector<RowIcon>& Icons() const { return m_icons; }
    // The outstanding picture requests (finished ones are pruned as new ones are made).
    const std::vector<std::shared_ptr<FolderListIconTask>>& Requests() const { return m_requests; }
    QColor FillColor;
    QColor TextColor;

private:
    // Reads the style when the list opens.
    void OpenList();
    // Makes the row's icon now from the item's type icon and, for a file the grid would ask a
    // thumbnail of (FolderViewerMng::ShouldMakeThumbnail), asks for its picture; a file the
    // thumbnailer cannot read keeps its type icon.
    void MakeRowIcon(int32_t row, const TavraFilePtr& item, double time);
    // Writes the painted name into the row without a change notice (no paint asks for another).
    void SetRowText(int32_t row, const QString& text);
    // Forgets outstanding requests: their rows will ask again when painted.
    void CancelRequests();
    // The item's type icon on the fill colour, s pixels square; kept per file type, since the
    // icon theme reads and scales its image files again on every request.
    QImage TypeIcon(const TavraFilePtr& item, int32_t s);

    TavraFolderPtr m_folder;
    TavraFilePtr m_target;
    std::unique_ptr<TavraStyleGraphics> m_sg;
    double m_folderTotalSecond = 0;
    int32_t m_textSize = 0;
    QString m_textFont;
    std::vector<RowIcon> m_icons;
    std::vector<std::shared_ptr<FolderListIconTask>> m_requests;
    // Type icons by icon name and edge.
    QHash<QString, QImage> m_typeIcons;
    // Grows with every folder assignment: results made for an earlier folder are dropped.
    uint64_t m_generation = 0;
    bool m_opened = false;
};
