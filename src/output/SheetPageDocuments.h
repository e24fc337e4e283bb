#pragma once
// SheetPageDocuments: a contact sheet printed to a PDF file draws its pages on threads of its own.
// Each thread draws the pages it takes into PDF documents of its own (its printer set up as the
// job's: page layout, resolution, colour mode, title), a new one every few dozen cells, in a
// temporary folder; a joining thread adds each finished document to the job's file as it comes
// (PdfPageJoin::Builder through AtomicSave's streamed save, the disk taking it meanwhile), and
// when the last page is drawn writes the page tree with the pages in sheet order, and the save
// replaces the file. The pictures' JPEG encoding, most of a sheet's drawing, so runs on several
// cores instead of one, and little of the writing is left for the end.
//
// The sheet hands over its pages in order, each with its cells' content gathered on the main
// thread; the threads draw them through cells of their own.
//
// Threads: made, fed, closed and destroyed on the main thread. The callbacks run on the threads:
// `pageDrawn` on a drawing thread after each page, `joined` once on the joining thread when the
// file is written or the job failed. Destroying the object before `joined` ran stops the threads
// (a page in work is finished first) and leaves the job's file as it was; the temporary folder
// goes.
// Failures: a document that cannot be opened or a file that cannot be written ends the job with
// `joined(false)`, the reason logged through ErrMng under "Printing" (a target that cannot be
// saved, such as one in a missing folder, at once); a cell that fails to draw is logged and left
// blank.
#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/FileCellContent.h"
#include "output/PrintSupport.h"

class QPrinter;
class QTemporaryDir;

// One cell of a page: what it shows and where (points over the paintable page).
struct SheetPageCell {
    FileCellContent content;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// One sheet page: its cells (blank places hold none) and how many places of the sheet it took.
struct SheetPage {
    std::vector<SheetPageCell> cells;
    int32_t places = 0;
};

class SheetPageDocuments {
public:
    // For the printer's output file (a PDF printer), cells of the image size, on `threads`
    // threads (at least one).
    SheetPageDocuments(const QPrinter& printer, int32_t imgSize, int threads, std::function<void()> pageDrawn,
                       std::function<void(bool joined)> joined);
    ~SheetPageDocuments();
    SheetPageDocuments(const SheetPageDocuments&) = delete;
    SheetPageDocuments& operator=(const SheetPageDocuments&) = delete;

    // Whether the temporary folder and the documents' printers could be made.
    bool IsActive() const { return !m_printers.empty(); }
    // The next page of the sheet.
    void Add(SheetPage page);
    // No page follows: the drawing threads end once the queue is drawn, and the file is finished.
    void Close();
    // Places of the sheet whose pages are drawn.
    int32_t PlacesDrawn() const;
    int Threads() const { return int(m_printers.size()); }

    // Whether a job printed to this printer draws its pages here: a PDF printer with a file.
    static bool Takes(const QPrinter& printer);
    // How many threads draw a sheet of that many pages on that many cores.
    static int DrawingThreads(int32_t pages, int cores);

private:
    // A document a drawing thread finished: its file and the sheet's pages it holds, in order.
    struct Finished {
        QString path;
        std::vector<int32_t> pages;
    };
    void draw(int index);
    void join();
    // Calls `joined` once, unless stopped.
    void end(bool joined);

    const QByteArray m_target;
    const int32_t m_imgSize;
    const std::function<void()> m_pageDrawn;
    const std::function<void(bool)> m_joined;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::vector<PrintSupport::PrinterPtr> m_printers;  // one for each drawing thread
    std::vector<std::thread> m_threads;               // the drawing threads, then the joining one

    mutable std::mutex m_mutex;
    std::condition_variable m_pagesWaiting;     // for the drawing threads
    std::condition_variable m_documentsWaiting;  // for the joining thread
    // Guarded by m_mutex:
    std::deque<std::pair<int32_t, SheetPage>> m_queue;  // pages to draw, with their place in the sheet
    std::deque<Finished> m_finished;                    // documents to join
    int32_t m_added = 0;
    int32_t m_placesDrawn = 0;
    int m_drawing = 0;  // drawing threads still running
    bool m_closed = false;
    bool m_stopped = false;
    bool m_failed = false;
    bool m_ended = false;
};
