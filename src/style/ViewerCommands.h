#pragma once
// What the folder window's tool bar strip and its contextual menu ask of the folder viewer that
// owns the window: its current folder, selection and history, and the viewer commands the menu
// offers. The viewer controller (ViewerInterface) implements it; the style tests use fakes.
//
// The commands act on the viewer itself (the viewer the menu was built for). Main thread only.
// The strip and the menu hold the viewer weakly: the viewer owns the window that owns them.
#include <QString>

#include <cstdint>
#include <memory>

class TavraFile;
using TavraFilePtr = std::shared_ptr<TavraFile>;
class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;
class TvFList;

class ViewerCommands {
public:
    virtual ~ViewerCommands() = default;

    // ---- The viewer's state.
    // The folder the current tab shows (may no longer exist on disk).
    virtual TavraFolderPtr Folder() const = 0;
    // The selected items of the current folder, in selection order.
    virtual TvFList Selection() = 0;
    // Whether the current tab's history can go back and forward.
    virtual void History_Enable(bool& canGoBack, bool& canGoForward) const = 0;
    // One page back / forward; the answer is the viewer's own (callers ignore it).
    virtual bool History_Back() = 0;
    virtual bool History_Prev() = 0;
    // Shows the folder as a new history step (or in a new window, by the setting and Option);
    // true when it is shown in this viewer.
    virtual bool Open(const TavraFolderPtr& folder) = 0;
    // Brings the window's controls up to date with the viewer; true draws every cell again.
    virtual void Redraw(bool redrawRequired = false) = 0;
    // Selects the item at the index (from 1); true when the selection changed.
    virtual bool SelectAtNum(int32_t index, bool toggle, bool focus) = 0;
    // True when the folder changed on disk (it has re-listed itself then).
    virtual bool Update() = 0;

    // ---- Viewer commands.
    virtual void ViewerOFI_Open() = 0;
    virtual void ViewerOFI_EditName(const TavraFilePtr& file, const QString& initialText) = 0;
    // Shows the selected items (the folder itself without a selection) in the file manager.
    virtual void ViewerOFI_ShowInFinder() = 0;
    virtual void ViewerOFI_ShowRoot() = 0;
    virtual bool ViewerOFI_TrashAll() = 0;
    virtual bool ViewerOFI_DelFromPickup() = 0;
    // Makes a folder under a free form of the name, selects it and redraws; true when it exists.
    virtual bool ViewerOFI_CreateFolder(const QString& name) = 0;
    // Converts the selected pictures to the format of the Mac type ("JPEG", "TIFF", "PNGf").
    virtual bool ViewerOFI_ExchangeTo(const QString& macType) = 0;
    virtual void ViewerOFI_PrintSelection() = 0;
    virtual void ViewerOFI_PrintTavraFolder() = 0;
    virtual bool ViewerOFI_PasteImg() = 0;
};
