#pragma once
// tavraPrintingMng: the program's one page setup and the entry to all printing: the page setup
// dialog, the shared page setup, the print dialog, a folder printed as a contact sheet of its
// items' cells, and pictures printed several to a sheet through the "印刷設定" window.
//
// PS, the page setup, is one QPrinter (high resolution; CUPS where installed) made on first need,
// dropped when a page setup dialog is cancelled and at program end, never stored. The print
// dialog answers a PrinterGraphics in points over the printable page; its job is sent when it is
// released. Dialogs go through installable hooks (tests point the printer at a PDF file).
// Printers and the real dialogs come from Qt Print Support's on-demand part (PrintSupport.h);
// where it cannot be loaded, each print and page setup call tells the user that printing is not
// available and does nothing else (GetPrinterSetup and GetPrinter answer nullptr).
//
// Threads: main thread. A contact sheet prints in slices from the event loop after
// PrintTavraFolder returns, its previews made on its own workers two pages ahead (the first ones
// while the print dialog is answered); the main thread only draws, never waiting for a worker
// (a sheet printed to a PDF file is drawn on threads of its own, the slices only gathering its
// pages: SheetPageDocuments). The sheet's job owns its printer (the page setup goes
// on as a copy), so later setups and prints leave it alone.
#include <QString>

#include <functional>
#include <memory>

#include "framework/FolderItem.h"
#include "model/FList.h"

class PrinterGraphics;
class QPrinter;
class QWidget;
class TavraFolder;

namespace tavraPrintingMng {

// Prints the folder's items as a grid of their cells; shows the print dialog, then prints from the
// event loop (the job is sent once its last cell is drawn). Nothing for a null or empty folder,
// for a grid of no column or no row, or for a first page past the folder's end (no job is sent
// then).
void PrintTavraFolder(const std::shared_ptr<TavraFolder>& folder);
// Contact sheets still printing.
int32_t PrintingSheets();
// Runs the event loop until every contact sheet is printed (program end, tests).
void FinishSheets();
// The page setup dialog for PS (made when missing); false and PS dropped when cancelled.
bool OpenPrinterSetup();
// The "印刷設定" window over the files (non-modal; asks for a page setup first when there is
// none). Nothing for an empty list or a cancelled page setup.
void PrintImgFiles(const FList& list);
// PS, asking for it when there is none; nullptr when the user cancelled.
QPrinter* GetPrinterSetup();
// The print dialog for PS (a default printer when there is no page setup; PS is never made
// here): the printer's drawing target with the dialog's page range, nullptr when cancelled.
std::unique_ptr<PrinterGraphics> GetPrinter(QWidget* parent = nullptr);

// Finishes the contact sheets still printing, then drops PS (program end; tests).
void ReleasePrinterSetup();

struct Hooks {
    // Answers the page setup dialog for the printer: true when confirmed.
    std::function<bool(QPrinter& printer)> PageSetup;
    // Answers the print dialog for the printer: true when confirmed (the printer then set up for
    // the job, its page range in fromPage and toPage, 0 for none).
    std::function<bool(QPrinter& printer)> PrintDialog;
};
// Installs the hooks (empty members: the real dialogs); answers the previous ones.
Hooks SetHooks(Hooks hooks);

// Opens a pickup in a folder window.
void OpenPickup(const FolderItem& pickup);

// The contact sheet's grid on a printable page of width x height points for cells of the
// minimum size (columns, rows, cell width and height; 0 columns or rows when a cell does not fit).
struct SheetGrid {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
};
SheetGrid ContactSheetGrid(double width, double height, int32_t minCellWidth, int32_t minCellHeight);

}  // namespace tavraPrintingMng
