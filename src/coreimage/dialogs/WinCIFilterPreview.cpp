#include "coreimage/dialogs/WinCIFilterPreview.h"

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
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(600, 400);
    m_view->setObjectName(QStringLiteral("MainView"));
    m_view->setGeometry(0, 0, 600, 400);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->BackgroundColor = Picture::kShownBackdrop;
    m_view->GuideColor = Color::FromUInt32(0xDDDDDD);
    m_view->GuideX = -1;
    m_view->GuideY = -1;
    m_view->SetShowGuideAlways(false);
}

QSize WinCIFilterPreview::FittedSize(const QSize& picture, const QSize& screen) {
    if (picture.width() < 1 || picture.height() < 1) return QSize(400, 300);
    const int32_t maxW = SaturatedInt32(std::min(1024.0, 0.75 * screen.width()));
    const int32_t maxH = SaturatedInt32(std::min(768.0, 0.75 * screen.height()));
    const double s = std::min(double(maxW) / picture.width(), double(maxH) / picture.height());
    return QSize(SaturatedInt32(std::max(400.0, s * picture.width())), SaturatedInt32(std::max(300.0, s * picture.height())));
}

KiriImgViewEdit* WinCIFilterPreview::SetPicture(const PicturePtr& picture) {
    if (!picture || picture->IsNull()) return nullptr;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    const QSize size = FittedSize(QSize(picture->Width(), picture->Height()), area.size());
    resize(size);
    move(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2);
    // A hidden window gets its resize event only when shown: the view is sized here for the fit.
    m_view->setGeometry(0, 0, size.width(), size.height());
    m_view->SetImage(picture);
    m_view->SetScalAuto(1);
    m_view->Redraw();
    show();
    return m_view;
}

void WinCIFilterPreview::RedrawPreview() { m_view->Redraw(); }

void WinCIFilterPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_view->setGeometry(0, 0, width(), height());
    m_view->SetScalAuto(1);
    m_view->Redraw();
}
