/*
 * Tries out KiriImgView with a picture from disk, a zoom slider and two scroll bars. The view
 * holds the scroll position and its limits; after a change of picture, scale, position or window
 * size, UpdateImgView redraws it and copies those values into the bars. The bars' signals lead
 * back into the view, and the equality checks in their handlers end that loop.
 */
#include <QScrollBar>
#include <QSlider>

#include <limits>

#include "controls/KiriImgView.h"
#include "devtools/DevTestWindows.h"
#include "devtools/DevToolsSupport.h"
#include "imaging/OSLibImages.h"

QPointer<WinDebugSandBox_Picture> WinDebugSandBox_Picture::s_instance;

WinDebugSandBox_Picture* WinDebugSandBox_Picture::Instance() {
    return DevTools::Accessor(s_instance, [] { return new WinDebugSandBox_Picture; });
}

WinDebugSandBox_Picture::WinDebugSandBox_Picture() {
    DevTools::SetUpWindow(this, QStringLiteral("名称未設定"), 552, 462, true);
    m_view = new KiriImgView(this);
    m_view->setGeometry(20, 19, 494, 374);
    m_view->BackgroundColor = RGB(128, 128, 128);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_sby = new QScrollBar(Qt::Vertical, this);
    m_sby->setGeometry(516, 19, 16, 374);
    m_sbx = new QScrollBar(Qt::Horizontal, this);
    m_sbx->setGeometry(20, 394, 494, 16);
    for (QScrollBar* bar : {m_sbx, m_sby}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setSingleStep(1);
        bar->setPageStep(20);
        bar->setTracking(true);
    }
    m_open = new QPushButton(QStringLiteral("Open"), this);
    m_open->setGeometry(452, 429, 80, 20);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setGeometry(30, 433, 220, 16);
    // The slider counts in percent: its handler divides by 100, so 5 to 300 means a scale of 0.05
    // to 3.0.
    m_slider->setRange(5, 300);
    m_slider->setValue(100);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(20);
    m_slider->setTracking(true);

    m_locks.Lock(m_view, true, true, true, true);
    m_locks.Lock(m_sby, false, true, true, true);
    m_locks.Lock(m_sbx, true, false, true, true);
    m_locks.Lock(m_open, false, false, true, true);
    m_locks.Lock(m_slider, false, false, false, true);

    // Connected after the starting values are set, so those do not reach the handlers.
    connect(m_open, &QPushButton::clicked, this, &WinDebugSandBox_Picture::PushButton1_Action);
    connect(m_slider, &QSlider::valueChanged, this, &WinDebugSandBox_Picture::Slider1_ValueChanged);
    connect(m_sbx, &QScrollBar::valueChanged, this, &WinDebugSandBox_Picture::SBX_ValueChanged);
    connect(m_sby, &QScrollBar::valueChanged, this, &WinDebugSandBox_Picture::SBY_ValueChanged);
    m_built = true;
}

void WinDebugSandBox_Picture::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_locks.Apply(size());
    // The first showing keeps the bars' design range until the first change.
    if (m_built && isVisible()) UpdateImgView();
}

void WinDebugSandBox_Picture::UpdateImgView() {
    m_view->Redraw(nullptr);
    // The range is opened to the full int range first, so that setValue is not cut by the old
    // limits. With a bar at 0 to 100 and a ScrollX of 250, it would stop at 100 and its signal
    // would push 100 back into the view; opened up, it takes 250 and the new limits then close
    // around it.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    m_sbx->setMinimum(kMin);
    m_sbx->setMaximum(kMax);
    m_sbx->setValue(m_view->ScrollX());
    m_sbx->setMinimum(m_view->ScrollXMinimum());
    m_sbx->setMaximum(m_view->ScrollXMaximum());
    m_sby->setMinimum(kMin);
    m_sby->setMaximum(kMax);
    m_sby->setValue(m_view->ScrollY());
    m_sby->setMinimum(m_view->ScrollYMinimum());
    m_sby->setMaximum(m_view->ScrollYMaximum());
}

void WinDebugSandBox_Picture::SBX_ValueChanged() {
    // Equal values mean the bar was just set from the view, so there is nothing to pass on.
    if (m_sbx->value() == m_view->ScrollX()) return;
    m_view->SetScrollX(m_sbx->value());
    UpdateImgView();
}

void WinDebugSandBox_Picture::SBY_ValueChanged() {
    if (m_sby->value() == m_view->ScrollY()) return;
    m_view->SetScrollY(m_sby->value());
    UpdateImgView();
}

void WinDebugSandBox_Picture::Slider1_ValueChanged() {
    m_view->SetScale(m_slider->value() / 100.0);
    UpdateImgView();
}

void WinDebugSandBox_Picture::PushButton1_Action() {
    const FolderItem item = DevTools::ChooseFile(this);
    // Cancelling, or choosing a file that yields no picture, leaves the current image and the bars
    // as they are.
    if (item.IsNull()) return;
    PicturePtr picture = OSLib::OpenAsPictureByCoreGraphics(item);
    if (!picture) return;
    m_view->SetImage(picture);
    UpdateImgView();
}
