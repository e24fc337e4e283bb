#pragma once
// Conversion, web export, printing and the clipboard window, as the windows reach them.
//
// The application installs output's OutputServices.
// Threads: main thread only (the real work runs as background tasks).
#include <memory>
#include <vector>

#include "commands/Service.h"
#include "framework/FolderItem.h"
#include "model/FList.h"

class TavraFolder;
using TavraFolderPtr = std::shared_ptr<TavraFolder>;

class PrinterGraphics;
class QWidget;

class OutputService : public Service<OutputService> {
public:
    // The picture export ("画像の書き出し..."): its settings dialog over the files, then the
    // conversion in the background.
    virtual void ExportPictures(const std::vector<FolderItem>& files, QWidget* parent) = 0;
    // The web gallery of the folder ("webページを作成..."): asks where, then exports.
    virtual void CreateWebGallery(const TavraFolderPtr& folder) = 0;
    // Prints the folder's items as a contact sheet.
    virtual void PrintTavraFolder(const TavraFolderPtr& folder) = 0;
    // The picture printing window over the files.
    virtual void PrintImgFiles(const FList& files) = 0;
    // The page setup dialog.
    virtual void OpenPrinterSetup() = 0;
    // The clipboard window.
    virtual void ShowClipboard() = 0;
    // The print dialog over the shared page setup: the printer's drawing target (its page range
    // in FirstPage and LastPage; the job is sent when it is released), nullptr when cancelled.
    virtual std::unique_ptr<PrinterGraphics> GetPrinter(QWidget* parent) = 0;
};
