#pragma once
// The folder window's separator bar: a DragableCanvas the user drags to share space between the
// panes on either side. It knows nothing of the panes; the owner gives a drag its meaning through
// the canvas's MouseDownHandler (true follows the drag; without one the press is refused and the
// bar stays), its MouseDrag and MouseUp signals, and the limits and locks of DragableCanvas.
//
// Looks: the style "app.folderView.sep" (fillColor, lineColor, lineWidth), read once when the bar
// opens (first show); a face with one line along each long edge (a square bar counts as
// horizontal) and a 6 × 6 dot in the middle. The picture is rebuilt when the size changed since
// the last drawing, inside the paint itself, so a paint never asks for another one.
//
// Cursor: the hand from the opening on, the closed hand from a press to its release (a refused
// press too), the hand again before the owner hears of the release. Main thread only.
#include <cstdint>

#include "controls/DragableCanvas.h"
#include "framework/Color.h"
#include "framework/Picture.h"

class FolderViewerSep : public DragableCanvas {
    Q_OBJECT
public:
    explicit FolderViewerSep(QWidget* parent = nullptr);
    ~FolderViewerSep() override;

    // Reads the style, sets the hand cursor, raises Open, then draws. Runs at the first show
    // unless called before it.
    void Event_Open();
    // Rebuilds the bar's picture for the current size and repaints.
    void Redraw();
    // The picture of the last drawing (null before the first).
    PicturePtr LastPicture() const { return LastImg; }
    Color FaceColor() const { return FillColor; }
    Color EdgeColor() const { return LineColor; }
    int32_t EdgeWidth() const { return LineWidth; }

signals:
    // After the style is read, before the first drawing.
    void Open();

protected:
    // Closed hand, then the owner's answer (MouseDownHandler; false without one).
    bool Event_MouseDown(int32_t x, int32_t y) override;
    void Event_MouseUp(int32_t x, int32_t y);

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    Color FillColor = RGB(0, 0, 0);
    Color LineColor = RGB(0, 0, 0);
    int32_t LineWidth = 1;

private:
    // Draws the bar for the current size into LastImg.
    void BuildPicture();

    PicturePtr LastImg;
    bool m_opened = false;
    // The last press was refused: DragableCanvas raises no MouseUp for it, the hand comes back here.
    bool m_refusedPress = false;
};
