/*
 * Fallback bodies for the output operations: each reports its operation as not built and does no
 * other work. The functions are pure virtual, so a derived class must override them and reaches
 * these bodies only by a qualified call.
 */
#include "commands/OutputService.h"

#include "commands/PrinterGraphics.h"

namespace {
void OutputNotBuilt(const char* what) { ServiceLog::NotBuilt(QStringLiteral("App:Menu"), QString::fromLatin1(what)); }
}  // namespace

void OutputService::ExportPictures(const std::vector<FolderItem>&, QWidget*) { OutputNotBuilt("ImgFormatExchanger"); }

void OutputService::CreateWebGallery(const TavraFolderPtr&) { OutputNotBuilt("TTavraFolderHTMLPage"); }

void OutputService::PrintTavraFolder(const TavraFolderPtr&) { OutputNotBuilt("tavraPrintingMng.PrintTavraFolder"); }

void OutputService::PrintImgFiles(const FList&) { OutputNotBuilt("tavraPrintingMng.PrintImgFiles"); }

void OutputService::OpenPrinterSetup() { OutputNotBuilt("tavraPrintingMng.OpenPrinterSetup"); }

void OutputService::ShowClipboard() { OutputNotBuilt("WinClipboard"); }

std::unique_ptr<PrinterGraphics> OutputService::GetPrinter(QWidget*) {
    // Null also means a cancelled dialog.
    OutputNotBuilt("tavraPrintingMng.GetPrinter");
    return nullptr;
}
