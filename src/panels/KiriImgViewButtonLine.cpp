/*
 * Lays a row of text buttons out afresh at every draw and answers hits from the positions the last
 * draw left, so a resize reaches ButtonAt only with the next paint.
 */
#include "panels/KiriImgViewButtonLine.h"

#include "controls/KiriImgView.h"

namespace {
constexpr int32_t kButtonLineGap = 8;
constexpr int32_t kButtonLineEdge = 16;
}  // namespace

void KiriImgViewButtonLine::DrawButtons(KiriImgView* view, Graphics* g) {
    Arrange(view);
    for (const KiriImgViewButtonPtr& button : Buttons)
        if (button) button->DrawButton(view, g);
}

KiriImgViewButtonPtr KiriImgViewButtonLine::ButtonAt(int32_t x, int32_t y) const {
    for (const KiriImgViewButtonPtr& button : Buttons)
        if (button && button->Visible && button->IsIn(x, y)) return button;
    return nullptr;
}

void KiriImgViewButtonLine::Arrange(KiriImgView* view) {
    if (view == nullptr) return;
    const int32_t n = int32_t(Buttons.size());
    const int32_t viewWidth = view->width();
    const int32_t viewHeight = view->height();
    int32_t c = kButtonLineGap;
    for (int32_t i = 0; i < n; ++i) {
        // A right-aligned row starts from its last entry at the right edge, so the array still
        // reads from left to right on screen.
        const KiriImgViewButtonPtr& button = Buttons[size_t(Align == 1 ? n - 1 - i : i)];
        if (!button || !button->Visible) continue;
        // Here c is the distance from the chosen side to the next button. Right-aligned in a 200
        // px view, widths 50 and 60: the last goes to 200 - 8 - 60 = 132, c becomes 76, and the
        // first goes to 200 - 76 - 50 = 74, ending 8 px before it.
        button->Left = Align == 1 ? viewWidth - c - button->Width() : c;
        c += button->Width() + kButtonLineGap;
        button->Top = Position == 1 ? viewHeight - button->Height() - kButtonLineEdge : kButtonLineEdge;
    }
}
