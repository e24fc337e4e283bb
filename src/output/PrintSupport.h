#pragma once
// PrintSupport: every call of printing into Qt Print Support, built in the on-demand part "print"
// (platform/OnDemandLibrary.h), so that a start maps none of Qt Print Support and this module
// links none of it (only its headers, for QPrinter's type). Printers are made, copied and deleted
// in the part, the print and page setup dialogs run there, and the printer's settings printing
// reads or sets go through it. What a QPrinter is as a QPagedPaintDevice (Qt Gui) needs no part:
// a painter on it, newPage, pageLayout.
//
// Where the part cannot be loaded (its loader logs why, once), nothing crashes: the makers answer
// null, the dialogs false, the readers empty values, the setters do nothing.
// Threads: printers are made, copied and shown in dialogs on the main thread; a printer's other
// calls on the thread that uses it, one at a time. SetPart from any thread.
#include <QRectF>
#include <QString>

#include <memory>

class QPrinter;
class QWidget;

namespace PrintSupport {

// Deletes a printer in the part that made it (the part's entry kept with the printer, so a part
// named later by a test does not matter).
struct PrinterDeleter {
    void (*release)(QPrinter* printer) = nullptr;
    void operator()(QPrinter* printer) const;
};
using PrinterPtr = std::unique_ptr<QPrinter, PrinterDeleter>;

// Whether the part can be loaded with every entry (loads it at the first call).
bool Available();

// A new high-resolution printer: the system's default printer (CUPS where installed); null where
// the part cannot be loaded.
PrinterPtr NewPrinter();
// A new high-resolution printer set up as `from`: the same printer or PDF file, page layout,
// resolution, colour mode, duplex, copies and their order, page range, title, creator and PDF
// version; null where the part cannot be loaded. For a job that must not see later changes of the
// page setup it started with, or for the documents a contact sheet's threads draw into.
PrinterPtr CopyOfPrinter(const QPrinter& from);

// The print dialog for the printer (modal), with the page range field (pages 1 to 9999) when
// asked: true when confirmed, the printer then set up for the job, its page range 0 to 0 unless
// the user chose pages.
bool ExecPrintDialog(QPrinter& printer, QWidget* parent, bool withRange);
// The page setup dialog for the printer (modal): true when confirmed.
bool ExecPageSetupDialog(QPrinter& printer, QWidget* parent);

// The printer's page range (fromPage, toPage), 0 for none.
struct PageRange {
    int first = 0;
    int last = 0;
};
PageRange Pages(const QPrinter& printer);
// The paintable page in points (QPrinter::pageRect).
QRectF PaintablePage(const QPrinter& printer);
// The file a PDF printer writes; empty for a printer that prints on paper, or without a file.
QString PdfFile(const QPrinter& printer);
// Makes the printer write the PDF file (never while it prints).
void SetPdfFile(QPrinter& printer, const QString& file);

// The part printing goes through ("print"); a test names one that is missing. Null puts "print"
// back. Answers the previous name; `name` must outlive its use.
const char* SetPart(const char* name);

}  // namespace PrintSupport

// The part's C entries, found through OnDemandLibrary::Function.
namespace PrintSupportPart {
inline constexpr char kName[] = "print";
// A new high-resolution printer, to be deleted through kDelete.
inline constexpr char kNew[] = "TavraPrinterNew";
using New = QPrinter* (*)();
// A new high-resolution printer set up as `from` (PrintSupport::CopyOfPrinter), to be deleted
// through kDelete.
inline constexpr char kCopy[] = "TavraPrinterCopy";
using Copy = QPrinter* (*)(const QPrinter& from);
inline constexpr char kDelete[] = "TavraPrinterDelete";
using Delete = void (*)(QPrinter* printer);
// PrintSupport::ExecPrintDialog and ExecPageSetupDialog.
inline constexpr char kPrintDialog[] = "TavraPrinterPrintDialog";
using PrintDialog = bool (*)(QPrinter& printer, QWidget* parent, bool withRange);
inline constexpr char kPageSetupDialog[] = "TavraPrinterPageSetupDialog";
using PageSetupDialog = bool (*)(QPrinter& printer, QWidget* parent);
// The page range into `first` and `last`.
inline constexpr char kPages[] = "TavraPrinterPages";
using Pages = void (*)(const QPrinter& printer, int* first, int* last);
// The paintable page in points into `page`.
inline constexpr char kPaintablePage[] = "TavraPrinterPaintablePage";
using PaintablePage = void (*)(const QPrinter& printer, QRectF* page);
// The file a PDF printer writes into `file` (PrintSupport::PdfFile).
inline constexpr char kPdfFile[] = "TavraPrinterPdfFile";
using PdfFile = void (*)(const QPrinter& printer, QString* file);
inline constexpr char kSetPdfFile[] = "TavraPrinterSetPdfFile";
using SetPdfFile = void (*)(QPrinter& printer, const QString& file);
}  // namespace PrintSupportPart
