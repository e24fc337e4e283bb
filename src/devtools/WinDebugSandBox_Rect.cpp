/*
 * Shows what Coodinates::sRectSub leaves of r1 once r2 is taken away, as filled pieces under the
 * outlines of both rectangles. Sliders set the sizes and dragging on the canvas moves the
 * rectangles; both paths change r1 or r2 and end in UpdateRect, which computes the pieces again
 * and redraws. LastP and DragTargetRect carry a drag from the press to the moves that follow.
 */
#include <QLabel>
#include <QSlider>

#include "devtools/DevCanvas.h"
#include "devtools/DevTestWindows.h"
#include "devtools/DevToolsSupport.h"
#include "framework/Graphics.h"

QPointer<WinDebugSandBox_Rect> WinDebugSandBox_Rect::s_instance;

WinDebugSandBox_Rect* WinDebugSandBox_Rect::Instance() {
    return DevTools::Accessor(s_instance, [] { return new WinDebugSandBox_Rect; });
}

namespace {
// The parent owns the label, so a caller may ignore the returned pointer.
QLabel* RectLabel(QWidget* parent, const QString& text, int left, int top, int width, int height) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(left, top, width, height);
    return label;
}
}  // namespace

WinDebugSandBox_Rect::WinDebugSandBox_Rect() {
    DevTools::SetUpWindow(this, QStringLiteral("Debuging"), 644, 497, false);
    QLabel* note = RectLabel(this, QStringLiteral("r1（青）からr2（緑）を引いた残りを矩形分割詰ます。\nr1とr2はドラッグで移動できます。"),
                             20, 14, 378, 41);
    note->setWordWrap(true);
    m_canvas = new DevCanvas(this);
    m_canvas->setGeometry(20, 67, 594, 335);
    RectLabel(this, QStringLiteral("r1"), 20, 410, 100, 20);
    RectLabel(this, QStringLiteral("w : "), 30, 429, 25, 20);
    RectLabel(this, QStringLiteral("h : "), 30, 457, 25, 20);
    RectLabel(this, QStringLiteral("r2"), 179, 410, 100, 20);
    RectLabel(this, QStringLiteral("w : "), 189, 429, 25, 20);
    RectLabel(this, QStringLiteral("h : "), 189, 457, 25, 20);
    // The order is r1 width, r1 height, r2 width, r2 height; the slots read m_sliders by these
    // indices. The values must match the sizes given to r1 and r2 at the end of the constructor.
    const struct {
        int left, top, value;
    } sliders[4] = {{66, 433, 100}, {67, 461, 100}, {225, 433, 50}, {226, 461, 50}};
    for (int i = 0; i < 4; ++i) {
        m_sliders[i] = new QSlider(Qt::Horizontal, this);
        m_sliders[i]->setGeometry(sliders[i].left, sliders[i].top, 100, 16);
        m_sliders[i]->setRange(1, 200);
        m_sliders[i]->setSingleStep(1);
        m_sliders[i]->setPageStep(20);
        m_sliders[i]->setTracking(true);
        // Set after the range, because a new QSlider runs from 0 to 99 and would cut 100 down to
        // 99.
        m_sliders[i]->setValue(sliders[i].value);
    }
    m_canvas->MouseDown = [this](int x, int y) { return Canvas1_MouseDown(x, y); };
    m_canvas->MouseDrag = [this](int x, int y) { Canvas1_MouseDrag(x, y); };
    connect(m_sliders[0], &QSlider::valueChanged, this, &WinDebugSandBox_Rect::SlR1W_ValueChanged);
    connect(m_sliders[1], &QSlider::valueChanged, this, &WinDebugSandBox_Rect::SlR1H_ValueChanged);
    connect(m_sliders[2], &QSlider::valueChanged, this, &WinDebugSandBox_Rect::SlR2W_ValueChanged);
    connect(m_sliders[3], &QSlider::valueChanged, this, &WinDebugSandBox_Rect::SlR2H_ValueChanged);
    // Event_Open
    r1 = {100, 50, 100, 100};
    // r2 starts wholly inside r1, at 120 to 170 within 100 to 200 across and 80 to 130 within 50
    // to 150 down, so something is left over on all four sides.
    r2 = {120, 80, 50, 50};
    UpdateRect();
}

void WinDebugSandBox_Rect::UpdateRect() {
    LastPieces = Coodinates::sRectSub(r1, r2);
    // The canvas keeps this drawing: a repaint shows it again instead of composing anew.
    m_canvas->Draw([this](Graphics& g) {
        // White covers the last drawing, which would otherwise show through where pieces have
        // moved away.
        g.SetForeColor(RGB(255, 255, 255));
        g.FillRect(0, 0, g.Width(), g.Height());
        for (const Coodinates::sRect& piece : LastPieces) {
            g.SetForeColor(RGB(255, 221, 153));
            g.FillRect(piece.Left, piece.Top, piece.Width, piece.Height);
            g.SetForeColor(RGB(255, 102, 51));
            g.DrawRect(piece.Left, piece.Top, piece.Width, piece.Height);
        }
        // The outlines come after the pieces so that no fill hides them, and r2 lies over r1.
        g.SetForeColor(RGB(0, 0, 255));
        g.DrawRect(r1.Left, r1.Top, r1.Width, r1.Height);
        g.SetForeColor(RGB(0, 255, 0));
        g.DrawRect(r2.Left, r2.Top, r2.Width, r2.Height);
    });
}

bool WinDebugSandBox_Rect::Canvas1_MouseDown(int x, int y) {
    // r2 is tested first because it is drawn on top. At the starting positions a press at (130,
    // 90) lies in both rectangles and picks r2.
    if (Coodinates::IsIn(r2, x, y)) {
        LastP = {x, y};
        DragTargetRect = QStringLiteral("r2");
        return true;
    }
    if (Coodinates::IsIn(r1, x, y)) {
        LastP = {x, y};
        DragTargetRect = QStringLiteral("r1");
        return true;
    }
    DragTargetRect.clear();
    return false;
}

void WinDebugSandBox_Rect::Canvas1_MouseDrag(int x, int y) {
    // The step is measured from the last event, not from the press, so LastP must move on at the
    // end. A press at x 130 followed by moves to 135 and 138 adds 5 and then 3.
    const int dx = x - LastP.X, dy = y - LastP.Y;
    if (DragTargetRect == QLatin1String("r1")) {
        r1.Left += dx;
        r1.Top += dy;
    } else if (DragTargetRect == QLatin1String("r2")) {
        r2.Left += dx;
        r2.Top += dy;
    }
    LastP = {x, y};
    UpdateRect();
}

void WinDebugSandBox_Rect::SlR1W_ValueChanged() {
    r1.Width = m_sliders[0]->value();
    UpdateRect();
}
void WinDebugSandBox_Rect::SlR1H_ValueChanged() {
    r1.Height = m_sliders[1]->value();
    UpdateRect();
}
void WinDebugSandBox_Rect::SlR2W_ValueChanged() {
    r2.Width = m_sliders[2]->value();
    UpdateRect();
}
void WinDebugSandBox_Rect::SlR2H_ValueChanged() {
    r2.Height = m_sliders[3]->value();
    UpdateRect();
}
