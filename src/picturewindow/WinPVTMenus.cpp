/*
 * Ties a picture window to the menu bar in two separate steps: binding item names to handlers, and
 * switching items during an enabling pass. Binding walks a static table of function pointers,
 * wraps each one in a lambda that holds the window, then lets PicEditCommands add the editing
 * commands to the same MenuHandlerTable. In a pass, ReadState questions the window, its view and
 * its strip, and Apply decides from that snapshot, so an item changed midway cannot sway a later
 * decision. Item names link the two halves, so a renamed item has to change in both.
 */
#include "picturewindow/WinPVTMenus.h"

#include <QMenu>

#include "model/BasicFileInfo.h"
#include "model/FileTypeMng.h"
#include "controls/KiriImgViewEdit.h"
#include "picedit/PicEditLastAction.h"
#include "picedit/PicEditTask.h"
#include "picedit/PicEditSave.h"
#include "picturewindow/PVTItem.h"
#include "picturewindow/PVTPanel.h"
#include "picturewindow/PVTPref.h"
#include "picturewindow/PVTZoom.h"
#include "picturewindow/StackablePicture.h"
#include "picturewindow/WinPVT.h"
#include "picturewindow/WinPVTCommands.h"
#include "framework/MenuItem.h"
#include "commands/MenuAccessors.h"
#include "commands/MenuClasses.h"
#include "commands/MenuEnabling.h"
#include "commands/MenuHandlerTable.h"
#include "commands/PicEditCommands.h"
#include "viewers/OpenApp.h"
#include "viewers/ViewerMenus.h"

