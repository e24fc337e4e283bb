/*
 * Supplies the themed parts of the folder window's tab bar: the New functions choose the item
 * classes and fill in the separator band, while the background is painted here with the bar's own
 * drawer.
 */
#include "controls/FolderViewerTabBar.h"

#include "controls/FolderViewerAddTabItem.h"
#include "controls/FolderViewerTabItem.h"
#include "controls/KiriTabSepBar.h"
#include "framework/Graphics.h"
#include "style/TavraStyle.h"
#include "style/TavraStyleGraphics.h"

FolderViewerTabBar::FolderViewerTabBar(QWidget* parent) : KiriTabBar(parent) {}

// Defined here, where TavraStyleGraphics is complete; the header only declares that class, and the
// unique_ptr member must be able to delete it.
FolderViewerTabBar::~FolderViewerTabBar() = default;

TavraStyleGraphics& FolderViewerTabBar::StyleGraphics() {
    // Built on the first request and kept for this bar alone, unlike the tabs' shared static
    // drawers.
    if (!SG) SG = std::make_unique<TavraStyleGraphics>(QStringLiteral("app.folderView.tab"));
    return *SG;
}

bool FolderViewerTabBar::Event_PaintBackground(Graphics& g) {
    StyleGraphics().FillRect(g, 0, 0, g.Width(), g.Height());
    return true;
}

KiriTabItem* FolderViewerTabBar::NewTabItem() { return KiriTabItem::New<FolderViewerTabItem>(this); }

KiriTabItem* FolderViewerTabBar::NewAddTabItem() { return KiriTabItem::New<FolderViewerAddTabItem>(this); }

std::unique_ptr<KiriTabSepBar> FolderViewerTabBar::NewSepBar() {
    auto sep = std::make_unique<KiriTabSepBar>();
    const auto style = TavraStyle::StyleForPackage(QStringLiteral("app.folderView.tab.bar"));
    sep->BackgroundColor = style->PropColor(QStringLiteral("fillColor"));
    // The theme has one line colour for the band, used for both its top and its bottom.
    sep->BarTopColor = style->PropColor(QStringLiteral("lineColor"));
    sep->BarBottomColor = style->PropColor(QStringLiteral("lineColor"));
    sep->TopLineWidth = style->PropInteger(QStringLiteral("lineWidth"));
    return sep;
}
