#include "output/SheetPageDocuments.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <exception>

#include "commands/PrinterGraphics.h"
#include "foundation/AtomicSave.h"
#include "foundation/ErrMng.h"
#include "model/TavraFileView.h"
#include "output/PdfPageJoin.h"
#include "output/PrintSupport.h"

namespace {

const QString kSender = QStringLiteral("Printing");
// A drawing thread starts a new document after this many cells (a page at least), so the joining
// thread adds finished ones while the rest are drawn.
constexpr int32_t kCellsPerDocument = 48;

}  // namespace

bool SheetPageDocuments::Takes(const QPrinter& printer) { return !PrintSupport::PdfFile(printer).isEmpty(); }

// With 30 pages, 12 cores give 4 threads and 48 cores give the cap of 8; a sheet of no pages still
// gives 1.
int SheetPageDocuments::DrawingThreads(int32_t pages, int cores) {
    // A third of the cores draw (the rest make the previews), two at least where there are two
    // pages, never more threads than pages.
    return std::max(1, std::min<int32_t>(pages, std::clamp(cores / 3, 2, 8)));
}

SheetPageDocuments::SheetPageDocuments(const QPrinter& printer, int32_t imgSize, int threads,
                                       std::function<void()> pageDrawn, std::function<void(bool)> joined)
    : m_target(QFile::encodeName(PrintSupport::PdfFile(printer))),
      m_imgSize(imgSize),
      m_pageDrawn(std::move(pageDrawn)),
      m_joined(std::move(joined)) {
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid()) {
        ErrMng::LogError(kSender, QStringLiteral("印刷のページを置く一時フォルダを作れません: ") + m_folder->errorString());
        return;
    }
    for (int i = 0; i < std::max(1, threads); ++i) {
        // Set up as the job's printer, so its pages are the job's own; each document it begins
        // is a PDF file of its own.
        PrintSupport::PrinterPtr p = PrintSupport::CopyOfPrinter(printer);
        if (!p) {
            ErrMng::LogError(kSender, QStringLiteral("印刷のページを描くプリンタを作れません"));
            // One missing printer gives up the whole set. No thread has started yet, so emptying
            // the list is enough to make IsActive false.
            m_printers.clear();
            return;
        }
        m_printers.push_back(std::move(p));
    }
    // The printers and this count are complete before the first thread starts: the threads index
    // m_printers without the lock, and the joining thread reads a count of zero as the end of the
    // drawing.
    m_drawing = int(m_printers.size());
    // Threads of the job's own, not pool jobs: they wait for pages whose previews the pool makes,
    // and on the pool they could hold every thread those previews need. Plain threads, which the
    // sanitizer sees joined (a QThread's wait goes through Qt's own locks).
    for (int i = 0; i < int(m_printers.size()); ++i) m_threads.emplace_back([this, i] { draw(i); });
    m_threads.emplace_back([this] { join(); });
}

SheetPageDocuments::~SheetPageDocuments() {
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock, so a thread between testing its condition and going to sleep cannot
        // miss the change.
        m_stopped = true;
    }
    m_pagesWaiting.notify_all();
    m_documentsWaiting.notify_all();
    // The threads use the other members, so they must have ended before those are destroyed.
    for (std::thread& thread : m_threads) thread.join();
}

void SheetPageDocuments::Add(SheetPage page) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_closed || m_failed) return;
        // The number is taken under the same lock as the push, so queue order and sheet order
        // agree.
        m_queue.emplace_back(m_added++, std::move(page));
    }
    m_pagesWaiting.notify_one();
}

void SheetPageDocuments::Close() {
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_pagesWaiting.notify_all();
    m_documentsWaiting.notify_all();
}

int32_t SheetPageDocuments::PlacesDrawn() const {
    const std::lock_guard lock(m_mutex);
    return m_placesDrawn;
}

void SheetPageDocuments::end(bool joined) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_ended || m_stopped) return;
        m_ended = true;
    }
    // Called after the lock is released, so the callback may use PlacesDrawn, which takes the same
    // mutex.
    if (m_joined) m_joined(joined);
}

