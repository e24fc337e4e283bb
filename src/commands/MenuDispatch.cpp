#include "commands/MenuDispatch.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "commands/Menu.h"
#include "commands/MenuEnabling.h"
#include "commands/MenuHandlerOwner.h"
#include "commands/MenuHandlerTable.h"
#include "foundation/ErrMng.h"
#include "framework/MenuItem.h"

namespace {

bool MenuDispatchOffer(QWidget* widget, const QString& name, int index) {
    auto* owner = dynamic_cast<MenuHandlerOwner*>(widget);
    return owner && owner->MenuHandlers().Run(name, index);
}

// Sits on a window without a menu bar. At its first activation it gives the window one key per
// shortcut of the menu (window context, so a control that wants the key, such as a text field's
// Ctrl+A, still gets it first); a key runs the item the enabling pass leaves enabled for it.
class MenuKeyForwarder : public QObject {
public:
    explicit MenuKeyForwarder(QWidget* window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
        if (window->isActiveWindow()) Build();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::WindowActivate) Build();
        return false;
    }

private:
    void Build() {
        if (m_built) return;
        MenuBar* bar = FilledApplicationMenuBar();
        if (!bar) return;
        m_built = true;
        QList<QKeySequence> keys;
        for (const MenuItem* item : bar->AllItems()) {
            const QKeySequence sequence = item->shortcut();
            if (sequence.isEmpty() || keys.contains(sequence)) continue;
            keys << sequence;
            auto* key = new QAction(m_window);
            key->setShortcut(sequence);
            key->setShortcutContext(Qt::WindowShortcut);
            QObject::connect(key, &QAction::triggered, m_window, [this, sequence] { Run(sequence); });
            m_window->addAction(key);
        }
    }

    void Run(const QKeySequence& sequence) {
        MenuBar* bar = FilledApplicationMenuBar();
        if (!bar) return;
        const QPointer<QWidget> window = m_window;
        // The pass leaves one enabled item per key, as it does for a window with the bar.
        MenuEnabling::RunFor(window);
        for (MenuItem* item : bar->AllItems()) {
            if (item->shortcut() != sequence || !item->isEnabled() || !item->isVisible()) continue;
            const QString name = item->Name();
            const int index = item->Index();
            try {
                if (!item->Event_Action() && window) MenuDispatch::RunIn(window, window->focusWidget(), name, index);
            } catch (const std::exception& e) {
                ErrMng::LogError(QStringLiteral("MenuDispatch"), name + QStringLiteral(": ") + QString::fromUtf8(e.what()));
            } catch (...) {
                ErrMng::LogError(QStringLiteral("MenuDispatch"), name);
            }
            return;
        }
    }

    QWidget* m_window;
    bool m_built = false;
};

}  // namespace

namespace MenuDispatch {

void ForwardMenuKeys(QWidget* window) {
    static const char kForwarded[] = "tavraMenuKeysForwarded";
    if (!window || window->property(kForwarded).toBool()) return;
    window->setProperty(kForwarded, true);
    new MenuKeyForwarder(window);
}


bool Run(const QString& name, int index) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* window = QApplication::activeWindow();
    if (!window && focus) window = focus->window();
    return RunIn(window, focus, name, index);
}

bool RunIn(QWidget* window, QWidget* focus, const QString& name, int index) {
    // A handler may close (and delete) its window: the window is asked only while it lives.
    const QPointer<QWidget> front = window;
    QPointer<QWidget> widget = focus;
    while (widget && !widget->isWindow()) {
        const QPointer<QWidget> parent = widget->parentWidget();
        if (MenuDispatchOffer(widget, name, index)) return true;
        widget = parent;
    }
    if (front && MenuDispatchOffer(front, name, index)) return true;
    return ApplicationHandlers().Run(name, index);
}

MenuHandlerTable& ApplicationHandlers() {
    static MenuHandlerTable table;
    return table;
}

}  // namespace MenuDispatch
