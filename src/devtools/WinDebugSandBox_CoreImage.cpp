/*
 * Shows a motion-blurred picture on a canvas. The constructor runs the filter and hands its output
 * to the canvas as a backdrop; a resize only applies the locks and does not filter again.
 */
#include "coreimage/ZuCIFilters.h"
#include "devtools/DevCanvas.h"
#include "devtools/DevTestWindows.h"
#include "devtools/DevToolsSupport.h"
#include "model/ProjectPictures.h"

QPointer<WinDebugSandBox_CoreImage> WinDebugSandBox_CoreImage::s_instance;

WinDebugSandBox_CoreImage* WinDebugSandBox_CoreImage::Instance() {
    return DevTools::Accessor(s_instance, [] { return new WinDebugSandBox_CoreImage; });
}

WinDebugSandBox_CoreImage::WinDebugSandBox_CoreImage() {
    DevTools::SetUpWindow(this, QStringLiteral("CoreImage"), 388, 495, true);
    m_canvas = new DevCanvas(this);
    m_canvas->setGeometry(20, 14, 348, 450);
    m_locks.Lock(m_canvas, true, true, true, true);
    Canvas1_Open();
}

void WinDebugSandBox_CoreImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_locks.Apply(size());
}

void WinDebugSandBox_CoreImage::Canvas1_Open() {
    const auto filter = std::make_shared<ZuCIMotionBlur>();
    // The input goes in before the output is taken. No other setting is passed, so the filter's
    // own defaults decide the blur.
    filter->SetInputPicture(ProjectPictures::PicAbout());
    m_canvas->SetBackdrop(filter->GetOutputPicture());
}
