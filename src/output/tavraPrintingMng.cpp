#include "output/tavraPrintingMng.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QImageWriter>
#include <QPrinter>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "commands/PrinterGraphics.h"
#include "foundation/ModMessage.h"
#include "framework/ParallelJobs.h"
#include "framework/TsanAnnotations.h"
#include "imaging/Thumbnailer.h"
#include "model/FileCellContent.h"
#include "model/TavraFile.h"
#include "model/TavraFileView.h"
#include "model/TavraFolder.h"
#include "output/PreviewSlot.h"
#include "output/PrintSupport.h"
#include "output/SheetPageDocuments.h"
#include "output/WinTavraPrinting.h"
#include "viewers/TavraViewersMng.h"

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

// Null where Qt Print Support's part cannot be loaded.
std::shared_ptr<QPrinter> NewPrinter() { return PrintSupport::NewPrinter(); }

// Whether printing can be done; where Qt Print Support's part cannot be loaded (its loader logs
// why, once), the user is told that printing is not available, and the caller does nothing else.
bool PrintingAvailable() {
    if (PrintSupport::Available()) return true;
    ModMessage::Msg_ShowMessage(QStringLiteral("印刷は利用できません"),
                                QStringLiteral("印刷に必要なプログラムの部品（libtavra-print.so）を読み込めません。\r"
                                               "印刷とページ設定は実行できません。"),
                                QStringLiteral("OK"), QString(), 3);
    return false;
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
    return PrintSupport::ExecPrintDialog(printer, parent, withRange);
}

// The page setup dialog for PS (made when missing); PS dropped when cancelled.
bool AskPageSetup() {
    if (!PS()) PS() = NewPrinter();
    if (!PS()) return false;
    const bool confirmed = InstalledHooks().PageSetup ? InstalledHooks().PageSetup(*PS())
                                                      : PrintSupport::ExecPageSetupDialog(*PS(), nullptr);
    if (!confirmed) PS().reset();
    return confirmed;
}

std::unique_ptr<PrinterGraphics> StartJob(std::shared_ptr<QPrinter> printer) {
    const PrintSupport::PageRange range = PrintSupport::Pages(*printer);
    auto graphics = std::make_unique<QPrinterGraphics>(std::move(printer));
    if (!graphics->IsActive()) return nullptr;
    graphics->FirstPage = range.first;
    graphics->LastPage = range.last;
    return graphics;
}

// What the sheet's workers and its slices share; on the heap, held by both, so no worker reads
// state on a frame that may be gone.
struct SheetShared {
    // The cell the slices wait for (0: none): the worker that makes its preview asks for a slice.
    std::atomic<int32_t> waitingFor{0};
};

// One cell to print: its item and its preview, made on a worker.
struct SheetCell {
    int32_t index = 0;
    TavraFilePtr item;
    std::shared_ptr<PreviewSlot> preview;
};

// A contact sheet printing from the event loop: each slice takes the cells whose previews are
// made, for at most kSliceMs, and asks for the next slice at once (behind any waiting event);
// a slice that finds its next preview still in work ends, and the worker that makes it asks for
// the next one. The main thread never waits for a worker. The previews are made in cell order,
// kept two pages ahead of the drawing, so the workers never run dry while a page is drawn.
// A sheet printed to a PDF file hands its pages, their cells' content gathered, to drawing
// threads of its own (SheetPageDocuments), which join them into the file at the end; a sheet
// printed to a printer is drawn by the slices themselves.
// The job owns its printer; it is sent when the last cell is drawn (and the pages joined).
class SheetJob : public std::enable_shared_from_this<SheetJob> {
public:
    static constexpr qint64 kSliceMs = 20;

    std::shared_ptr<TavraFolder> folder;
    std::shared_ptr<TavraFileView> view;
    std::unique_ptr<PrinterGraphics> g;
    // The pages' drawing threads of a sheet printed to a PDF file (null: the slices draw on g).
    std::unique_ptr<SheetPageDocuments> pages;
    SheetGrid grid;
    int32_t counter = 0;   // cells taken so far (from the folder's first): drawn, or handed over with their page
    int32_t lastCell = 0;  // the last cell to print
    int32_t pixels = 0;
    // Previews without the white of their square (the cell fills the square white under the
    // picture instead, so the PDF engine encodes only the picture's own pixels).
    bool fitted = false;
    bool printedAny = false;
    // The print's previews on the program's pool: none is left running once the job is gone.
    ParallelJobs::Group pool;

