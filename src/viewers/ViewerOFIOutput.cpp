// The commands that hand a viewer's selection or folder to other windows and subsystems: export,
// printing, the web gallery, the renamer, the Go window, the slide show, the default window
// layout and the file information window.
#include <QChar>

#include "commands/FileInfoService.h"
#include "commands/HistorySearchService.h"
#include "commands/OutputService.h"
#include "commands/RenamerService.h"
#include "commands/SlideShowService.h"
#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "model/TvFList.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOptionalFuncsInterface.h"

namespace ViewerOptionalFuncsInterface {

// Items that no longer exist are dropped silently, and if none remain the export service is not
// called at all. Three selected with one deleted exports two.
void ViewerOFI_ExportPicture(const ViewerPtr& viewer) {
    if (!viewer) return;
    const TvFList selection = viewer->Selection();
    if (selection.Count() == 0) return;
    std::vector<FolderItem> files;
    for (int32_t i = 0; i < selection.Count(); ++i) {
        const TavraFilePtr file = selection.GetFileAtIndex(i);
        if (file && file->Exists()) files.push_back(file->GetFolderItem());
    }
    if (!files.empty()) OutputService::Current()->ExportPictures(files, viewer->ViewerWindow());
}

void ViewerOFI_PrintTavraFolder(const ViewerPtr& viewer) {
    if (viewer) OutputService::Current()->PrintTavraFolder(viewer->Folder());
}

// Passes the selection's file list whole, without the existence check that ViewerOFI_ExportPicture
// makes; just an empty selection is stopped here.
void ViewerOFI_PrintSelection(const ViewerPtr& viewer) {
    if (!viewer) return;
    const TvFList selection = viewer->Selection();
    if (selection.Count() > 0) OutputService::Current()->PrintImgFiles(selection.GetFileList());
}

void ViewerOFI_CreateHTML(const ViewerPtr& viewer) {
    if (!viewer) return;
    if (const TavraFolderPtr folder = viewer->Folder()) OutputService::Current()->CreateWebGallery(folder);
}

// An empty selection is passed on as well, so it is up to the renamer what to show for it.
// Whatever is thrown on the way is reported here and does not reach the caller.
void ViewerOFI_OpenRenamer(const ViewerPtr& viewer) {
    if (!viewer) return;
    try {
        RenamerService::Current()->OpenFileListWindow(viewer->Selection().GetFileList().GetFiles());
    } catch (...) {
        ErrMng::Error(QStringLiteral("ViewerOFI_OpenRenamer"));
    }
}

// Returns what the selector answers and does not move the viewer itself; the caller has to act on
// the item. Without a viewer the answer is the null item.
FolderItem ViewerOFI_GoFolder(const ViewerPtr& viewer) {
    if (!viewer) return FolderItem();
    return HistorySearchService::Current()->OpenSelector(QString(), viewer->ViewerWindow());
}

void ViewerOFI_SlideShow(const ViewerPtr& viewer) {
    if (!viewer) return;
    const TavraFolderPtr folder = viewer->Folder();
    // SetMenuPass leaves SlideStart enabled when the folder is missing, so this check is what
    // catches that case, and it ends in a log entry instead of a slide show.
    if (folder && folder->Exists()) {
        SlideShowService::Current()->OpenSlideshowWithTavraFolder(folder);
        return;
    }
    ErrMng::LogError(QStringLiteral("ViewerOFI"),
                     QStringLiteral("スライドショーを開始できませんでした。対象フォルダが不明です"));
}

// The folder must exist, since its display name appears in the question. The defaults are written
// only after the user confirms; cancelling changes nothing.
void ViewerOFI_SetViewerAsDefault(const ViewerPtr& viewer) {
    if (!viewer) return;
    const TavraFolderPtr folder = viewer->Folder();
    if (!folder || !folder->Exists()) return;
    if (ModMessage::Msg_ShowMessage(QStringLiteral("現在のウインドウ（") + folder->GetFolderItem().DisplayName() +
                                        QStringLiteral("）の大きさや表示方法を標準に設定します。") + QChar(13) +
                                        QStringLiteral("よろしいですか？"),
                                    QString(), QStringLiteral("OK"), QStringLiteral("キャンセル"), 1))
        FolderViewerMng::ViewerMng_SetDefaultViewerStates(viewer);
}

// Takes no viewer: opening and closing merely switch the visibility of the current information
// service.
void ViewerOFI_Info_Open() { FileInfoService::Current()->SetVisible(true); }

void ViewerOFI_Info_Close() { FileInfoService::Current()->SetVisible(false); }

}  // namespace ViewerOptionalFuncsInterface
