#pragma once
// The theme menu ("テーマ" in the View menu): "標準" (the theme "default"), a separator, then every
// other theme by name. Each entry is a checkable action whose data is the theme's index; the
// checks are brought up to date each time the menu is about to show. Choosing an entry applies
// its theme and rebuilds every folder window (App()->RefreshAll()); a theme that cannot be
// applied is reported in a message ("テーマを適用できません").
//
// Main thread only; the menu-bar owner keeps the menu (Qt parent).
#include <QMenu>

#include <cstdint>

class MITheme : public QMenu {
    Q_OBJECT
public:
    explicit MITheme(QWidget* parent = nullptr);

    // Rebuilds the entries from the theme list.
    void Update();
    // Sets every entry's check to whether its index is the current theme's.
    void Event_EnableMenu();
    // Applies the entry's theme, reports a failure, refreshes the windows on success; answers
    // the result of the theme change (0 when the entry names no theme).
    int32_t Event_Action(QAction* item);
};
