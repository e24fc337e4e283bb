#pragma once
// The home-folder cell of the list-view page: shows the folder FolderViewerMng answers as home
// (its cell picture, TavraFileView::GetImgView at the canvas's width by its height less 2, image
// size 50) and takes a dropped folder as the new home. Only local files are taken; the first file
// reference of a drop decides, and the module refuses what is no existing folder.
// Main thread only.
#include <QImage>
#include <QList>
#include <QUrl>
#include <QWidget>

class PrefsHomeCanvas : public QWidget {
    Q_OBJECT
public:
    explicit PrefsHomeCanvas(QWidget* parent = nullptr);

    // Draws the current home folder and accepts drops from then on.
    void Open();
    // Takes the first local file of the dropped addresses (non-file addresses are passed over),
    // hands it to FolderViewerMng::SetHomeFolder and draws the home folder again.
    void DropObject(const QList<QUrl>& urls);
    // Draws the home folder into the backdrop; false when no cell could be made.
    bool DrawHome();

    const QImage& Backdrop() const { return m_backdrop; }
    int DrawCount() const { return m_draws; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QImage m_backdrop;
    int m_draws = 0;
};
