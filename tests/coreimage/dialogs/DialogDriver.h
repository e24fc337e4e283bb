#pragma once
// Answers the next modal filter dialog from inside its modal run: the action runs once the dialog
// is the active modal window (it must end the run: OK, Cancel or hide). Main thread.
#include <QApplication>
#include <QTimer>

#include <functional>

#include "coreimage/dialogs/ZuCoreImageSettingDialog.h"

namespace DialogDriver {

inline void WhenModal(std::function<void(ZuCoreImageSettingDialog&)> action, int triesLeft = 200) {
    QTimer::singleShot(5, [action = std::move(action), triesLeft]() mutable {
        auto* dialog = qobject_cast<ZuCoreImageSettingDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (triesLeft > 0) WhenModal(std::move(action), triesLeft - 1);
            return;
        }
        action(*dialog);
    });
}

}  // namespace DialogDriver
