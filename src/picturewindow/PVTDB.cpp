/*
 * Keeps one process-wide, mutex-guarded list of open picture items and one of the strips that show
 * them, and opens, finds, reorders and closes pictures through these lists. A picture enters by
 * path lookup or a new item, then is placed in a strip with room or in a new window, shown and
 * selected. The order of the item list doubles as the order of items within a strip. Items, strips
 * and windows call back here, so functions copy what they need under the lock and call those
 * objects after releasing it. Removed items stay reachable through weak pointers, so work still
 * running on them can be found.
 */
#include "picturewindow/PVTDB.h"

#include <QWidget>

#include <algorithm>
#include <mutex>
#include <vector>

#include "foundation/LogMng.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTStrip.h"
#include "picturewindow/PVTWindowFactory.h"
#include "tasks/TaskMng.h"
#include "platform/WindowOrder.h"

namespace {

// An item that left the registry, remembered by its path while something still holds it.
struct LeftItem {
    // Taken when the item left, so a later search by path compares bytes without calling the item
    // under the lock.
    QByteArray path;
    std::weak_ptr<PVTItem> item;
};

struct Registry {
    std::mutex mutex;  // guards the lists below; never held while an item, strip or window is called
    // One list for all strips: an item's place on its strip is its rank among the entries whose
    // Panel() is that strip.
    std::vector<PVTItemPtr> items;
    // Bare pointers, not owned: a strip has to unregister before it is destroyed. The last entry
    // is the one new pictures are offered to.
    std::vector<PVTStrip*> panels;
    std::vector<LeftItem> left;
};

Registry& Reg() {
    static Registry registry;
    return registry;
}

// An empty result means "no file"; callers test for it so that two items without a file never
// count as the same picture.
QByteArray PathOf(const FolderItem& file) { return file.IsNull() ? QByteArray() : file.NativePathBytes(); }

QByteArray PathOf(const PVTItemPtr& item) { return item ? PathOf(item->FolderItem()) : QByteArray(); }

// The items' paths are read outside the lock (an item guards its own file), so lookups take a
// copy of the list first.
std::vector<PVTItemPtr> ItemsCopy() {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    return reg.items;
}

std::vector<PVTStrip*> PanelsCopy() {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    return reg.panels;
}

}  // namespace

