#pragma once
// A member of the Filter menu bound to one filter file: it reads the file's filter once, when it is
// bound, and then shows the file's display name; a file that holds no valid filter (unreadable,
// empty, a size of 0, any text the strict reader refuses) leaves the item without a filter, hidden
// and disabled. A command made from the member gets a copy of its filter (GetFilter), so steps
// never share one.
//
// MPicFilterItem is the menu bar's template class of the array "MPicFilterItem": each new one
// joins the Filter submenu after the array's last member, with the smallest free index above 0
// (the bar owns it; removing it is deleting it).
//
// Main thread only. Failures: without the bar's template MPicFilterItem's constructor raises
// NilObjectException.
#include <memory>

#include "framework/FolderItem.h"
#include "framework/MenuItem.h"
#include "picedit/PictureFilter.h"

class PictureFilterMenu : public MenuItem {
    Q_OBJECT
public:
    explicit PictureFilterMenu(QObject* parent = nullptr);

    // Reads the file's filter; with one the item shows the file's display name, else it drops its
    // filter and hides.
    void SetFolderItem(const FolderItem& file);
    // The item's filter (null when none is bound). Steps take a copy.
    std::shared_ptr<const PictureFilter> GetFilter() const { return m_filter; }
    // The bound file (null when none).
    const FolderItem& File() const { return m_file; }

    // Disabled first; a subclass may enable it in EnableMenu; an item without a filter stays
    // disabled and hidden.
    void Event_EnableMenu() override;

    // Makes the bar's template "PictureFilterMenu" of this class (the application's start-up,
    // before the bar is built).
    static void RegisterMenuClass();

protected:
    // The item's own enabling event for subclasses; the default does nothing.
    virtual void EnableMenu() {}

private:
    std::shared_ptr<const PictureFilter> m_filter;
    FolderItem m_file;
};

class MPicFilterItem : public PictureFilterMenu {
    Q_OBJECT
public:
    MPicFilterItem();
};
