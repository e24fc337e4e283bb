#pragma once
// The enabling pass of the menu bar, run before a top menu shows (its aboutToShow) and before a
// shortcut of the bar is matched (an application event filter at ShortcutOverride, so that the
// shortcut of an item that is off by default fires once the pass turned it on). In order:
//   1. every item from its AutoEnable flag (off: disabled, on: enabled); title items stay enabled;
//   2. every item's own Event_EnableMenu;
//   3. the application's enabling handler (SetApplicationEnablingHandler);
//   4. the front window's (MenuHandlerOwner::EnableMenuItems of the active window);
//   5. a submenu head that no one enabled is enabled while one of its shown items is enabled;
//   6. of enabled items sharing one shortcut, one keeps the key: the first in bar order that the
//      front window (or its focused control) handles by name, else the first in bar order; the
//      others stay enabled without the key until a pass gives it back ("Cmd+Option+C" crops in a
//      window that handles "MPicClop", where "クリップボードエディタ" is chosen with the mouse, else
//      opens the clipboard editor).
// The Option key is read once per pass from InputState (tests fake it): OptionKeyDown.
//
// Threads: main thread only. Failures: an exception of a handler leaves the pass (the later
// steps keep the state they had) and reaches the caller; from the menu and key paths it is logged
// ("App:Menu") and the event goes on.
#include <functional>

class MenuBar;
class MenuItem;
class QWidget;

namespace MenuEnabling {

// The application's share of the pass (step 3); empty: none. Answers the previous one.
std::function<void()> SetApplicationEnablingHandler(std::function<void()> handler);

// The whole pass over the application's bar, the active window in front.
void Run();
// The same with this front window (null: none).
void RunFor(QWidget* front);
// Steps 1 and 2 over the tree below root (a window's own pass is then tried on top of it).
void ResetItems(MenuItem& root);
// The Option key as the pass in progress (or the last one) read it.
bool OptionKeyDown();
// Shows or hides the developer items ("OptionDebugMenutitle", "OptionOpenSandbox", "ShowMemWin",
// "ShowLog", "ShowCashView", "OptionTavraScript"); the application's handler calls it with
// OptionKeyDown().
void SetDeveloperItemsVisible(bool visible);

// Runs the pass from each title's menu (aboutToShow), installs the command router (the item's
// own action, then MenuDispatch by name and index) and the shortcut filter on the application.
void Wire(MenuBar& bar);
// The number of passes run so far (tests tell a pass happened).
int PassCount();

}  // namespace MenuEnabling
