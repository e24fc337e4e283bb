#include "picturewindow/PVTTabDrawer.h"

#include <QPainter>

#include <algorithm>

#include "framework/Color.h"
#include "framework/Graphics.h"
#include "model/ProjectPictures.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/StackablePicture.h"
#include "tasks/MPicMng.h"

namespace {

// A small copy of a large picture for the icon: a fast pass down to a few times the size, then
// a smooth one, so a 24-megapixel picture does not cost a full smooth scaling.
QImage TabIconSource(const QImage& image, int w, int h) {
    if (image.width() > 4 * w && image.height() > 4 * h)
        return image.scaled(4 * w, 4 * h, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

int32_t PVTTabDrawer::TabHeight() { return PVTPref::TabSize() == 0 ? kTabHeightLarge : kTabHeightSmall; }

PVTTabDrawer::Entry& PVTTabDrawer::entryFor(const PVTItemPtr& item) {
    Entry& entry = m_entries[item.get()];
    // A new item at the address of one that has gone starts afresh.
    if (entry.item.lock() != item) entry = Entry{item, nullptr, QImage(), false, 0, nullptr, 0};
    return entry;
}

PicturePtr PVTTabDrawer::Draw(const PVTItemPtr& item, bool selected) {
    if (!item) return nullptr;
    const int32_t t = TabHeight();
    Entry& entry = entryFor(item);
    const uint64_t revision = item->TabRevision();
    if (entry.tab && entry.selected == selected && entry.tab->Height() == t && entry.tabRevision == revision)
        return entry.tab;
    if (!entry.icon || entry.iconRevision != item->IconRevision()) makeIcon(item, entry);
    PicturePtr tab = ComposeTab(selected, t, item->Name(), item->ItemInfo(), entry.icon);
    if (!tab) return nullptr;
    entry.tab = tab;
    entry.stripImage = QImage();
    entry.selected = selected;
    entry.tabRevision = revision;
    return tab;
}

const QImage* PVTTabDrawer::StripImage(const PVTItemPtr& item, bool selected) {
    const PicturePtr tab = Draw(item, selected);
    if (!tab) return nullptr;
    Entry& entry = entryFor(item);
    if (entry.stripImage.isNull())
        entry.stripImage = tab->ToQImageWithAlpha().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return &entry.stripImage;
}

PicturePtr PVTTabDrawer::Icon(const PVTItemPtr& item) {
    if (!item) return nullptr;
    Entry& entry = entryFor(item);
    if (!entry.icon || entry.iconRevision != item->IconRevision()) makeIcon(item, entry);
    return entry.icon;
}

void PVTTabDrawer::makeIcon(const PVTItemPtr& item, Entry& entry) {
    entry.icon.reset();
    entry.iconRevision = item->IconRevision();
    // The stack's picture, else the reduced one while the full picture is being read.
    const StackablePicturePtr stack = item->PictureStack();
    PicturePtr picture = stack ? stack->Picture() : item->ReducedPicture();
    if (!picture) picture = item->Picture();
    // No picture to be had (the file is gone, or it is being read again): the tab shows an empty
    // square now and the real icon once the item rebuilds its tab.
    if (!picture) return;
    PicturePtr icon = MPicMng::NewMPicture(kIconSide, kIconSide, 32);
    if (!icon) return;
    if (picture->Width() > 0 && picture->Height() > 0) {
        const double w = picture->Width();
        const double h = picture->Height();
        const double s = double(kIconSide) / std::max(w, h);
        const int dw = std::max(1, int(s * w));
        const int dh = std::max(1, int(s * h));
        const int x = int((kIconSide - s * w) / 2);
        const int y = int((kIconSide - s * h) / 2);
        QPainter painter(&icon->Image());
        painter.drawImage(x, y, TabIconSource(picture->ToQImageWithAlpha(), dw, dh));
    }
    ::Graphics& g = icon->Graphics();
    g.SetForeColor(RGB(128, 128, 128));
    g.DrawRect(0, 0, kIconSide, kIconSide);
    entry.icon = std::move(icon);
}

void PVTTabDrawer::KeepOnly(const std::vector<PVTItemPtr>& items) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const bool kept = std::any_of(items.begin(), items.end(), [&](const PVTItemPtr& item) {
            return item.get() == it->first && it->second.item.lock() == item;
        });
        it = kept ? std::next(it) : m_entries.erase(it);
    }
}

PicturePtr PVTTabDrawer::ComposeTab(bool selected, int32_t t, const QString& name, const QString& info,
                                    const PicturePtr& icon) {
    PicturePtr tab = MPicMng::NewMPicture(kTabWidth, t, 32);
    if (!tab) tab = ::Picture::New(kTabWidth, t);
    if (!tab) return nullptr;
    ::Graphics& g = tab->Graphics();
    if (const PicturePtr back = selected ? ProjectPictures::PVTPicTabSelected() : ProjectPictures::PVTPicTabNormal())
        g.DrawPicture(*back, 0, 0);

    if (icon) g.DrawPicture(*icon, 21, 2, t - 4, t - 4, 0, 0, kIconSide, kIconSide);

    g.SetForeColor(RGB(40, 40, 40));
    g.SetTextSize(10);
    g.SetBold(false);
    const QString text = 2 * g.TextHeight() + 4 < t ? name + QLatin1Char('\r') + info : name;
    g.DrawString(text, t + 20, g.TextAscent() + 3);
    g.SetTextSize(12);
    g.SetBold(true);
    g.DrawString(QStringLiteral("×"), 6, g.TextAscent() + 2);

    // The mask last: it gives the tab its shape, whatever was drawn over the corners.
    if (const PicturePtr mask = ProjectPictures::PVTPicTabMask()) tab->ApplyMask(*mask);
    return tab;
}

int32_t PVTTabDrawer::GetAriaAtPoint(int32_t x, int32_t y) {
    if (x > 2 && x <= 18 && y > 2 && y <= 18) return kAreaCloseBox;
    if (x > 20 && x <= 52 && y > 2 && y <= 34) return kAreaIcon;
    return kAreaNone;
}
