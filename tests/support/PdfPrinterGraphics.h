#pragma once
// A printer drawing target that writes a PDF file (A4, 300 dpi unless told): what the print
// dialog's hooks hand out in tests. The file is finished when the target is released.
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include "commands/PrinterGraphics.h"

namespace PdfPrinting {

struct Writer {
    explicit Writer(const QString& path, QPageLayout::Orientation orientation, int dpi) : writer(path) {
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(orientation);
        writer.setResolution(dpi);
    }
    QPdfWriter writer;
};

}  // namespace PdfPrinting

class PdfPrinterGraphics : private PdfPrinting::Writer, public PrinterGraphics {
public:
    explicit PdfPrinterGraphics(const QString& path, QPageLayout::Orientation orientation = QPageLayout::Portrait,
                                int dpi = 300)
        : PdfPrinting::Writer(path, orientation, dpi), PrinterGraphics(&writer) {}
};
