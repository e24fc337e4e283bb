/*
 * Builds the list of themes, keeps it in one shared record with the index of the theme in force,
 * and applies themes by index. LoadThemeFolder fills the record, and the lookups read it by index
 * or by name, taking the name from the style file's parent folder. SetTheme changes the index and
 * the stored preference together. InitTavraThemeMng fills the list first, because a remembered
 * name can only be turned into an index once the list exists.
 */
#include "style/TavraThemeMng.h"

#include <vector>

#include "settings/AppPref.h"
#include "style/MITheme.h"
#include "style/TavraStyleMng.h"

namespace {
const QString kThemeNamePref = QStringLiteral("TavraThemeMng:ThemeName");

struct ThemeList {
    std::vector<FolderItem> themeFiles;
    int32_t current = -1;
};

// Built on the first call, so it does not depend on the order in which static objects of other
// files are set up.
ThemeList& themeList() {
    static ThemeList list;
    return list;
}
}  // namespace

namespace TavraThemeMng {

void LoadThemeFolder() {
    std::vector<FolderItem> found;
    for (const FolderItem& root : TavraStyleMng::ThemeRoots()) {
        if (root.IsNull() || !root.Directory()) continue;
        for (const FolderItem& folder : root.Children()) {
            // Aliases are not followed: a linked folder is no theme.
            if (!folder.Directory()) continue;
            const FolderItem styleFile = folder.Child(QStringLiteral("style.ppref"));
            if (!TavraStyleMng::IsThemeStyleFile(styleFile)) continue;
            bool hidden = false;
            // The earlier root wins: with "Blue" in the first root and "blue" in the second, only
            // "Blue" is kept.
            for (const FolderItem& earlier : found)
                hidden = hidden || earlier.Parent().Name().compare(folder.Name(), Qt::CaseInsensitive) == 0;
            if (!hidden) found.push_back(styleFile);
        }
    }
    // One list in the listing's name order, whichever root a theme came from.
    std::vector<FolderItem> folders;
    // The files found all share one name, so their parent folders are sorted and the file paths
    // rebuilt from them.
    for (const FolderItem& file : found) folders.push_back(file.Parent());
    FolderItem::SortByName(folders);
    for (const FolderItem& folder : folders) themeList().themeFiles.push_back(folder.Child(QStringLiteral("style.ppref")));
}

int32_t GetThemeCount() { return int32_t(themeList().themeFiles.size()); }

FolderItem GetThemeFileAtIndex(int32_t index) {
    if (index < 0 || index >= GetThemeCount()) return FolderItem();
    return themeList().themeFiles[size_t(index)];
}

QString GetThemeNameAtIndex(int32_t index) {
    const FolderItem file = GetThemeFileAtIndex(index);
    return file.IsNull() ? QString() : file.Parent().Name();
}

int32_t GetThemeIndexForName(const QString& name) {
    for (int32_t i = 0; i < GetThemeCount(); ++i)
        if (GetThemeNameAtIndex(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int32_t GetCrThemeIndex() { return themeList().current; }

int32_t SetTheme(int32_t index) {
    const FolderItem file = GetThemeFileAtIndex(index);
    if (file.IsNull() || !file.Exists()) return ThemeNotFound;
    if (!TavraStyleMng::LoadStyle(file)) return ThemeDamaged;
    // Reached only once the style has loaded, so a failed call leaves both the index and the
    // preference as they were.
    themeList().current = index;
    AppPref::AppPref_SetPref(kThemeNamePref, GetThemeNameAtIndex(index));
    return ThemeApplied;
}

void InitTavraThemeMng(MITheme* themeMenu) {
    LoadThemeFolder();
    const QString remembered = AppPref::AppPref_GetPref(kThemeNamePref);
    int32_t index = remembered.isEmpty() ? -1 : GetThemeIndexForName(remembered);
    // Covers an empty preference as well as a remembered theme that is no longer listed.
    if (index == -1) index = GetThemeIndexForName(QStringLiteral("default"));
    if (index != -1) SetTheme(index);
    // The first window's tool bar, tabs and grid draw with the style's pictures and patterns.
    TavraStyleMng::PrepareImagesInBackground();
    if (themeMenu) themeMenu->Update();
}

void ResetForTesting() {
    themeList().themeFiles.clear();
    themeList().current = -1;
}

}  // namespace TavraThemeMng
