#include "output/tavraPrintingMng.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <utility>
#include <vector>

#include "commands/PrinterGraphics.h"
#include "framework/TsanAnnotations.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "output/PreviewSlot.h"
#include "output/WinTavraPrinting.h"

namespace tavraPrintingMng {
namespace {

// The cells' pictures are made at four times the screen size.
constexpr int32_t kSheetResolution = 288;

std::unique_ptr<QPrinter>& PS() {
    static std::unique_ptr<QPrinter> printer;
    return printer;
}

Hooks& InstalledHooks() {
    static Hooks hooks;
    return hooks;
}

PickupOpener& InstalledOpener() {
    static PickupOpener opener;
    return opener;
}

std::unique_ptr<QPrinter> NewPrinter() { return std::make_unique<QPrinter>(QPrinter::HighResolution); }

// The printer's drawing target; owns the printer when it is not the shared page setup.
struct OwnedPrinter {
    std::unique_ptr<QPrinter> owned;
};
class QPrinterGraphics : private OwnedPrinter, public PrinterGraphics {
public:
    QPrinterGraphics(QPrinter* shared, std::unique_ptr<QPrinter> own)
        : OwnedPrinter{std::move(own)}, PrinterGraphics(shared ? shared : owned.get()) {}
};

bool AskPrintDialog(QPrinter& printer, QWidget* parent, bool withRange) {
    if (InstalledHooks().PrintDialog) return InstalledHooks().PrintDialog(printer);
    QPrintDialog dialog(&printer, parent);
    if (withRange) {
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setMinMax(1, 9999);
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    if (printer.printRange() != QPrinter::PageRange) printer.setFromTo(0, 0);
    return true;
}

std::unique_ptr<PrinterGraphics> StartJob(QPrinter* shared, std::unique_ptr<QPrinter> own) {
    QPrinter& printer = shared ? *shared : *own;
    const int32_t first = printer.fromPage();
    const int32_t last = printer.toPage();
    auto graphics = std::make_unique<QPrinterGraphics>(shared, std::move(own));
    if (!graphics->IsActive()) return nullptr;
    graphics->FirstPage = first;
    graphics->LastPage = last;
    return graphics;
}

// The cells' previews of one page, made on the thread pool.
struct PagePreviews {
    std::vector<TavraFilePtr> items;
    std::vector<std::shared_ptr<PreviewSlot>> previews;
};

PagePreviews StartPreviews(QThreadPool& pool, TavraFolder& folder, int32_t firstIndex, int32_t count, int32_t pixels) {
    PagePreviews page;
    const int32_t total = folder.Count();
    for (int32_t i = firstIndex; i < firstIndex + count && i <= total; ++i) {
        TavraFilePtr item = folder.GetContentsAtNum(i);
        auto delivery = std::make_shared<PreviewSlot>();
        page.previews.push_back(delivery);
        page.items.push_back(item);
        const FolderItem file = item ? item->GetFolderItem() : FolderItem();
        if (!item || file.IsNull() || file.Directory()) {
            delivery->Set(nullptr);
            continue;
        }
        pool.start(TsanAnnotations::HandOver([item, delivery, pixels]() {
            PicturePtr preview;
            try {
                preview = item->Preview(pixels, pixels, true);
            } catch (...) {
                preview = nullptr;  // the cell shows the item's icon
            }
            delivery->Set(std::move(preview));
        }));
    }
    return page;
}

}  // namespace

SheetGrid ContactSheetGrid(double width, double height, int32_t minCellWidth, int32_t minCellHeight) {
    SheetGrid grid;
    if (minCellWidth < 1 || minCellHeight < 1 || width <= 0 || height <= 0) return grid;
    grid.columns = int32_t(width / minCellWidth);
    grid.rows = int32_t(height / minCellHeight);
    if (grid.columns < 1 || grid.rows < 1) return SheetGrid();
    grid.cellWidth = int32_t(width / grid.columns);
    grid.cellHeight = int32_t(height / grid.rows);
    return grid;
}

void PrintTavraFolder(const std::shared_ptr<TavraFolder>& folder) {
    auto view = std::make_shared<TavraFileView>();
    if (!PS()) PS() = NewPrinter();
    if (!folder) return;
    const int32_t count = folder->Count();
    if (count == 0) return;
    QPrinter& printer = *PS();
    if (!AskPrintDialog(printer, nullptr, true)) return;
    int32_t firstPage = printer.fromPage();
    int32_t lastPage = printer.toPage();

    int32_t shown = 0;
    if (const TavraFilePtr first = folder->GetContentsAtNum(1))
        if (const auto cell = first->FileView()) shown = cell->ImgSize;
    view->ImgSize = std::max<int32_t>(24, shown);
    const QRectF page = printer.pageRect(QPrinter::Point);
    const SheetGrid grid = ContactSheetGrid(page.width(), page.height(), view->MinWidth(), view->MinHeight());
    if (grid.columns < 1 || grid.rows < 1) return;  // a cell larger than the page: no job
    const int32_t perPage = grid.columns * grid.rows;
    const int32_t pages = (count + perPage - 1) / perPage;
    if (firstPage < 1) firstPage = 1;
    if (lastPage <= 0) lastPage = pages;
    int32_t counter = perPage * (firstPage - 1);
    if (counter >= count || firstPage > lastPage) return;  // nothing on the chosen pages: no job

    const std::unique_ptr<PrinterGraphics> g = StartJob(PS().get(), nullptr);
    if (!g) return;
    const int32_t pixels = int32_t(view->ImgSize * (double(kSheetResolution) / 72.0) + 0.5);
    // The print's own workers: none is left running once the print returns.
    QThreadPool pool;
    pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
    PagePreviews current = StartPreviews(pool, *folder, counter + 1, perPage, pixels);
    bool printedAny = false;
    for (int32_t p = firstPage; p <= lastPage; ++p) {
        PagePreviews next;
        if (p < lastPage) next = StartPreviews(pool, *folder, counter + perPage + 1, perPage, pixels);
        size_t slot = 0;
        for (int32_t row = 1; row <= grid.rows; ++row) {
            for (int32_t column = 1; column <= grid.columns; ++column) {
                ++counter;
                if (counter > count) return;
                if (printedAny && slot == 0) g->NextPage();
                printedAny = true;
                const TavraFilePtr item = slot < current.items.size() ? current.items[slot] : nullptr;
                PicturePtr preview = slot < current.previews.size() ? current.previews[slot]->Get() : nullptr;
                ++slot;
                if (!item) continue;
                view->PlotContent(g->G(), view->ContentOf(*item, preview, pixels), grid.cellWidth * (column - 1),
                                  grid.cellHeight * (row - 1), grid.cellWidth, grid.cellHeight);
            }
        }
        current = std::move(next);
    }
}

bool OpenPrinterSetup() {
    if (!PS()) PS() = NewPrinter();
    bool confirmed = false;
    if (InstalledHooks().PageSetup) {
        confirmed = InstalledHooks().PageSetup(*PS());
    } else {
        QPageSetupDialog dialog(PS().get(), nullptr);
        confirmed = dialog.exec() == QDialog::Accepted;
    }
    if (!confirmed) PS().reset();
    return confirmed;
}

void PrintImgFiles(const FList& list) {
    if (list.Count() == 0) return;
    if (!PS() && !OpenPrinterSetup()) return;
    auto* window = new WinTavraPrinting();
    window->ImgFileList = std::make_shared<FList>(list);
    window->show();
    window->UpdatePreview();
}

QPrinter* GetPrinterSetup() {
    if (!PS()) OpenPrinterSetup();
    return PS().get();
}

std::unique_ptr<PrinterGraphics> GetPrinter(QWidget* parent) {
    if (PS()) {
        if (!AskPrintDialog(*PS(), parent, false)) return nullptr;
        return StartJob(PS().get(), nullptr);
    }
    std::unique_ptr<QPrinter> printer = NewPrinter();
    if (!AskPrintDialog(*printer, parent, false)) return nullptr;
    return StartJob(nullptr, std::move(printer));
}

void ReleasePrinterSetup() { PS().reset(); }

Hooks SetHooks(Hooks hooks) { return std::exchange(InstalledHooks(), std::move(hooks)); }

PickupOpener SetPickupOpener(PickupOpener opener) { return std::exchange(InstalledOpener(), std::move(opener)); }

void OpenPickup(const FolderItem& pickup) {
    if (InstalledOpener()) InstalledOpener()(pickup);
}

}  // namespace tavraPrintingMng
