#pragma once
// The framework's menu layer: named menu items in a tree, the menu bar at its root and the
// application's current bar.
//
// A `MenuItem` is a QAction. Its `Name` is the object name; lookups compare names without regard
// to letter case. `Index` is the member's number within an item array (items sharing one name),
// -1 for an item that belongs to no array. `AutoEnable` is the flag an enabling pass starts each
// item from. `Tag` holds any value (std::any; empty means no tag). `KeyboardShortcut` keeps the
// shortcut as its text ("Cmd+Shift+Option+L": Cmd is Ctrl, Option is Alt) and puts the matching
// QKeySequence on the action; text "-" makes the item a separator.
//
// An item that has children carries a QMenu (`SubMenu`, made by the first `Append`), and is that
// menu's menu action, so the menu shows under the item's caption wherever the item is put and
// shortcuts of the items below reach any window whose menu bar holds the tree. The children of an
// item are the MenuItems among its menu's actions, in order (plain actions that builders put in
// a menu are shown but are not part of the tree).
//
// Choosing an item runs the installed command router (SetCommandRouter); without one the item's
// own `Event_Action` alone runs. The router of the program offers `Event_Action` first and sends
// the command by name when it answers false.
//
// Ownership: an item owns its menu; an appended item belongs to its parent's menu (Qt parent), a
// title item to its bar. Threads: main thread only. Failures: Child raises NilObjectException for
// a name that is not there; Lookup answers null.
#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QString>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>

class QMenu;

class MenuItem : public QAction {
    Q_OBJECT
public:
    explicit MenuItem(QObject* parent = nullptr);
    ~MenuItem() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    int32_t Index() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    bool AutoEnable() const { return m_autoEnable; }
    void SetAutoEnable(bool on) { m_autoEnable = on; }
    const std::any& Tag() const { return m_tag; }
    void SetTag(std::any tag) { m_tag = std::move(tag); }
    // The caption; "-" turns the item into a separator.
    void SetText(const QString& text);
    // "-" for a separator.
    QString Text() const { return isSeparator() ? QStringLiteral("-") : text(); }
    // Puts or takes away the check mark (choosing the item never changes it by itself).
    void SetChecked(bool on) {
        setCheckable(true);
        setChecked(on);
    }
    // The shortcut text; an empty text removes the shortcut.
    void SetKeyboardShortcut(const QString& text);
    const QString& KeyboardShortcut() const { return m_shortcutText; }
    // "Cmd+Shift+Option+L" as a key sequence (Ctrl+Shift+Alt+L); empty for an empty or unknown text.
    static QKeySequence ShortcutFromText(const QString& text);

    // The menu holding the children; null until the first Append (or SetSubMenu).
    QMenu* SubMenu() const { return m_menu.get(); }
    // The menu, made empty when the item has none yet (a submenu its owner fills at run time).
    QMenu* EnsureSubMenu();
    // Gives the item a menu of its own kind (the item takes it over); a menu the item already
    // had is dropped with its children.
    void SetSubMenu(std::unique_ptr<QMenu> menu);
    // The MenuItem children in order.
    virtual QList<MenuItem*> Children() const;
    int32_t Count() const { return int32_t(Children().size()); }
    // The child of that name (case ignored); raises NilObjectException when there is none.
    MenuItem* Child(const QString& name) const;
    // Appends the item at the end (takes it over).
    virtual void Append(MenuItem* item);
    // The item whose menu holds this one; null for a title item or an item in no tree.
    MenuItem* ParentItem() const { return m_parentItem.data(); }

    // The first item of that name anywhere below, depth first in menu order; null when none.
    MenuItem* Lookup(const QString& name) const;
    // The member of the item array of that name whose Index is index; null when none.
    MenuItem* Lookup(const QString& name, int32_t index) const;
    // Every MenuItem below, depth first in menu order (parents before their children).
    QList<MenuItem*> AllItems() const;

    // Raised in every enabling pass after the reset from AutoEnable; nothing by default.
    virtual void Event_EnableMenu() {}
    // Raised when the item is chosen; true when the item handled the command itself.
    virtual bool Event_Action() { return false; }
    // Runs the choice through the router (what a click or the shortcut does).
    void RunChoice();

    // What runs a chosen item (the program sends the command on by name); empty: Event_Action only.
    using CommandRouter = std::function<void(MenuItem& item)>;
    static CommandRouter SetCommandRouter(CommandRouter router);

protected:
    static void AttachChild(MenuItem* item, MenuItem* parent);

private:
    std::unique_ptr<QMenu> m_menu;
    QPointer<MenuItem> m_parentItem;
    QString m_shortcutText;
    std::any m_tag;
    int32_t m_index = -1;
    bool m_autoEnable = true;
};

// The root of a menu tree: its children are the title items, each heading one menu.
class MenuBar : public MenuItem {
    Q_OBJECT
public:
    explicit MenuBar(QObject* parent = nullptr);
    ~MenuBar() override;

    QList<MenuItem*> Children() const override;
    void Append(MenuItem* item) override;
    // Puts a new member of an item array into the menu that holds the array's member 0, after the
    // array's last member, with the smallest free index above 0. Raises NilObjectException when
    // the bar has no member 0 of that name (the item stays the caller's). The bar takes it over.
    void InstallClone(MenuItem* member);

private:
    QList<QPointer<MenuItem>> m_titles;
};

// The framework's items for entries of the application menu; on Linux they stay where their bar
// puts them.
class AppleMenuItem : public MenuItem {
    Q_OBJECT
public:
    explicit AppleMenuItem(QObject* parent = nullptr);
};

class PrefsMenuItem : public MenuItem {
    Q_OBJECT
public:
    explicit PrefsMenuItem(QObject* parent = nullptr);
};

// Choosing it asks the application to quit (no handler by name is asked).
class QuitMenuItem : public MenuItem {
    Q_OBJECT
public:
    explicit QuitMenuItem(QObject* parent = nullptr);
    // Asks the application to quit (the installed quit request, else QCoreApplication::quit).
    bool Event_Action() override;
    static std::function<void()> SetQuitRequest(std::function<void()> request);
};

// The application's menu bar; null before one is installed. The caller keeps the bar alive while
// it is installed (uninstall with nullptr before deleting it).
void SetApplicationMenuBar(MenuBar* bar);
MenuBar* ApplicationMenuBar();

// Makes menu items by class name for menu definitions: a closed registry of the classes that
// registered themselves. Unknown names answer null.
namespace MenuItemClasses {
using Factory = std::function<MenuItem*()>;
void Register(const QString& className, Factory factory);
// A new item of the class (an empty name makes a plain MenuItem); null for an unknown class.
MenuItem* Make(const QString& className);
bool IsRegistered(const QString& className);
}  // namespace MenuItemClasses
