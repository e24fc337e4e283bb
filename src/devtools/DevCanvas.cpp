/*
 * Keeps what is drawn between paints in a backing image and shows it over an optional backdrop.
 * Draw and DrawClipped first fit the backing to the widget, then paint into it and schedule a
 * repaint. Both paintEvent and Rendered go through render, so a captured image is stacked in the
 * same order as the screen.
 */
#include "devtools/DevCanvas.h"

#include <QMouseEvent>
#include <QPainter>

#include "framework/Graphics.h"

DevCanvas::DevCanvas(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, Qt sends moves only while a button is held, and MouseMove would not be
    // called.
    setMouseTracking(true);
}

void DevCanvas::fitBacking() {
    // At least one pixel each way, since a painter cannot open on an empty image.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    if (m_backing.size() == size) return;
    QImage grown(size, QImage::Format_ARGB32_Premultiplied);
    grown.fill(Qt::transparent);
    if (!m_backing.isNull()) {
        QPainter p(&grown);
        // Going from 300 × 200 to 400 × 150 keeps the top left 300 × 150 of the drawing and leaves
        // the right 100 columns transparent.
        p.drawImage(0, 0, m_backing);
    }
    m_backing = std::move(grown);
}

void DevCanvas::Draw(const std::function<void(Graphics& g)>& draw) {
    fitBacking();
    {
        QPainter painter(&m_backing);
        painter.setBackground(palette().window());
        Graphics g(painter, m_backing.width(), m_backing.height());
        draw(g);
    }
    update();
}

void DevCanvas::DrawClipped(int x, int y, int w, int h, const std::function<void(Graphics& g, int w, int h)>& draw) {
    fitBacking();
    {
        QPainter painter(&m_backing);
        painter.setBackground(palette().window());
        // Set before the translation, so the rectangle is in canvas coordinates; afterwards the
        // callback's 0, 0 lands on x, y.
        painter.setClipRect(QRect(x, y, w, h));
        painter.translate(x, y);
        Graphics g(painter, w, h);
        draw(g, w, h);
    }
    update();
}

void DevCanvas::ClearBacking() {
    m_backing.fill(Qt::transparent);
    update();
}

void DevCanvas::SetBackdrop(PicturePtr picture) {
    m_backdrop = std::move(picture);
    update();
}

void DevCanvas::render(QPainter& painter) const {
    painter.fillRect(rect(), palette().window());
    if (m_backdrop && !m_backdrop->IsNull()) painter.drawImage(0, 0, m_backdrop->Image());
    if (!m_backing.isNull()) painter.drawImage(0, 0, m_backing);
}

QImage DevCanvas::Rendered() const {
    QImage out(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    render(painter);
    return out;
}

void DevCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter);
}

void DevCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitBacking();
}

void DevCanvas::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // A press of any button is offered, but drags are delivered only while the left one is held.
    // Without a handler the press counts as refused.
    m_dragging = MouseDown && MouseDown(p.x(), p.y());
}

void DevCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        if (MouseDrag) MouseDrag(p.x(), p.y());
    } else if (!event->buttons() && MouseMove) {
        MouseMove(p.x(), p.y());
    }
}

// Releasing any button ends the drag, even if the left one is still down.
void DevCanvas::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }
