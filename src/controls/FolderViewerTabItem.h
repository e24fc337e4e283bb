#pragma once
// A folder window's tab: drawn from the theme's "app.folderView.tab.active" package while
// selected and ".inactive" otherwise. While TargetTvF is set the tab shows that folder's display
// name and system icon instead of its Title and Icon; a theme "closeboxImg" replaces the drawn
// cross (white transparent, natural size). The drawers are shared by every tab and live until
// the program ends. Main thread only.
#include <memory>

#include "controls/KiriTabItem.h"

class TavraFile;
class TavraStyleGraphics;

class FolderViewerTabItem : public KiriTabItem {
    Q_OBJECT
public:
    explicit FolderViewerTabItem(KiriTabBar* bar);

    // The drawer of the tab's state: active while selected, inactive otherwise.
    static TavraStyleGraphics& StyleGraphics(const KiriTabItem& tab);

    // The folder shown by the tab's page, or null.
    std::shared_ptr<TavraFile> TargetTvF;

protected:
    bool Event_PaintBackground(Graphics& g) override;
    bool Event_PaintTitle(Graphics& g, const Coodinates::sRect& area) override;
    bool Event_PaintCloseBox(Graphics& g, const Coodinates::sRect& area) override;
    bool Event_PaintIcon(Graphics& g, const Coodinates::sRect& area) override;
};

// The styled frame and fill of a tab drawn with a drawer: fill, then the top, left and right edges.
void FolderViewerPaintTabBackground(TavraStyleGraphics& sg, Graphics& g);
