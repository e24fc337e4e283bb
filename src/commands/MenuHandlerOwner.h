#pragma once
// What a widget derives from to answer menu commands by name: the folder windows, and controls
// that handle a command themselves while they have the key focus (the grid's "EditSelectAll").
// MenuDispatch and the enabling pass find owners by dynamic_cast. Main thread only.
#include "commands/MenuHandlerTable.h"

class MenuHandlerOwner {
public:
    virtual ~MenuHandlerOwner() = default;
    virtual MenuHandlerTable& MenuHandlers() = 0;
    // The window's share of the menu bar's enabling pass, run after the application's while the
    // window is in front (MenuEnabling); nothing by default.
    virtual void EnableMenuItems() {}

protected:
    MenuHandlerOwner() = default;
    MenuHandlerOwner(const MenuHandlerOwner&) = default;
    MenuHandlerOwner& operator=(const MenuHandlerOwner&) = default;
};
