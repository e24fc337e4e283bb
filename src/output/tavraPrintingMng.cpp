#include "output/tavraPrintingMng.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QImageWriter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <functional>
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

std::shared_ptr<QPrinter>& PS() {
    static std::shared_ptr<QPrinter> printer;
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

std::shared_ptr<QPrinter> NewPrinter() { return std::make_shared<QPrinter>(QPrinter::HighResolution); }

// A new printer set up as the given one: the page setup a sheet printing in the background leaves
// for the rest of the program, so nothing changes the printer it draws on.
std::shared_ptr<QPrinter> CopyOfPrinter(const QPrinter& from) {
    std::shared_ptr<QPrinter> printer = NewPrinter();
    if (from.outputFormat() == QPrinter::NativeFormat)
        printer->setPrinterName(from.printerName());
    else
        printer->setOutputFormat(from.outputFormat());
    if (!from.outputFileName().isEmpty()) printer->setOutputFileName(from.outputFileName());
    printer->setPageLayout(from.pageLayout());
    printer->setColorMode(from.colorMode());
    printer->setDuplex(from.duplex());
    printer->setCopyCount(from.copyCount());
    printer->setCollateCopies(from.collateCopies());
    printer->setFullPage(from.fullPage());
    printer->setPageOrder(from.pageOrder());
    printer->setDocName(from.docName());
    printer->setCreator(from.creator());
    printer->setPrintRange(from.printRange());
    printer->setFromTo(from.fromPage(), from.toPage());
    return printer;
}

// The printer's drawing target; keeps its printer alive.
struct KeptPrinter {
    std::shared_ptr<QPrinter> printer;
};
class QPrinterGraphics : private KeptPrinter, public PrinterGraphics {
public:
    explicit QPrinterGraphics(std::shared_ptr<QPrinter> printer)
        : KeptPrinter{std::move(printer)}, PrinterGraphics(KeptPrinter::printer.get()) {}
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

std::unique_ptr<PrinterGraphics> StartJob(std::shared_ptr<QPrinter> printer) {
    const int32_t first = printer->fromPage();
    const int32_t last = printer->toPage();
    auto graphics = std::make_unique<QPrinterGraphics>(std::move(printer));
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

// Each preview, once made, calls wake (on its worker).
PagePreviews StartPreviews(QThreadPool& pool, TavraFolder& folder, int32_t firstIndex, int32_t count, int32_t pixels,
                           const std::function<void()>& wake) {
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
        pool.start(TsanAnnotations::HandOver([item, delivery, pixels, wake]() {
            PicturePtr preview;
            try {
                preview = item->Preview(pixels, pixels, true);
            } catch (...) {
                preview = nullptr;  // the cell shows the item's icon
            }
            delivery->Set(std::move(preview));
            wake();
        }));
    }
    return page;
}

// A contact sheet printing from the event loop: each slice draws the cells whose previews are
// made, for at most kSliceMs, and the next slice comes when more previews are made; the main
// thread never waits for a worker. The job owns its printer; it is sent when the last cell is
// drawn.
class SheetJob : public std::enable_shared_from_this<SheetJob> {
public:
    static constexpr qint64 kSliceMs = 20;

    std::shared_ptr<TavraFolder> folder;
    std::shared_ptr<TavraFileView> view;
    std::unique_ptr<PrinterGraphics> g;
    SheetGrid grid;
    int32_t count = 0;
    int32_t page = 0;
    int32_t lastPage = 0;
    int32_t counter = 0;  // cells counted so far (from the folder's first)
    int32_t pixels = 0;
    int32_t row = 1;
    int32_t column = 1;
    size_t slot = 0;
    bool printedAny = false;
    // The print's own workers: none is left running once the job is gone.
    QThreadPool pool;
    PagePreviews current;
    PagePreviews next;

    void Start() {
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        // The PDF engine writes the cells' pictures through Qt's JPEG writer: its plug-in is
        // loaded here on a worker, not in the first slice.
        pool.start([] {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImage dot(1, 1, QImage::Format_RGB32);
            dot.fill(Qt::white);
            QImageWriter(&buffer, "jpeg").write(dot);
        });
        current = previewsFrom(counter + 1);
        if (page < lastPage) next = previewsFrom(counter + grid.columns * grid.rows + 1);
        Later();
    }
    // A slice from the event loop soon.
    void Later() {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [weak = weak_from_this()] {
                if (const auto job = weak.lock()) job->Slice();
            },
            Qt::QueuedConnection);
    }
    void Slice();

private:
    PagePreviews previewsFrom(int32_t firstIndex) {
        // A made preview asks for a slice (from its worker; the job may be gone by then).
        std::function<void()> wake = [weak = weak_from_this()] {
            QMetaObject::invokeMethod(QCoreApplication::instance(), TsanAnnotations::HandOver([weak] {
                                          if (const auto job = weak.lock()) job->Slice();
                                      }),
                                      Qt::QueuedConnection);
        };
        return StartPreviews(pool, *folder, firstIndex, grid.columns * grid.rows, pixels, wake);
    }
    void finish();
};

std::vector<std::shared_ptr<SheetJob>>& RunningSheets() {
    static std::vector<std::shared_ptr<SheetJob>> jobs;
    return jobs;
}

void SheetJob::Slice() {
    if (!g) return;
    QElapsedTimer clock;
    clock.start();
    while (page <= lastPage) {
        while (row <= grid.rows) {
            while (column <= grid.columns) {
                if (counter + 1 > count) return finish();
                if (slot < current.previews.size() && !current.previews[slot]->Ready()) return;  // woken when made
                if (clock.elapsed() >= kSliceMs) return Later();
                ++counter;
                if (printedAny && slot == 0) g->NextPage();
                printedAny = true;
                const TavraFilePtr item = slot < current.items.size() ? current.items[slot] : nullptr;
                PicturePtr preview = slot < current.previews.size() ? current.previews[slot]->Get() : nullptr;
                ++slot;
                if (item)
                    view->PlotContent(g->G(), view->ContentOf(*item, preview, pixels),
                                      grid.cellWidth * (column - 1), grid.cellHeight * (row - 1), grid.cellWidth,
                                      grid.cellHeight);
                ++column;
            }
            column = 1;
            ++row;
        }
        row = 1;
        slot = 0;
        ++page;
        current = std::move(next);
        next = PagePreviews();
        if (page < lastPage) next = previewsFrom(counter + grid.columns * grid.rows + 1);
    }
    finish();
}

void SheetJob::finish() {
    g.reset();  // the job is sent
    pool.clear();
    auto& jobs = RunningSheets();
    const auto self = shared_from_this();  // kept until this returns
    jobs.erase(std::remove(jobs.begin(), jobs.end(), self), jobs.end());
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

    // The job takes the page setup's printer; the program keeps a copy of its setup.
    std::shared_ptr<QPrinter> jobPrinter = PS();
    PS() = CopyOfPrinter(*jobPrinter);
    auto job = std::make_shared<SheetJob>();
    job->g = StartJob(std::move(jobPrinter));
    if (!job->g) return;
    job->folder = folder;
    job->view = view;
    job->grid = grid;
    job->count = count;
    job->page = firstPage;
    job->lastPage = lastPage;
    job->counter = counter;
    job->pixels = int32_t(view->ImgSize * (double(kSheetResolution) / 72.0) + 0.5);
    RunningSheets().push_back(job);
    job->Start();
}

int32_t PrintingSheets() { return int32_t(RunningSheets().size()); }

void FinishSheets() {
    QEventLoop loop;
    while (!RunningSheets().empty()) loop.processEvents(QEventLoop::WaitForMoreEvents);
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
        return StartJob(PS());
    }
    std::shared_ptr<QPrinter> printer = NewPrinter();
    if (!AskPrintDialog(*printer, parent, false)) return nullptr;
    return StartJob(std::move(printer));
}

void ReleasePrinterSetup() {
    FinishSheets();
    PS().reset();
}

Hooks SetHooks(Hooks hooks) { return std::exchange(InstalledHooks(), std::move(hooks)); }

PickupOpener SetPickupOpener(PickupOpener opener) { return std::exchange(InstalledOpener(), std::move(opener)); }

void OpenPickup(const FolderItem& pickup) {
    if (InstalledOpener()) InstalledOpener()(pickup);
}

}  // namespace tavraPrintingMng
