#pragma once
// The output subsystem as the windows reach it (commands' OutputService): the picture export, the
// web gallery, printing (the page setup, the folder's contact sheet, the "印刷設定" window, the
// print dialog) and the clipboard window. Installed by output::InstallServices (OutputInstall.h).
// Threads: main thread.
#include "commands/OutputService.h"

class OutputServices : public OutputService {
public:
    // The export job over the files: its "書き出し" window, then the conversion on the shared
    // background manager when the user chose "実行".
    void ExportPictures(const std::vector<FolderItem>& files, QWidget* parent) override;
    // Asks where the site goes ("website_" + the folder's display name), then posts the export
    // to the shared background manager. An existing item the user agreed to replace goes to the
    // trash first (never the folder itself or one holding it: that is refused with a message).
    void CreateWebGallery(const TavraFolderPtr& folder) override;
    // tavraPrintingMng's.
    void PrintTavraFolder(const TavraFolderPtr& folder) override;
    void PrintImgFiles(const FList& files) override;
    void OpenPrinterSetup() override;
    std::unique_ptr<PrinterGraphics> GetPrinter(QWidget* parent) override;
    // The clipboard window, in front.
    void ShowClipboard() override;
};
