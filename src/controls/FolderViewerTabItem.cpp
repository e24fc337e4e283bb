/*
 * Paints a folder tab from one of two theme packages. Each paint method asks StyleGraphics for the
 * drawer matching the tab's current selection, so a change of selection needs no notice here and
 * shows at the next paint. Where a method has nothing of its own to draw it answers false.
 */
#include "controls/FolderViewerTabItem.h"

#include "controls/ControlPictures.h"
#include "framework/Graphics.h"
#include "model/TavraFile.h"
#include "style/TavraStyle.h"
#include "style/TavraStyleGraphics.h"

// The fill comes first, as it would cover the lines. The last pixel is at size minus one: in a 100
// by 24 tab the right edge runs at x 99 from y 0 to 23. The bottom gets no line.
void FolderViewerPaintTabBackground(TavraStyleGraphics& sg, Graphics& g) {
    const int32_t w = g.Width(), h = g.Height();
    sg.FillRect(g, 0, 0, w, h);
    sg.DrawLine(g, 0, 0, w - 1, 0);
    sg.DrawLine(g, 0, 0, 0, h - 1);
    sg.DrawLine(g, w - 1, 0, w - 1, h - 1);
}

FolderViewerTabItem::FolderViewerTabItem(KiriTabBar* bar) : KiriTabItem(bar) {}

TavraStyleGraphics& FolderViewerTabItem::StyleGraphics(const KiriTabItem& tab) {
    // Both drawers are made when a tab first needs them and are never deleted, so the references
    // handed out stay valid.
    static TavraStyleGraphics* active = nullptr;
    static TavraStyleGraphics* inactive = nullptr;
    if (tab.IsSelected) {
        if (!active) active = new TavraStyleGraphics(QStringLiteral("app.folderView.tab.active"));
        return *active;
    }
    if (!inactive) inactive = new TavraStyleGraphics(QStringLiteral("app.folderView.tab.inactive"));
    return *inactive;
}

bool FolderViewerTabItem::Event_PaintBackground(Graphics& g) {
    FolderViewerPaintTabBackground(StyleGraphics(*this), g);
    return true;
}

bool FolderViewerTabItem::Event_PaintTitle(Graphics& g, const Coodinates::sRect& area) {
    // The name is asked from the folder at each paint, so Title is left unchanged and shows again
    // once TargetTvF is null.
    const QString text = TargetTvF ? TargetTvF->DisplayName() : Title;
    const auto style = StyleGraphics(*this).Style();
    g.SetForeColor(style->PropColor(QStringLiteral("textColor")));
    g.SetTextSize(style->PropInteger(QStringLiteral("textSize")));
    const QString font = style->PropString(QStringLiteral("textFont"));
    // No font in the theme: the framework's default font.
    g.SetTextFont(font.isEmpty() ? QStringLiteral("System") : font);
    g.DrawString(text, area.Left, g.CentredBaseline(area.Top, area.Height), area.Width, true);
    return true;
}

bool FolderViewerTabItem::Event_PaintCloseBox(Graphics& g, const Coodinates::sRect& area) {
    const PicturePtr pic =
        ControlPictures::WhiteTransparent(StyleGraphics(*this).Style()->PropImg(QStringLiteral("closeboxImg")));
    if (!pic) return false;
    g.DrawPicture(*pic, area.Left, area.Top);
    return true;
}

bool FolderViewerTabItem::Event_PaintIcon(Graphics& g, const Coodinates::sRect& area) {
    if (!TargetTvF) return false;
    TargetTvF->PlotIcon(g, area.Left, area.Top, IconSize);
    return true;
}
