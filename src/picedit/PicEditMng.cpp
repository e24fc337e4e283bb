/*
 * Builds the filter and plug-in submenus from library folders. LibraryItems merges the user's
 * folder with the shipped one, the two predicates pick the entries that count, and each pick
 * becomes a new menu item. An update first deletes the items made earlier, recognised by their
 * index, and then runs the same fill as start-up.
 */
#include "picedit/PicEditMng.h"

#include <QHash>

#include "commands/MPicMenuItems.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "framework/MenuItem.h"
#include "picedit/PicEditOutLink.h"
#include "picedit/PicEditPrefCenter.h"
#include "picedit/PictureFilterMenu.h"

namespace {

QString MngSender() { return QStringLiteral("PicEditMng"); }

// Call this only inside a catch block: it reads the exception being handled.
void MngLogFailure(const QString& where) {
    const RuntimeException failure = ToRuntimeException(std::current_exception());
    ErrMng::LogError(MngSender(), QStringLiteral("ERROR@") + where + QStringLiteral(" : ") + failure.Message());
}

// Closes the members of item arrays with the indexes 1 to 255 (the ones made here); the
// template (index 0), plain items and members from 256 stay.
void MngRemoveMadeMembers(MenuItem* submenu) {
    // The loop walks a list of its own, so deleting an item does not disturb the iteration.
    const QList<MenuItem*> children = submenu->Children();
    for (qsizetype i = children.size() - 1; i >= 0; --i) {
        MenuItem* child = children[i];
        if (child->Index() >= 1 && child->Index() <= 255) delete child;  // the bar owns it
    }
}

void MngFillFilters() {
    for (const FolderItem& item : PicEditMng::LibraryItems(QStringLiteral("Filter"))) {
        if (!PicEditMng::IsFilterFile(item)) continue;
        // The word "class" names the type even where a function of the same name hides it. The
        // pointer is not freed here, since the menu bar owns the item.
        auto* member = new class MPicFilterItem();
        member->SetFolderItem(item);
    }
}

void MngFillPlugins() {
    for (const FolderItem& item : PicEditMng::LibraryItems(QStringLiteral("GraphicsPlugin"))) {
        if (!PicEditMng::IsPluginFolder(item)) continue;
        auto* member = new class MPicPluginItem();
        member->SetPluginFile(item);
    }
}

// Each menu has its own try block, so a failure among the filters still lets the plug-ins be
// filled.
void MngFill() {
    try {
        MngFillFilters();
    } catch (...) {
        MngLogFailure(QStringLiteral("FillFilterMenu"));
    }
    try {
        MngFillPlugins();
    } catch (...) {
        MngLogFailure(QStringLiteral("FillPluginMenu"));
    }
}

}  // namespace

namespace PicEditMng {

// The user's folder is read first and the first holder of a name wins: with "Blur.txt" there, a
// shipped "blur.TXT" is skipped. A library that is null or lacks the folder adds nothing.
std::vector<FolderItem> LibraryItems(const QString& folderName) {
    std::vector<FolderItem> items;
    QHash<QString, bool> names;  // folded names already taken (the overlay's come first)
    for (const FolderItem& library : {PicEditOutLink::LibFolder(), PicEditOutLink::ShippedLibFolder()}) {
        if (library.IsNull()) continue;
        const FolderItem folder = library.Child(folderName);
        if (folder.IsNull() || !folder.Directory()) continue;
        for (FolderItem& item : folder.Children()) {
            const QString key = item.Name().toCaseFolded();
            if (names.contains(key)) continue;
            names.insert(key, true);
            items.push_back(std::move(item));
        }
    }
    // Sorting comes last because the list so far holds the user's items followed by the shipped
    // ones.
    FolderItem::SortByName(items);
    return items;
}

bool IsFilterFile(const FolderItem& item) {
    // A folder holds no filter, whatever its name.
    if (item.IsNull() || item.Directory()) return false;
    if (item.MacType().compare(QLatin1String("TEXT"), Qt::CaseInsensitive) == 0) return true;
    return item.Name().endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
}

bool IsPluginFolder(const FolderItem& item) {
    return !item.IsNull() && item.Directory() && item.Child(QStringLiteral("pluginsetting.ppref")).Exists();
}

// The Filter and plug-in menus are filled once the menus' items are made.
void InitPicEditMng() { Menu::WhenFilled([] { MngFill(); }); }

void SavePicEditMng() { PicEditPrefCenter::SavePicEditPrefCenter(); }

void UpdateMenu() {
    try {
        MngRemoveMadeMembers(MPicFilter());
    } catch (...) {
        MngLogFailure(QStringLiteral("UpdateMenu"));
    }
    // Tried separately, so a failure in the filter menu does not leave the old plug-in items
    // standing.
    try {
        MngRemoveMadeMembers(MPicPlugin());
    } catch (...) {
        MngLogFailure(QStringLiteral("UpdateMenu"));
    }
    MngFill();
}

}  // namespace PicEditMng

void PicEditMngMenus::UpdateMenus() { PicEditMng::UpdateMenu(); }