    // Starts the workers on the first cells' previews.
    void StartPreviews() {
        // The main thread draws while the workers make previews: they are counted leaving it a
        // core of its own.
        const int workers = std::max(1, QThread::idealThreadCount() - 1);
        // The PDF engine writes the cells' pictures through Qt's JPEG writer: its plug-in is
        // loaded here on a worker, not in the first slice.
        pool.Start([] {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImage dot(1, 1, QImage::Format_RGB32);
            dot.fill(Qt::white);
            QImageWriter(&buffer, "jpeg").write(dot);
        });
        m_ahead = 2 * workers;
        m_started = counter;
        topUp();
    }
    // The pages chosen: cells counter + 1 to last on the grid. Previews started for other cells
    // are dropped (those in work finish unseen).
    void Plan(const SheetGrid& sheetGrid, int32_t first, int32_t last) {
        grid = sheetGrid;
        if (first != counter) {
            m_cells.clear();
            pool.Cancel();
            m_started = first;
        }
        counter = first;
        lastCell = last;
        while (!m_cells.empty() && m_cells.back().index > lastCell) m_cells.pop_back();
        m_started = std::min(m_started, lastCell);
        m_ahead = std::max(m_ahead, 2 * grid.columns * grid.rows);
        topUp();
    }
    // Runs the work on the job from the event loop, when the job is still there then (any thread
    // may ask).
    static void OnMain(std::weak_ptr<SheetJob> weak, void (SheetJob::*work)()) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), TsanAnnotations::HandOver([weak = std::move(weak), work] {
                                      if (const auto job = weak.lock()) ((*job).*work)();
                                  }),
                                  Qt::QueuedConnection);
    }
    // A slice from the event loop soon.
    void Later() { OnMain(weak_from_this(), &SheetJob::Slice); }
    void Slice();
    // Prints to the printer: draws on it, or hands the pages to drawing threads when it is a PDF
    // file. False when it cannot print (no job is sent).
    bool Start(std::shared_ptr<QPrinter> printer);
    void Drop() {
        pool.Cancel();
        pages.reset();
        g.reset();
    }

private:
    // Previews started up to m_ahead cells past the cell drawn last.
    void topUp() {
        const int32_t drawn = pages ? m_firstCell + pages->PlacesDrawn() : counter;
        while (m_started < lastCell && m_started - drawn < m_ahead) startCell(++m_started);
    }
    // The drawing threads drew a page: more previews may start.
    void pageDrawn() {
        topUp();
        Slice();
    }
    void startCell(int32_t index);
    void finish();

    const std::shared_ptr<SheetShared> m_shared = std::make_shared<SheetShared>();
    std::deque<SheetCell> m_cells;  // started, not drawn, in order
    int32_t m_started = 0;          // the last cell whose preview was started
    int32_t m_ahead = 0;            // cells started past the cell drawn last
    int32_t m_firstCell = 0;        // the cell before the first printed
    SheetPage m_page;               // the page being gathered for the drawing threads
    bool m_closed = false;          // every page handed to the drawing threads
};

void SheetJob::startCell(int32_t index) {
    SheetCell cell;
    cell.index = index;
    cell.item = folder->GetContentsAtNum(index);
    cell.preview = std::make_shared<PreviewSlot>();
    if (!cell.item) {
        cell.preview->Set(nullptr);
    } else {
        // A made preview asks for a slice when the slices wait for it (from its worker; the job
        // may be gone by then).
        pool.Start([item = cell.item, delivery = cell.preview, shared = m_shared, weak = weak_from_this(), index,
                    px = pixels, fit = fitted]() {
            PicturePtr preview;
            try {
                // A folder's cell shows its icon.
                const FolderItem file = item->GetFolderItem();
                // Paper and PDF pages show sRGB: a photo's profile goes into the cell's pixels
                // (of the preview only, never a full decode).
                if (!file.IsNull() && !file.Directory()) {
                    if (fit) {
                        preview = Picture::FromQImage(Thumbnailer::FittedPreviewInSrgb(file, px, px));
                    } else if (const PicturePtr made = item->Preview(px, px, true)) {
                        const QImage image = made->Image();
                        const QImage srgb = Thumbnailer::PreviewInSrgb(file, image);
                        preview = srgb.constBits() == image.constBits() ? made : Picture::FromQImage(srgb);
                    }
                }
            } catch (...) {
                preview = nullptr;  // the cell shows the item's icon
            }
            // Checked here, the picture is not scanned again for opacity where the page is drawn.
            if (preview) preview->PixelsOpaque();
            delivery->Set(std::move(preview));
            if (shared->waitingFor.load() != index) return;
            OnMain(weak, &SheetJob::Slice);
        });
    }
    m_cells.push_back(std::move(cell));
}

