/*
 * Fills four submenus of the menu bar in place from the open windows, the favourites pickup, a
 * folder's path and the history. A builder gathers its sources, compares them with what the last
 * build noted in one shared MenusState, and touches the menu only when they differ. Old entries
 * then go through MenusDiscard and new ones are appended or inserted with the menu as their
 * parent. InstallMenuRebuilds ties the builders to aboutToShow, so a list is current before it
 * appears. The Window and Favourites menus also hold two fixed items, which the builders step
 * around by index.
 */
#include "viewers/ViewerMenus.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

#include "foundation/LogMng.h"
#include "foundation/MacSysInfoMng.h"
#include "framework/Volumes.h"
#include "model/BasicFileInfo.h"
#include "model/TavraComputerFolder.h"
#include "model/TavraDesktopFolder.h"
#include "model/TavraFolderMng.h"
#include "model/TavraPickUpFolder.h"
#include "model/TavraTrashFolder.h"
#include "settings/SpFolders.h"
#include "commands/FileMenuItem.h"
#include "commands/HistorySearchService.h"
#include "commands/PictureWindowService.h"
#include "viewers/FolderViewerMng.h"
#include "framework/MenuItem.h"
#include "commands/MenuAccessors.h"
#include "viewers/ViewerBaseWindow.h"
#include "viewers/ViewerInterface.h"
#include "commands/WindowMenuItem.h"

