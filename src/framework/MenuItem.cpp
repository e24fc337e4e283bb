/*
 * Builds a menu tree from QAction items and carries a user's choice to its handler. An item with
 * children owns a QMenu, whose action list is also the child list; a bar holds its titles in a
 * list of its own. A choice arrives as QAction's triggered signal and goes through RunChoice to
 * the installed router or, without one, to the item's Event_Action. The router, the quit request,
 * the application's bar and the class table are shared by the whole program.
 */
#include "framework/MenuItem.h"

#include <QCoreApplication>
#include <QHash>
#include <QMenu>

#include <set>

#include "framework/Exceptions.h"
#include "framework/Hook.h"

namespace {

// A function-local static is built at the first call, so code that runs during static
// initialisation can already use it.
Hook<MenuItem::CommandRouter>& MenuItemRouter() {
    static Hook<MenuItem::CommandRouter> router;
    return router;
}

Hook<std::function<void()>>& MenuItemQuitRequest() {
    static Hook<std::function<void()>> request;
    return request;
}

// A plain pointer: nothing to destroy at exit, and a bar clears it as it goes.
MenuBar*& MenuItemApplicationBar() {
    static MenuBar* bar = nullptr;
    return bar;
}

// The framework's own classes are in from the start; the program's classes register themselves.
QHash<QString, MenuItemClasses::Factory>& MenuItemClassTable() {
    static QHash<QString, MenuItemClasses::Factory> table{
        {QStringLiteral("MenuItem"), [] { return new MenuItem(); }},
        {QStringLiteral("AppleMenuItem"), []() -> MenuItem* { return new AppleMenuItem(); }},
        {QStringLiteral("PrefsMenuItem"), []() -> MenuItem* { return new PrefsMenuItem(); }},
        {QStringLiteral("QuitMenuItem"), []() -> MenuItem* { return new QuitMenuItem(); }},
    };
    return table;
}

// The key of one character of a shortcut text: letters and digits, and the punctuation keys,
// whose Qt key codes are their Latin-1 codes.
int MenuItemKeyOf(const QString& key) {
    // Upper case makes "s" and "S" both 0x53, which is Qt::Key_S. A space (0x20), an empty text
    // and anything longer than one character give 0, meaning no key.
    if (key.size() != 1) return 0;
    const QChar c = key.at(0).toUpper();
    if (c.unicode() < 0x21 || c.unicode() > 0x7e) return 0;
    return c.unicode();
}

// Depth first: each item comes just before its own descendants, in menu order.
void MenuItemCollect(const MenuItem& item, QList<MenuItem*>& into) {
    for (MenuItem* child : item.Children()) {
        into.append(child);
        MenuItemCollect(*child, into);
    }
}

}  // namespace

MenuItem::MenuItem(QObject* parent) : QAction(parent) {
    // A choice never turns the check mark over by itself: handlers set it.
    connect(this, &QAction::triggered, this, [this](bool checked) {
        // Qt has already toggled a checkable item when this signal comes: an unchecked item
        // arrives with checked true, and setChecked(false) restores it before the handler looks.
        if (isCheckable()) setChecked(!checked);
        RunChoice();
    });
}

MenuItem::~MenuItem() {
    // The menu goes first: its items (Qt children of the menu) go with it while this item lives.
    m_menu.reset();
}

void MenuItem::SetText(const QString& text) {
    // A separator keeps no text of its own: menus would draw it beside the line.
    const bool separator = text == QLatin1String("-");
    // Set on every call, so an item that was "-" stops being a separator once it gets a real text.
    setSeparator(separator);
    setText(separator ? QString() : text);
}

void MenuItem::SetKeyboardShortcut(const QString& text) {
    m_shortcutText = text;
    setShortcut(ShortcutFromText(text));
}