std::vector<std::shared_ptr<SheetJob>>& RunningSheets() {
    static std::vector<std::shared_ptr<SheetJob>> jobs;
    return jobs;
}

void SheetJob::Slice() {
    if (m_closed || (!g && !pages)) return;
    QElapsedTimer clock;
    clock.start();
    const int32_t perPage = grid.columns * grid.rows;
    while (counter < lastCell) {
        if (m_cells.empty()) topUp();
        // None started: every cell is taken, or the drawing threads are a few pages behind (each
        // page they draw asks for a slice).
        if (m_cells.empty()) {
            if (m_started < lastCell) return;
            break;
        }
        SheetCell& cell = m_cells.front();
        if (!cell.preview->Ready()) {
            // The worker that makes it asks for the next slice; it may have made it meanwhile.
            m_shared->waitingFor.store(cell.index);
            if (!cell.preview->Ready()) return;
        }
        m_shared->waitingFor.store(0);
        if (clock.elapsed() >= kSliceMs) return Later();
        const int32_t place = counter % perPage;  // the cell's place on its page
        ++counter;
        if (printedAny && place == 0) {
            if (pages)
                pages->Add(std::exchange(m_page, SheetPage()));
            else
                g->NextPage();
        }
        printedAny = true;
        ++m_page.places;
        const SheetCell drawn = std::move(cell);
        m_cells.pop_front();
        topUp();
        if (!drawn.item) continue;
        const PicturePtr preview = drawn.preview->Get();
        FileCellContent content = view->ContentOf(*drawn.item, preview, pixels);
        if (preview && content.Image == preview && fitted) {
            // The fitted preview stands where it stood on its white square.
            content.ImageSquare = pixels;
            content.ImageAt = Thumbnailer::FittedPlace(QSize(preview->Width(), preview->Height()), pixels, pixels);
        }
        const int32_t x = grid.cellWidth * (place % grid.columns);
        const int32_t y = grid.cellHeight * (place / grid.columns);
        if (pages)
            m_page.cells.push_back({std::move(content), x, y, grid.cellWidth, grid.cellHeight});
        else
            view->PlotContent(g->G(), content, x, y, grid.cellWidth, grid.cellHeight);
    }
    if (!pages) return finish();
    // The last page goes to the drawing threads; the job ends when they have joined the pages.
    if (printedAny) pages->Add(std::exchange(m_page, SheetPage()));
    m_closed = true;
    pages->Close();
}

bool SheetJob::Start(std::shared_ptr<QPrinter> printer) {
    m_firstCell = counter;
    if (SheetPageDocuments::Takes(*printer)) {
        const int32_t perPage = grid.columns * grid.rows;
        const int threads = SheetPageDocuments::DrawingThreads((lastCell - counter + perPage - 1) / perPage,
                                                               QThread::idealThreadCount());
        // Both run on a drawing thread: the job goes on on the main thread.
        pages = std::make_unique<SheetPageDocuments>(
            *printer, view->ImgSize, threads, [weak = weak_from_this()] { OnMain(weak, &SheetJob::pageDrawn); },
            [weak = weak_from_this()](bool) { OnMain(weak, &SheetJob::finish); });
        if (pages->IsActive()) {
            // Each drawing thread has pages waiting while it draws one.
            m_ahead = std::max(m_ahead, (pages->Threads() + 2) * perPage);
            topUp();
            return true;
        }
        // No room for the pages' documents: the slices draw the sheet on the printer itself.
        pages.reset();
    }
    g = StartJob(std::move(printer));
    return g != nullptr;
}

