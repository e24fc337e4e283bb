#pragma once
// The 3-pixel band along the bottom of a tab bar. Its top line stays open under the selected
// tab, so that the tab opens into the band. The band is drawn into a picture of its own (kept
// and reused while its size stays) and copied into the bar's picture. Main thread only.
#include <cstdint>

#include "foundation/Coodinates.h"
#include "framework/Color.h"
#include "framework/Picture.h"

class Graphics;
class KiriTabItem;

class KiriTabSepBar {
public:
    virtual ~KiriTabSepBar() = default;

    // Draws the band into g at the rectangle; selected (or nullptr) leaves the gap under that
    // tab's logical Left and Width. Nothing for a target or a rectangle below 1 pixel.
    virtual void Paint(Graphics& g, const Coodinates::sRect& rect, KiriTabItem* selected);

    Color BarTopColor = Color::FromUInt32(0xAAAAAA);
    Color BackgroundColor = Color::FromUInt32(0xFFFFFF);
    int32_t TopLineWidth = 1;
    int32_t BottomLineWidth = 0;
    Color BarBottomColor = Color::FromUInt32(0xF0F0F0);

    const PicturePtr& LastPicture() const { return LastImg; }

private:
    PicturePtr LastImg;
};
