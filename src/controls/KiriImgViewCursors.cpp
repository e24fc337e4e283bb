// Cursor shapes of the picture view; the magnifiers are drawn as a lens with a plus or a minus.
#include "controls/KiriImgViewCursors.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "controls/ProjectCursors.h"

namespace {

// A 32 x 32 magnifier: a white-rimmed black lens at the top left with its handle towards the
// bottom right; the hot spot is the lens's centre.
QCursor imgViewCursorsMagnifier(bool larger) {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre(12, 12);
        p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(19, 19), QPointF(28, 28));
        p.setPen(QPen(Qt::white, 5));
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(centre, 9, 9);
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(centre, 9, 9);
        p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(7.5, 12), QPointF(16.5, 12));
        if (larger) p.drawLine(QPointF(12, 7.5), QPointF(12, 16.5));
    }
    return QCursor(QPixmap::fromImage(image), 12, 12);
}

}  // namespace

QCursor KiriImgViewCursors::CursorOf(KiriImgView::CursorKind kind) {
    using K = KiriImgView::CursorKind;
    switch (kind) {
    case K::CrossHair: return ProjectCursors::CrossCURS();
    case K::HandOpen: return QCursor(Qt::OpenHandCursor);
    case K::HandClosed: return QCursor(Qt::ClosedHandCursor);
    case K::MagnifySmaller: {
        static const QCursor smaller = imgViewCursorsMagnifier(false);
        return smaller;
    }
    case K::MagnifyLarger: {
        static const QCursor larger = imgViewCursorsMagnifier(true);
        return larger;
    }
    case K::ArrowNorthwestSoutheast: return QCursor(Qt::SizeFDiagCursor);
    case K::ArrowNortheastSouthwest: return QCursor(Qt::SizeBDiagCursor);
    case K::ArrowEastWest: return QCursor(Qt::SizeHorCursor);
    case K::ArrowNorthSouth: return QCursor(Qt::SizeVerCursor);
    case K::FingerPointer: return QCursor(Qt::PointingHandCursor);
    case K::StandardPointer:
    case K::Unset: break;
    }
    return QCursor(Qt::ArrowCursor);
}
