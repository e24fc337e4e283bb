/*
 * Keeps its own copy of a finished picture's pixels and paints it unscaled at the top left over
 * white, so transparent parts show white.
 */
#include "scripting/TSGraphicsTestWindow.h"

#include <QPainter>

TSGraphicsTestWindow::TSGraphicsTestWindow() : QWidget(nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("GraphicsContext test window"));
    resize(400, 300);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
}

void TSGraphicsTestWindow::TakePicture(const PicturePtr& picture) {
    // A null picture clears the backdrop, leaving plain white.
    m_backdrop = picture ? picture->ToQImageWithAlpha().copy() : QImage();
    update();
}

void TSGraphicsTestWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!m_backdrop.isNull()) painter.drawImage(0, 0, m_backdrop);
}
