#pragma once
// The class whose construction adds a member to the bar's item array "MPicPluginItem" (the
// plug-in submenu; the Filter submenu's "MPicFilterItem" is the editing module's, with its filter
// class PictureFilterMenu): each new item takes its template's
// settings (name, auto-enable, caption) and goes into the application's bar (MenuBar::InstallClone),
// in the template's menu after the array's last member, with the smallest free index above 0.
// The bar owns the member; removing it is deleting it. The picture-editing menu builder binds it
// (SetFolderItem / SetPluginFile); an unbound member stays hidden like the template.
//
// The item accessors of the same names (MenuAccessors.h) hide these class names where both are
// seen: write `new class MPicFilterItem()` there.
//
// Main thread only. Failures: without the template in the bar the constructor raises
// NilObjectException.
#include "commands/PicturePluginMenu.h"

class MPicPluginItem : public PicturePluginMenu {
    Q_OBJECT
public:
    MPicPluginItem();
};
