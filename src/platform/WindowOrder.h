#pragma once
// The program's top-level windows, front to back, kept by activation: a window comes to the
// front when it is shown or activated, and leaves the list when it is hidden, closed or
// destroyed. Our own registry, because the window system does not tell a client the stacking
// order of its windows (and Wayland does not tell it at all). The tab drag, the viewer registry
// and the application shell read the order from here.
//
// Install() puts one event filter on the application (the first call wins; later calls do
// nothing); windows already visible then are taken in their current order of
// QApplication::topLevelWidgets(). Popups, tooltips and other transient windows (Qt::Popup,
// Qt::ToolTip, Qt::SplashScreen) are left out. Main thread only.
#include <vector>

class QWidget;

namespace WindowOrder {
void Install();
bool IsInstalled();
// The number of windows in the list.
int WindowCount();
// The window at index (0 is the frontmost), or nullptr outside 0 to WindowCount() - 1.
QWidget* Window(int index);
// All windows, frontmost first.
std::vector<QWidget*> Windows();
// Brings a window to the front of the list (what activation does), adding it when missing.
void BringToFront(QWidget* window);
// Takes a window out of the list.
void Remove(QWidget* window);
// Empties the list (tests); the filter stays installed.
void ResetForTesting();
}  // namespace WindowOrder
