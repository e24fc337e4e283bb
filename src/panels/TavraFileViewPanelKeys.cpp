// The grid's keys: Return renames the one selected item, Ctrl-arrows walk the history and the
// folder tree, arrows move the focus and selection, Backspace goes back (Ctrl: to the Trash), the
// space bar toggles the Quick Look preview. Every key that is not empty is consumed.
#include <algorithm>

#include "controls/KeyText.h"
#include "framework/InputState.h"
#include "model/TavraFileView.h"
#include "model/TavraFolderMng.h"
#include "model/TavraPickUpFolder.h"
#include "panels/TavraFileViewPanel.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace {

// The folder above the shown one, in the current tab; nothing for a pickup, a folder gone from
// the disk or a root.
void KeysOpenEnclosingFolder(const std::shared_ptr<ViewerInterface>& viewer, const TavraFolderPtr& folder) {
    if (!folder->Exists() || dynamic_cast<TavraPickUpFolder*>(folder.get())) return;
    const FolderItem parent = folder->GetFolderItem().Parent();
    if (parent.IsNull()) return;
    viewer->Open(TavraFolderMng::NewTavraFolderForMainView(parent));
}

}  // namespace

bool TavraFileViewPanel::Event_PostKey(const QString& key) {
    if (key.isEmpty()) return false;
    const std::shared_ptr<ViewerInterface> viewer = ViewerSelfInterface();
    const TavraFolderPtr folder = CrFolder();
    // The keyboard as it is while the key is handled: the window's road passes no modifiers.
    const Qt::KeyboardModifiers modifiers = InputState::Current().Modifiers();
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool command = modifiers.testFlag(Qt::ControlModifier);
    const char16_t code = key.size() == 1 ? key.at(0).unicode() : 0;

    if (code == FrameworkKeyCode::Return) {
        const TvFList selection = folder->Selection();
        if (selection.Count() == 1) {
            if (viewer) ViewerOptionalFuncsInterface::ViewerOFI_EditName(viewer, selection.GetFileAtIndex(0), QString());
            return true;
        }
    }

    const bool arrow = code >= FrameworkKeyCode::Left && code <= FrameworkKeyCode::Down;
    if (arrow && command && !shift) {
        if (!viewer) return true;
        switch (code) {
        case FrameworkKeyCode::Left: viewer->History_Back(); break;
        case FrameworkKeyCode::Right: viewer->History_Prev(); break;
        case FrameworkKeyCode::Up: KeysOpenEnclosingFolder(viewer, folder); break;
        default: ViewerOptionalFuncsInterface::ViewerOFI_Open(viewer); break;
        }
        return true;
    }

    if (arrow) {
        const int32_t focus = folder->GetFocusedNum();
        const int32_t count = Count();
        PrTemplateView->ImgSize = ImgSize;
        // The columns without the layout's minimum of one: a panel narrower than a cell steps 0.
        const int32_t rowStep = (width() - 2 * FileViewGridGeometry::kMargin) / std::max(1, PrTemplateView->MinWidth());
        int32_t target = 0;
        switch (code) {
        case FrameworkKeyCode::Left: target = focus > 0 ? std::max(focus - 1, 1) : PrShowingFNum; break;
        case FrameworkKeyCode::Right: target = focus > 0 ? std::min(focus + 1, count) : PrShowingTNum; break;
        case FrameworkKeyCode::Up: target = focus > 0 ? std::max(focus - rowStep, 1) : PrShowingFNum; break;
        default: target = focus > 0 ? std::min(focus + rowStep, count) : PrShowingTNum; break;
        }
        // No focus and no redraw since the folder changed: nowhere to go.
        if (target != 0 && viewer && viewer->SelectAtNum(target, shift, true)) viewer->Redraw(true);
        return true;
    }

    if (code == FrameworkKeyCode::Backspace) {
        if (!viewer) return true;
        if (command)
            ViewerOptionalFuncsInterface::ViewerOFI_TrashAll(viewer);
        else
            viewer->History_Back();
        return true;
    }

    // The command hides a showing preview also without a viewer.
    if (key == QStringLiteral(" ") || key == QStringLiteral("\u3000"))
        ViewerOptionalFuncsInterface::ViewerOFI_QuickLook(viewer);
    return true;
}
