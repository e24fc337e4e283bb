#include "panels/KiriImgViewButton.h"

#include "controls/KiriImgView.h"
#include "foundation/KiriCallback.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"

namespace {
constexpr uint32_t kImgViewButtonInk = 0xFFFFFF;
}  // namespace

KiriImgViewButton::KiriImgViewButton(const QString& caption, std::shared_ptr<KiriCallback> action,
                                     const QString& textFont, int32_t textSize)
    : Action(std::move(action)), _Caption(caption), _TextSize(textSize), _TextFont(textFont) {}

// Measured once on a scratch picture rather than at every paint: the caption, font and size
// cannot change, and the row places its buttons from these sizes before each drawing.
void KiriImgViewButton::UpdateSize() const {
    const PicturePtr scratch = Picture::New(1, 1, 32);
    Graphics& g = scratch->Graphics();
    g.SetTextFont(_TextFont);
    g.SetTextSize(_TextSize);
    _Width = int32_t(double(g.StringWidth(_Caption)) + 20.0);
    _Height = g.TextHeight() + 8;
    m_measured = true;
}

void KiriImgViewButton::DrawButton(KiriImgView* view, Graphics* g) {
    if (view == nullptr || g == nullptr || !Visible) return;
    g->SetForeColor(Color::FromUInt32(kImgViewButtonInk));
    g->SetTextFont(_TextFont);
    g->SetTextSize(_TextSize);
    const bool underline = g->Underline();
    g->SetUnderline(true);
    view->DrawText(*g, _Caption, Left, Top, 0, 1, true);
    g->SetUnderline(underline);
}

bool KiriImgViewButton::IsIn(int32_t x, int32_t y) const { return Coodinates::IsIn(GetArea(), x, y); }

Coodinates::sRect KiriImgViewButton::GetArea() const { return {Left, Top, Width(), Height()}; }

void KiriImgViewButton::DoAction(bool raiseErrors) {
    if (Action) Action->Execute(raiseErrors, nullptr);
}
