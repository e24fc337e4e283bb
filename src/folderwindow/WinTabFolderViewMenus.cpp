// The folder window's menu handlers by item name.
#include "commands/PicEditCommands.h"
#include "folderwindow/WinTabFolderView.h"

namespace {
// One row for a command without an index. The handler is a pointer to a ViewerBaseWindow member,
// so only functions that class declares fit here. A null handler marks a place that a row of the
// array table fills.
struct WinTabMenuPlain {
    const char* name;
    bool (ViewerBaseWindow::*handler)();
};
// One row for a command that comes as an item array: a single handler serves all its items and
// learns from the int which one was chosen.
struct WinTabMenuArray {
    const char* name;
    bool (ViewerBaseWindow::*handler)(int);
};
}  // namespace

// Fills the window's handler table in three steps: its own edit commands, the two static tables
// merged into one sequence, then the picture editing commands. The closures keep the bare window
// pointer, so they may be called only while the window lives.
void WinTabFolderView::AddMenuHandlers() {
    MenuHandlerTable& table = MenuHandlers();
    // The window's own edit commands come first; the rest are the viewer commands of the base,
    // called virtually so that an override answers in its overriding form.
    table.Add(QStringLiteral("EditSelectAll"), [this]() { return _EditSelectAll_Action(); });
    table.Add(QStringLiteral("EditSelectNone"), [this]() { return _EditSelectNone_Action(); });
    table.Add(QStringLiteral("EditCopy"), [this]() { return _EditCopy_Action(); });

    // Row order is registration order. The name in a null row is not read, as the name registered
    // there comes from kWinTabMenuArray; it shows the reader which array belongs at that place.
    static const WinTabMenuPlain kWinTabMenuPlain[] = {
        {"EditPaste", &ViewerBaseWindow::_EditPaste_Action},
        {"FileAddtoFavorite", &ViewerBaseWindow::_FileAddtoFavorite_Action},
        {"FileClose", &ViewerBaseWindow::_FileClose_Action},
        {"FileDelPick", &ViewerBaseWindow::_FileDelPick_Action},
        {"FileExchangeTo", nullptr},
        {"FileExportHTML", &ViewerBaseWindow::_FileExportHTML_Action},
        {"FileExportPic", &ViewerBaseWindow::_FileExportPic_Action},
        {"FileInFinder", &ViewerBaseWindow::_FileInFinder_Action},
        {"FileInfo", &ViewerBaseWindow::_FileInfo_Action},
        {"FileLabelItem", nullptr},
        {"FileNewFolder", &ViewerBaseWindow::_FileNewFolder_Action},
        {"FileOpen", &ViewerBaseWindow::_FileOpen_Action},
        {"FilePrintPic", &ViewerBaseWindow::_FilePrintPic_Action},
        {"FilePrintWin", &ViewerBaseWindow::_FilePrintWin_Action},
        {"FileQuickLook", &ViewerBaseWindow::_FileQuickLook_Action},
        {"FileRoot", &ViewerBaseWindow::_FileRoot_Action},
        {"FileTrash", &ViewerBaseWindow::_FileTrash_Action},
        {"MPicLastAction", &ViewerBaseWindow::_MPicLastAction_Action},
        {"OptionRenamer", &ViewerBaseWindow::_OptionRenamer_Action},
        {"SlideStart", &ViewerBaseWindow::_SlideStart_Action},
        {"ViewBack", &ViewerBaseWindow::_ViewBack_Action},
        {"ViewComputer", &ViewerBaseWindow::_ViewComputer_Action},
        {"ViewCustomiseToolBar", &ViewerBaseWindow::_ViewCustomiseToolBar_Action},
        {"ViewDesktop", &ViewerBaseWindow::_ViewDesktop_Action},
        {"ViewFavoriteFolder", &ViewerBaseWindow::_ViewFavoriteFolder_Action},
        {"ViewGoFolder", &ViewerBaseWindow::_ViewGoFolder_Action},
        {"ViewGoHome", &ViewerBaseWindow::_ViewGoHome_Action},
        {"ViewPickupFolder", &ViewerBaseWindow::_ViewPickupFolder_Action},
        {"ViewPrev", &ViewerBaseWindow::_ViewPrev_Action},
        {"ViewSideBar", &ViewerBaseWindow::_ViewSideBar_Action},
        {"ViewSortBig", &ViewerBaseWindow::_ViewSortBig_Action},
        {"ViewSortCDate", &ViewerBaseWindow::_ViewSortCDate_Action},
        {"ViewSortDir", &ViewerBaseWindow::_ViewSortDir_Action},
        {"ViewSortExt", &ViewerBaseWindow::_ViewSortExt_Action},
        {"ViewSortLabel", &ViewerBaseWindow::_ViewSortLabel_Action},
        {"ViewSortModfDate", &ViewerBaseWindow::_ViewSortModfDate_Action},
        {"ViewSortName", &ViewerBaseWindow::_ViewSortName_Action},
        {"ViewSortRnd", &ViewerBaseWindow::_ViewSortRnd_Action},
        {"ViewSortSize", &ViewerBaseWindow::_ViewSortSize_Action},
        {"ViewSortSmall", &ViewerBaseWindow::_ViewSortSmall_Action},
        {"WindowSetDef", &ViewerBaseWindow::_WindowSetDef_Action},
        {"ViewToolbar", &ViewerBaseWindow::_ViewToolbar_Action},
        {"ViewGoTrash", &ViewerBaseWindow::_ViewGoTrash_Action},
        {"FileAddTab", &ViewerBaseWindow::_FileAddTab_Action},
    };
    // Rows are matched to the null rows above by position, not by name: the first null takes row
    // 0, the second row 1. Both tables must therefore hold the same number of entries in the same
    // order, and a new null row needs its partner here.
    static const WinTabMenuArray kWinTabMenuArray[] = {
        {"FileExchangeTo", &ViewerBaseWindow::_FileExchangeTo_Action},
        {"FileLabelItem", &ViewerBaseWindow::_FileLabelItem_Action},
    };
    // The list keeps the registration order; an item array's place is held by a null entry.
    size_t nextArray = 0;
    for (const WinTabMenuPlain& item : kWinTabMenuPlain) {
        if (!item.handler) {
            // At the FileExchangeTo row nextArray is 0, so array row 0 is taken and the counter
            // becomes 1; at FileLabelItem row 1 is taken and it becomes 2. FileExchangeTo is thus
            // registered between FileDelPick and FileExportHTML.
            const WinTabMenuArray& array = kWinTabMenuArray[nextArray++];
            const auto handler = array.handler;
            // The index goes to the handler unchanged, so judging its range is left to the
            // handler.
            table.AddArray(QString::fromLatin1(array.name), [this, handler](int index) { return (this->*handler)(index); });
            continue;
        }
        // The member pointer is copied into the closure, which then needs nothing from the loop
        // once it has ended.
        const auto handler = item.handler;
        table.Add(QString::fromLatin1(item.name), [this, handler]() { return (this->*handler)(); });
    }
    // The editing commands: every row of their table the folder window offers.
    PicEditCommands::Bind(table, PicEditCommand::FolderWindow,
                          [this](const PicEditCommand& command, int index) { return RunEditCommand(command, index); });
}
