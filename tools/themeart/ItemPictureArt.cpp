/*
 * Paints fixed vector shapes in 128 by 128 coordinates through the painter it is given. Each
 * function sets the pen and brush its shapes need and does not restore them afterwards, so a
 * caller that goes on painting must set its own. Later shapes cover earlier ones, so the order of
 * the draw calls is the stacking order.
 */
#include "themeart/ItemPictureArt.h"

#include <QPainter>
#include <QPainterPath>

namespace ItemPictureArt {

void NotFound(QPainter& p) {
    QPainterPath sheet;
    sheet.moveTo(24, 8);
    sheet.lineTo(84, 8);
    sheet.lineTo(104, 28);
    sheet.lineTo(104, 120);
    sheet.lineTo(24, 120);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(120, 120, 120), 2));
    p.setBrush(QColor(250, 250, 250));
    p.drawPath(sheet);
    p.setBrush(QColor(215, 215, 215));
    p.drawPolygon(QPolygonF({QPointF(84, 8), QPointF(84, 28), QPointF(104, 28)}));
    // The question mark is drawn as strokes, not as text: the first request may come from a
    // worker, where no font machinery should be started.
    QPainterPath hook;
    // Qt counts angles counter-clockwise from three o'clock, so the sweep of -250 runs clockwise
    // from 160 to -90. That is the ellipse's lowest point, (64, 68), from which the stem goes
    // straight down to (64, 88).
    hook.arcMoveTo(QRectF(46, 36, 36, 32), 160);
    hook.arcTo(QRectF(46, 36, 36, 32), 160, -250);
    hook.quadTo(QPointF(64, 74), QPointF(64, 88));
    // The hook is an open path; with the grey brush still set, drawPath would fill its bow.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(190, 40, 40), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 40, 40));
    p.drawEllipse(QPointF(64, 103), 6, 6);
}

void Computer(QPainter& p) {
    p.setPen(QPen(QColor(70, 70, 78), 2));
    p.setBrush(QColor(196, 198, 204));
    p.drawRoundedRect(QRectF(10, 14, 108, 78), 6, 6);
    p.setBrush(QColor(40, 90, 160));
    p.drawRect(QRectF(18, 22, 92, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 170, 230));
    p.drawRect(QRectF(22, 26, 40, 20));
    p.setPen(QPen(QColor(70, 70, 78), 2));
    p.setBrush(QColor(170, 172, 178));
    p.drawRect(QRectF(56, 92, 16, 16));
    p.drawRoundedRect(QRectF(32, 106, 64, 10), 4, 4);
}

void Bin(QPainter& p, bool full) {
    const QColor line(70, 75, 85);
    // The sheets go first, so that the body and the rim, drawn later, hide their lower edges.
    if (full) {
        p.setPen(QPen(QColor(140, 140, 140), 1.5));
        p.setBrush(QColor(252, 252, 245));
        p.drawEllipse(QRectF(30, 12, 34, 28));
        p.setBrush(QColor(235, 240, 250));
        p.drawEllipse(QRectF(54, 6, 40, 32));
        p.setBrush(QColor(250, 236, 210));
        p.drawEllipse(QRectF(44, 20, 30, 22));
    }
    p.setPen(QPen(line, 2));
    p.setBrush(QColor(200, 206, 214));
    p.drawPolygon(QPolygonF({QPointF(26, 38), QPointF(102, 38), QPointF(94, 122), QPointF(34, 122)}));
    p.setPen(QPen(QColor(150, 156, 166), 3));
    for (int x : {46, 64, 82}) p.drawLine(QPointF(x, 48), QPointF(x + (x - 64) * 0.1, 112));
    p.setPen(QPen(line, 2));
    p.setBrush(QColor(220, 225, 232));
    p.drawRoundedRect(QRectF(20, 32, 88, 10), 4, 4);
}

}  // namespace ItemPictureArt
