/*
 * Computes window geometry for a filter preview and shows a picture there in a single child view.
 * Two entry points differ in placement: one centres the window on the whole primary screen, the
 * other asks PlaceBeside for a spot next to the dialog. Both end in ShowAt, which sizes, fills,
 * fits and shows. FittedSize and PlaceBeside are pure arithmetic on sizes and touch no widget.
 * Later resizes and redraws act on the same view, which the window owns as its Qt parent.
 */
#include "coreimage/dialogs/WinCIFilterPreview.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>

#include "framework/Format.h"

WinCIFilterPreview::WinCIFilterPreview(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      m_view(new KiriImgViewEdit(this)) {
    setObjectName(QStringLiteral("WinCIFilterPreview"));
    setWindowTitle(QStringLiteral("プレビュー"));
    // This bounds what the user can drag the window to; the 400 × 300 floor applies only to the
    // sizes computed below.
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(600, 400);
    m_view->setObjectName(QStringLiteral("MainView"));
    m_view->setGeometry(0, 0, 600, 400);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->BackgroundColor = Color::FromUInt32(0x808080);
    m_view->GuideColor = Color::FromUInt32(0xDDDDDD);
    m_view->GuideX = -1;
    m_view->GuideY = -1;
    m_view->SetShowGuideAlways(false);
}

QSize WinCIFilterPreview::FittedSize(const QSize& picture, const QSize& screen) {
    // An empty picture gets the minimum window, which also avoids dividing by zero below.
    if (picture.width() < 1 || picture.height() < 1) return QSize(400, 300);
    const int32_t maxW = SaturatedInt32(std::min(1024.0, 0.75 * screen.width()));
    const int32_t maxH = SaturatedInt32(std::min(768.0, 0.75 * screen.height()));
    // The tighter side sets the scale: 4000 × 3000 on 1920 × 1080 gives 0.256, so 1024 × 768. The
    // floors then work on each side alone, so 4000 × 500 becomes 1024 × 300 and loses its
    // proportions.
    const double s = std::min(double(maxW) / picture.width(), double(maxH) / picture.height());
    return QSize(SaturatedInt32(std::max(400.0, s * picture.width())), SaturatedInt32(std::max(300.0, s * picture.height())));
}

WinCIFilterPreview::Placement WinCIFilterPreview::PlaceBeside(const QSize& picture, const QSize& dialog,
                                                              const QRect& area) {
    const int g = kFrameGap;
    // Three gaps along the shared direction (both outer edges and between the windows), two across
    // it.
    const int besideW = area.width() - dialog.width() - 3 * g;
    const int besideH = area.height() - 2 * g;
    const int stackW = area.width() - 2 * g;
    const int stackH = area.height() - dialog.height() - 3 * g;
    // Side by side unless only one above the other gives the window its minimum size; on a
    // screen too small for either, the arrangement that leaves the window more room (and the
    // minimum gives way).
    const bool besideFits = besideW >= 400 && besideH >= 300;
    const bool stackFits = stackW >= 400 && stackH >= 300;
    // With an 800 × 900 area and a 400 × 200 dialog, beside leaves a width of 328, too narrow,
    // while stacking leaves 752 × 628, so they are stacked. The areas are compared in 64 bits so
    // that the products cannot overflow.
    const bool beside = besideFits || (!stackFits && int64_t(besideW) * besideH >= int64_t(stackW) * stackH);
    const int boxW = std::max(1, beside ? besideW : stackW), boxH = std::max(1, beside ? besideH : stackH);
    const int minW = std::min(400, boxW), minH = std::min(300, boxH);
    // The window fitted into the box, keeping the picture's proportions and the minimum size.
    QSize p = FittedSize(picture, area.size());
    // FittedSize knows nothing of the dialog, so its result can exceed the box. The refit cannot:
    // the scaled sides and the reduced minimums are all within it.
    if (p.width() > boxW || p.height() > boxH) {
        if (picture.width() < 1 || picture.height() < 1) {
            p = QSize(minW, minH);
        } else {
            const double s = std::min(double(boxW) / picture.width(), double(boxH) / picture.height());
            p = QSize(SaturatedInt32(std::max(double(minW), s * picture.width())),
                      SaturatedInt32(std::max(double(minH), s * picture.height())));
        }
    }
    Placement place;
    if (beside) {
        const int pairW = p.width() + g + dialog.width();
        // The clamp pins a pair wider than the area to its left edge. For a 1024 × 768 window and
        // a 360 × 300 dialog on 1920 × 1040 at the origin, the pair is 1408 wide, so the window
        // starts at x 256 and the dialog at 1304.
        const int left = area.left() + std::max(0, (area.width() - pairW) / 2);
        const int top = area.top() + std::max(0, (area.height() - std::max(p.height(), dialog.height())) / 2);
        place.preview = QRect(QPoint(left, top), p);
        place.dialog = QPoint(left + p.width() + g, top);
    } else {
        const int pairH = p.height() + g + dialog.height();
        const int top = area.top() + std::max(0, (area.height() - pairH) / 2);
        place.preview = QRect(QPoint(area.left() + std::max(0, (area.width() - p.width()) / 2), top), p);
        place.dialog = QPoint(area.left() + std::max(0, (area.width() - dialog.width()) / 2), top + p.height() + g);
    }
    return place;
}

KiriImgViewEdit* WinCIFilterPreview::SetPicture(const PicturePtr& picture) {
    if (!picture || picture->IsNull()) return nullptr;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QSize size = FittedSize(QSize(picture->Width(), picture->Height()), area.size());
    const QPoint at(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
    return ShowAt(picture, QRect(at, size));
}

KiriImgViewEdit* WinCIFilterPreview::SetPictureBeside(const PicturePtr& picture, QWidget* dialog) {
    if (!dialog) return SetPicture(picture);
    // Checked before anything moves, so without a picture the dialog stays where it is.
    if (!picture || picture->IsNull()) return nullptr;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const Placement place = PlaceBeside(QSize(picture->Width(), picture->Height()), dialog->size(), area);
    // A dialog that was moved keeps its place when it is shown (it is not centred again).
    dialog->move(place.dialog);
    return ShowAt(picture, place.preview);
}

KiriImgViewEdit* WinCIFilterPreview::ShowAt(const PicturePtr& picture, const QRect& geometry) {
    resize(geometry.size());
    move(geometry.topLeft());
    // A hidden window gets its resize event only when shown: the view is sized here for the fit.
    m_view->setGeometry(0, 0, geometry.width(), geometry.height());
    // The view has its size and its picture before the fit is requested, since the fit depends on
    // both.
    m_view->SetImage(picture);
    m_view->SetScalAuto(1);
    m_view->Redraw();
    show();
    return m_view;
}

void WinCIFilterPreview::RedrawPreview() { m_view->Redraw(); }

void WinCIFilterPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout manages the view, so it has to follow the window's size here before it is fitted
    // again.
    m_view->setGeometry(0, 0, width(), height());
    m_view->SetScalAuto(1);
    m_view->Redraw();
}

void WinCIFilterPreview::closeEvent(QCloseEvent* event) {
    // Hidden, not destroyed: the dialog still renders into the view's preview picture.
    event->accept();
    // Sent for a close() from code as well, which is why the owning dialog disconnects before
    // closing the window.
    emit ClosedByUser();
}