namespace {

// The favourites pickup file as last built from: the size counts too, since a rewrite within
// the file system's time granularity keeps the modification time.
struct MenusFavoriteStamp {
    int64_t modifiedNs = 0;
    int64_t length = 0;
    friend bool operator==(const MenusFavoriteStamp& a, const MenusFavoriteStamp& b) {
        return a.modifiedNs == b.modifiedNs && a.length == b.length;
    }
};

// What a list menu was last built from and the entries it got: every enabling pass asks for the
// Window and Recent Folders lists, and while neither the sources nor the menu changed the entries
// stay as they are.
struct MenusBuilt {
    // A destroyed window turns its pointer null, so a new window at the same address is not taken
    // for the old one.
    QList<QPointer<QWidget>> windows;
    QList<QByteArray> texts;  // window titles, then item paths
    // Weak pointers as well: an entry deleted by other code reads as null and forces a rebuild.
    QList<QPointer<QAction>> entries;
    // Tells a menu that was never built from one whose last build came out empty.
    bool valid = false;
};

struct MenusState {
    // Null until a path menu is built, and again after an unusable item, so that the next call
    // builds.
    FolderItem lastDir;
    std::optional<MenusFavoriteStamp> lastFavorite;
    // 0 means unset; CreateRecentMenu then stores its default here.
    int maxRecentMenuCount = 0;
    MenusBuilt windowMenu;
    MenusBuilt recentMenu;
};

// The one instance the builders share, made at first use. It has no lock, so calls must stay on
// one thread.
MenusState& MenusModuleState() {
    static MenusState state;
    return state;
}

const QString kMenusIndent4 = QStringLiteral("    ");

// Takes the entry out of the menu; deleted later, since a chosen entry may rebuild its own menu
// while its triggered signal is still running.
void MenusDiscard(QMenu* menu, QAction* item) {
    menu->removeAction(item);
    // An action with another parent is only taken out of the menu, since deleting it is its
    // owner's business.
    if (item->parent() == menu) item->deleteLater();
}

// The header is enabled as made; a caller that wants a plain caption disables it through the
// returned action.
QAction* MenusHeader(QMenu* menu, const QString& caption) {
    auto* header = new QAction(caption, menu);
    menu->addAction(header);
    return header;
}

FileMenuItem* MenusAppendFile(QMenu* menu, const FolderItem& item, const QString& caption) {
    auto* entry = new FileMenuItem(item, menu);
    entry->setText(caption);
    menu->addAction(entry);
    return entry;
}

// A child as the framework's folder listing answers it: a link to a folder stands for that folder.
FolderItem MenusFollowed(const FolderItem& child) {
    if (!child.IsAlias()) return child;
    // canonicalFilePath follows a whole chain of links and answers an empty string when the target
    // does not exist; a broken link therefore stands for itself.
    const QString target = QFileInfo(child.NativePath()).canonicalFilePath();
    return target.isEmpty() ? child : FolderItem(target);
}

void MenusAppendSiblings(QMenu* menu, const FolderItem& sibling, const FolderItem& item) {
    MenusHeader(menu, QStringLiteral("同階層のフォルダ"));
    const QString itemName = item.DisplayName();
    for (const FolderItem& listed : sibling.Children()) {
        // The dot is looked for in the name as listed, before a link is followed, so the name of
        // the link's target does not count here.
        if (listed.Name().startsWith(QLatin1Char('.'))) continue;
        const FolderItem child = MenusFollowed(listed);
        if (!child.Directory() || !child.Visible()) continue;
        auto* entry = new FileMenuItem(child, menu);
        // The current folder is found by its shown name, ignoring case. This must come before the
        // indent is added below, or the texts would not match.
        if (entry->text().compare(itemName, Qt::CaseInsensitive) == 0) {
            entry->setCheckable(true);
            entry->setChecked(true);
        }
        entry->setText(kMenusIndent4 + entry->text());
        menu->addAction(entry);
    }
}

const QKeySequence kMenusParentKey(Qt::CTRL | Qt::Key_AsciiCircum);

// The root entry and the enclosing folders; answers the sibling folder (the item's parent).
FolderItem MenusAppendAncestors(QMenu* menu, const FolderItem& item) {
    // Collected from the nearest parent outwards and walked backwards below, so the outermost
    // folder comes first. For an item in B, itself in the outermost folder A, A gets 10 spaces (7
    // + 3) and B gets 13.
    std::vector<FolderItem> enclosing;
    for (FolderItem parent = item.Parent(); !parent.IsNull(); parent = parent.Parent()) enclosing.push_back(parent);
    if (MacSysInfoMng::MacSys_IsRunningOnMacOSX())
        MenusAppendFile(menu, FolderViewerMng::ViewerMng_Computerfolder(), QStringLiteral("      コンピュータ"));
    else
        MenusAppendFile(menu, SpecialFolder::Desktop(), QStringLiteral("      デスクトップ"));
    QString indent(7, QLatin1Char(' '));
    FileMenuItem* last = nullptr;
    for (auto it = enclosing.rbegin(); it != enclosing.rend(); ++it) {
        indent += QStringLiteral("   ");
        last = MenusAppendFile(menu, *it, indent + it->DisplayName());
    }
    // The last entry added is the direct parent, so the shortcut leads one level up. Without
    // enclosing folders no entry gets it.
    if (last) last->setShortcut(kMenusParentKey);
    return item.Parent();
}

void MenusClear(QMenu* menu) {
    // Works on a copy of the list, as removing actions changes the menu's own list.
    const QList<QAction*> items = menu->actions();
    for (QAction* item : items) MenusDiscard(menu, item);
}

// Whether the menu holds, from `first` on, exactly the entries of the last build, and that build
// was made from the same sources.
bool MenusUnchanged(const QMenu* menu, qsizetype first, const MenusBuilt& built, const MenusBuilt& now) {
    if (!built.valid || built.windows != now.windows || built.texts != now.texts) return false;
    const QList<QAction*> actions = menu->actions();
    // The count must match before the indexing below, which keeps first + i in range. With first =
    // 2 and three noted entries, the menu must hold exactly 5 actions, and positions 2 to 4 are
    // compared by identity.
    if (actions.size() != first + built.entries.size()) return false;
    for (qsizetype i = 0; i < built.entries.size(); ++i)
        if (!built.entries[i] || actions[first + i] != built.entries[i].data()) return false;
    return true;
}

// Notes the menu's entries from `first` on as the build of `sources`.
void MenusNoteBuilt(const QMenu* menu, qsizetype first, MenusBuilt sources, MenusBuilt& built) {
    built = std::move(sources);
    built.entries.clear();
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = first; i < actions.size(); ++i) built.entries.append(actions[i]);
    built.valid = true;
}

}  // namespace

