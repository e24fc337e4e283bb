// The commands that hand a viewer's selection or folder to other windows and subsystems: export,
// printing, the web gallery, the renamer, the Go window, the slide show, the default window
// layout and the file information window.
#include <QChar>

#include "foundation/ErrMng.h"
#include "foundation/ModMessage.h"
#include "model/TvFList.h"
#include "tasks/AppBackGround.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/ViewerInterface.h"
#include "viewers/ViewerOFIPost.h"
#include "viewers/ViewerOptionalFuncsInterface.h"
#include "viewers/standins/FileInfoViewerMng.h"
#include "viewers/standins/HistorySearch.h"
#include "viewers/standins/ImgFormatExchanger.h"
#include "viewers/standins/Renamer.h"
#include "viewers/standins/SaveFileDialog.h"
#include "viewers/standins/SlideShowMng.h"
#include "viewers/standins/TTavraFolderHTMLPage.h"
#include "viewers/standins/tavraPrintingMng.h"

namespace ViewerOptionalFuncsInterface {

void ViewerOFI_ExportPicture(const ViewerPtr& viewer) {
    if (!viewer) return;
    const TvFList selection = viewer->Selection();
    if (selection.Count() == 0) return;
    ImgFormatExchanger exchanger;
    for (int32_t i = 0; i < selection.Count(); ++i) {
        const TavraFilePtr file = selection.GetFileAtIndex(i);
        if (file && file->Exists()) exchanger.AddFile(file->GetFolderItem());
    }
    if (exchanger.OpenSettingWindow(nullptr)) exchanger.DoExchange(AppBackGround());
}

void ViewerOFI_PrintTavraFolder(const ViewerPtr& viewer) {
    if (viewer) tavraPrintingMng::PrintTavraFolder(viewer->Folder());
}

void ViewerOFI_PrintSelection(const ViewerPtr& viewer) {
    if (!viewer) return;
    const TvFList selection = viewer->Selection();
    if (selection.Count() > 0) tavraPrintingMng::PrintImgFiles(selection.GetFileList());
}

void ViewerOFI_CreateHTML(const ViewerPtr& viewer) {
    if (!viewer) return;
    const TavraFolderPtr folder = viewer->Folder();
    const FolderItem destination =
        SaveFileDialog::GetSaveFolderItem(QStringLiteral("All"), QStringLiteral("website_") + folder->DisplayName());
    if (destination.IsNull()) return;
    ViewerOFIPost::ToBackGround(std::make_shared<TTavraFolderHTMLPage>(destination, folder));
}

void ViewerOFI_OpenRenamer(const ViewerPtr& viewer) {
    if (!viewer) return;
    try {
        Renamer renamer(viewer->Selection().GetFileList().GetFiles());
        renamer.OpenFileListWindow();
    } catch (...) {
        ErrMng::Error(QStringLiteral("ViewerOFI_OpenRenamer"));
    }
}

FolderItem ViewerOFI_GoFolder(const ViewerPtr& viewer) {
    if (!viewer) return FolderItem();
    return HistorySearch::OpenSelector(QString(), viewer->ViewerWindow());
}

void ViewerOFI_SlideShow(const ViewerPtr& viewer) {
    if (!viewer) return;
    const TavraFolderPtr folder = viewer->Folder();
    if (folder && folder->Exists()) {
        SlideShowMng::SlideMng_OpenSlideshowWithTavraFolder(folder);
        return;
    }
    ErrMng::LogError(QStringLiteral("ViewerOFI"),
                     QStringLiteral("スライドショーを開始できませんでした。対象フォルダが不明です"));
}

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

void ViewerOFI_Info_Open() { FileInfoViewerMng::FInfoViewer_SetVisible(true); }

void ViewerOFI_Info_Close() { FileInfoViewerMng::FInfoViewer_SetVisible(false); }

}  // namespace ViewerOptionalFuncsInterface
