// Joining the pages of PDF files written by Qt's PDF engine, read back with poppler's tools (pdfinfo,
// pdftotext, pdfimages, pdffonts) and checked with qpdf --check: the order, the first document's
// information, pictures and fonts copied as they are; failures (damaged parts among them) that
// leave the target as it was.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "output/PdfPageJoin.h"
#include "support/LogRows.h"
#include "support/Sandbox.h"
#include "support/ToolRun.h"

namespace {

using PdfPageJoin::PageRef;

constexpr int kDocuments = 3;
constexpr int kPagesEach = 3;

// The text on page `page` of document `document` ("PBC": the second document's third page). Letters
// only: pdftotext reads no digits back from the font subsets Qt's PDF engine writes.
QString PageText(int document, int page) {
    return QStringLiteral("P") + QChar(u'A' + document) + QChar(u'A' + page);
}

// A picture that differs from page to page, in blocks of colour (which the engine encodes as JPEG).
QImage PagePicture(int document, int page) {
    QImage image(160, 120, QImage::Format_RGB32);
    uint32_t seed = uint32_t(document * 97 + page * 13 + 1);
    for (int by = 0; by < image.height(); by += 8)
        for (int bx = 0; bx < image.width(); bx += 8) {
            seed = seed * 1664525u + 1013904223u;
            const QRgb colour = qRgb(int(seed >> 24), int(seed >> 16) & 0xff, int(seed >> 8) & 0xff);
            for (int y = by; y < by + 8; ++y)
                for (int x = bx; x < bx + 8; ++x) image.setPixel(x, y, colour);
        }
    return image;
}

// A PDF as a contact sheet's thread writes it: A4 at 1200 dpi, `pages` pages, each with its text
// and its picture.
void WritePdf(const QString& path, int document, int pages) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(1200);
    writer.setTitle(QStringLiteral("Contact sheet part %1").arg(document + 1));
    writer.setCreator(QStringLiteral("Tavra"));
    QPainter painter(&writer);
    QFont font = painter.font();
    font.setPointSize(36);
    painter.setFont(font);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) writer.newPage();
        painter.drawText(QRect(1200, 1200, 6000, 1200), Qt::AlignLeft | Qt::AlignTop, PageText(document, page));
        painter.drawImage(QRect(1200, 3000, 1600, 1200), PagePicture(document, page));
    }
}

QString Output(const QString& program, const QStringList& arguments) {
    const ToolResult run = RunTool(program, arguments, 60000);
    EXPECT_EQ(run.exitCode, 0) << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString();
    return QString::fromUtf8(run.output);
}

QString InfoField(const QString& path, const QString& field) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^") + field + QStringLiteral(":\\s+(.*)$"),
                                                         QRegularExpression::MultilineOption)
                                          .match(Output(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString TextOfPage(const QString& path, int page) {
    const QString n = QString::number(page);
    return Output(QStringLiteral("pdftotext"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, path, QStringLiteral("-")})
        .trimmed();
}

// The rows of a poppler listing (pdfimages -list, pdffonts) below its two header lines.
QStringList ListedRows(const QString& program, const QStringList& arguments) {
    QStringList rows = Output(program, arguments).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return rows.mid(2);
}

// The encoded picture streams of one page, as pdfimages -j writes them (a JPEG stream as it is).
std::vector<QByteArray> PictureStreamsOfPage(const QString& path, int page, const QString& prefix) {
    const QString n = QString::number(page);
    Output(QStringLiteral("pdfimages"), {QStringLiteral("-j"), QStringLiteral("-f"), n, QStringLiteral("-l"), n, path, prefix});
    std::vector<QByteArray> streams;
    const QFileInfo stem(prefix);
    for (const QString& name : QDir(stem.absolutePath()).entryList({stem.fileName() + QStringLiteral("-*")}, QDir::Files, QDir::Name)) {
        QFile file(stem.absolutePath() + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(name.endsWith(QStringLiteral(".jpg"))) << name.toStdString() << ": the picture is no longer a JPEG stream";
        streams.push_back(file.readAll());
        file.remove();
    }
    return streams;
}

QStringList NamesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

class PdfPageJoinTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int d = 0; d < kDocuments; ++d) {
            documents.push_back(sandbox.Path(QStringLiteral("parts/part%1.pdf").arg(d)));
            if (d == 0) sandbox.MakeFolder(QStringLiteral("parts"));
            WritePdf(documents.back(), d, kPagesEach);
        }
    }
    Sandbox sandbox;
    std::vector<QString> documents;
};

