/*
 * Draws the plus icon at opening, sets the item's fixed width and icon size before the base class
 * opens, and turns a press into an insertion at its bar's end.
 */
#include "controls/KiriTabAddTabItem.h"

#include "controls/ControlPictures.h"
#include "controls/KiriTabBar.h"
#include "framework/Graphics.h"

KiriTabAddTabItem::KiriTabAddTabItem(KiriTabBar* bar) : KiriTabItem(bar) {}

void KiriTabAddTabItem::Event_Open() {
    PicturePtr plus = Picture::New(16, 16, 32);
    if (plus) {
        Graphics& g = plus->Graphics();
        g.SetPenWidth(2);
        g.SetPenHeight(2);
        g.SetForeColor(BorderColor);
        g.DrawLine(5, 8, 11, 8);
        g.DrawLine(8, 5, 8, 11);
        plus = ControlPictures::WhiteTransparent(plus);
    }
    Title.clear();
    SetIcon(plus);
    IconSize = 16;
    HasCloseBox = false;
    Width = 20;
    KiriTabItem::Event_Open();
}

bool KiriTabAddTabItem::MouseDown(int32_t x, int32_t y) {
    const int32_t area = AreaAt(x, y);
    KiriTabBar* bar = Parent();
    if (bar && area > 0) bar->InsertNewTab(true, -1);
    return false;
}

Coodinates::sRect KiriTabAddTabItem::AreaIcon() {
    // For Width 20 and IconSize 16 the left edge is (20 - 16) / 2 - 1 = 1, and the casts cut
    // fractions toward zero.
    return {int32_t((Width - IconSize) / 2.0 - 1), int32_t((Height - IconSize) / 2.0 - 1), IconSize, IconSize};
}
