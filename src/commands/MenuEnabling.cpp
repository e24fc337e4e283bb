#include "commands/MenuEnabling.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/ErrMng.h"
#include "framework/InputState.h"
#include "framework/MenuItem.h"
#include "commands/Menu.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuDispatch.h"
#include "commands/MenuHandlerOwner.h"

namespace {

const QString kEnablingSender = QStringLiteral("App:Menu");

struct EnablingState {
    std::function<void()> applicationHandler;
    bool optionDown = false;
    int passes = 0;
};

EnablingState& Enabling() {
    static EnablingState state;
    return state;
}

QWidget* EnablingFrontWindow() {
    QWidget* window = QApplication::activeWindow();
    if (!window && QApplication::focusWidget()) window = QApplication::focusWidget()->window();
    return window;
}

// Whether the front window, or a control holding its key focus, answers the name.
bool EnablingFrontHandles(QWidget* front, const QString& name) {
    if (!front) return false;
    for (QWidget* widget = front->focusWidget(); widget && widget != front; widget = widget->parentWidget()) {
        auto* owner = dynamic_cast<MenuHandlerOwner*>(widget);
        if (owner && owner->MenuHandlers().Has(name)) return true;
    }
    auto* owner = dynamic_cast<MenuHandlerOwner*>(front);
    return owner && owner->MenuHandlers().Has(name);
}

// A submenu head that no one enabled opens while one of its shown entries is usable (deepest
// heads first, so that a nested head counts for its parent).
bool EnablingOpenHeads(MenuItem& item) {
    bool anyUsable = false;
    for (MenuItem* child : item.Children())
        if (child->SubMenu()) EnablingOpenHeads(*child);
    if (QMenu* menu = item.SubMenu()) {
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->isVisible() && action->isEnabled()) anyUsable = true;
    }
    if (anyUsable && !item.isEnabled()) item.setEnabled(true);
    return anyUsable;
}

// Leaves one key to one item: of the enabled items sharing a shortcut, the first in bar order that
// the front window handles keeps it, else the first in bar order; the others stay enabled (the
// mouse still chooses them) and lose the key until a later pass gives it back.
void EnablingOneItemPerKey(MenuBar& bar, QWidget* front) {
    QHash<int, std::vector<MenuItem*>> byKey;
    std::vector<int> order;
    for (MenuItem* item : bar.AllItems()) {
        // An item of the table gets its key back; one whose key was set without a text keeps it.
        const bool fromText = !item->KeyboardShortcut().isEmpty();
        const QKeySequence key = fromText ? MenuItem::ShortcutFromText(item->KeyboardShortcut()) : item->shortcut();
        if (fromText && item->shortcut() != key) item->setShortcut(key);
        if (key.isEmpty() || !item->isEnabled() || !item->isVisible()) continue;
        const int combined = key[0].toCombined();
        auto& group = byKey[combined];
        if (group.empty()) order.push_back(combined);
        group.push_back(item);
    }
    for (const int key : order) {
        const std::vector<MenuItem*>& group = byKey[key];
        if (group.size() < 2) continue;
        MenuItem* keep = group.front();
        for (MenuItem* item : group) {
            if (EnablingFrontHandles(front, item->Name())) {
                keep = item;
                break;
            }
        }
        for (MenuItem* item : group) {
            if (item == keep) continue;
            if (item->KeyboardShortcut().isEmpty())
                item->setEnabled(false);  // nothing would give its key back
            else
                item->setShortcut(QKeySequence());
        }
    }
}

void EnablingPass(QWidget* front, bool optionDown) {
    MenuBar* bar = FilledApplicationMenuBar();
    if (!bar) return;
    EnablingState& state = Enabling();
    ++state.passes;
    state.optionDown = optionDown;
    const QPointer<QWidget> window = front;
    MenuEnabling::ResetItems(*bar);
    if (const std::function<void()> handler = state.applicationHandler) handler();
    if (auto* owner = dynamic_cast<MenuHandlerOwner*>(window.data())) owner->EnableMenuItems();
    if (ApplicationMenuBar() != bar) return;  // a handler replaced the bar
    for (MenuItem* title : bar->Children()) EnablingOpenHeads(*title);
    EnablingOneItemPerKey(*bar, window.data());
}

