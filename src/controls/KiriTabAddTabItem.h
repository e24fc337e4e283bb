#pragma once
// The system tab after the tabs of every bar: a narrow item with a plus sign, no title and no
// close box; a press anywhere on it appends a new selected tab to its bar. Main thread only.
#include "controls/KiriTabItem.h"

class KiriTabAddTabItem : public KiriTabItem {
    Q_OBJECT
public:
    explicit KiriTabAddTabItem(KiriTabBar* bar);

    // Appends and selects a new tab when the bar still lives; always false (never a close box).
    bool MouseDown(int32_t x, int32_t y) override;
    // The icon square centred in the item.
    Coodinates::sRect AreaIcon() override;

protected:
    // Makes the plus picture and sets the item up, then raises Open.
    void Event_Open() override;
};
