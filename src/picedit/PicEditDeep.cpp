#include "picedit/PicEditDeep.h"

#include <QPainter>
#include <QTransform>

namespace {

// The form the deep pixels are kept in: with alpha when the source has it.
QImage DeepBack(const QImage& painted, const QImage& like) {
    if (painted.isNull()) return QImage();
    const bool alpha = like.hasAlphaChannel();
    return painted.convertToFormat(alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64);
}

QImage DeepCanvas(QSize size, const QColor& fill) {
    QImage canvas(size, QImage::Format_RGBA64_Premultiplied);
    if (canvas.isNull()) return canvas;
    canvas.fill(fill);
    return canvas;
}

}  // namespace

namespace PicEditDeep {

QImage Reflect(const QImage& deep, bool reverseRows, bool reverseColumns) {
    if (deep.isNull()) return QImage();
    return deep.mirrored(reverseColumns, reverseRows);
}

QImage QuarterTurn(const QImage& deep, bool clockwise) {
    if (deep.isNull()) return QImage();
    // Qt's y axis points down: a positive angle turns clockwise on the screen.
    return deep.transformed(QTransform().rotate(clockwise ? 90 : -90));
}

QImage Turn(const QImage& deep, bool masked, double sine, double cosine, QSizeF sourceCentre, QSize canvas,
            QPointF canvasCentre, Color background) {
    if (deep.isNull()) return QImage();
    const bool copies = sine == 0 || cosine == 0;
    if (masked && !copies) return QImage();
    QImage out = DeepCanvas(canvas, QColor(background.Red, background.Green, background.Blue));
    const QImage source = deep.convertToFormat(QImage::Format_RGBA64_Premultiplied);
    if (out.isNull() || source.isNull()) return QImage();
    {
        // The inverse of the kernel's sampling: destination = R^T (source - its centre) + the
        // canvas's centre, with R the turn by the angle (y down, positive counter-clockwise).
        const QTransform place = QTransform::fromTranslate(-sourceCentre.width(), -sourceCentre.height()) *
                                 QTransform(cosine, -sine, sine, cosine, 0, 0) *
                                 QTransform::fromTranslate(canvasCentre.x(), canvasCentre.y());
        QPainter painter(&out);
        // Quarter and half turns copy pixels (a masked source's transparency with them); other
        // angles blend the edges into the background.
        painter.setCompositionMode(copies ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !copies);
        painter.setRenderHint(QPainter::Antialiasing, !copies);
        painter.setTransform(place);
        painter.drawImage(QPointF(0, 0), source);
    }
    return DeepBack(out, deep);
}

QImage Scaled(const QImage& deep, bool masked, const PicEditResample::Placement& p) {
    if (deep.isNull() || p.canvasWidth < 1 || p.canvasHeight < 1 || p.imageWidth < 1 || p.imageHeight < 1)
        return QImage();
    // The scaled image is held whole here: a cut-off enlargement far beyond the canvas stays 8-bit.
    constexpr int64_t kLargestScaled = int64_t(1) << 28;
    if (p.imageWidth > kLargestScaled / p.imageHeight) return QImage();
    QImage out = DeepCanvas(QSize(p.canvasWidth, p.canvasHeight), masked ? QColor(Qt::transparent) : QColor(Qt::white));
    // Qt's smooth scaling averages the source's area in a reduction (premultiplied, so a
    // transparent neighbour does not darken an edge) and interpolates in an enlargement.
    const QImage scaled = deep.convertToFormat(QImage::Format_RGBA64_Premultiplied)
                              .scaled(int(p.imageWidth), int(p.imageHeight), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (out.isNull() || scaled.isNull()) return QImage();
    {
        QPainter painter(&out);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(int(p.x), int(p.y)), scaled);
    }
    return DeepBack(out, deep);
}

}  // namespace PicEditDeep
