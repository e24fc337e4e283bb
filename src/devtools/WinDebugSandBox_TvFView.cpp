/*
 * Draws one chosen file's cell across a canvas at a typed resolution. A press of the button runs
 * the whole path: choose the item, make its file, set the image side on the file's view, then plot
 * through DevCanvas::Draw, whose backing keeps the picture for later repaints. Typing a resolution
 * or resizing the window plots nothing new until the next press.
 */
#include <QLineEdit>

#include <algorithm>
#include <utility>

#include "devtools/DevCanvas.h"
#include "devtools/DevTestWindows.h"
#include "devtools/DevToolsSupport.h"
#include "framework/Format.h"
#include "framework/Graphics.h"
#include "framework/Hook.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"

QPointer<WinDebugSandBox_TvFView> WinDebugSandBox_TvFView::s_instance;

WinDebugSandBox_TvFView* WinDebugSandBox_TvFView::Instance() {
    return DevTools::Accessor(s_instance, [] { return new WinDebugSandBox_TvFView; });
}

namespace {
// Above this the thumbnail's side grows past what any screen shows (1200 dpi: 16.7 times the
// cell), and with it the memory one press may take.
constexpr int32_t kMaxResolution = 1200;

// The hook is a function-local static, so it is constructed on first use, whatever the order of
// static initialisation.
Hook<WinDebugSandBox_TvFView::FileMaker>& Maker() {
    static Hook<WinDebugSandBox_TvFView::FileMaker> maker;
    return maker;
}
}  // namespace

WinDebugSandBox_TvFView::FileMaker WinDebugSandBox_TvFView::SetFileMakerForTesting(FileMaker maker) {
    return Maker().Set(std::move(maker));
}

WinDebugSandBox_TvFView::WinDebugSandBox_TvFView() {
    DevTools::SetUpWindow(this, QStringLiteral("TvFView"), 483, 311, true);
    m_canvas = new DevCanvas(this);
    m_canvas->setGeometry(155, 21, 308, 266);
    m_res = new QLineEdit(QStringLiteral("72"), this);
    m_res->setGeometry(20, 92, 80, 22);
    m_open = new QPushButton(QStringLiteral("Open"), this);
    m_open->setGeometry(20, 130, 80, 20);
    m_locks.Lock(m_canvas, true, true, true, true);
    connect(m_open, &QPushButton::clicked, this, &WinDebugSandBox_TvFView::PushButton1_Action);
}

void WinDebugSandBox_TvFView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_locks.Apply(size());
}

// The image side follows the canvas's size at the press: at the design size of 308 by 266 it is
// 0.7 * 266 = 186.2, cut to 186.
void WinDebugSandBox_TvFView::PushButton1_Action() {
    const FolderItem item = DevTools::ChooseFile(this);
    const WinDebugSandBox_TvFView::FileMaker maker = Maker().Get();
    const TavraFilePtr file = maker ? maker(item) : TavraFile::New(item);
    const std::shared_ptr<TavraFileView> view = file->FileView();
    const int w = m_canvas->width(), h = m_canvas->height();
    view->ImgSize = static_cast<int32_t>(0.7 * std::min(w, h));
    const int32_t typed = SaturatedInt32(Val(m_res->text()));
    // A resolution below 1 would ask for a thumbnail of no size: the cell shows the file's icon at
    // screen resolution instead.
    const bool usable = typed >= 1;
    // Typed 5000 gives 1200, and 300 stays 300. Typed 0 passes 72 with usable false, while
    // LastResolution records 0 to mark the icon case.
    const int32_t resolution = usable ? std::min(typed, kMaxResolution) : 72;
    LastImgSize = view->ImgSize;
    LastResolution = usable ? resolution : 0;
    m_canvas->Draw([&](Graphics& g) { view->PlotImgView(g, *file, 0, 0, w, h, usable, resolution); });
}
