#pragma once
// SheetPageDocuments: a contact sheet printed to a PDF file draws its pages on threads of its own.
// Each thread draws the pages it takes into a PDF document of its own (a PDF printer set up as
// the job's: page layout, resolution, colour mode, title), in a temporary folder; when the last
// page is drawn the pages are joined, in sheet order, into the job's file, which is replaced
// atomically. The pictures' JPEG encoding, most of a sheet's drawing, so runs on several cores
// instead of one.
//
// The sheet hands over its pages in order, each with its cells' content gathered on the main
// thread; the threads draw them through cells of their own.
//
// Threads: made, fed, closed and destroyed on the main thread. The callbacks run on a drawing
// thread: `pageDrawn` after each page, `joined` once, after the join (or after a failure), by
// the last thread to end. Destroying the object before `joined` ran stops the threads (a page
// in work is finished first) and leaves the job's file as it was; the temporary folder goes.
// Failures: a document that cannot be opened, drawn or joined ends the job with `joined(false)`
// and the reason logged through ErrMng under "Printing"; a cell that fails to draw is logged and
// left blank.
#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "model/FileCellContent.h"

class QPrinter;
class QThread;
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
    bool IsActive() const { return !m_documents.empty(); }
    // The next page of the sheet.
    void Add(SheetPage page);
    // No page follows: the threads end once the queue is drawn, and the last one joins.
    void Close();
    // Places of the sheet whose pages are drawn.
    int32_t PlacesDrawn() const;
    int Threads() const { return int(m_documents.size()); }

    // Whether a job printed to this printer draws its pages here: a PDF printer with a file.
    static bool Takes(const QPrinter& printer);
    // How many threads draw a sheet of that many pages on that many cores.
    static int DrawingThreads(int32_t pages, int cores);

private:
    struct Document;
    struct Drawn {
        int32_t page = 0;      // in the sheet, from 0
        int32_t document = 0;  // which document holds it
        int32_t at = 0;        // its page there, from 0
    };
    void draw(int32_t index);
    // Joins the drawn pages into the job's file: whether it was written.
    bool join();
    // Calls `joined` once.
    void end(bool joined);

    const QByteArray m_target;
    const int32_t m_imgSize;
    const std::function<void()> m_pageDrawn;
    const std::function<void(bool)> m_joined;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::vector<std::unique_ptr<Document>> m_documents;
    std::vector<QThread*> m_threads;  // owned; each draws one document

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<int32_t, SheetPage>> m_queue;  // guarded by m_mutex, with the fields below
    int32_t m_added = 0;
    int32_t m_placesDrawn = 0;
    int m_running = 0;
    bool m_closed = false;
    bool m_stopped = false;
    bool m_failed = false;
    bool m_ended = false;
    std::vector<Drawn> m_drawn;
};
