#pragma once
// The folder window's add-tab item: the theme's "app.folderView.tab.inactive" background, and
// its "addImg" (white transparent) in place of the drawn plus when the theme has one; never a
// title while it has an icon. Main thread only.
#include "controls/KiriTabAddTabItem.h"

class TavraStyleGraphics;

class FolderViewerAddTabItem : public KiriTabAddTabItem {
    Q_OBJECT
public:
    explicit FolderViewerAddTabItem(KiriTabBar* bar);

    static TavraStyleGraphics& StyleGraphics();

protected:
    // The base item sets up first (plus picture, size), then the theme's picture replaces the plus.
    void Event_Open() override;
    bool Event_PaintBackground(Graphics& g) override;
    bool Event_PaintIcon(Graphics& g, const Coodinates::sRect& area) override;
};
