// The file, edit and view commands of a folder window: each hands the command to its viewer or
// to a viewer command and redraws where the command changed what is shown. A handler that found
// no viewer answers false (not handled).
#include <QAction>

#include <array>

#include "framework/MenuItem.h"
#include "commands/MenuAccessors.h"
#include "viewers/ViewerBaseWindow.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace OFI = ViewerOptionalFuncsInterface;

// ---- Tabs and the window.

bool ViewerBaseWindow::_FileAddTab_Action() {
    // The shared_ptr is held in a local for the whole command, so the viewer that was tested is
    // the one that is used and it cannot be destroyed halfway.
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return false;
    viewer->OpenTab(nullptr);
    return true;
}

bool ViewerBaseWindow::_FileClose_Action() {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return false;
    // The whole viewer closes when at most one page is on the stack, otherwise a single tab goes:
    // a count of 1 reaches Close, a count of 3 reaches CloseTab. CloseTab gets -1 in place of a
    // tab number.
    if (viewer->Status()->StatusTable()->StackCount() < 2)
        viewer->Close();
    else
        viewer->CloseTab(-1);
    return true;
}

bool ViewerBaseWindow::_WindowSetDef_Action() {
    OFI::ViewerOFI_SetViewerAsDefault(Viewer());
    return true;
}

bool ViewerBaseWindow::_ViewSideBar_Action() {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return false;
    // The flag lives in the viewer's window status, not in a menu check mark, so running the
    // command twice restores the first state. The flip comes before the redraw, which has to see
    // the new value.
    viewer->Status()->SidebarVisible = !viewer->Status()->SidebarVisible;
    viewer->Redraw();
    return true;
}

bool ViewerBaseWindow::_ViewToolbar_Action() {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return false;
    viewer->Status()->ToolbarVisible = !viewer->Status()->ToolbarVisible;
    viewer->Redraw();
    return true;
}

bool ViewerBaseWindow::_ViewBack_Action() {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return false;
    // A history step that reports no move costs no redraw, yet the command still answers true: it
    // was handled even though nothing changed.
    if (viewer->History_Back()) viewer->Redraw();
    return true;
}

bool ViewerBaseWindow::_ViewPrev_Action() {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return false;
    if (viewer->History_Prev()) viewer->Redraw();
    return true;
}

// ---- Files.

bool ViewerBaseWindow::_FileOpen_Action() {
    if (!Viewer()) return false;
    OFI::ViewerOFI_Open(Viewer());
    return true;
}

bool ViewerBaseWindow::_FileNewFolder_Action() {
    OFI::ViewerOFI_CreateFolder(Viewer());
    return true;
}

// The information window follows the item's check mark, which this command turns over.
bool ViewerBaseWindow::_FileInfo_Action() {
    MenuItem* item = FileInfo();
    item->SetChecked(!item->isChecked());
    // Reads the mark after the flip, so it stands for the wanted state: an unchecked item has just
    // become checked and opens the window. Testing it before the flip would swap the two branches.
    if (item->isChecked())
        OFI::ViewerOFI_Info_Open();
    else
        OFI::ViewerOFI_Info_Close();
    return true;
}

bool ViewerBaseWindow::_FileExchangeTo_Action(int index) {
    // The menu index picks the type by position: 0 gives JPEG, 1 TIFF and 2 PNGf. Reordering the
    // menu items means reordering this array too.
    static const std::array<QString, 3> kExchangeMacTypes = {QStringLiteral("JPEG"), QStringLiteral("TIFF"),
                                                            QStringLiteral("PNGf")};
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    // The size is cast to int to keep the comparison signed, and negative numbers are refused
    // before the cast to size_t below would turn them into huge ones. An index of 3 is already out
    // of range and answers false.
    if (!viewer || index < 0 || index >= int(kExchangeMacTypes.size())) return false;
    if (OFI::ViewerOFI_ExchangeTo(viewer, kExchangeMacTypes[size_t(index)])) viewer->Redraw();
    return true;
}

bool ViewerBaseWindow::_FileExportPic_Action() {
    OFI::ViewerOFI_ExportPicture(Viewer());
    return true;
}

bool ViewerBaseWindow::_FileExportHTML_Action() {
    if (!Viewer()) return false;
    OFI::ViewerOFI_CreateHTML(Viewer());
    return true;
}

bool ViewerBaseWindow::_FileLabelItem_Action(int index) {
    OFI::ViewerOFI_SetLabel(Viewer(), index);
    return true;
}

bool ViewerBaseWindow::_FileAddtoFavorite_Action() {
    if (!Viewer()) return false;
    OFI::ViewerOFI_AddtoFavorite(Viewer());
    return true;
}

bool ViewerBaseWindow::_FileInFinder_Action() {
    OFI::ViewerOFI_ShowInFinder(Viewer());
    return true;
}

bool ViewerBaseWindow::_FileRoot_Action() {
    OFI::ViewerOFI_ShowRoot(Viewer());
    return true;
}

bool ViewerBaseWindow::_FileQuickLook_Action() {
    OFI::ViewerOFI_QuickLook(Viewer());
    return true;
}

bool ViewerBaseWindow::_FileDelPick_Action() {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    // Redraws only when the call reports that it removed something; the command counts as handled
    // either way.
    if (OFI::ViewerOFI_DelFromPickup(viewer)) viewer->Redraw();
    return true;
}

bool ViewerBaseWindow::_FileTrash_Action() {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (OFI::ViewerOFI_TrashAll(viewer)) viewer->Redraw();
    return true;
}

bool ViewerBaseWindow::_FilePrintPic_Action() {
    OFI::ViewerOFI_PrintSelection(Viewer());
    return true;
}

bool ViewerBaseWindow::_FilePrintWin_Action() {
    OFI::ViewerOFI_PrintTavraFolder(Viewer());
    return true;
}

bool ViewerBaseWindow::_OptionRenamer_Action() {
    OFI::ViewerOFI_OpenRenamer(Viewer());
    return true;
}

bool ViewerBaseWindow::_SlideStart_Action() {
    OFI::ViewerOFI_SlideShow(Viewer());
    return true;
}

// ---- Edit.

// The pasted picture becomes the folder's last item, selected alone and brought into view.
bool ViewerBaseWindow::_EditPaste_Action() {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return false;
    // Nothing was pasted, so the folder is not read again and the selection stays, but the command
    // is still handled.
    if (!OFI::ViewerOFI_PasteImg(viewer)) return true;
    const TavraFolderPtr folder = viewer->Folder();
    // The update must come before Count, so that the new picture is included. With 7 items before
    // the paste, Count then gives 8, and since items are numbered from 1, number 8 is the last
    // one.
    folder->Update();
    viewer->SelectAtNum(folder->Count(), false, true);
    viewer->Redraw(true);
    return true;
}

bool ViewerBaseWindow::_EditSelectAll_Action() {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return false;
    // The selection is changed on the folder itself and not through the viewer, so the viewer has
    // to be told to redraw.
    viewer->Folder()->SelectAll();
    viewer->Redraw(true);
    return true;
}

// There is no item 0: selecting it alone clears the selection.
bool ViewerBaseWindow::_EditSelectNone_Action() {
    const std::shared_ptr<ViewerInterface> viewer = Viewer();
    if (!viewer) return false;
    // Uses the same flags as the paste command, which selects one item alone; with number 0 the
    // old selection is dropped and no item takes its place.
    viewer->SelectAtNum(0, false, true);
    viewer->Redraw(true);
    return true;
}
