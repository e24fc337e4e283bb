/*
 * Builds a fresh printer by copying the settings one at a time, choosing the device or the output
 * format before the rest.
 */
#include "output/PrinterCopy.h"

#include <QPrinter>

std::unique_ptr<QPrinter> CopyOfPrinter(const QPrinter& from) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (from.outputFormat() == QPrinter::NativeFormat)
        printer->setPrinterName(from.printerName());
    else
        printer->setOutputFormat(from.outputFormat());
    // An empty name is not passed on: Qt takes it as a return to the native printer, which would
    // undo a PDF format set above.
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
