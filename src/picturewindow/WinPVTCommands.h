#pragma once
// The picture window's menu commands, one free function per command, bound by item name when the
// window is made (WinPVTMenus::AddMenuHandlers; the editing commands of the table of editing
// commands are bound by one loop to RunEditCommand, which their named functions also call). Each answers whether the command counts as
// handled (several answer false after acting); the handlers of the item arrays MPicFilterItem and
// MPicPluginItem receive the chosen member's index.
//
// Where they live:
//   view, selection and closing  WinPVTViewCommands.cpp
//   editing                      WinPVTEditCommands.cpp
//   file, print and hand-off     WinPVTFileCommands.cpp
//
// Threads: main thread only (menu commands). Failures: nothing is caught here; an exception goes
// on to the caller (the menu router logs it).

struct PicEditCommand;
class WinPVT;

namespace WinPVTCommands {

// --- view, selection and closing (WinPVTViewCommands.cpp) ---
bool _ViewOrgsize_Action(WinPVT& w);       // scale 1; false
bool _ViewSmall_Action(WinPVT& w);         // one zoom step out; false
bool _ViewLarge_Action(WinPVT& w);         // one zoom step in; false
bool _EditCopy_Action(WinPVT& w);          // selection, else the whole picture, to the clipboard; false
bool _EditSelectAll_Action(WinPVT& w);     // false
bool _ViewReSize_Action(WinPVT& w);        // fit, never above actual size; false
bool _ViewInputSize_Action(WinPVT& w);     // typed scale in percent; false
bool _FileClose_Action(WinPVT& w);         // the selected tab, the window with the last; false
bool _FileCloseAll_Action(WinPVT& w);      // the window with all its tabs; true
bool _WindowFullScreen_Action(WinPVT& w);  // false
bool _ViewToolbar_Action(WinPVT& w);       // true
bool _ViewGuide_Action(WinPVT& w);         // true
bool _EditSelectNone_Action(WinPVT& w);    // true

// --- editing (WinPVTEditCommands.cpp) ---
// The window's function for a command of the table of editing commands (PicEditCommands), bound
// to each row the picture window offers: its step for the selected tab's item (the member's index
// for an item array). True when it ends without posting, false after posting; a Core Image command
// always true. By name: a name that is no row, true.
bool RunEditCommand(WinPVT& w, const PicEditCommand& command, int index);
bool RunEditCommand(WinPVT& w, const char* name, int index = -1);
bool _MPicColorHSV_Action(WinPVT& w);
bool _MPicFilterItem_Action(WinPVT& w, int index);
bool _EditUndo_Action(WinPVT& w);
bool _EditRedo_Action(WinPVT& w);
bool _MPicFilterEdit_Action(WinPVT& w);
bool _MPicRefH_Action(WinPVT& w);
bool _MPicRefV_Action(WinPVT& w);
bool _MPicTurnL_Action(WinPVT& w);
bool _MPicTurnR_Action(WinPVT& w);
bool _MPicRotateWithAngle_Action(WinPVT& w);
bool _MPicResize_Action(WinPVT& w);
bool _MPicClop_Action(WinPVT& w);
bool _MPicLastAction_Action(WinPVT& w);
bool _MPicPluginItem_Action(WinPVT& w, int index);
bool _MPicCICrystallize_Action(WinPVT& w);
bool _MPicCustomCIHSVAdjust_Action(WinPVT& w);
bool _MPicCIColorControls_Action(WinPVT& w);
bool _MPicCIExposureAdjust_Action(WinPVT& w);
bool _MPicCIGammaAdjust_Action(WinPVT& w);
bool _MPicCIBloom_Action(WinPVT& w);
bool _MPicCIGloom_Action(WinPVT& w);
bool _MPicCIEdgeWork_Action(WinPVT& w);
bool _MPicCIEdges_Action(WinPVT& w);
bool _MPicCIPixellate_Action(WinPVT& w);
bool _MPicCIPointillize_Action(WinPVT& w);
bool _MPicCIKaleidoscope_Action(WinPVT& w);
bool _MPicCITriangleTitle_Action(WinPVT& w);
bool _MPicCIUnsharpMask_Action(WinPVT& w);
bool _MPicCIGaussianBlur_Action(WinPVT& w);
bool _MPicCIMotionBlur_Action(WinPVT& w);
bool _MPicCINoiseReduction_Action(WinPVT& w);
bool _MPicCIZoomBlur_Action(WinPVT& w);

// --- file, print and hand-off (WinPVTFileCommands.cpp) ---
bool _FileSaveSeve_Action(WinPVT& w);
bool _FileSaveSeveAs_Action(WinPVT& w);
bool _FilePrintPic_Action(WinPVT& w);
bool _FileInfo_Action(WinPVT& w);
bool _FileAddtoFavorite_Action(WinPVT& w);
bool _SlideStart_Action(WinPVT& w);

}  // namespace WinPVTCommands