// Every page of the three parts, interleaved, and one page twice.
const std::vector<PageRef> kInterleaved = {{1, 0}, {0, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 0},
                                           {0, 1}, {1, 1}, {2, 2}, {1, 0}};

TEST_F(PdfPageJoinTest, PagesComeInTheAskedOrderWithTheirPicturesAndFontsAsTheyWere) {
    sandbox.MakeFile(QStringLiteral("out/sheet.pdf"), "an older sheet");
    const QString target = sandbox.Path(QStringLiteral("out/sheet.pdf"));
    const AtomicSave::Result joined = PdfPageJoin::Join(documents, kInterleaved, QFile::encodeName(target));
    ASSERT_TRUE(joined.Ok()) << joined.message.toStdString();
    EXPECT_EQ(NamesIn(sandbox.Path(QStringLiteral("out"))), QStringList{QStringLiteral("sheet.pdf")});

    const ToolResult check = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), target});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    EXPECT_TRUE(check.output.contains("No syntax or stream encoding errors")) << check.output.toStdString();

    EXPECT_EQ(InfoField(target, QStringLiteral("Pages")).toInt(), int(kInterleaved.size()));
    EXPECT_EQ(InfoField(target, QStringLiteral("Title")), QStringLiteral("Contact sheet part 1"));
    EXPECT_EQ(InfoField(target, QStringLiteral("Creator")), InfoField(documents[0], QStringLiteral("Creator")));
    EXPECT_EQ(InfoField(target, QStringLiteral("Producer")), InfoField(documents[0], QStringLiteral("Producer")));
    EXPECT_EQ(InfoField(target, QStringLiteral("Page size")), InfoField(documents[0], QStringLiteral("Page size")));

    const QString scratch = sandbox.Path(QStringLiteral("pictures"));
    sandbox.MakeFolder(QStringLiteral("pictures"));
    for (size_t i = 0; i < kInterleaved.size(); ++i) {
        const PageRef ref = kInterleaved[i];
        SCOPED_TRACE(PageText(ref.document, ref.page).toStdString() + " as page " + std::to_string(i + 1));
        EXPECT_EQ(TextOfPage(target, int(i) + 1), PageText(ref.document, ref.page));
        // The page's picture is the very stream its part holds: not decoded, not encoded again.
        const std::vector<QByteArray> mine = PictureStreamsOfPage(target, int(i) + 1, scratch + QStringLiteral("/joined"));
        const std::vector<QByteArray> theirs =
            PictureStreamsOfPage(documents[size_t(ref.document)], ref.page + 1, scratch + QStringLiteral("/part"));
        ASSERT_EQ(mine.size(), 1u);
        ASSERT_EQ(theirs.size(), 1u);
        EXPECT_EQ(mine[0], theirs[0]);
    }

    // A font the pages of a part share is copied once for the part, not once for each page.
    int partFonts = 0;
    for (const QString& document : documents) partFonts += int(ListedRows(QStringLiteral("pdffonts"), {document}).size());
    EXPECT_GT(partFonts, 0);
    EXPECT_EQ(int(ListedRows(QStringLiteral("pdffonts"), {target}).size()), partFonts);
}

// A file-size limit that writes past it fail (EFBIG) instead of killing the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