namespace TavraViewersMng {

void CreateWindowMenu() {
    QMenu* menu = WindowMenu()->SubMenu();
    if (!menu) return;
    // The sources first: the folder windows with their titles, then the pictures whose files exist.
    MenusBuilt now;
    const int32_t viewers = FolderViewerMng::ViewerMng_CountViewer();
    for (int32_t i = 0; i < viewers; ++i) {
        const FolderViewerMng::ViewerPtr viewer = FolderViewerMng::ViewerMng_GetViewerAtIndex(i);
        // A missing viewer still takes a null window and an empty title, which keeps the two lists
        // in step.
        QWidget* window = viewer ? viewer->ViewerWindow() : nullptr;
        now.windows.append(window);
        // The title is part of the comparison, so a renamed window causes a rebuild.
        now.texts.append(window ? window->windowTitle().toUtf8() : QByteArray());
    }
    const PictureWindowService::OpenedPictures opened = PictureWindowService::Current()->Opened();
    const bool anyPanel = opened.anyWindow;
    std::vector<FolderItem> pictures;
    for (const FolderItem& file : opened.files)
        if (!BasicFileInfo::CheckBasicalFileErr(file)) pictures.push_back(file);
    // This slot is filled in either case: it tells an open picture window without existing files,
    // which still gets its header, from no picture window. Two folder windows and one picture give
    // four texts: two titles, the marker and a path.
    now.texts.append(anyPanel ? QByteArray("pictures") : QByteArray());
    for (const FolderItem& file : pictures) now.texts.append(file.NativePathBytes());
    MenusBuilt& built = MenusModuleState().windowMenu;
    if (MenusUnchanged(menu, 2, built, now)) return;

    // Removes whatever stands at index 2 until only the two fixed items remain; the list is
    // fetched anew after each removal.
    for (QList<QAction*> items = menu->actions(); items.size() > 2; items = menu->actions())
        MenusDiscard(menu, items.at(2));
    if (viewers > 0) {
        MenusHeader(menu, QStringLiteral("フォルダ"))->setEnabled(false);
        for (QWidget* window : now.windows) {
            auto* entry = new WindowMenuItem(window, menu);
            entry->setText(kMenusIndent4 + (window ? window->windowTitle() : QString()));
            menu->addAction(entry);
        }
    }
    if (anyPanel) {
        MenusHeader(menu, QStringLiteral("画像"))->setEnabled(false);
        for (const FolderItem& file : pictures) MenusAppendFile(menu, file, kMenusIndent4 + file.DisplayName());
    }
    MenusNoteBuilt(menu, 2, std::move(now), built);
}

void CreateFavoriteMenu() {
    QMenu* menu = ViewFavorite()->SubMenu();
    const std::shared_ptr<TavraPickUpFolder> favorite = SpFolders::Favorite();
    if (!menu || !favorite) return;
    const std::optional<FolderItem::Stat> info = favorite->TrueFolderItem().Info();
    // Without file information the menu and the stored stamp stay as they are.
    if (!info) return;
    const MenusFavoriteStamp stamp{info->modifiedNs, info->length};
    MenusState& state = MenusModuleState();
    if (state.lastFavorite && *state.lastFavorite == stamp) return;
    state.lastFavorite = stamp;

    const QList<QAction*> items = menu->actions();
    // Starts at the third action from the end, so the last two stay. Of 5 actions, indexes 2, 1
    // and 0 go; with two or fewer the signed index starts below zero and nothing is removed.
    for (qsizetype i = items.size() - 3; i >= 0; --i) MenusDiscard(menu, items.at(i));
    const int32_t count = favorite->Count();
    for (int32_t i = 1; i <= count; ++i) {
        const TavraFilePtr item = favorite->GetContentsAtNum(i);
        if (!item || !item->Exists()) continue;
        auto* entry = new FileMenuItem(item->GetFolderItem(), menu);
        // Inserting before the current first action reverses the order: A, B, C end as C, B, A. In
        // an empty menu the null position makes insertAction append.
        menu->insertAction(menu->actions().value(0, nullptr), entry);
    }
}

void CreateDirMenu(const FolderItem& item) {
    QMenu* menu = ViewPlace()->SubMenu();
    if (!menu) return;
    MenusState& state = MenusModuleState();
    if (!state.lastDir.IsNull() && !item.IsNull() && state.lastDir.NativePathBytes() == item.NativePathBytes())
        return;
    state.lastDir = item;
    MenusClear(menu);
    if (BasicFileInfo::CheckBasicalFileErr(item)) {
        // Forgotten again, so that the same path is tried anew once the item exists.
        state.lastDir = FolderItem();
        return;
    }
    MenusHeader(menu, QStringLiteral("パス"));
    // The class of the folder object picks the case below. An item that is not a folder gives
    // null, fails the casts and takes the ordinary path branch.
    const TavraFolderPtr folder = item.Directory() ? TavraFolderMng::NewTavraFolder(item) : nullptr;
    FolderItem sibling;
    // These folders are the top of the tree, so they get one entry and no siblings. On macOS the
    // desktop is listed by its enclosing folders instead.
    if (std::dynamic_pointer_cast<TavraComputerFolder>(folder) ||
        (std::dynamic_pointer_cast<TavraDesktopFolder>(folder) && !MacSysInfoMng::MacSys_IsRunningOnMacOSX())) {
        MenusAppendFile(menu, folder->TrueFolderItem(), kMenusIndent4 + folder->DisplayName());
    } else if (std::dynamic_pointer_cast<TavraTrashFolder>(folder)) {
        MenusAppendFile(menu, folder->TrueFolderItem(), kMenusIndent4 + folder->DisplayName());
        const TavraComputerFolderPtr computer = TavraComputerFolder::New();
        auto* top = new FileMenuItem(computer->TrueFolderItem(), menu);
        top->setText(QStringLiteral("      ") + computer->DisplayName());
        top->setShortcut(kMenusParentKey);
        menu->insertAction(menu->actions().value(0, nullptr), top);
        // For the trash, the siblings are the computer folder's children.
        sibling = computer->GetFolderItem();
    } else {
        sibling = MenusAppendAncestors(menu, item);
    }
    if (!sibling.IsNull()) MenusAppendSiblings(menu, sibling, item);
}

void CreateRecentMenu() {
    QMenu* menu = ViewRecentFolder()->SubMenu();
    if (!menu) return;
    MenusState& state = MenusModuleState();
    if (state.maxRecentMenuCount == 0) state.maxRecentMenuCount = 15;
    const std::shared_ptr<HistorySearchService> history = HistorySearchService::Current();
    // Limits the records looked at, not the entries shown: with 20 records, a limit of 15 and 3
    // missing items among those read, 12 remain at most.
    const int32_t n = std::min<int32_t>(state.maxRecentMenuCount, history->Count());
    const QByteArray appFolder = FolderItem(QCoreApplication::applicationDirPath()).NativePathBytes();
    std::vector<FolderItem> entries;
    MenusBuilt now;
    for (int32_t i = 0; i < n; ++i) {
        const FolderItem entry(history->GetPathAtIndex(i));
        if (!entry.Exists()) continue;
        const FolderItem parent = entry.Parent();
        // Leaves out items without a parent and those lying directly in the folder of the running
        // program.
        if (parent.IsNull() || parent.NativePathBytes() == appFolder) continue;
        entries.push_back(entry);
        now.texts.append(entry.NativePathBytes());
    }
    // Index 0, because this menu has no fixed items and belongs wholly to the list.
    if (MenusUnchanged(menu, 0, state.recentMenu, now)) return;
    MenusClear(menu);
    for (const FolderItem& entry : entries) menu->addAction(new FileMenuItem(entry, menu));
    MenusNoteBuilt(menu, 0, std::move(now), state.recentMenu);
}

void RefreshAllViewers() {
    LogMng::AddToLog(QStringLiteral("TavraViewersMng"), QStringLiteral("全てのビューアを強制的に再描画します"));
    FolderViewerMng::RefreshAllFolderViewer();
}

void InstallMenuRebuilds() {
    // Once per menu: a menu bar made again (tests) gets its connections again.
    const auto wire = [](MenuItem* item, auto rebuild) {
        QMenu* menu = item->SubMenu();
        if (!menu || menu->property("tavraRebuildWired").toBool()) return;
        menu->setProperty("tavraRebuildWired", true);
        // The menu is also the context object, so the connection ends with it.
        QObject::connect(menu, &QMenu::aboutToShow, menu, rebuild);
    };
    wire(WindowMenu(), [] { CreateWindowMenu(); });
    wire(ViewFavorite(), [] { CreateFavoriteMenu(); });
    wire(ViewRecentFolder(), [] { CreateRecentMenu(); });
    // Without a front viewer, or when its folder is gone, the path menu keeps its last entries.
    wire(ViewPlace(), [] {
        const FolderViewerMng::ViewerPtr viewer = FolderViewerMng::GetFrontViewer();
        const TavraFolderPtr folder = viewer ? viewer->Folder() : nullptr;
        if (folder && folder->Exists()) CreateDirMenu(folder->GetFolderItem());
    });
}

// Takes effect at the next CreateRecentMenu; the menu itself is not touched here.
void SetMaxRecentMenuCount(int count) { MenusModuleState().maxRecentMenuCount = count; }

// Only the notes are dropped: entries already in the menus stay until the next build replaces
// them, and the aboutToShow connections remain.
void ResetMenusForTesting() { MenusModuleState() = MenusState(); }

}  // namespace TavraViewersMng
