/*
 * Forwards printing calls to functions looked up by name in the on-demand part, through the one
 * shared g_printSupportPart. A lookup casts to the pointer type the header pairs with the name;
 * the compiler cannot check that pair against the part, so both must change together. The wrappers
 * look their entry up again at each call and fall back to an empty answer when it is null.
 */
#include "output/PrintSupport.h"

#include "platform/OnDemandLibrary.h"

namespace PrintSupport {
namespace {

OnDemandLibrary::PartName g_printSupportPart{PrintSupportPart::kName};

}  // namespace

void PrinterDeleter::operator()(QPrinter* printer) const {
    // A default-made deleter has a null release, so it is tested before the call.
    if (printer && release) release(printer);
}

bool Available() {
    using namespace PrintSupportPart;
    // Every entry: a part of another build that lacks one counts as missing (the loader names it).
    const char* const symbols[] = {kNew, kCopy, kDelete, kPrintDialog, kPageSetupDialog, kPages, kPaintablePage,
                                   kPdfFile, kSetPdfFile};
    // The void* type serves only to test presence; nothing is called through it. An entry left out
    // of the list above would go unchecked here.
    for (const char* symbol : symbols)
        if (!g_printSupportPart.Function<void*>(symbol)) return false;
    return true;
}

PrinterPtr NewPrinter() {
    const auto make = g_printSupportPart.Function<PrintSupportPart::New>(PrintSupportPart::kNew);
    const auto release = g_printSupportPart.Function<PrintSupportPart::Delete>(PrintSupportPart::kDelete);
    // The delete entry is required before anything is made, since a printer without it could not
    // be freed.
    if (!make || !release) return nullptr;
    return PrinterPtr(make(), PrinterDeleter{release});
}

PrinterPtr CopyOfPrinter(const QPrinter& from) {
    const auto copy = g_printSupportPart.Function<PrintSupportPart::Copy>(PrintSupportPart::kCopy);
    const auto release = g_printSupportPart.Function<PrintSupportPart::Delete>(PrintSupportPart::kDelete);
    if (!copy || !release) return nullptr;
    return PrinterPtr(copy(from), PrinterDeleter{release});
}

bool ExecPrintDialog(QPrinter& printer, QWidget* parent, bool withRange) {
    const auto dialog = g_printSupportPart.Function<PrintSupportPart::PrintDialog>(PrintSupportPart::kPrintDialog);
    // False means either cancelled or no entry; the answer does not tell which.
    return dialog && dialog(printer, parent, withRange);
}

bool ExecPageSetupDialog(QPrinter& printer, QWidget* parent) {
    const auto dialog = g_printSupportPart.Function<PrintSupportPart::PageSetupDialog>(PrintSupportPart::kPageSetupDialog);
    return dialog && dialog(printer, parent);
}

PageRange Pages(const QPrinter& printer) {
    PageRange range;
    // Without the entry both ends stay 0, which reads as no range.
    if (const auto pages = g_printSupportPart.Function<PrintSupportPart::Pages>(PrintSupportPart::kPages))
        pages(printer, &range.first, &range.last);
    return range;
}

QRectF PaintablePage(const QPrinter& printer) {
    QRectF page;
    if (const auto paintable = g_printSupportPart.Function<PrintSupportPart::PaintablePage>(PrintSupportPart::kPaintablePage))
        paintable(printer, &page);
    return page;
}

QString PdfFile(const QPrinter& printer) {
    QString file;
    if (const auto pdfFile = g_printSupportPart.Function<PrintSupportPart::PdfFile>(PrintSupportPart::kPdfFile)) pdfFile(printer, &file);
    return file;
}

void SetPdfFile(QPrinter& printer, const QString& file) {
    // A missing entry is not reported: the printer keeps the output it had.
    if (const auto setPdfFile = g_printSupportPart.Function<PrintSupportPart::SetPdfFile>(PrintSupportPart::kSetPdfFile))
        setPdfFile(printer, file);
}

const char* SetPart(const char* name) { return g_printSupportPart.Set(name); }

}  // namespace PrintSupport
