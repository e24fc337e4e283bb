/*
 * Gives the add-tab item the looks of an unselected folder tab, painting its background through
 * the same function as the tabs.
 */
#include "controls/FolderViewerAddTabItem.h"

#include "controls/ControlPictures.h"
#include "controls/FolderViewerTabItem.h"
#include "style/TavraStyle.h"
#include "style/TavraStyleGraphics.h"

FolderViewerAddTabItem::FolderViewerAddTabItem(KiriTabBar* bar) : KiriTabAddTabItem(bar) {}

TavraStyleGraphics& FolderViewerAddTabItem::StyleGraphics() {
    static TavraStyleGraphics* drawer = nullptr;
    // Made on first use and never deleted, so the returned reference stays valid.
    if (!drawer) drawer = new TavraStyleGraphics(QStringLiteral("app.folderView.tab.inactive"));
    return *drawer;
}

void FolderViewerAddTabItem::Event_Open() {
    KiriTabAddTabItem::Event_Open();
    const PicturePtr pic = StyleGraphics().Style()->PropImg(QStringLiteral("addImg"));
    if (pic) SetIcon(ControlPictures::WhiteTransparent(pic));
}

bool FolderViewerAddTabItem::Event_PaintBackground(Graphics& g) {
    FolderViewerPaintTabBackground(StyleGraphics(), g);
    return true;
}

bool FolderViewerAddTabItem::Event_PaintIcon(Graphics&, const Coodinates::sRect&) {
    // Painting changes the item here: a title set later is cleared at the next icon paint.
    if (Icon()) Title.clear();
    return false;
}
