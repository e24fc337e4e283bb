#pragma once
// The canvas of the developer windows. What a window draws into it outside a paint event goes
// into a backing picture of the canvas's size that every paint shows, so a repaint (uncovering,
// a resize) shows the last drawing rather than an empty canvas. A backdrop picture, when set, is
// drawn under it at the top left corner. The backing keeps its drawing when the canvas grows
// (the new part is empty) and is cut when it shrinks.
//
// The mouse reaches the window through three functions: a press (its answer true lets the
// canvas deliver drags until the release), a drag, and a move without a button. Main thread only.
#include <QImage>
#include <QWidget>

#include <functional>

#include "framework/Picture.h"

class Graphics;

class DevCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DevCanvas(QWidget* parent);

    // Draws into the backing through a framework drawing object of the canvas's size; the canvas
    // is repainted afterwards.
    void Draw(const std::function<void(Graphics& g)>& draw);
    // The same within the part (x, y, w, h) of the canvas, with that part's top left as origin.
    void DrawClipped(int x, int y, int w, int h, const std::function<void(Graphics& g, int w, int h)>& draw);
    // The backing as it stands (transparent where nothing was drawn).
    const QImage& Backing() const { return m_backing; }
    void ClearBacking();

    void SetBackdrop(PicturePtr picture);
    const PicturePtr& Backdrop() const { return m_backdrop; }

    // What the canvas shows now: background, backdrop and backing, as a paint would draw them.
    QImage Rendered() const;

    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseDrag;
    std::function<void(int x, int y)> MouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void fitBacking();
    void render(QPainter& painter) const;

    QImage m_backing;
    PicturePtr m_backdrop;
    bool m_dragging = false;
};
