#include "folderwindow/FolderWindowPicButtons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace {
constexpr int kPicButtonSide = 18;

QIcon PicButtonDrawn(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(kPicButtonSide, kPicButtonSide);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.5));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    painter.end();
    return QIcon(pixmap);
}

QIcon PicButtonArrow(bool left) {
    return PicButtonDrawn([left](QPainter& p) {
        QPainterPath path;
        const double tip = left ? 4.5 : 13.5;
        const double back = left ? 12.5 : 5.5;
        path.moveTo(back, 3.5);
        path.lineTo(tip, 9);
        path.lineTo(back, 14.5);
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(path);
    });
}

QIcon PicButtonGrid(bool filled) {
    return PicButtonDrawn([filled](QPainter& p) {
        if (filled) p.setBrush(QColor(0x40, 0x40, 0x40));
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                p.drawRect(QRectF(2.5 + column * 7.5, 2.5 + row * 7.5, 5.5, 5.5));
    });
}

QIcon PicButtonOne(bool filled) {
    return PicButtonDrawn([filled](QPainter& p) {
        if (filled) p.setBrush(QColor(0x40, 0x40, 0x40));
        p.drawRect(QRectF(3.5, 2.5, 11, 13));
    });
}
}  // namespace

namespace FolderWindowPicButtons {
QIcon PicButtonBack() {
    static const QIcon icon = PicButtonArrow(true);
    return icon;
}
QIcon PicButtonPrev() {
    static const QIcon icon = PicButtonArrow(false);
    return icon;
}
QIcon PicButtonMulti() {
    static const QIcon icon = PicButtonGrid(false);
    return icon;
}
QIcon PicButtonMulti2() {
    static const QIcon icon = PicButtonGrid(true);
    return icon;
}
QIcon PicButtonSingle() {
    static const QIcon icon = PicButtonOne(false);
    return icon;
}
QIcon PicButtonSingle2() {
    static const QIcon icon = PicButtonOne(true);
    return icon;
}
}  // namespace FolderWindowPicButtons
