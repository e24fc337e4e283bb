/*
 * Lays out, hit-tests and draws a single tab in coordinates relative to its own top-left corner.
 * The same area methods serve both the mouse handlers and the painting, so an override that moves
 * a part moves its click target as well. A press stores its point, and the release acts only if it
 * falls in the same area. Painting stacks the cached background, close box, icon and title in one
 * picture before copying it out.
 */
#include "controls/KiriTabItem.h"

#include <cmath>

#include "controls/KiriTabBar.h"
#include "framework/Graphics.h"

KiriTabItem::KiriTabItem(KiriTabBar* bar) : QObject(bar), _Parent(bar) {}

KiriTabItem::~KiriTabItem() = default;

// New calls this after the constructor has returned, so the virtual call reaches the override in
// T; from within the constructor it would stop at the base version.
void KiriTabItem::raiseOpen() { Event_Open(); }

void KiriTabItem::Event_Open() { emit Open(); }

KiriTabBar* KiriTabItem::Parent() const { return _Parent.data(); }

// ---- Areas ----

Coodinates::sRect KiriTabItem::AreaItem() { return {0, 0, Width, Height}; }

Coodinates::sRect KiriTabItem::AreaCloseBox() {
    if (!HasCloseBox) return {};
    // Half pixels round up here, whereas the icon and title truncate: Height 20 gives top 4,
    // Height 21 gives 5.
    return {2, int32_t(std::ceil((Height - 12) / 2.0)), 12, 12};
}

Coodinates::sRect KiriTabItem::AreaIcon() {
    const int32_t cb = HasCloseBox ? 14 : 0;
    return {cb + 2, int32_t((Height - IconSize) / 2.0), IconSize, IconSize};
}

Coodinates::sRect KiriTabItem::AreaTitle() {
    const int32_t cb = HasCloseBox ? 14 : 0;
    const int32_t l = cb + 2 + IconSize + 2;
    // With the defaults the left edge is 14 + 2 + 16 + 2 = 34 and the width 120 - 34 - 14 = 72.
    // Below a tab width of 49 the result drops under 1 and PaintTitle draws nothing.
    return {l, int32_t((Height - TextSize) / 2.0), Width - l - 14, TextSize};
}

int32_t KiriTabItem::AreaAt(int32_t x, int32_t y) {
    // The parts are tested before the whole item, which contains them and would otherwise win.
    if (Coodinates::IsIn(AreaCloseBox(), x, y)) return AreaClose;
    if (Coodinates::IsIn(AreaIcon(), x, y)) return AreaIconCode;
    if (Coodinates::IsIn(AreaTitle(), x, y)) return AreaTitleCode;
    if (Coodinates::IsIn(AreaItem(), x, y)) return AreaWhole;
    return AreaOutside;
}

// ---- Mouse ----

void KiriTabItem::MouseEnter(int32_t x, int32_t y) { IsCloseBoxFocused = AreaAt(x, y) == AreaClose; }

void KiriTabItem::MouseMove(int32_t x, int32_t y) { MouseEnter(x, y); }

void KiriTabItem::MouseExit(int32_t, int32_t) { IsCloseBoxFocused = false; }

bool KiriTabItem::MouseDown(int32_t x, int32_t y) {
    const int32_t area = AreaAt(x, y);
    KiriTabBar* bar = Parent();
    if (!bar) return false;
    // The point is kept rather than its area, so MouseUp evaluates both against the layout at
    // release time.
    ClickPoint = {x, y};
    bar->Paint();
    return area == AreaClose;
}

void KiriTabItem::MouseUp(int32_t x, int32_t y) {
    const int32_t area = AreaAt(x, y);
    QPointer<KiriTabBar> bar = Parent();
    // Press and release may differ in position: (5, 6) and (10, 12) both lie in the default close
    // box and count as a click.
    if (!bar || area != AreaAt(ClickPoint.X, ClickPoint.Y)) return;
    if (area == AreaClose) {
        bar->RemoveTab(bar->IndexOf(this));
        // This still uses the item, so RemoveTab must not delete it on the spot.
        emit Removed();
    }
    // The local weak pointer is tested because RemoveTab or a slot of Removed may have destroyed
    // the bar; no member is touched from here on.
    if (bar) bar->Paint();
}

// ---- Drawing ----

void KiriTabItem::Paint(Graphics& g) {
    if (Visible) PaintAt(g, PhysicalLeft, 0);
}

