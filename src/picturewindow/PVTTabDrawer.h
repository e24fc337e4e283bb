#pragma once
// PVTTabDrawer: the tabs of a picture window's strip as pictures, and what a point of a tab hits.
// A tab is kTabWidth wide and kTabHeightLarge or kTabHeightSmall high (PVTPref::TabSize() 0 or 1):
// the background of the project pictures (PVTPicTabNormal, or PVTPicTabSelected for the selected
// tab), the picture's 32 x 32 icon, the item's name (and its information text on a second line
// when two lines fit), the close box, and the shape of PVTPicTabMask.
//
// The drawer keeps each item's last tab picture, the copy the strip paints (mask applied,
// premultiplied) and the icon. A tab is drawn again when the selection state, the height or the
// item's tab revision changed (PVTItem::TabRevision: its text changed or UpdateTabImg ran); the
// icon is made again when the item's icon revision moved (UpdateTabImg) or there was none. The
// icon is the stack's picture, else the reduced one while the full picture is read, else what
// PVTItem::Picture answers; no picture, no icon (the tab shows its background there).
//
// Ownership: each strip has its own (PVTPanel::TabDrawer); the tab drag window draws with its
// source strip's. Items are held weakly; KeepOnly lets the others go.
// Threads: main thread (a drawer is not shared between threads); ComposeTab and GetAriaAtPoint
// on any thread.
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/Picture.h"

class PVTItem;
using PVTItemPtr = std::shared_ptr<PVTItem>;

class PVTTabDrawer {
public:
    // Tab width and the two tab heights (PVTPref::TabSize() 0 and 1).
    static constexpr int32_t kTabWidth = 150;
    static constexpr int32_t kTabHeightLarge = 36;
    static constexpr int32_t kTabHeightSmall = 20;
    // The side of the icon square.
    static constexpr int32_t kIconSide = 32;

    // What a point of a tab hits (GetAriaAtPoint).
    static constexpr int32_t kAreaNone = 0;
    static constexpr int32_t kAreaCloseBox = 1;
    static constexpr int32_t kAreaIcon = 2;

    // The tab height PVTPref::TabSize() gives now.
    static int32_t TabHeight();

    // The item's tab (see the header comment); null for null or when no picture can be had.
    PicturePtr Draw(const PVTItemPtr& item, bool selected);
    // The same with the mask applied, premultiplied, as the strip paints it; null for none. Good
    // until the next call for the item.
    const QImage* StripImage(const PVTItemPtr& item, bool selected);
    // The item's 32 x 32 icon: the picture fitted and centred in a grey frame; null when the item
    // gives no picture.
    PicturePtr Icon(const PVTItemPtr& item);
    // Lets go of what it keeps for items not listed.
    void KeepOnly(const std::vector<PVTItemPtr>& items);
    void Clear() { m_entries.clear(); }

    // A tab picture of height t (kTabWidth wide) from its parts: the background and mask of the
    // project pictures, the icon when given, the name (and `info` on a second line when two lines
    // fit), the close box. Null when no picture can be had. Any thread (it draws into a picture
    // of its own).
    static PicturePtr ComposeTab(bool selected, int32_t t, const QString& name, const QString& info, const PicturePtr& icon);
    // Hit test in tab coordinates: kAreaCloseBox (1) the close box, kAreaIcon (2) the icon,
    // kAreaNone (0) elsewhere.
    static int32_t GetAriaAtPoint(int32_t x, int32_t y);

private:
    struct Entry {
        std::weak_ptr<PVTItem> item;
        PicturePtr tab;
        QImage stripImage;
        bool selected = false;
        uint64_t tabRevision = 0;
        PicturePtr icon;
        uint64_t iconRevision = 0;
    };
    Entry& entryFor(const PVTItemPtr& item);
    void makeIcon(const PVTItemPtr& item, Entry& entry);

    std::unordered_map<const PVTItem*, Entry> m_entries;
};
