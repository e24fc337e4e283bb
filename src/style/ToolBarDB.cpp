/*
 * Loads the tool bar's items from their folder, lays them out along x and paints them into
 * pictures for the registered views. The order of m_items is the bar order: OrderItems derives
 * each Left from it, and painting and hit testing then read Left. Moving an item changes only that
 * order, so positions follow at the next layout and file names at the next Save. ShouldOrderAuto
 * decides whether painting lays out first, which an animation turns off while it sets Left itself.
 */
#include "style/ToolBarDB.h"

#include <QStringConverter>

#include <algorithm>

#include "foundation/ErrMng.h"
#include "framework/Graphics.h"
#include "model/AliasMng.h"
#include "model/FileAction.h"
#include "model/TavraFile.h"
#include "model/TavraFolder.h"
#include "model/TavraFolderMng.h"
#include "style/TavraStyleGraphics.h"
#include "style/ToolBarAnimater.h"
#include "style/ToolBarView.h"
#include "tasks/MPicMng.h"

namespace {
const QString kToolBarDBSender = QStringLiteral("ToolBarDB");
constexpr int32_t kToolBarDBGap = 4;
// Alias records of paths up to 4095 bytes are about 4.1 KB; larger files are no item files.
constexpr int64_t kToolBarDBMaxItemFileBytes = 8192;
}  // namespace

ToolBarDB::ToolBarDB(const TavraFolderPtr& folder, const QString& stylePackage) {
    // Without a folder there is no drawer either and ShouldOrderAuto stays false, so the painting
    // methods return without drawing.
    if (!folder) return;
    m_drawer = std::make_unique<TavraStyleGraphics>(stylePackage);
    m_folder = folder;
    scanFolder();
    const int32_t count = m_folder->Count();
    m_items.reserve(size_t(std::max(count, 0)));
    // The folder's contents are numbered from 1, and entries that have vanished since the listing
    // are skipped.
    for (int32_t i = 1; i <= count; ++i) {
        const TavraFilePtr entry = m_folder->GetContentsAtNum(i);
        if (!entry || !entry->Exists()) continue;
        if (ToolBarItemPtr item = loadItem(entry->TrueFolderItem())) m_items.push_back(std::move(item));
    }
    OrderItems();
    ShouldOrderAuto = true;
}

ToolBarDB::~ToolBarDB() {
    // The animation is closed first, while the store it points back to is still whole; Save may
    // then rename the item files.
    if (m_animater) m_animater->Close();
    Save();
}

ToolBarItemPtr ToolBarDB::loadItem(const FolderItem& itemFile) {
    FolderItem target;
    // Links and folders are items standing for themselves: reading one would read its target.
    if (!itemFile.IsAlias() && !itemFile.Directory()) {
        const QString record = FileAction::ReadTextFile(itemFile, QStringConverter::Latin1, kToolBarDBMaxItemFileBytes);
        if (!record.isEmpty()) target = AliasMng::ResolveAlias(record, false);
        // A document replaced by a new file under its name is still found by its path.
        if (target.IsNull() && !record.isEmpty()) target = AliasMng::ResolveAliasPath(record);
    }
    // A found target becomes the entry itself; otherwise the item file stands in for it, which
    // also covers links, folders and unreadable records.
    TavraFilePtr entry;
    if (!target.IsNull()) {
        entry = target.Directory() ? TavraFilePtr(TavraFolderMng::NewTavraFolder(target)) : TavraFile::New(target);
        // The record lets the item follow its target through renames until the next Save.
        entry->CreateAlias();
    } else {
        // Resolved again on every use, so the item works as soon as its target is back.
        entry = TavraFile::New(itemFile);
        entry->ShouldResolveAlias = true;
    }
    return ToolBarItemView::Make(entry, itemFile);
}

void ToolBarDB::scanFolder() {
    m_entryCount = 0;
    m_highestNumber = -1;
    if (!m_folder) return;
    const FolderItem folder = m_folder->TrueFolderItem();
    if (folder.IsNull()) return;
    for (const FolderItem::ListEntry& entry : folder.ListEntries(FolderItem::ListDetail::Names, nullptr, false)) {
        ++m_entryCount;
        // Names without a leading number give -1 and do not raise the maximum. With "000a.alias"
        // and "007b.alias" the count is 2 and the highest number 7, so the next item gets max(7 +
        // 1, 2) = 8.
        m_highestNumber = std::max(m_highestNumber, NumberPrefix(entry.item.NameBytes()));
    }
}

std::vector<QPointer<ToolBarView>>& ToolBarDB::liveViews() {
    // Weak pointers to destroyed views turn null and are dropped here, so callers see only living
    // views.
    m_views.erase(std::remove_if(m_views.begin(), m_views.end(), [](const QPointer<ToolBarView>& v) { return v.isNull(); }),
                  m_views.end());
    return m_views;
}

void ToolBarDB::RegistView(ToolBarView* view) {
    if (!view) return;
    auto& views = liveViews();
    if (std::find(views.begin(), views.end(), view) == views.end()) views.emplace_back(view);
}

void ToolBarDB::ReleaseView(ToolBarView* view) {
    auto& views = liveViews();
    const auto it = std::find(views.begin(), views.end(), view);
    if (it != views.end()) views.erase(it);
}

int32_t ToolBarDB::ViewCount() const {
    return int32_t(std::count_if(m_views.begin(), m_views.end(), [](const QPointer<ToolBarView>& v) { return !v.isNull(); }));
}