// Each prefix is tried once, in table order: "Cmd+Shift+S" leaves "S" with Ctrl and Shift, while
// "Shift+Cmd+S" leaves "Cmd+S", which is no single key and gives an empty sequence.
QKeySequence MenuItem::ShortcutFromText(const QString& text) {
    if (text.isEmpty()) return QKeySequence();
    QString rest = text;
    Qt::KeyboardModifiers modifiers;
    const struct {
        QLatin1String name;
        Qt::KeyboardModifier modifier;
    } kPrefixes[] = {{QLatin1String("Cmd+"), Qt::ControlModifier},
                     {QLatin1String("Shift+"), Qt::ShiftModifier},
                     {QLatin1String("Option+"), Qt::AltModifier}};
    for (const auto& prefix : kPrefixes) {
        // The size test leaves at least one character for the key, so "Cmd++" is Ctrl with the
        // plus key.
        if (rest.size() > prefix.name.size() && rest.startsWith(prefix.name, Qt::CaseInsensitive)) {
            modifiers |= prefix.modifier;
            rest = rest.mid(prefix.name.size());
        }
    }
    const int key = MenuItemKeyOf(rest);
    if (key == 0) return QKeySequence();
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(key)));
}

void MenuItem::SetSubMenu(std::unique_ptr<QMenu> menu) {
    // The action lets go of the old menu before the next assignment destroys it, along with the
    // items parented to it.
    if (m_menu) setMenu(static_cast<QMenu*>(nullptr));
    m_menu = std::move(menu);
    if (m_menu) {
        m_menu->setTitle(text());
        setMenu(m_menu.get());
    }
}

QMenu* MenuItem::EnsureSubMenu() {
    if (!m_menu) SetSubMenu(std::make_unique<QMenu>());
    return m_menu.get();
}

QList<MenuItem*> MenuItem::Children() const {
    QList<MenuItem*> children;
    if (!m_menu) return children;
    for (QAction* action : m_menu->actions())
        if (auto* item = qobject_cast<MenuItem*>(action)) children.append(item);
    return children;
}

// Looks at direct children only and throws when none matches; Lookup searches the whole subtree
// and answers null.
MenuItem* MenuItem::Child(const QString& name) const {
    for (MenuItem* child : Children())
        if (child->Name().compare(name, Qt::CaseInsensitive) == 0) return child;
    throw NilObjectException(QStringLiteral("MenuItem.Child: no item named ") + name);
}

void MenuItem::Append(MenuItem* item) {
    if (!item) throw NilObjectException(QStringLiteral("MenuItem.Append: no item"));
    EnsureSubMenu();
    // addAction does not take ownership, so the parent is set here: the item then lives as long as
    // the submenu.
    item->setParent(m_menu.get());
    m_menu->addAction(item);
    AttachChild(item, this);
}

void MenuItem::AttachChild(MenuItem* item, MenuItem* parent) { item->m_parentItem = parent; }

// A child's whole subtree is searched before its next sibling, so a nested match can win over a
// later one nearer the top. The item itself is not tested.
MenuItem* MenuItem::Lookup(const QString& name) const {
    for (MenuItem* child : Children()) {
        if (child->Name().compare(name, Qt::CaseInsensitive) == 0) return child;
        if (MenuItem* found = child->Lookup(name)) return found;
    }
    return nullptr;
}

MenuItem* MenuItem::Lookup(const QString& name, int32_t index) const {
    for (MenuItem* child : Children()) {
        if (child->Index() == index && child->Name().compare(name, Qt::CaseInsensitive) == 0) return child;
        if (MenuItem* found = child->Lookup(name, index)) return found;
    }
    return nullptr;
}

QList<MenuItem*> MenuItem::AllItems() const {
    QList<MenuItem*> items;
    MenuItemCollect(*this, items);
    return items;
}

void MenuItem::RunChoice() {
    // Get answers a copy, kept alive by this reference to the end of the function; a router may
    // therefore replace itself while it runs.
    const CommandRouter& router = MenuItemRouter().Get();
    if (router)
        router(*this);
    else
        Event_Action();
}

MenuItem::CommandRouter MenuItem::SetCommandRouter(CommandRouter router) { return MenuItemRouter().Set(std::move(router)); }

// ---- MenuBar

MenuBar::MenuBar(QObject* parent) : MenuItem(parent) {}

