#include "commands/MenuAccessors.h"

#include <QHash>
#include <QMenu>
#include <QPointer>

#include "framework/Exceptions.h"
#include "framework/MenuItem.h"
#include "style/MITheme.h"
#include "commands/Menu.h"
#include "commands/MenuClasses.h"
#include "commands/PicturePluginMenu.h"

namespace {

MenuBar& AccessorsBar() {
    if (MenuBar* bar = FilledApplicationMenuBar()) return *bar;
    return *Menu::Install();
}

// The class-verifying cast: an item of another class raises like a missing one.
template <class T>
T* AccessorsAs(MenuItem* item, const QString& name) {
    T* typed = qobject_cast<T*>(item);
    if (!typed) throw IllegalCastException(QStringLiteral("menu item of another class: ") + name);
    return typed;
}

// The accessors ask for the same fixed items many times in every enabling pass; a walk of the
// bar for each would grow with the dynamic lists (favourites, windows, recent folders) in front of
// them. The item found for a name is kept and answered again while it is alive, still has the
// name and still hangs in the same bar (each menu up to a title of the bar holds it); anything
// else walks the bar again.
struct AccessorsFound {
    QPointer<MenuBar> bar;
    QHash<QString, QPointer<MenuItem>> items;
};

AccessorsFound& AccessorsCache() {
    static AccessorsFound found;
    return found;
}

bool AccessorsStillInBar(MenuItem* item, MenuBar& bar) {
    MenuItem* child = item;
    for (MenuItem* parent = item->ParentItem(); parent; child = parent, parent = parent->ParentItem()) {
        const QMenu* menu = parent->SubMenu();
        if (!menu || !menu->actions().contains(child)) return false;
    }
    return bar.Children().contains(child);
}

}  // namespace

namespace MenuAccessors {

MenuItem* Find(const QString& name) {
    MenuBar& bar = AccessorsBar();
    AccessorsFound& cache = AccessorsCache();
    if (cache.bar != &bar) {
        cache.items.clear();
        cache.bar = &bar;
    }
    if (MenuItem* kept = cache.items.value(name).data()) {
        if (kept->Name().compare(name, Qt::CaseInsensitive) == 0 && AccessorsStillInBar(kept, bar)) return kept;
    }
    MenuItem* item = bar.Lookup(name);
    if (!item) {
        cache.items.remove(name);
        throw NilObjectException(QStringLiteral("no menu item ") + name);
    }
    cache.items.insert(name, item);
    return item;
}

MenuItem* Find(const QString& name, int32_t index) {
    MenuItem* item = AccessorsBar().Lookup(name, index);
    if (!item) throw NilObjectException(QStringLiteral("no menu item ") + name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')'));
    return item;
}

MenuItem* Lookup(const QString& name) { return AccessorsBar().Lookup(name); }

MenuItem* Lookup(const QString& name, int32_t index) { return AccessorsBar().Lookup(name, index); }

std::vector<MenuItem*> Members(const QString& name) {
    std::vector<MenuItem*> members;
    for (MenuItem* item : AccessorsBar().AllItems())
        if (item->Index() >= 0 && item->Name().compare(name, Qt::CaseInsensitive) == 0) members.push_back(item);
    return members;
}

const std::vector<Entry>& PlainAccessors() {
#define TAVRA_MENU_ENTRY(name) {#name, &::name},
    static const std::vector<Entry> entries = {TAVRA_MENU_PLAIN_ACCESSORS(TAVRA_MENU_ENTRY)};
#undef TAVRA_MENU_ENTRY
    return entries;
}

}  // namespace MenuAccessors

#define TAVRA_MENU_DEFINE_ACCESSOR(name) \
    MenuItem* name() { return MenuAccessors::Find(QStringLiteral(#name)); }
TAVRA_MENU_PLAIN_ACCESSORS(TAVRA_MENU_DEFINE_ACCESSOR)
#undef TAVRA_MENU_DEFINE_ACCESSOR

MIAutoHidden* FileCloseAll() {
    return AccessorsAs<MIAutoHidden>(MenuAccessors::Find(QStringLiteral("FileCloseAll")), QStringLiteral("FileCloseAll"));
}

MITheme* ViewTheme() {
    auto* item = AccessorsAs<MIThemeItem>(MenuAccessors::Find(QStringLiteral("ViewTheme")), QStringLiteral("ViewTheme"));
    MITheme* theme = item->Theme();
    if (!theme) throw NilObjectException(QStringLiteral("no theme menu"));
    return theme;
}

PrefsMenuItem* MAppPref() {
    return AccessorsAs<PrefsMenuItem>(MenuAccessors::Find(QStringLiteral("MAppPref")), QStringLiteral("MAppPref"));
}

QuitMenuItem* FileQuit() {
    return AccessorsAs<QuitMenuItem>(MenuAccessors::Find(QStringLiteral("FileQuit")), QStringLiteral("FileQuit"));
}

MenuItem* FileExchangeTo(int32_t index) { return MenuAccessors::Find(QStringLiteral("FileExchangeTo"), index); }

MenuItem* FileLabelItem(int32_t index) { return MenuAccessors::Find(QStringLiteral("FileLabelItem"), index); }

MenuItem* MPicFilterItem(int32_t index) { return MenuAccessors::Find(QStringLiteral("MPicFilterItem"), index); }

PicturePluginMenu* MPicPluginItem(int32_t index) {
    return AccessorsAs<PicturePluginMenu>(MenuAccessors::Find(QStringLiteral("MPicPluginItem"), index),
                                          QStringLiteral("MPicPluginItem"));
}
