#include "output/PrintSupport.h"

#include <atomic>

#include "platform/OnDemandLibrary.h"

namespace PrintSupport {
namespace {

std::atomic<const char*> g_printSupportPart{PrintSupportPart::kName};

// Looked up at each call (the loader keeps the part): a test may name another part.
template <class Fn>
Fn PartEntry(const char* symbol) {
    return OnDemandLibrary::Function<Fn>(g_printSupportPart.load(), symbol);
}

}  // namespace

void PrinterDeleter::operator()(QPrinter* printer) const {
    if (printer && release) release(printer);
}

bool Available() {
    using namespace PrintSupportPart;
    // Every entry: a part of another build that lacks one counts as missing (the loader names it).
    const char* const symbols[] = {kNew, kCopy, kDelete, kPrintDialog, kPageSetupDialog, kPages, kPaintablePage,
                                   kPdfFile, kSetPdfFile};
    for (const char* symbol : symbols)
        if (!PartEntry<void*>(symbol)) return false;
    return true;
}

PrinterPtr NewPrinter() {
    const auto make = PartEntry<PrintSupportPart::New>(PrintSupportPart::kNew);
    const auto release = PartEntry<PrintSupportPart::Delete>(PrintSupportPart::kDelete);
    if (!make || !release) return nullptr;
    return PrinterPtr(make(), PrinterDeleter{release});
}

PrinterPtr CopyOfPrinter(const QPrinter& from) {
    const auto copy = PartEntry<PrintSupportPart::Copy>(PrintSupportPart::kCopy);
    const auto release = PartEntry<PrintSupportPart::Delete>(PrintSupportPart::kDelete);
    if (!copy || !release) return nullptr;
    return PrinterPtr(copy(from), PrinterDeleter{release});
}

bool ExecPrintDialog(QPrinter& printer, QWidget* parent, bool withRange) {
    const auto dialog = PartEntry<PrintSupportPart::PrintDialog>(PrintSupportPart::kPrintDialog);
    return dialog && dialog(printer, parent, withRange);
}

bool ExecPageSetupDialog(QPrinter& printer, QWidget* parent) {
    const auto dialog = PartEntry<PrintSupportPart::PageSetupDialog>(PrintSupportPart::kPageSetupDialog);
    return dialog && dialog(printer, parent);
}

PageRange Pages(const QPrinter& printer) {
    PageRange range;
    if (const auto pages = PartEntry<PrintSupportPart::Pages>(PrintSupportPart::kPages))
        pages(printer, &range.first, &range.last);
    return range;
}

QRectF PaintablePage(const QPrinter& printer) {
    QRectF page;
    if (const auto paintable = PartEntry<PrintSupportPart::PaintablePage>(PrintSupportPart::kPaintablePage))
        paintable(printer, &page);
    return page;
}

QString PdfFile(const QPrinter& printer) {
    QString file;
    if (const auto pdfFile = PartEntry<PrintSupportPart::PdfFile>(PrintSupportPart::kPdfFile)) pdfFile(printer, &file);
    return file;
}

void SetPdfFile(QPrinter& printer, const QString& file) {
    if (const auto setPdfFile = PartEntry<PrintSupportPart::SetPdfFile>(PrintSupportPart::kSetPdfFile))
        setPdfFile(printer, file);
}

const char* SetPart(const char* name) {
    return g_printSupportPart.exchange(name ? name : PrintSupportPart::kName);
}

}  // namespace PrintSupport