namespace PVTDB {

void InitPVTDB() {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    reg.items.clear();
    reg.panels.clear();
    reg.left.clear();
}

void ReleasePVTDB() {
    std::vector<PVTItemPtr> items;
    {
        Registry& reg = Reg();
        std::lock_guard lock(reg.mutex);
        items.swap(reg.items);
        reg.panels.clear();
        reg.left.clear();
    }
    // std::mutex is not recursive, so an item whose end led back into the registry would deadlock
    // if the list were cleared under the lock.
    items.clear();  // the items end here, outside the lock
}

// Needs a file or a picture. A file that is already open answers its existing item, and the
// picture passed in is then ignored. An item that fails to initialise is not registered, so null
// leaves the registry as it was.
PVTItemPtr NewPVTItem(const FolderItem& file, const PicturePtr& picture) {
    if (file.IsNull() && !picture) return nullptr;
    if (!file.IsNull()) {
        if (PVTItemPtr open = FindOpenItem(file)) return open;
    }
    auto item = std::make_shared<PVTItem>(file, picture);
    if (!item->IsItemInitted()) return nullptr;
    AddItem(item);
    return item;
}

void AddItem(const PVTItemPtr& item) {
    if (!item) return;
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    reg.items.push_back(item);
}

int32_t Count() {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    return int32_t(reg.items.size());
}

PVTItemPtr GetItemAtIndex(int32_t index) {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    return index >= 0 && size_t(index) < reg.items.size() ? reg.items[size_t(index)] : nullptr;
}

PVTItemPtr FindOpenItem(const FolderItem& file) {
    const QByteArray path = PathOf(file);
    if (path.isEmpty()) return nullptr;
    for (const PVTItemPtr& item : ItemsCopy()) {
        const FolderItem itemFile = item->FolderItem();
        if (!itemFile.IsNull() && itemFile.NativePathBytes() == path) return item;
    }
    return nullptr;
}

// The index counts only items on the same strip, after the item itself is taken out. With A, C and
// D on one strip and B on another, in the order A B C D, moving D to index 1 removes D, passes A
// (n becomes 1), skips B and inserts before C, giving A B D C.
void PVTDB_SetItemIndex(const PVTItemPtr& item, int32_t index) {
    if (!item) return;
    const PVTStrip* strip = item->Panel();
    Registry& reg = Reg();
    for (;;) {
        // The items' strips are read outside the lock; when the list changed meanwhile (another
        // thread), read again.
        const std::vector<PVTItemPtr> items = ItemsCopy();
        std::vector<const PVTStrip*> strips;
        strips.reserve(items.size());
        for (const PVTItemPtr& entry : items) strips.push_back(entry->Panel());

        std::lock_guard lock(reg.mutex);
        // The strips vector matches the registry position by position only while the list is
        // unchanged. Leaving the loop body releases the lock before the next try.
        if (reg.items != items) continue;
        const auto found = std::find(reg.items.begin(), reg.items.end(), item);
        if (found == reg.items.end()) return;
        // Must come before the erase below, which invalidates the iterator; both lists lose the
        // same position and stay parallel.
        strips.erase(strips.begin() + (found - reg.items.begin()));
        reg.items.erase(found);
        int32_t n = 0;
        for (size_t i = 0; i < reg.items.size(); ++i) {
            if (strips[i] != strip) continue;
            if (n == index) {
                reg.items.insert(reg.items.begin() + ptrdiff_t(i), item);
                return;
            }
            ++n;
        }
        // Reached when the index is negative or not below the number of other items on the strip:
        // the item becomes the last.
        reg.items.push_back(item);
        return;
    }
}

PVTItemPtr PVTDB_GetItemOnPanelAtIndex(const PVTStrip* strip, int32_t index) {
    if (!strip || index < 0) return nullptr;
    int32_t n = 0;
    for (const PVTItemPtr& item : ItemsCopy()) {
        if (item->Panel() != strip) continue;
        if (n == index) return item;
        ++n;
    }
    return nullptr;
}

int32_t PVTDB_CountItemOnPanel(const PVTStrip* strip) {
    if (!strip) return 0;
    int32_t n = 0;
    for (const PVTItemPtr& item : ItemsCopy())
        if (item->Panel() == strip) ++n;
    return n;
}

// The path is read before locking because that calls the item. An item that is not registered is
// ignored, so a second removal adds no second entry.
void PVTDB_RemoveItem(const PVTItemPtr& item) {
    if (!item) return;
    const QByteArray path = PathOf(item);
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    const auto found = std::find(reg.items.begin(), reg.items.end(), item);
    if (found == reg.items.end()) return;
    reg.items.erase(found);
    // Pruning on each removal keeps the list from growing with items that have already ended.
    std::erase_if(reg.left, [](const LeftItem& left) { return left.item.expired(); });
    if (!path.isEmpty()) reg.left.push_back(LeftItem{path, item});
}

void PVTDB_RegistPanelSelf(PVTStrip* strip) {
    if (!strip) return;
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    reg.panels.push_back(strip);
}

void PVTDB_UnRegistPanelSelf(PVTStrip* strip) {
    if (!strip) return;
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    const auto found = std::find(reg.panels.begin(), reg.panels.end(), strip);
    if (found != reg.panels.end()) reg.panels.erase(found);
}

int32_t PVTDB_CountPanel() {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    return int32_t(reg.panels.size());
}

PVTStrip* PVTDB_GetPanelAtIndex(int32_t index) {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    return index >= 0 && size_t(index) < reg.panels.size() ? reg.panels[size_t(index)] : nullptr;
}

namespace {
// Puts the registered item into a strip (its own, else the last with room, else a new window),
// shows the window and selects the tab.
void ShowItem(const FolderItem& file, const PVTItemPtr& item);
}  // namespace

void PVTDB_OpenFWithDefaultPVTWin(const FolderItem& file, const PicturePtr& decoded) {
    const PVTItemPtr item = NewPVTItem(file, decoded);
    if (!item) return;
    ShowItem(file, item);
}

void PVTDB_OpenFWithReduced(const FolderItem& file, const PVTPictureSource::ReducedPicture& reduced) {
    if (file.IsNull()) return;
    PVTItemPtr item = FindOpenItem(file);
    if (!item) {
        item = PVTItem::MakeWithReduced(file, reduced);
        if (!item || !item->IsItemInitted()) return;
        AddItem(item);
    }
    ShowItem(file, item);
}

namespace {
void ShowItem(const FolderItem& file, const PVTItemPtr& item) {
    PVTStrip* strip = item->Panel();
    if (!strip) {
        const int32_t panels = PVTDB_CountPanel();
        PVTStrip* last = PVTDB_GetPanelAtIndex(panels - 1);
        // A new window is needed when there is no strip yet (index -1 answers null), when tabs are
        // off, or when the last strip is full: with a maximum of 10, a strip holding 10 items gets
        // no eleventh.
        const bool needWindow = !last || !PVTPref::ShouldUseTab() ||
                                PVTDB_CountItemOnPanel(last) >= PVTPref::MaxTabCountPerWindow();
        if (needWindow) {
            PVTWindow* window = PVTDB_OpenNewPVTWin();
            last = window ? window->Strip() : nullptr;
        }
        if (!last) {
            // No window could be made: the picture would sit in the registry with no tab.
            LogMng::AddToLog(QStringLiteral("PVTDB"), QStringLiteral("No picture window: ") + file.NativePath());
            PVTDB_RemoveItem(item);
            return;
        }
        strip = last;
        strip->AddItem(item);
    }
    if (PVTWindow* window = strip->StripWindow()) window->ShowWindow();
    const int32_t count = strip->Count();
    for (int32_t i = 0; i < count; ++i) {
        if (strip->GetItemAtIndex(i) == item) {
            strip->SelectAtIndex(i);
            break;
        }
    }
}
}  // namespace

PVTWindow* PVTDB_OpenNewPVTWin() { return PVTWindowFactory::MakeWindow(); }

// Answers true as soon as one window refuses to close; the windows behind it are then left open,
// while those closed before it stay closed. False means none refused, also when there were none.
bool CancelClosePVTDB() {
    // The picture windows, front-most first: those in the activation order by their place there,
    // the others (not shown yet, or without a widget) after them in the order their strips came.
    std::vector<PVTWindow*> windows;
    for (PVTStrip* strip : PanelsCopy()) {
        PVTWindow* window = strip->StripWindow();
        if (window && std::find(windows.begin(), windows.end(), window) == windows.end()) windows.push_back(window);
    }
    if (windows.empty()) return false;
    const std::vector<QWidget*> order = WindowOrder::Windows();
    const auto rank = [&order](PVTWindow* window) {
        QWidget* widget = window->Widget();
        const auto at = widget ? std::find(order.begin(), order.end(), widget) : order.end();
        // A window missing from the order ranks as order.size(), behind the listed ones: with
        // three listed, ranks 0 to 2 are theirs and 3 is shared by the rest, whose strip order the
        // stable sort keeps.
        return at - order.begin();
    };
    std::stable_sort(windows.begin(), windows.end(),
                     [&rank](PVTWindow* a, PVTWindow* b) { return rank(a) < rank(b); });
    for (PVTWindow* window : windows) {
        if (!window->CloseWindow()) return true;
    }
    return false;
}

std::vector<std::shared_ptr<TaskMng>> PendingWorkManagers() {
    std::vector<PVTItemPtr> items;
    {
        Registry& reg = Reg();
        std::lock_guard lock(reg.mutex);
        // Strong copies keep the items alive while they are asked for their managers outside the
        // lock.
        items = reg.items;
        for (const LeftItem& left : reg.left)
            if (PVTItemPtr item = left.item.lock()) items.push_back(std::move(item));
    }
    std::vector<std::shared_ptr<TaskMng>> managers;
    for (const PVTItemPtr& item : items) {
        std::shared_ptr<TaskMng> manager = item->ExistingManager();
        // Items may answer the same manager, so each is listed once.
        if (manager && manager->HasVisibleWork() && std::find(managers.begin(), managers.end(), manager) == managers.end())
            managers.push_back(std::move(manager));
    }
    return managers;
}

PVTItemPtr PendingItemFor(const FolderItem& file) {
    const QByteArray path = PathOf(file);
    if (path.isEmpty()) return nullptr;
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    // Newest first: when a path was opened and removed several times, the latest item still held
    // wins, and ended ones are passed over. Items still registered are not searched here;
    // FindOpenItem covers those.
    for (auto left = reg.left.rbegin(); left != reg.left.rend(); ++left) {
        if (left->path != path) continue;
        if (PVTItemPtr item = left->item.lock()) return item;
    }
    return nullptr;
}

}  // namespace PVTDB