MenuBar::~MenuBar() {
    // A bar that has already been replaced leaves its successor in place.
    if (ApplicationMenuBar() == this) SetApplicationMenuBar(nullptr);
}

QList<MenuItem*> MenuBar::Children() const {
    QList<MenuItem*> titles;
    // Titles are held weakly: one deleted elsewhere reads as null and is skipped.
    for (const QPointer<MenuItem>& title : m_titles)
        if (title) titles.append(title.data());
    return titles;
}

void MenuBar::Append(MenuItem* item) {
    if (!item) throw NilObjectException(QStringLiteral("MenuBar.Append: no item"));
    item->setParent(this);
    m_titles.append(item);
}

// Adds a member to a group of items with the same name, next to its template, the item with index
// 0. The template's menu becomes the owner of the member.
void MenuBar::InstallClone(MenuItem* member) {
    if (!member) throw NilObjectException(QStringLiteral("MenuBar.InstallClone: no item"));
    MenuItem* first = Lookup(member->Name(), 0);
    MenuItem* holder = first ? first->ParentItem() : nullptr;
    if (!holder || !holder->SubMenu())
        throw NilObjectException(QStringLiteral("MenuBar.InstallClone: no template for ") + member->Name());
    std::set<int32_t> taken;
    QAction* last = nullptr;
    for (MenuItem* child : holder->Children()) {
        if (child->Name().compare(member->Name(), Qt::CaseInsensitive) != 0) continue;
        taken.insert(child->Index());
        // Ends as the group's last item in menu order, which need not have the highest index.
        last = child;
    }
    // The lowest free number from 1 up: with 0, 1 and 3 taken the member gets 2, yet it is placed
    // after 3.
    int32_t index = 1;
    while (taken.count(index)) ++index;
    member->SetIndex(index);
    QMenu* menu = holder->SubMenu();
    const QList<QAction*> actions = menu->actions();
    const qsizetype at = actions.indexOf(last);
    // Null when the group ends the menu; insertAction then appends.
    QAction* before = at + 1 < actions.size() ? actions.at(at + 1) : nullptr;
    member->setParent(menu);
    menu->insertAction(before, member);
    AttachChild(member, holder);
}

// ---- Application-menu item classes

AppleMenuItem::AppleMenuItem(QObject* parent) : MenuItem(parent) { setMenuRole(QAction::AboutRole); }

// On macOS the role lets Qt move the item into the application menu, whatever its text.
PrefsMenuItem::PrefsMenuItem(QObject* parent) : MenuItem(parent) { setMenuRole(QAction::PreferencesRole); }

QuitMenuItem::QuitMenuItem(QObject* parent) : MenuItem(parent) { setMenuRole(QAction::QuitRole); }

// Reached from RunChoice only while no router is installed; otherwise the router decides whether
// to call it.
bool QuitMenuItem::Event_Action() {
    if (const std::function<void()>& request = MenuItemQuitRequest().Get())
        request();
    else
        QCoreApplication::quit();
    return true;
}

std::function<void()> QuitMenuItem::SetQuitRequest(std::function<void()> request) {
    return MenuItemQuitRequest().Set(std::move(request));
}

// ---- The application's bar and the class registry

void SetApplicationMenuBar(MenuBar* bar) { MenuItemApplicationBar() = bar; }

MenuBar* ApplicationMenuBar() { return MenuItemApplicationBar(); }

namespace MenuItemClasses {

// A name registered again replaces the earlier factory, the built-in ones included. Class names
// are case-sensitive, unlike item names.
void Register(const QString& className, Factory factory) { MenuItemClassTable().insert(className, std::move(factory)); }

// An empty name gives a plain MenuItem without consulting the table; an unknown name gives null,
// which the caller must check.
MenuItem* Make(const QString& className) {
    if (className.isEmpty()) return new MenuItem();
    const auto found = MenuItemClassTable().constFind(className);
    return found == MenuItemClassTable().cend() ? nullptr : found.value()();
}

bool IsRegistered(const QString& className) {
    return className.isEmpty() || MenuItemClassTable().contains(className);
}

}  // namespace MenuItemClasses
