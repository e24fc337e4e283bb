#pragma once
// Item classes of the menu bar: `MIAutoHidden` (an item that hides
// itself in every enabling pass, so that only a front window that shows it again in the same pass
// makes it seen), `MIThemeItem` (the "ViewTheme" row: an item whose submenu is the theme menu
// MITheme) and the registration of every class the bar's table names (FileMenuItem,
// PictureFilterMenu (hidden until the editing module registers its own), PicturePluginMenu, MIAutoHidden, MITheme) in the framework's class registry.
//
// Threads: main thread only.
#include <QString>

#include "framework/MenuItem.h"

class MITheme;

class MIAutoHidden : public MenuItem {
    Q_OBJECT
public:
    explicit MIAutoHidden(QObject* parent = nullptr);

    // The caption the item had when it was made (empty for an item the bar makes).
    QString DefaultText;

    // Puts DefaultText back when it is not empty, then hides the item; Enabled stays.
    void Event_EnableMenu() override;
};

class MIThemeItem : public MenuItem {
    Q_OBJECT
public:
    explicit MIThemeItem(QObject* parent = nullptr);

    // The theme menu shown under the item.
    MITheme* Theme() const;
    // Brings the theme menu's check marks up to date.
    void Event_EnableMenu() override;
};

// Registers the classes above and the bar's other item classes (once; later calls do nothing).
void RegisterMenuItemClasses();