void KiriTabItem::PaintAt(Graphics& g, int32_t x, int32_t y) {
    // A bar too narrow for its tabs gives them no room: they are skipped, the others still drawn.
    if (Width < 1 || Height < 1) return;
    if (!m_itemImg || m_itemImg->Width() != Width || m_itemImg->Height() != Height) {
        m_itemImg = Picture::New(Width, Height);
        if (!m_itemImg) return;
    }
    // A reference, so that a new picture lands in the member. Selection and size are the only
    // keys, so a background should depend on nothing else that changes between paints.
    PicturePtr& cache = IsSelected ? ImgAct : ImgInact;
    if (!cache || cache->Width() != Width || cache->Height() != Height) {
        cache = Picture::New(Width, Height);
        if (!cache) return;
        ++m_backgroundBuilds;
        PaintBackground(cache->Graphics());
    }
    Graphics& pg = m_itemImg->Graphics();
    // Everything drawn below is opaque over the background, so the reused picture needs no clearing.
    pg.DrawPicture(*cache, 0, 0);
    PaintCloseBox(pg, AreaCloseBox());
    PaintIcon(pg, AreaIcon());
    PaintTitle(pg, AreaTitle());
    g.DrawPicture(*m_itemImg, x, y);
}

void KiriTabItem::PaintBackground(Graphics& g) {
    if (g.Width() < 1 || g.Height() < 1) return;
    // The hook draws into the cache, so it runs once per rebuild and not on each paint.
    if (Event_PaintBackground(g)) return;
    g.SetPenWidth(1);
    g.SetPenHeight(1);
    g.SetForeColor(IsSelected ? SelectedFillColor : FillColor);
    g.FillRect(0, 0, g.Width(), g.Height());
    g.SetForeColor(BorderColor);
    // Top, left and right edges only; the bottom stays open towards the band below.
    g.DrawLine(0, 0, g.Width() - 1, 0);
    g.DrawLine(0, 0, 0, g.Height() - 1);
    g.DrawLine(g.Width() - 1, 0, g.Width() - 1, g.Height() - 1);
}

void KiriTabItem::PaintCloseBox(Graphics& g, const Coodinates::sRect& area) {
    if (area.Width < 1 || area.Height < 1) return;
    if (Event_PaintCloseBox(g, area)) return;
    g.SetForeColor(IsCloseBoxFocused ? TextColor : BorderColor);
    // For the default area {2, 4, 12, 12} the cross starts at (5, 7) and ends at (11, 13).
    const int32_t x0 = int32_t(area.Left + (area.Width - 6) / 2.0);
    const int32_t y0 = int32_t(area.Top + (area.Height - 6) / 2.0);
    g.DrawLine(x0, y0, x0 + 6, y0 + 6);
    g.DrawLine(x0 + 6, y0, x0, y0 + 6);
}

void KiriTabItem::PaintIcon(Graphics& g, const Coodinates::sRect& area) {
    if (area.Width < 1 || area.Height < 1) return;
    if (Event_PaintIcon(g, area)) return;
    const PicturePtr icon = Icon();
    if (!icon || icon->IsNull()) return;
    // The longer side is fitted to the area's width, which presumes a square area. A 32x16 icon in
    // {16, 2, 16, 16} scales by 0.5 to 16x8 and lands at (16, 6). Smaller icons are enlarged.
    const double s = double(area.Width) / std::max(icon->Width(), icon->Height());
    const int32_t dw = int32_t(icon->Width() * s);
    const int32_t dh = int32_t(icon->Height() * s);
    const int32_t x = int32_t(area.Left + (area.Width - dw) / 2.0);
    const int32_t y = int32_t(area.Top + (area.Height - dh) / 2.0);
    g.DrawPicture(*icon, x, y, dw, dh, 0, 0, icon->Width(), icon->Height());
}

void KiriTabItem::PaintTitle(Graphics& g, const Coodinates::sRect& area) {
    if (area.Width < 1 || area.Height < 1) return;
    if (Event_PaintTitle(g, area)) return;
    g.SetForeColor(TextColor);
    g.SetTextSize(TextSize);
    g.DrawString(Title, area.Left, g.CentredBaseline(area.Top, area.Height), area.Width, true);
}

// Returning false lets the built-in drawing go ahead.
bool KiriTabItem::Event_PaintBackground(Graphics&) { return false; }
bool KiriTabItem::Event_PaintTitle(Graphics&, const Coodinates::sRect&) { return false; }
bool KiriTabItem::Event_PaintIcon(Graphics&, const Coodinates::sRect&) { return false; }
bool KiriTabItem::Event_PaintCloseBox(Graphics&, const Coodinates::sRect&) { return false; }
