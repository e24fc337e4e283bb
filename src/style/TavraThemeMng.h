#pragma once
// The installed themes and the one in force. A theme is a folder of a theme root (the user
// overlay's "Theme", then the shipped library's; TavraStyleMng::ThemeRoots) holding a
// "style.ppref" that TavraStyleMng::IsThemeStyleFile accepts; its name is the folder's name, and
// the theme "default" is the standard one, shown as "標準". Both roots are listed together in
// the listing's name order; an overlay theme hides a shipped one of the same name (letter case
// ignored). The list is made once at start-up.
//
// The choice is kept in the preference "TavraThemeMng:ThemeName" (written when a theme is
// applied). Until a theme is applied the current index is -1, so no menu entry is checked.
// Main thread only.
#include <QString>

#include <cstdint>

#include "framework/FolderItem.h"

class MITheme;

namespace TavraThemeMng {
// Answers of SetTheme.
enum SetThemeResult : int32_t { ThemeApplied = 0, ThemeNotFound = 1, ThemeDamaged = 2 };

// Start-up, after the preferences and the folder model, before any folder window: lists the
// themes, applies the remembered one (else "default"; nothing is reported), and builds the
// entries of the theme menu when one is given.
void InitTavraThemeMng(MITheme* themeMenu);
// Lists the themes (adds to the list; made once by InitTavraThemeMng).
void LoadThemeFolder();
int32_t GetThemeCount();
// The theme's "style.ppref"; null out of range.
FolderItem GetThemeFileAtIndex(int32_t index);
// The name of the theme's folder; "" out of range.
QString GetThemeNameAtIndex(int32_t index);
// The lowest index whose name equals the name (letter case ignored); -1 when none.
int32_t GetThemeIndexForName(const QString& name);
int32_t GetCrThemeIndex();
// Applies the theme at the index: 0 applied, 1 no such theme or its style file is gone, 2 its
// file no longer reads as a style.
int32_t SetTheme(int32_t index);

// Forgets the list and the current index (tests).
void ResetForTesting();
}  // namespace TavraThemeMng
