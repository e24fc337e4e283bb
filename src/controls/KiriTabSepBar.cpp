/*
 * Draws the separator band of a tab bar into a reusable picture and copies that to the target.
 * Background, top line and bottom line are painted in this order on each call, so only the
 * picture's allocation is saved between calls.
 */
#include "controls/KiriTabSepBar.h"

#include "controls/KiriTabItem.h"
#include "framework/Graphics.h"

void KiriTabSepBar::Paint(Graphics& g, const Coodinates::sRect& rect, KiriTabItem* selected) {
    if (g.Width() < 1 || g.Height() < 1) return;
    if (rect.Width < 1 || rect.Height < 1) return;
    if (!LastImg || LastImg->Width() != rect.Width || LastImg->Height() != rect.Height) {
        LastImg = Picture::New(rect.Width, rect.Height, 32);
        if (!LastImg) return;
    }
    Graphics& pg = LastImg->Graphics();
    const int32_t w = pg.Width(), h = pg.Height();
    pg.SetPenWidth(1);
    pg.SetPenHeight(1);
    pg.SetForeColor(BackgroundColor);
    // The picture is reused, so this fill also wipes the previous gap and lines.
    pg.FillRect(0, 0, w, h);
    if (TopLineWidth > 0) {
        pg.SetPenWidth(TopLineWidth);
        pg.SetPenHeight(TopLineWidth);
        pg.SetForeColor(BarTopColor);
        if (selected) {
            const int32_t tl = selected->Left, tw = selected->Width;
            // For a tab at Left 120 with Width 120 the line runs from 0 to 120 and resumes at 239,
            // the columns of the tab's own side borders.
            pg.DrawLine(0, 0, tl, 0);
            pg.DrawLine(tl + tw - 1, 0, w, 0);
        } else {
            pg.DrawLine(0, 0, w, 0);
        }
    }
    if (BottomLineWidth > 0) {
        pg.SetPenWidth(BottomLineWidth);
        pg.SetPenHeight(BottomLineWidth);
        pg.SetForeColor(BarBottomColor);
        pg.DrawLine(0, h - 1, w, h - 1);
    }
    pg.SetPenWidth(1);
    pg.SetPenHeight(1);
    g.DrawPicture(*LastImg, rect.Left, rect.Top);
}