namespace WinPVTMenus {

namespace {

using PVTMenuPlainHandler = bool (*)(WinPVT&);
using PVTMenuArrayHandler = bool (*)(WinPVT&, int);

// One row per bound name, in registration order; the two item arrays take the member's index.
struct PVTMenuBinding {
    const char* name;
    // A row fills one of the two pointers and leaves the other null; AddMenuHandlers tests array
    // first and calls plain without a further test, so a row with both null must not be added.
    PVTMenuPlainHandler plain;
    PVTMenuArrayHandler array;
};

const PVTMenuBinding kPVTMenuBindings[] = {
    {"ViewOrgsize", &WinPVTCommands::_ViewOrgsize_Action, nullptr},
    {"ViewSmall", &WinPVTCommands::_ViewSmall_Action, nullptr},
    {"ViewLarge", &WinPVTCommands::_ViewLarge_Action, nullptr},
    {"EditCopy", &WinPVTCommands::_EditCopy_Action, nullptr},
    {"EditSelectAll", &WinPVTCommands::_EditSelectAll_Action, nullptr},
    {"ViewReSize", &WinPVTCommands::_ViewReSize_Action, nullptr},
    {"ViewInputSize", &WinPVTCommands::_ViewInputSize_Action, nullptr},
    {"FileClose", &WinPVTCommands::_FileClose_Action, nullptr},
    {"FileCloseAll", &WinPVTCommands::_FileCloseAll_Action, nullptr},
    {"EditUndo", &WinPVTCommands::_EditUndo_Action, nullptr},
    {"EditRedo", &WinPVTCommands::_EditRedo_Action, nullptr},
    {"MPicClop", &WinPVTCommands::_MPicClop_Action, nullptr},
    {"FileSaveSeve", &WinPVTCommands::_FileSaveSeve_Action, nullptr},
    {"FileSaveSeveAs", &WinPVTCommands::_FileSaveSeveAs_Action, nullptr},
    {"MPicLastAction", &WinPVTCommands::_MPicLastAction_Action, nullptr},
    {"FilePrintPic", &WinPVTCommands::_FilePrintPic_Action, nullptr},
    {"FileInfo", &WinPVTCommands::_FileInfo_Action, nullptr},
    {"FileAddtoFavorite", &WinPVTCommands::_FileAddtoFavorite_Action, nullptr},
    {"SlideStart", &WinPVTCommands::_SlideStart_Action, nullptr},
    {"WindowFullScreen", &WinPVTCommands::_WindowFullScreen_Action, nullptr},
    {"ViewToolbar", &WinPVTCommands::_ViewToolbar_Action, nullptr},
    {"ViewGuide", &WinPVTCommands::_ViewGuide_Action, nullptr},
    {"EditSelectNone", &WinPVTCommands::_EditSelectNone_Action, nullptr},
};

// The name must be one that MenuAccessors::Find resolves, because the result is used without a
// null test.
void pvtMenuEnable(const char* name, bool enabled) {
    MenuAccessors::Find(QString::fromLatin1(name))->setEnabled(enabled);
}

// Reaches direct children only; items inside a nested submenu keep their state.
void pvtMenuEnableChildren(MenuItem* submenu) {
    for (MenuItem* child : submenu->Children()) child->setEnabled(true);
}

}  // namespace

void AddMenuHandlers(WinPVT& window) {
    MenuHandlerTable& table = window.MenuHandlers();
    // The lambdas keep this raw pointer, so the table's handlers may run only while the window
    // exists.
    WinPVT* w = &window;
    for (const PVTMenuBinding& row : kPVTMenuBindings) {
        const QString name = QString::fromLatin1(row.name);
        if (row.array) {
            // The pointer is copied out of the row so that the lambda carries the handler itself
            // and not a reference to the loop variable.
            const PVTMenuArrayHandler handler = row.array;
            table.AddArray(name, [w, handler](int index) { return handler(*w, index); });
        } else {
            const PVTMenuPlainHandler handler = row.plain;
            table.Add(name, [w, handler]() { return handler(*w); });
        }
    }
    // The editing commands: every row of their table the picture window offers.
    PicEditCommands::Bind(table, PicEditCommand::PictureWindow,
                          [w](const PicEditCommand& command, int index) { return WinPVTCommands::RunEditCommand(*w, command, index); });
}

bool IsSaveableType(const FolderItem& file) {
    // Any picture file the table knows (GIF, TGA and SGI too, written through Magick++): the save
    // picks its exporter by the file's type; offer it only where there is one (never a PDF, which
    // a one-page picture would replace).
    return PicEditSave::SavesOver(file);
}

// The type is looked at only when CheckOverwrite gives no refusal; both must pass.
bool IsSaveable(const FolderItem& file) {
    return PicEditSave::CheckOverwrite(file) == PicEditSave::Refusal::None && IsSaveableType(file);
}

// Values that cannot be read keep the defaults of EnableState, so a window without view, strip or
// item still gives a usable result. WinPVT::keyPressEvent also calls this on its own, to tell why
// the save shortcut was not taken by the menu.
EnableState ReadState(WinPVT& window) {
    EnableState s;
    KiriImgViewEdit* view = window.ImgView();
    PVTPanel* strip = window.Panel1();
    const PVTItemPtr current = window.CrItem();
    s.shown = view && view->Image() && current;
    // shown implies a non-null current item, which makes the calls below valid; otherwise file
    // stays null and the flags stay false.
    if (s.shown) {
        s.locked = current->IsPictureLocked();
        s.edited = current->IsEditted();
        s.file = current->FolderItem();
        s.saveableType = IsSaveableType(s.file);
        s.saveable = IsSaveable(s.file);
    }
    if (view) {
        s.scale = view->Scale();
        s.selection = view->Selection();
    }
    if (strip) {
        s.count = strip->Count();
        // Undo and redo follow the strip's selected tab, while the picture values above follow
        // CrItem; the two are asked for separately.
        if (const PVTItemPtr selected = strip->SelectedItem()) {
            s.hasSelected = true;
            s.selectedFile = selected->FolderItem();
            const StackablePicturePtr stack = selected->PictureStack();
            // A picture still loading counts as held: its stack is on the way.
            s.stackUsable = stack && !stack->IsLocked() && !selected->IsPictureLocked();
            // The stack may be null up to here; stackUsable also guards the two calls.
            if (s.stackUsable) {
                s.canUndo = stack->EnableUndo();
                s.canRedo = stack->EnableRedo();
            }
        }
    }
    s.toolbarVisible = window.ToolbarVisible();
    s.guideShown = PVTPref::ShouldShowGuide();
    s.fullScreen = window.isFullScreen();
    s.optionKey = MenuEnabling::OptionKeyDown();
    s.kept = PicEditLastAction::Get();
    return s;
}

void Apply(const EnableState& s) {
    // 1-3: closing and information.
    pvtMenuEnable("FileClose", true);
    // With one tab, or without Option, nothing is set here, so the item stays as the pass found
    // it.
    if (s.count >= 2 && s.optionKey) {
        MIAutoHidden* closeAll = FileCloseAll();
        closeAll->setEnabled(true);
        closeAll->setVisible(true);
        closeAll->SetText(QStringLiteral("ウインドウを閉じる"));
    }
    pvtMenuEnable("FileInfo", true);
    // 4-7: file commands.
    pvtMenuEnable("FileAddtoFavorite", s.shown);
    // An edited picture over a read-only file of a saveable type gives saveable false: this item
    // goes off while save as stays on, and keyPressEvent answers the shortcut instead.
    pvtMenuEnable("FileSaveSeve", s.shown && s.edited && s.saveable);
    // Save as writes elsewhere: a file that cannot be written over (read-only, locked) keeps it.
    pvtMenuEnable("FileSaveSeveAs", s.shown && s.saveableType);
    pvtMenuEnable("FilePrintPic", s.shown);
    // 8: undo and redo only on a free stack that can move; off otherwise (a held stack included).
    pvtMenuEnable("EditUndo", s.stackUsable && s.canUndo);
    pvtMenuEnable("EditRedo", s.stackUsable && s.canRedo);
    // 9-11: copy and selection.
    pvtMenuEnable("EditCopy", s.shown);
    pvtMenuEnable("EditSelectAll", s.shown);
    // Both sides must be positive: a selection 40 wide and 0 high counts as none.
    pvtMenuEnable("EditSelectNone", s.selection.Width > 0 && s.selection.Height > 0);
    // 12-13: the texts offer the opposite of what shows.
    MenuItem* toolbar = ViewToolbar();
    toolbar->setEnabled(true);
    toolbar->SetText(s.toolbarVisible ? QStringLiteral("ツールバーを隠す") : QStringLiteral("ツールバーを表示"));
    MenuItem* guide = ViewGuide();
    guide->setEnabled(true);
    guide->SetText(s.guideShown ? QStringLiteral("ガイドを隠す") : QStringLiteral("ガイドを表示"));
    // 14-19: zoom.
    pvtMenuEnable("ViewZoom", s.shown);
    // Both zoom limits are strict, so a scale exactly at a limit turns that direction off.
    pvtMenuEnable("ViewSmall", s.shown && s.scale > PVTZoom::kZoomOutAbove);
    pvtMenuEnable("ViewLarge", s.shown && s.scale < PVTZoom::kMaxTypedScale);
    // The comparison is exact: a fitted scale of 0.999 still offers the original size.
    pvtMenuEnable("ViewOrgsize", s.shown && s.scale != 1.0);
    pvtMenuEnable("ViewReSize", s.shown);
    pvtMenuEnable("ViewInputSize", s.shown);
    // 20: the path submenu, rebuilt only when the path changed (CreateDirMenu keeps its last build).
    if (s.hasSelected) TavraViewersMng::CreateDirMenu(s.selectedFile);
    // 21: the editing items.
    if (s.shown && !s.locked) {
        // There is no else branch: for a locked or absent picture the editing items are left
        // untouched, not switched off.
        pvtMenuEnableChildren(MPicFilter());
        pvtMenuEnableChildren(MPicPlugin());
        for (const PicEditCommand& command : PicEditCommands::Rows())
            if (command.OfferedIn(PicEditCommand::PictureWindow) && !command.itemArray) pvtMenuEnable(command.name, true);
        // Enabled by name because its handler comes from kPVTMenuBindings, not from the loop's
        // command table.
        pvtMenuEnable("MPicClop", true);
    }
    // 22: the kept step.
    if (s.kept) {
        // Depends on the kept step alone, not on shown or locked; the item's text becomes that
        // task's name.
        MenuItem* last = MPicLastAction();
        last->SetText(s.kept->TaskName());
        last->setEnabled(true);
    }
    // 23-25.
    pvtMenuEnable("SlideStart", true);
    MenuItem* openWith = MOptionOpenWith();
    // The list always has one entry, which is a null item when no picture is shown.
    OpenApp::SetAppOpenMenuItem(openWith->EnsureSubMenu(), {s.file}, true);
    MenuItem* fullScreen = WindowFullScreen();
    fullScreen->SetChecked(s.fullScreen);
    fullScreen->setEnabled(true);
}

void EnableMenuItems(WinPVT& window) { Apply(ReadState(window)); }

}  // namespace WinPVTMenus