void EnablingLogged(QWidget* front, bool optionDown) {
    try {
        EnablingPass(front, optionDown);
    } catch (const std::exception& e) {
        ErrMng::LogError(kEnablingSender, QStringLiteral("EnableMenuItems: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        ErrMng::LogError(kEnablingSender, QStringLiteral("EnableMenuItems"));
    }
}

// Whether a key with these modifiers is the shortcut of some item of the bar.
bool EnablingIsBarKey(const MenuBar& bar, int key, Qt::KeyboardModifiers modifiers) {
    if (key == 0 || key == Qt::Key_unknown || key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt ||
        key == Qt::Key_Meta || key == Qt::Key_AltGr)
        return false;
    modifiers &= ~Qt::KeypadModifier;
    const QKeyCombination exact(modifiers, Qt::Key(key));
    const QKeyCombination unshifted(modifiers & ~Qt::ShiftModifier, Qt::Key(key));
    for (const MenuItem* item : bar.AllItems()) {
        const QKeySequence sequence = item->shortcut();
        if (sequence.isEmpty()) continue;
        if (sequence[0] == exact || sequence[0] == unshifted) return true;
    }
    return false;
}

// Runs the pass before the shortcut map matches a key: once per key, at the first object that
// receives the ShortcutOverride (the focus widget, or whatever a caller sent it to), not again
// while the event climbs from there to the parents.
class EnablingShortcutFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        // Menus whose items wait are filled before the shortcut map looks for the key's item.
        const MenuBar* bar = FilledApplicationMenuBar();
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        const Seen seen{event, key->timestamp(), key->key(), key->modifiers()};
        if (seen == m_last && m_lastReceiver && widget->isAncestorOf(m_lastReceiver)) return false;
        m_last = seen;
        m_lastReceiver = widget;
        if (!bar || !EnablingIsBarKey(*bar, key->key(), key->modifiers())) return false;
        EnablingLogged(widget->window(), key->modifiers().testFlag(Qt::AltModifier));
        return false;
    }

private:
    struct Seen {
        const QEvent* event = nullptr;
        quint64 timestamp = 0;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        bool operator==(const Seen&) const = default;
    };
    Seen m_last;
    QPointer<QWidget> m_lastReceiver;
};

void EnablingRoute(MenuItem& item) {
    try {
        if (item.Event_Action()) return;
        MenuDispatch::Run(item.Name(), item.Index());
    } catch (const std::exception& e) {
        ErrMng::LogError(kEnablingSender, item.Name() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    } catch (...) {
        ErrMng::LogError(kEnablingSender, item.Name());
    }
}

}  // namespace

namespace MenuEnabling {

std::function<void()> SetApplicationEnablingHandler(std::function<void()> handler) {
    std::function<void()> previous = std::move(Enabling().applicationHandler);
    Enabling().applicationHandler = std::move(handler);
    return previous;
}

void Run() { RunFor(EnablingFrontWindow()); }

void RunFor(QWidget* front) { EnablingPass(front, InputState::Current().OptionKey()); }

void ResetItems(MenuItem& root) {
    const QList<MenuItem*> items = root.AllItems();
    const bool isBar = qobject_cast<MenuBar*>(&root) != nullptr;
    const QList<MenuItem*> titles = isBar ? root.Children() : QList<MenuItem*>();
    for (MenuItem* item : items) item->setEnabled(titles.contains(item) || item->AutoEnable());
    for (MenuItem* item : items) item->Event_EnableMenu();
}

bool OptionKeyDown() { return Enabling().optionDown; }

void SetDeveloperItemsVisible(bool visible) {
    for (MenuItem* item : {OptionDebugMenutitle(), OptionOpenSandbox(), ShowMemWin(), ShowLog(), ShowCashView(),
                           OptionTavraScript()})
        item->setVisible(visible);
}

void Wire(MenuBar& bar) {
    for (MenuItem* title : bar.Children()) {
        if (QMenu* menu = title->SubMenu())
            QObject::connect(menu, &QMenu::aboutToShow, menu, [] { EnablingLogged(EnablingFrontWindow(), InputState::Current().OptionKey()); });
    }
    MenuItem::SetCommandRouter(&EnablingRoute);
    static QPointer<EnablingShortcutFilter> filter;
    if (!filter && qApp) {
        filter = new EnablingShortcutFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

int PassCount() { return Enabling().passes; }

}  // namespace MenuEnabling