void SheetJob::finish() {
    Drop();  // the job is sent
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
    const int32_t count = folder ? folder->Count() : 0;
    if (count == 0) {
        if (!PS()) PS() = NewPrinter();
        return;
    }
    if (!PrintingAvailable()) return;
    auto view = std::make_shared<TavraFileView>();
    int32_t shown = 0;
    if (const TavraFilePtr first = folder->GetContentsAtNum(1))
        if (const auto cell = first->FileView()) shown = cell->ImgSize;
    view->ImgSize = std::max<int32_t>(24, shown);

    // The workers start on the first cells while the print dialog is answered: a print mostly
    // starts at the first page.
    auto job = std::make_shared<SheetJob>();
    job->folder = folder;
    job->view = view;
    job->lastCell = count;
    job->pixels = int32_t(view->ImgSize * (double(kSheetResolution) / 72.0) + 0.5);
    job->fitted = !view->FramesImage();
    job->StartPreviews();

    if (!PS()) PS() = NewPrinter();
    if (!PS()) return job->Drop();
    QPrinter& printer = *PS();
    if (!AskPrintDialog(printer, nullptr, true)) return job->Drop();
    const PrintSupport::PageRange range = PrintSupport::Pages(printer);
    int32_t firstPage = range.first;
    int32_t lastPage = range.last;
    const QRectF page = PrintSupport::PaintablePage(printer);
    const SheetGrid grid = ContactSheetGrid(page.width(), page.height(), view->MinWidth(), view->MinHeight());
    if (grid.columns < 1 || grid.rows < 1) return job->Drop();  // a cell larger than the page: no job
    const int32_t perPage = grid.columns * grid.rows;
    const int32_t pages = (count + perPage - 1) / perPage;
    if (firstPage < 1) firstPage = 1;
    if (lastPage <= 0) lastPage = pages;
    const int32_t counter = perPage * (firstPage - 1);
    if (counter >= count || firstPage > lastPage) return job->Drop();  // nothing on the chosen pages: no job

    job->Plan(grid, counter, std::min(count, perPage * lastPage));
    // The job takes the page setup's printer; the program keeps a copy of its setup, so nothing
    // changes the printer the sheet prints on.
    std::shared_ptr<QPrinter> jobPrinter = PS();
    PS() = PrintSupport::CopyOfPrinter(*jobPrinter);
    if (!job->Start(std::move(jobPrinter))) return job->Drop();
    RunningSheets().push_back(job);
    job->Later();
}

int32_t PrintingSheets() { return int32_t(RunningSheets().size()); }

void FinishSheets() {
    QEventLoop loop;
    while (!RunningSheets().empty()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

bool OpenPrinterSetup() { return PrintingAvailable() && AskPageSetup(); }

void PrintImgFiles(const FList& list) {
    if (list.Count() == 0) return;
    if (!PrintingAvailable()) return;
    if (!PS() && !AskPageSetup()) return;
    auto* window = new WinTavraPrinting();
    window->ImgFileList = std::make_shared<FList>(list);
    window->show();
    window->UpdatePreview();
}

QPrinter* GetPrinterSetup() {
    if (!PS() && PrintingAvailable()) AskPageSetup();
    return PS().get();
}

std::unique_ptr<PrinterGraphics> GetPrinter(QWidget* parent) {
    if (!PrintingAvailable()) return nullptr;
    if (PS()) {
        if (!AskPrintDialog(*PS(), parent, false)) return nullptr;
        return StartJob(PS());
    }
    std::shared_ptr<QPrinter> printer = NewPrinter();
    if (!printer || !AskPrintDialog(*printer, parent, false)) return nullptr;
    return StartJob(std::move(printer));
}

void ReleasePrinterSetup() {
    FinishSheets();
    PS().reset();
}

Hooks SetHooks(Hooks hooks) { return std::exchange(InstalledHooks(), std::move(hooks)); }

void OpenPickup(const FolderItem& pickup) { TavraViewersMng::OpenFolderItem(pickup); }

}  // namespace tavraPrintingMng
