#include "commands/MenuDispatch.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include "commands/MenuHandlerOwner.h"
#include "commands/MenuHandlerTable.h"

namespace {

bool MenuDispatchOffer(QWidget* widget, const QString& name, int index) {
    auto* owner = dynamic_cast<MenuHandlerOwner*>(widget);
    return owner && owner->MenuHandlers().Run(name, index);
}

}  // namespace

namespace MenuDispatch {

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
