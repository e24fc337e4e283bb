#pragma once
// What a widget derives from to answer menu commands by name: the folder windows, and controls
// that handle a command themselves while they have the key focus (the grid's "EditSelectAll").
// MenuDispatch finds owners by dynamic_cast. Main thread only.
#include "viewers/MenuHandlerTable.h"

class MenuHandlerOwner {
public:
    virtual ~MenuHandlerOwner() = default;
    virtual MenuHandlerTable& MenuHandlers() = 0;

protected:
    MenuHandlerOwner() = default;
    MenuHandlerOwner(const MenuHandlerOwner&) = default;
    MenuHandlerOwner& operator=(const MenuHandlerOwner&) = default;
};
