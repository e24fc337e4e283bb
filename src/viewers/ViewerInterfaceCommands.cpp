// The viewer commands of the ViewerCommands interface, run on this viewer.
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace OFI = ViewerOptionalFuncsInterface;

// These commands pass the viewer as an owning pointer, so it stays alive while the command runs,
// even if the command closes the window. The OFI prefix is needed: inside the class the bare name
// finds the member itself, which hides the namespace function.
void ViewerInterface::ViewerOFI_Open() { OFI::ViewerOFI_Open(shared_from_this()); }

void ViewerInterface::ViewerOFI_EditName(const TavraFilePtr& file, const QString& initialText) {
    OFI::ViewerOFI_EditName(shared_from_this(), file, initialText);
}

void ViewerInterface::ViewerOFI_ShowInFinder() { OFI::ViewerOFI_ShowInFinder(shared_from_this()); }

void ViewerInterface::ViewerOFI_ShowRoot() { OFI::ViewerOFI_ShowRoot(shared_from_this()); }

// The result of the namespace function is returned unchanged, here and in the other commands that
// answer a bool.
bool ViewerInterface::ViewerOFI_TrashAll() { return OFI::ViewerOFI_TrashAll(shared_from_this()); }

bool ViewerInterface::ViewerOFI_DelFromPickup() { return OFI::ViewerOFI_DelFromPickup(shared_from_this()); }

bool ViewerInterface::ViewerOFI_CreateFolder(const QString& name) {
    return OFI::ViewerOFI_CreateFolder(shared_from_this(), name);
}

bool ViewerInterface::ViewerOFI_ExchangeTo(const QString& macType) {
    return OFI::ViewerOFI_ExchangeTo(shared_from_this(), macType);
}

void ViewerInterface::ViewerOFI_PrintSelection() { OFI::ViewerOFI_PrintSelection(shared_from_this()); }

void ViewerInterface::ViewerOFI_PrintTavraFolder() { OFI::ViewerOFI_PrintTavraFolder(shared_from_this()); }

// Like its neighbours this needs a viewer already held by a shared_ptr, or shared_from_this
// throws.
bool ViewerInterface::ViewerOFI_PasteImg() { return OFI::ViewerOFI_PasteImg(shared_from_this()); }