void ToolBarDB::Update(ToolBarView* view) {
    // With no view left even the layout is skipped, so the items keep their last Left.
    if (liveViews().empty()) return;
    // Skipped during an animation, since laying out here would overwrite the in-between positions
    // just before they are painted.
    if (ShouldOrderAuto) OrderItems();
    if (!view || !m_drawer) return;
    const PicturePtr picture = MPicMng::NewMPicture(view->width(), view->height(), 32);
    if (!picture) {
        ErrMng::LogError(kToolBarDBSender, QStringLiteral("メモリが不足しています"));
        // SetImg is not reached, so the view is handed no new picture.
        return;
    }
    Graphics& g = picture->Graphics();
    m_drawer->FillRect(g, 0, 0, picture->Width(), picture->Height());
    // With a picture 400 wide and a right margin of 20 the limit is 380. For a left margin of 10,
    // an item at Left 340 and 30 wide ends at 380 and is left out, while one 29 wide is drawn.
    const int32_t limit = picture->Width() - view->MarginRight;
    for (const ToolBarItemPtr& item : m_items) {
        // An item that would reach into the right margin is left out whole.
        if (item->Left + item->Width + view->MarginLeft < limit) item->DrawImg(*m_drawer, g, view->MarginLeft + item->Left, 0);
    }
    view->SetImg(picture);
}

void ToolBarDB::RedrawViews() {
    // A view's redraw may register or release views: walk a copy.
    const std::vector<QPointer<ToolBarView>> views = liveViews();
    for (const QPointer<ToolBarView>& view : views)
        if (view) view->Redraw();
}

void ToolBarDB::UpdateAll() { Update(nullptr); }

void ToolBarDB::UpdatePlot(Graphics& g, int32_t originX, int32_t rightMargin) {
    if (liveViews().empty()) return;
    if (ShouldOrderAuto) OrderItems();
    if (!m_drawer) return;
    m_drawer->FillRect(g, 0, 0, g.Width(), g.Height());
    // Only the left edge is tested here, unlike in Update, so an item that starts before the limit
    // is drawn even if it reaches past it.
    const int32_t limit = g.Width() - rightMargin;
    for (const ToolBarItemPtr& item : m_items)
        if (originX + item->Left < limit) item->DrawImg(*m_drawer, g, originX + item->Left, 0);
}

ToolBarItemPtr ToolBarDB::ItemAt(int32_t index) const {
    return index >= 0 && index < Count() ? m_items[size_t(index)] : nullptr;
}

int32_t ToolBarDB::IndexOf(const ToolBarItemView* item) const {
    if (!item) return -1;
    // Compares addresses only and never reads through the given pointer.
    const auto it = std::find_if(m_items.begin(), m_items.end(), [item](const ToolBarItemPtr& p) { return p.get() == item; });
    return it == m_items.end() ? -1 : int32_t(it - m_items.begin());
}

ToolBarItemPtr ToolBarDB::GetItemAtX(int32_t x, int32_t leftOffset) const {
    // Widened to 64 bits before subtracting, so extreme coordinates cannot overflow. Both edges
    // are exclusive: an item at Left 36 and 20 wide is hit from 37 to 55.
    const int64_t at = int64_t(x) - leftOffset;
    for (const ToolBarItemPtr& item : m_items)
        if (item->Left < at && at < int64_t(item->Left) + item->Width) return item;
    return nullptr;
}

void ToolBarDB::SelectItem(const ToolBarItemView* item) {
    // Passing null matches no item, so every flag is cleared.
    for (const ToolBarItemPtr& each : m_items) each->IsSelected = each.get() == item;
}

void ToolBarDB::OrderItems() {
    int32_t x = 0;
    for (const ToolBarItemPtr& item : m_items) {
        item->Left = x;
        // Widths of 32 and 20 give Left 0 and 36, and a third item would start at 60.
        x += item->Width + kToolBarDBGap;
    }
}

void ToolBarDB::MoveItemBefore(const ToolBarItemView* item, const ToolBarItemView* target) {
    const int32_t from = IndexOf(item);
    if (from < 0) return;
    // This copy keeps the item alive while it is out of the list.
    ToolBarItemPtr moving = m_items[size_t(from)];
    m_items.erase(m_items.begin() + from);
    // Looked up after the removal, because later indexes have shifted. Moving A before C in A B C
    // D leaves B C D, finds C at 1 and gives B A C D.
    const int32_t at = IndexOf(target);
    m_items.insert(at < 0 ? m_items.end() : m_items.begin() + at, std::move(moving));
}

void ToolBarDB::MoveItemAfter(const ToolBarItemView* item, const ToolBarItemView* target) {
    const int32_t from = IndexOf(item);
    if (from < 0) return;
    ToolBarItemPtr moving = m_items[size_t(from)];
    m_items.erase(m_items.begin() + from);
    const int32_t at = IndexOf(target);
    // The insertion point is one past the target: moving A after C in A B C D leaves B C D, finds
    // C at 1, inserts at 2 and gives B C A D.
    m_items.insert(at < 0 ? m_items.begin() : m_items.begin() + at + 1, std::move(moving));
}

TavraFolderPtr ToolBarDB::DataFolder() {
    if (!m_folder) return TavraFolder::New();
    // Must come before the stale check, since a failed background write marks the folder stale.
    settleBackgroundItems();
    if (m_folderStale) {
        m_folderStale = false;
        m_folder->Update();
    }
    return m_folder;
}

void ToolBarDB::UpdateWithAnimation(ToolBarView* view) {
    // Closing leaves each Left where the last tick put it, and SetStart records those positions as
    // the new start.
    if (m_animater) m_animater->Close();
    m_animater = std::make_unique<ToolBarAnimater>(this);
    m_animater->SetStart();
    // The items now hold their final places, which SetFinish records; the first tick then moves
    // them back near the start. If Run declines for want of a view, they simply stay at the final
    // places.
    OrderItems();
    m_animater->SetFinish();
    m_animater->Run(view);
}
