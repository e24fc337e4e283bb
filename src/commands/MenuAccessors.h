#pragma once
// One accessor per named item of the application's menu bar, named exactly like the item: each
// call looks the item up by name (and index, for the item arrays) in the application's bar and
// returns it as the item's class, as the bar holds it at that moment (members added at run time
// included). An item found once is answered again without a walk of the bar while it is alive,
// keeps its name and still hangs in that bar.
//
// When no bar is installed yet, an accessor installs the program's bar (Menu::Install), so code
// and tests running without the application find the items. An item the bar does not hold (an
// array index no member has, a bar of another kind) raises NilObjectException, as would the
// caller's first use of the missing item.
//
// MPicFilterItem and MPicPluginItem here are functions: they hide the classes of the same names
// (picedit/PictureFilterMenu.h, MPicMenuItems.h), which are then written `class MPicFilterItem`.
//
// Threads: main thread only.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class MenuItem;
class MIAutoHidden;
class MITheme;
class PrefsMenuItem;
class QuitMenuItem;
class PicturePluginMenu;

#define TAVRA_MENU_PLAIN_ACCESSORS(X) \
    X(FileNew) \
    X(FileAddTab) \
    X(FileNewPick) \
    X(FileOpen) \
    X(FileClose) \
    X(FileNewFolder) \
    X(FileInfo) \
    X(FileExport) \
    X(FileSaveSeve) \
    X(FileSaveSeveAs) \
    X(FileExportPic) \
    X(FileExportHTML) \
    X(FileLabel) \
    X(FileAddtoFavorite) \
    X(FileInFinder) \
    X(FileRoot) \
    X(FileQuickLook) \
    X(FileDelPick) \
    X(FileTrash) \
    X(FilePaper) \
    X(FilePrintPic) \
    X(FilePrintWin) \
    X(EditUndo) \
    X(EditRedo) \
    X(EditCopy) \
    X(EditPaste) \
    X(EditSelectNone) \
    X(EditSelectAll) \
    X(EditClipBoard) \
    X(ViewSidebar) \
    X(ViewToolbar) \
    X(ViewGuide) \
    X(ViewCustomiseToolBar) \
    X(ViewSort) \
    X(ViewSortName) \
    X(ViewSortDir) \
    X(ViewSortCDate) \
    X(ViewSortModfDate) \
    X(ViewSortLabel) \
    X(ViewSortExt) \
    X(ViewSortSize) \
    X(ViewSortSmall) \
    X(ViewSortBig) \
    X(ViewSortRnd) \
    X(ViewZoom) \
    X(ViewSmall) \
    X(ViewOrgsize) \
    X(ViewLarge) \
    X(ViewReSize) \
    X(ViewInputSize) \
    X(WindowSetDef) \
    X(ViewBack) \
    X(ViewPrev) \
    X(ViewComputer) \
    X(ViewDesktop) \
    X(ViewGoHome) \
    X(ViewGoTrash) \
    X(ViewPickupFolder) \
    X(ViewFavorite) \
    X(ViewFavoriteFolder) \
    X(ViewPlace) \
    X(ViewRecentFolder) \
    X(ViewGoFolder) \
    X(MPicLastAction) \
    X(MPicRefH) \
    X(MPicRefV) \
    X(MPicTurnR) \
    X(MPicTurnL) \
    X(MPicRotateWithAngle) \
    X(MPicResize) \
    X(MPicClop) \
    X(MPicCustomCIHSVAdjust) \
    X(MPicCIColorControls) \
    X(MPicCIExposureAdjust) \
    X(MPicCIGammaAdjust) \
    X(MPicCIGaussianBlur) \
    X(MPicCIUnsharpMask) \
    X(MPicCINoiseReduction) \
    X(MPicCIMotionBlur) \
    X(MPicCIZoomBlur) \
    X(MPicCICrystallize) \
    X(MPicCIBloom) \
    X(MPicCIGloom) \
    X(MPicCIEdgeWork) \
    X(MPicCIEdges) \
    X(MPicCIPixellate) \
    X(MPicCIPointillize) \
    X(MPicCIKaleidoscope) \
    X(MPicCITriangleTitle) \
    X(MPicColorHSV) \
    X(MPicFilter) \
    X(MPicFilterEdit) \
    X(MPicPlugin) \
    X(MOptionOpenWith) \
    X(OptionRenamer) \
    X(SlidePrefe) \
    X(SlideStart) \
    X(OptionOpenTavraLib) \
    X(OptionDebugMenutitle) \
    X(OptionOpenSandbox) \
    X(ShowLog) \
    X(ShowMemWin) \
    X(ShowCashView) \
    X(OptionTavraScript) \
    X(WindowMenu) \
    X(WindowShowAll) \
    X(WindowFullScreen)

#define TAVRA_MENU_DECLARE_ACCESSOR(name) MenuItem* name();
TAVRA_MENU_PLAIN_ACCESSORS(TAVRA_MENU_DECLARE_ACCESSOR)
#undef TAVRA_MENU_DECLARE_ACCESSOR

MIAutoHidden* FileCloseAll();
// The theme menu (the submenu of the "ViewTheme" item).
MITheme* ViewTheme();
PrefsMenuItem* MAppPref();
QuitMenuItem* FileQuit();
MenuItem* FileExchangeTo(int32_t index);
MenuItem* FileLabelItem(int32_t index);
// The Filter menu's members are of the editing module's class (PictureFilterMenu), above this one.
MenuItem* MPicFilterItem(int32_t index);
PicturePluginMenu* MPicPluginItem(int32_t index);

namespace MenuAccessors {

// The item of that name (case ignored) in the application's bar, installing the bar when none
// is; raises NilObjectException when the bar does not hold it. The item found is answered again,
// without a walk of the bar, while it is alive, keeps its name and still hangs in that bar.
MenuItem* Find(const QString& name);
MenuItem* Find(const QString& name, int32_t index);
// The same without raising: null when the bar does not hold the item.
MenuItem* Lookup(const QString& name);
MenuItem* Lookup(const QString& name, int32_t index);
// The members of the item array of that name, in menu order.
std::vector<MenuItem*> Members(const QString& name);

// Every accessor that takes no argument, by its name (tables and tests).
struct Entry {
    const char* name;
    MenuItem* (*get)();
};
const std::vector<Entry>& PlainAccessors();

}  // namespace MenuAccessors