// Each failure answers its errno and a reason, logs it under "Printing" with the target's path, and
// leaves the target byte for byte as it was, with no temporary file beside it.
TEST_F(PdfPageJoinTest, AFailedJoinLeavesTheTargetAsItWas) {
    sandbox.MakeFile(QStringLiteral("not a pdf.pdf"), "%PDF-1.4\nthis is no PDF at all\n");
    // A part whose table is not where its end says, and one cut short before its table.
    QByteArray part = sandbox.Read(QStringLiteral("parts/part1.pdf"));
    const qsizetype at = part.lastIndexOf("startxref");
    ASSERT_GT(at, 0);
    sandbox.MakeFile(QStringLiteral("misplaced.pdf"), part.left(at) + "startxref\n17\n%%EOF\n");
    sandbox.MakeFile(QStringLiteral("cut.pdf"), part.left(part.size() / 2));
    const QString missing = sandbox.Path(QStringLiteral("parts/missing.pdf"));
    const QString notPdf = sandbox.Path(QStringLiteral("not a pdf.pdf"));
    struct Case {
        const char* what;
        std::vector<QString> documents;
        std::vector<PageRef> pages;
        QString folder;  // of the target, in the sandbox
        int error;
        bool sizeLimit = false;
    };
    const std::vector<QString> withMissing = {documents[0], documents[1], missing};
    const std::vector<QString> withNotPdf = {documents[0], notPdf};
    const std::vector<QString> withMisplaced = {documents[0], sandbox.Path(QStringLiteral("misplaced.pdf"))};
    const std::vector<QString> withCut = {documents[0], sandbox.Path(QStringLiteral("cut.pdf"))};
    const std::vector<Case> cases = {
        {"a missing document", withMissing, {{0, 0}, {2, 0}}, QStringLiteral("out1"), ENOENT},
        {"a missing document no page is taken from", withMissing, {{0, 0}}, QStringLiteral("out2"), ENOENT},
        {"a document that is no PDF", withNotPdf, {{0, 0}, {1, 0}}, QStringLiteral("out3"), EIO},
        {"a document whose table is misplaced", withMisplaced, {{0, 0}, {1, 0}}, QStringLiteral("out12"), EIO},
        {"a document cut short", withCut, {{0, 0}, {1, 0}}, QStringLiteral("out13"), EIO},
        {"a document that is a folder", {documents[0], sandbox.Path(QStringLiteral("parts"))}, {{1, 0}}, QStringLiteral("out11"), EISDIR},
        {"a page past the end", documents, {{0, 0}, {1, kPagesEach}}, QStringLiteral("out4"), EINVAL},
        {"a page before the start", documents, {{0, -1}}, QStringLiteral("out5"), EINVAL},
        {"a document past the end", documents, {{0, 0}, {kDocuments, 0}}, QStringLiteral("out6"), EINVAL},
        {"a document before the start", documents, {{-1, 0}}, QStringLiteral("out7"), EINVAL},
        {"no pages", documents, {}, QStringLiteral("out8"), EINVAL},
        {"no documents", {}, {{0, 0}}, QStringLiteral("out9"), EINVAL},
        {"a folder that does not exist", documents, {{0, 0}}, QStringLiteral("nowhere/out"), ENOENT},
        {"a disk that fills up midway", documents, kInterleaved, QStringLiteral("out10"), EFBIG, true},
    };
    const QByteArray old = "the sheet printed before, which must stay";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool folderExists = !c.folder.startsWith(QStringLiteral("nowhere"));
        const QString relative = c.folder + QStringLiteral("/sheet.pdf");
        if (folderExists) sandbox.MakeFile(relative, old);
        const QString target = sandbox.Path(relative);
        LogRows log;
        AtomicSave::Result joined;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.sizeLimit) limit = std::make_unique<FileSizeLimit>(48 * 1024);
            joined = PdfPageJoin::Join(c.documents, c.pages, QFile::encodeName(target));
        }
        EXPECT_EQ(joined.error, c.error) << joined.message.toStdString();
        EXPECT_FALSE(joined.message.isEmpty());
        EXPECT_FALSE(log.Rows(QStringLiteral("Printing")).filter(target).isEmpty())
            << log.Rows(QStringLiteral("Printing")).join(QLatin1Char('\n')).toStdString();
        if (folderExists) {
            EXPECT_EQ(sandbox.Read(relative), old);
            EXPECT_EQ(NamesIn(sandbox.Path(c.folder)), QStringList{QStringLiteral("sheet.pdf")}) << "no temporary file is left";
        } else {
            EXPECT_FALSE(QFileInfo::exists(sandbox.Path(QStringLiteral("nowhere"))));
        }
    }
}

// Joins on several threads at once, each with its own order and target, each whole.
TEST_F(PdfPageJoinTest, JoinsOnSeveralThreadsAtOnceEachComeOutWhole) {
    const std::vector<std::vector<PageRef>> orders = {
        kInterleaved,
        {{2, 2}, {2, 1}, {2, 0}, {1, 2}, {1, 1}, {1, 0}, {0, 2}, {0, 1}, {0, 0}},
        {{0, 1}, {0, 1}, {1, 1}, {2, 1}},
    };
    std::vector<AtomicSave::Result> results(orders.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < orders.size(); ++i)
        threads.emplace_back([&, i] {
            results[i] = PdfPageJoin::Join(documents, orders[i], sandbox.PathBytes(QStringLiteral("sheet%1.pdf").arg(i)));
        });
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(results[i].Ok()) << results[i].message.toStdString();
        const QString target = sandbox.Path(QStringLiteral("sheet%1.pdf").arg(i));
        EXPECT_EQ(InfoField(target, QStringLiteral("Pages")).toInt(), int(orders[i].size()));
        for (size_t p = 0; p < orders[i].size(); ++p)
            EXPECT_EQ(TextOfPage(target, int(p) + 1), PageText(orders[i][p].document, orders[i][p].page)) << p;
    }
}

}  // namespace
