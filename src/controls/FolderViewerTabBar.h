#pragma once
// The folder window's tab bar: a KiriTabBar whose background, tabs, add-tab item and separator
// band take their looks from the current theme ("app.folderView.tab" for the background,
// ".tab.bar" for the band, ".tab.active" and ".tab.inactive" for the tabs). Behaviour is the
// base bar's. The band's colours are read once, when the bar opens. Main thread only.
#include <memory>

#include "controls/KiriTabBar.h"

class TavraStyleGraphics;

class FolderViewerTabBar : public KiriTabBar {
    Q_OBJECT
public:
    explicit FolderViewerTabBar(QWidget* parent = nullptr);
    ~FolderViewerTabBar() override;

protected:
    // Fills with the package's pattern, else its fill colour; always true.
    bool Event_PaintBackground(Graphics& g) override;
    TavraStyleGraphics& StyleGraphics();
    KiriTabItem* NewTabItem() override;
    KiriTabItem* NewAddTabItem() override;
    std::unique_ptr<KiriTabSepBar> NewSepBar() override;

private:
    std::unique_ptr<TavraStyleGraphics> SG;
};
