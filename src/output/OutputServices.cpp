#include "output/OutputServices.h"

#include "foundation/ModMessage.h"
#include "framework/SaveAsDialog.h"
#include "model/FileAction.h"
#include "model/TavraFolder.h"
#include "output/ImgFormatExchanger.h"
#include "output/TTavraFolderHTMLPage.h"
#include "output/tavraPrintingMng.h"
#include "output/WinClipboard.h"
#include "commands/PrinterGraphics.h"
#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"

void OutputServices::ExportPictures(const std::vector<FolderItem>& files, QWidget* parent) {
    (void)parent;  // the export's window is application-modal, as the command asks for it
    if (files.empty()) return;
    ImgFormatExchanger job;
    for (const FolderItem& file : files) job.AddFile(file);
    if (job.OpenSettingWindow(nullptr)) job.DoExchange(AppBackGround());
}

void OutputServices::CreateWebGallery(const TavraFolderPtr& folder) {
    if (!folder) return;
    SaveAsDialog dialog;
    dialog.SuggestedFileName = QStringLiteral("website_") + folder->DisplayName();
    const FolderItem site = dialog.ShowModal();
    if (site.IsNull()) return;
    // The dialog asked before an existing item is replaced: the user agreed, so it goes to the
    // trash and the new site takes its place.
    // Never the folder being exported, nor a folder holding it.
    const QString shown = folder->GetFolderItem().NativePath() + QLatin1Char('/');
    const bool holdsFolder = shown.startsWith(site.NativePath() + QLatin1Char('/'));
    if (site.Exists() && (holdsFolder || FileAction::MoveFilesToTrash({site}) != 0)) {
        ModMessage::Msg_ShowMessage(QStringLiteral("Webページを作成できません"),
                                    QStringLiteral("「") + site.DisplayName() +
                                        QStringLiteral("」をゴミ箱に入れられないため、置き換えられません。"),
                                    QStringLiteral("OK"), QString(), 3);
        return;
    }
    AppBackGround()->AddTask(std::make_shared<TTavraFolderHTMLPage>(site, folder));
}

void OutputServices::PrintTavraFolder(const TavraFolderPtr& folder) { tavraPrintingMng::PrintTavraFolder(folder); }

void OutputServices::PrintImgFiles(const FList& files) { tavraPrintingMng::PrintImgFiles(files); }

void OutputServices::OpenPrinterSetup() { tavraPrintingMng::OpenPrinterSetup(); }

std::unique_ptr<PrinterGraphics> OutputServices::GetPrinter(QWidget* parent) {
    return tavraPrintingMng::GetPrinter(parent);
}

void OutputServices::ShowClipboard() {
    WinClipboard* window = WinClipboard::Instance();
    window->show();
    window->raise();
    window->activateWindow();
}
