/*
 * Builds a menu of buttons from one table and connects each to a member function. A press on a
 * window button goes through that window's Instance, which reuses or creates it, and then through
 * Show; two buttons drive the stopwatch instead. A row's place in the table is its button number
 * less one, so the table, m_buttons and the BevelButton actions must stay in step.
 */
#include "devtools/WinDebugSandBox.h"

#include <QLabel>
#include <QPushButton>

#include "devtools/DevTestWindows.h"
#include "devtools/DevToolsSupport.h"
#include "foundation/DebugStopwatch.h"

QPointer<WinDebugSandBox> WinDebugSandBox::s_instance;

WinDebugSandBox* WinDebugSandBox::Instance() {
    return DevTools::Accessor(s_instance, [] { return new WinDebugSandBox; });
}

namespace {
struct ButtonRow {
    int left, top, width;
    const char* caption;
    void (WinDebugSandBox::*action)();
};
}  // namespace

WinDebugSandBox::WinDebugSandBox() {
    DevTools::SetUpWindow(this, QStringLiteral("デバッグメニュー"), 289, 432, false);
    // Rows stand in button-number order, not screen order: the last one, BevelButton12, sits at
    // top 326, above Start and Stop at 390. A new row also needs the loop bounds and the size of
    // m_buttons raised.
    static const ButtonRow rows[12] = {
        {64, 39, 156, "Rect", &WinDebugSandBox::BevelButton1_Action},
        {64, 74, 156, "Picture", &WinDebugSandBox::BevelButton2_Action},
        {64, 111, 156, "Style", &WinDebugSandBox::BevelButton3_Action},
        {64, 147, 156, "Report", &WinDebugSandBox::BevelButton4_Action},
        {64, 184, 156, "VersionCheck", &WinDebugSandBox::BevelButton5_Action},
        {64, 220, 156, "PictureResizer", &WinDebugSandBox::BevelButton6_Action},
        {64, 258, 80, "Tween", &WinDebugSandBox::BevelButton7_Action},
        {147, 258, 73, "Tween2", &WinDebugSandBox::BevelButton8_Action},
        {64, 292, 156, "TvFView", &WinDebugSandBox::BevelButton9_Action},
        {64, 390, 80, "Start", &WinDebugSandBox::BevelButton10_Action},
        {147, 390, 73, "Stop", &WinDebugSandBox::BevelButton11_Action},
        {64, 326, 156, "CoreImage", &WinDebugSandBox::BevelButton12_Action},
    };
    for (int i = 0; i < 12; ++i) {
        const ButtonRow& row = rows[i];
        m_buttons[i] = new QPushButton(QString::fromUtf8(row.caption), this);
        // The name counts from 1 like BevelButton(number), so index 0 is BevelButton1.
        m_buttons[i]->setObjectName(QStringLiteral("BevelButton%1").arg(i + 1));
        m_buttons[i]->setGeometry(row.left, row.top, row.width, 22);
        m_buttons[i]->setFocusPolicy(Qt::NoFocus);
        // Later children lie above earlier ones, so making the label here puts it between
        // BevelButton11 and BevelButton12 in the child and stacking order.
        if (i == 10) {
            m_label = new QLabel(QStringLiteral("DebugStopwatch : "), this);
            m_label->setGeometry(64, 367, 125, 20);
        }
    }
    // clicked carries a bool; Qt drops it because the actions take no argument.
    for (int i = 0; i < 12; ++i) connect(m_buttons[i], &QPushButton::clicked, this, rows[i].action);
}

void WinDebugSandBox::BevelButton1_Action() { DevTools::Show(WinDebugSandBox_Rect::Instance()); }
void WinDebugSandBox::BevelButton2_Action() { DevTools::Show(WinDebugSandBox_Picture::Instance()); }
void WinDebugSandBox::BevelButton3_Action() { DevTools::Show(WinDebugSandBox_Style::Instance()); }
void WinDebugSandBox::BevelButton4_Action() { DevTools::Show(WinDebugSandBox_Report::Instance()); }
void WinDebugSandBox::BevelButton5_Action() { DevTools::Show(WinDebugSandBox_VerCheck::Instance()); }
void WinDebugSandBox::BevelButton6_Action() { DevTools::Show(WinDebugSandbox_PicResizer::Instance()); }
void WinDebugSandBox::BevelButton7_Action() { DevTools::Show(WinDebugSandBox_Tween::Instance()); }
void WinDebugSandBox::BevelButton8_Action() { DevTools::Show(WinDebugSandBox_Tween2::Instance()); }
void WinDebugSandBox::BevelButton9_Action() { DevTools::Show(WinDebugSandBox_TvFView::Instance()); }
// The stopwatch calls are static, so this window holds nothing of the timing.
void WinDebugSandBox::BevelButton10_Action() { DebugStopwatch::Start(); }
void WinDebugSandBox::BevelButton11_Action() { DebugStopwatch::StopAndReport(); }
void WinDebugSandBox::BevelButton12_Action() { DevTools::Show(WinDebugSandBox_CoreImage::Instance()); }
