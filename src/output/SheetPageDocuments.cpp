#include "output/SheetPageDocuments.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <exception>

#include "commands/PrinterGraphics.h"
#include "foundation/ErrMng.h"
#include "model/TavraFileView.h"
#include "output/PdfPageJoin.h"

namespace {

const QString kSender = QStringLiteral("Printing");

}  // namespace

struct SheetPageDocuments::Document {
    QString path;
    std::unique_ptr<QPrinter> printer;
    int32_t pages = 0;  // drawn so far; its thread's alone
};

bool SheetPageDocuments::Takes(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

SheetPageDocuments::SheetPageDocuments(const QPrinter& printer, int32_t imgSize, int threads,
                                       std::function<void()> pageDrawn, std::function<void(bool)> joined)
    : m_target(QFile::encodeName(printer.outputFileName())),
      m_imgSize(imgSize),
      m_pageDrawn(std::move(pageDrawn)),
      m_joined(std::move(joined)) {
    m_folder = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid()) {
        ErrMng::LogError(kSender, QStringLiteral("印刷のページを置く一時フォルダを作れません: ") + m_folder->errorString());
        return;
    }
    for (int i = 0; i < std::max(1, threads); ++i) {
        auto document = std::make_unique<Document>();
        document->path = m_folder->filePath(QStringLiteral("pages-%1.pdf").arg(i));
        // Set up as the job's printer, so its pages are the job's own.
        document->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrinter& p = *document->printer;
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(document->path);
        p.setResolution(printer.resolution());
        p.setFullPage(printer.fullPage());
        p.setPageLayout(printer.pageLayout());
        p.setColorMode(printer.colorMode());
        p.setDocName(printer.docName());
        p.setCreator(printer.creator());
        p.setPdfVersion(printer.pdfVersion());
        m_documents.push_back(std::move(document));
    }
    m_running = int(m_documents.size());
    for (int i = 0; i < int(m_documents.size()); ++i) {
        m_threads.push_back(QThread::create([this, i] { draw(i); }));
        m_threads.back()->start();
    }
}

SheetPageDocuments::~SheetPageDocuments() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_wake.notify_all();
    for (QThread* thread : m_threads) {
        thread->wait();
        delete thread;
    }
}

void SheetPageDocuments::Add(SheetPage page) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_closed || m_failed) return;
        m_queue.emplace_back(m_added++, std::move(page));
    }
    m_wake.notify_one();
}

void SheetPageDocuments::Close() {
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_wake.notify_all();
}

int32_t SheetPageDocuments::PlacesDrawn() const {
    const std::lock_guard lock(m_mutex);
    return m_placesDrawn;
}

int SheetPageDocuments::DrawingThreads(int32_t pages, int cores) {
    // A third of the cores draw (the rest make the previews), two at least where there are two
    // pages, never more threads than pages.
    return std::max(1, std::min<int32_t>(pages, std::clamp(cores / 3, 2, 8)));
}

void SheetPageDocuments::end(bool joined) {
    {
        const std::lock_guard lock(m_mutex);
        if (m_ended) return;
        m_ended = true;
    }
    if (m_joined) m_joined(joined);
}

void SheetPageDocuments::draw(int32_t index) {
    Document& document = *m_documents[size_t(index)];
    std::unique_ptr<PrinterGraphics> g;
    TavraFileView view;
    view.ImgSize = m_imgSize;
    bool failed = false;
    for (;;) {
        std::pair<int32_t, SheetPage> page;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopped || m_failed || m_closed || !m_queue.empty(); });
            if (m_stopped || m_failed || m_queue.empty()) break;
            page = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (!g) {
            g = std::make_unique<PrinterGraphics>(document.printer.get());
            if (!g->IsActive()) {
                ErrMng::LogError(kSender, QStringLiteral("印刷のページを書き込めません: ") + document.path);
                failed = true;
                break;
            }
        } else {
            g->NextPage();
        }
        for (const SheetPageCell& cell : page.second.cells) {
            try {
                view.PlotContent(g->G(), cell.content, cell.x, cell.y, cell.width, cell.height);
            } catch (const std::exception& e) {
                ErrMng::LogError(kSender, QStringLiteral("セルを描けません(%1): ").arg(QString::fromUtf8(e.what())) + cell.content.Name);
            } catch (...) {
                ErrMng::LogError(kSender, QStringLiteral("セルを描けません: ") + cell.content.Name);
            }
        }
        {
            const std::lock_guard lock(m_mutex);
            m_drawn.push_back({page.first, index, document.pages++});
            m_placesDrawn += page.second.places;
        }
        if (m_pageDrawn) m_pageDrawn();
    }
    g.reset();  // the document's file is written
    bool last = false;
    bool stopped = false;
    {
        const std::lock_guard lock(m_mutex);
        if (failed) m_failed = true;
        last = --m_running == 0;
        stopped = m_stopped;
        failed = m_failed;
    }
    if (failed) m_wake.notify_all();
    if (stopped) return;
    if (failed) return end(false);
    if (last) end(join());
}

bool SheetPageDocuments::join() {
    std::vector<Drawn> drawn;
    {
        const std::lock_guard lock(m_mutex);
        drawn = m_drawn;
    }
    std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.page < b.page; });
    // Only documents that hold pages were written.
    std::vector<QString> documents;
    std::vector<int32_t> slot(m_documents.size(), -1);
    std::vector<PdfPageJoin::PageRef> pages;
    for (const Drawn& d : drawn) {
        int32_t& s = slot[size_t(d.document)];
        if (s < 0) {
            s = int32_t(documents.size());
            documents.push_back(m_documents[size_t(d.document)]->path);
        }
        pages.push_back({s, d.at});
    }
    if (pages.empty()) return true;
    // A failure is logged by the join.
    return PdfPageJoin::Join(documents, pages, m_target).Ok();
}
