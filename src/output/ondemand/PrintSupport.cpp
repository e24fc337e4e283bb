// Printing's printers and dialogs over Qt Print Support, in the on-demand part "print".
#include <QDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <type_traits>

#include "output/PrintSupport.h"

namespace {

// QPrinter cannot be copied, so the setup is carried over setting by setting into a new printer
// that the caller owns. A setting not listed here stays at its default in the copy.
QPrinter* NewCopyOfPrinter(const QPrinter& from) {
    auto* printer = new QPrinter(QPrinter::HighResolution);
    // The target comes first: a native printer is chosen by its name, while any other format has
    // no device to name and takes only the format.
    if (from.outputFormat() == QPrinter::NativeFormat)
        printer->setPrinterName(from.printerName());
    else
        printer->setOutputFormat(from.outputFormat());
    // An empty name is not passed on, as Qt answers it by switching the printer back to native
    // output, undoing a PDF format set just above.
    if (!from.outputFileName().isEmpty()) printer->setOutputFileName(from.outputFileName());
    printer->setResolution(from.resolution());
    printer->setPageLayout(from.pageLayout());
    printer->setColorMode(from.colorMode());
    printer->setDuplex(from.duplex());
    printer->setCopyCount(from.copyCount());
    printer->setCollateCopies(from.collateCopies());
    printer->setFullPage(from.fullPage());
    printer->setPageOrder(from.pageOrder());
    printer->setDocName(from.docName());
    printer->setCreator(from.creator());
    printer->setPdfVersion(from.pdfVersion());
    printer->setPrintRange(from.printRange());
    printer->setFromTo(from.fromPage(), from.toPage());
    return printer;
}

}  // namespace

// The part's entries (output/PrintSupport.h, PrintSupportPart).
extern "C" __attribute__((visibility("default"))) QPrinter* TavraPrinterNew() { return new QPrinter(QPrinter::HighResolution); }

extern "C" __attribute__((visibility("default"))) QPrinter* TavraPrinterCopy(const QPrinter& from) {
    return NewCopyOfPrinter(from);
}

// Frees what TavraPrinterNew or TavraPrinterCopy returned; null does nothing.
extern "C" __attribute__((visibility("default"))) void TavraPrinterDelete(QPrinter* printer) { delete printer; }

extern "C" __attribute__((visibility("default"))) bool TavraPrinterPrintDialog(QPrinter& printer, QWidget* parent,
                                                                               bool withRange) {
    QPrintDialog dialog(&printer, parent);
    if (withRange) {
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        // The dialog comes before the page count is known, since the paper chosen in it decides
        // how many cells fit a page; hence the wide bound.
        dialog.setMinMax(1, 9999);
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    // A range left from an earlier print, say 3 to 5, would otherwise still be read by
    // TavraPrinterPages after the user chose all pages. PrintTavraFolder takes 0, 0 as page 1 to
    // the last.
    if (printer.printRange() != QPrinter::PageRange) printer.setFromTo(0, 0);
    return true;
}

extern "C" __attribute__((visibility("default"))) bool TavraPrinterPageSetupDialog(QPrinter& printer, QWidget* parent) {
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

extern "C" __attribute__((visibility("default"))) void TavraPrinterPages(const QPrinter& printer, int* first, int* last) {
    *first = printer.fromPage();
    *last = printer.toPage();
}

// Measured in points (1/72 inch), so the sheet's grid does not depend on the printer's resolution:
// a width of 523 with cells at least 100 wide gives 5 columns of 104.
extern "C" __attribute__((visibility("default"))) void TavraPrinterPaintablePage(const QPrinter& printer, QRectF* page) {
    *page = printer.pageRect(QPrinter::Point);
}

extern "C" __attribute__((visibility("default"))) void TavraPrinterPdfFile(const QPrinter& printer, QString* file) {
    *file = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
}

extern "C" __attribute__((visibility("default"))) void TavraPrinterSetPdfFile(QPrinter& printer, const QString& file) {
    // Set before the name, so that a file without a .pdf suffix is still written as PDF.
    if (printer.outputFormat() != QPrinter::PdfFormat) printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
}

// The entries have the types the program calls them by.
static_assert(std::is_same_v<decltype(&TavraPrinterNew), PrintSupportPart::New>);
// C linkage keeps parameter types out of the symbol, so a changed signature would still be found
// by name; these checks stop the build instead.
static_assert(std::is_same_v<decltype(&TavraPrinterCopy), PrintSupportPart::Copy>);
static_assert(std::is_same_v<decltype(&TavraPrinterDelete), PrintSupportPart::Delete>);
static_assert(std::is_same_v<decltype(&TavraPrinterPrintDialog), PrintSupportPart::PrintDialog>);
static_assert(std::is_same_v<decltype(&TavraPrinterPageSetupDialog), PrintSupportPart::PageSetupDialog>);
static_assert(std::is_same_v<decltype(&TavraPrinterPages), PrintSupportPart::Pages>);
static_assert(std::is_same_v<decltype(&TavraPrinterPaintablePage), PrintSupportPart::PaintablePage>);
static_assert(std::is_same_v<decltype(&TavraPrinterPdfFile), PrintSupportPart::PdfFile>);
static_assert(std::is_same_v<decltype(&TavraPrinterSetPdfFile), PrintSupportPart::SetPdfFile>);