// Takes pages until the queue is closed and empty, or the job stops or fails. A document stays
// open from page to page, so one thread's document can hold pages 0, 3 and 5: gaps are normal, but
// the numbers rise.
void SheetPageDocuments::draw(int index) {
    QPrinter& printer = *m_printers[size_t(index)];
    std::unique_ptr<PrinterGraphics> g;
    Finished document;
    int32_t cells = 0;  // in the document begun
    int32_t documents = 0;
    TavraFileView view;
    view.ImgSize = m_imgSize;
    // Ends the document begun and hands it to the joining thread.
    auto finishDocument = [&] {
        g.reset();  // its file is written
        {
            const std::lock_guard lock(m_mutex);
            // The document enters the list after its painter is gone, because the joining thread
            // may read and delete the file at once.
            m_finished.push_back(std::move(document));
        }
        m_documentsWaiting.notify_all();
        document = Finished();
        cells = 0;
    };
    bool failed = false;
    for (;;) {
        std::pair<int32_t, SheetPage> page;
        {
            std::unique_lock lock(m_mutex);
            m_pagesWaiting.wait(lock, [this] { return m_stopped || m_failed || m_closed || !m_queue.empty(); });
            // Close alone does not end the loop: pages still queued are drawn first.
            if (m_stopped || m_failed || m_queue.empty()) break;
            page = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (!g) {
            document.path = m_folder->filePath(QStringLiteral("pages-%1-%2.pdf").arg(index).arg(documents++));
            PrintSupport::SetPdfFile(printer, document.path);
            g = std::make_unique<PrinterGraphics>(&printer);
            if (!g->IsActive()) {
                ErrMng::LogError(kSender, QStringLiteral("印刷のページを書き込めません: ") + document.path);
                failed = true;
                break;
            }
        } else {
            g->NextPage();
        }
        for (const SheetPageCell& cell : page.second.cells) {
            // An exception leaving a thread's function would end the program, so it is caught here
            // and costs one cell.
            try {
                view.PlotContent(g->G(), cell.content, cell.x, cell.y, cell.width, cell.height);
            } catch (const std::exception& e) {
                ErrMng::LogError(kSender, QStringLiteral("セルを描けません(%1): ").arg(QString::fromUtf8(e.what())) + cell.content.Name);
            } catch (...) {
                ErrMng::LogError(kSender, QStringLiteral("セルを描けません: ") + cell.content.Name);
            }
        }
        document.pages.push_back(page.first);
        // A page without cells counts as one, so blank pages fill a document too. Pages of 20
        // cells bring the count to 20, 40 and 60, and the third ends the document.
        cells += std::max<int32_t>(1, int32_t(page.second.cells.size()));
        {
            const std::lock_guard lock(m_mutex);
            m_placesDrawn += page.second.places;
        }
        // Called after the count is raised and without the lock, so the callback can read
        // PlacesDrawn with this page included.
        if (m_pageDrawn) m_pageDrawn();
        if (cells >= kCellsPerDocument) finishDocument();
    }
    bool stopped = false;
    {
        const std::lock_guard lock(m_mutex);
        stopped = m_stopped;
        failed = failed || m_failed;
    }
    // The last document is usually below the cell limit and is handed over here; after a stop or
    // failure it is only closed.
    if (g && !stopped && !failed)
        finishDocument();
    else
        g.reset();
    {
        const std::lock_guard lock(m_mutex);
        if (failed) m_failed = true;
        // Lowered after the last document is in the list, so a count of zero with an empty list
        // means that nothing more will come.
        --m_drawing;
    }
    m_pagesWaiting.notify_all();
    m_documentsWaiting.notify_all();
}

void SheetPageDocuments::join() {
    QString why;
    bool cancelled = false;
    const AtomicSave::Result saved = AtomicSave::WriteFileWith(m_target, [&](int fd) -> int {
        PdfPageJoin::Builder builder(fd);
        // By the page's place in the sheet; a place no document gave yet holds document -1.
        std::vector<PdfPageJoin::PageRef> order;
        for (int32_t added = 0;; ++added) {
            Finished next;
            {
                std::unique_lock lock(m_mutex);
                m_documentsWaiting.wait(lock, [this] {
                    return m_stopped || m_failed || !m_finished.empty() || (m_closed && m_drawing == 0);
                });
                if (m_stopped || m_failed) {
                    // Marks an exit that needs no message below: a failed drawing thread has
                    // logged its own, and a stop is no failure.
                    cancelled = true;
                    return ECANCELED;
                }
                if (m_finished.empty()) break;  // every page is drawn and every document added
                next = std::move(m_finished.front());
                m_finished.pop_front();
            }
            if (const int error = builder.Add(next.path, why)) return error;
            QFile::remove(next.path);
            // If document 0 holds pages 1 and 3, order grows to four places with 0 and 2 still at
            // -1; a document 1 with pages 0 and 2 then fills them.
            for (size_t k = 0; k < next.pages.size(); ++k) {
                const size_t at = size_t(next.pages[k]);
                if (order.size() <= at) order.resize(at + 1, {-1, -1});
                order[at] = {added, int32_t(k)};
            }
        }
        // A sheet closed without a page ends here too, as an error instead of an empty PDF.
        if (order.empty() || std::any_of(order.begin(), order.end(), [](const PdfPageJoin::PageRef& p) { return p.document < 0; })) {
            why = QStringLiteral("印刷のページが揃いません");
            return EIO;
        }
        return builder.Finish(order, why);
    });
    if (!saved.Ok() && !cancelled)
        ErrMng::LogError(kSender, QStringLiteral("PDF を書き出せません(%1): ").arg(why.isEmpty() ? saved.message : why) +
                                      QFile::decodeName(m_target));
    end(saved.Ok());
}
