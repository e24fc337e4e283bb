#include "output/PdfPageJoin.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "foundation/ErrMng.h"

namespace PdfPageJoin {
// What the joiner reads and writes (named, not anonymous: the builder's writer holds them).
namespace pdffile {

const QString kSender = QStringLiteral("Printing");
// The many small pieces (object headers, the table) go to the disk in blocks of this size.
constexpr qsizetype kBlockBytes = qsizetype(1) << 20;

// A failure: its errno and the reason for the user.
struct JoinError {
    int error = EIO;
    QString message;
};

// A document that is not the plain PDF file Qt's engine writes.
[[noreturn]] void Unreadable(const QString& why) { throw JoinError{EIO, why}; }

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool IsDelimiter(char c) { return c != '\0' && std::strchr("()<>[]{}/%", c) != nullptr; }

// The unsigned number at `at` after any white space.
qint64 ReadNumber(const char* data, qint64 size, qint64& at) {
    while (at < size && IsSpace(data[at])) ++at;
    if (at >= size || data[at] < '0' || data[at] > '9') Unreadable(QStringLiteral("%1 バイト目に数がありません").arg(at));
    qint64 value = 0;
    while (at < size && data[at] >= '0' && data[at] <= '9') {
        value = value * 10 + (data[at] - '0');
        if (value > (qint64(1) << 40)) Unreadable(QStringLiteral("%1 バイト目の数が大きすぎます").arg(at));
        ++at;
    }
    return value;
}

// The keyword at `at` after any white space.
void Expect(const char* data, qint64 size, qint64& at, const char* keyword) {
    while (at < size && IsSpace(data[at])) ++at;
    const qint64 n = qint64(std::strlen(keyword));
    if (at + n > size || std::memcmp(data + at, keyword, size_t(n)) != 0)
        Unreadable(QStringLiteral("%1 バイト目に \"%2\" がありません").arg(at).arg(QLatin1String(keyword)));
    at += n;
}

// The object number of the reference after `key` in the text ("/Root 2 0 R"); 0 without the key.
int32_t ReferenceAfter(const char* text, qint64 size, const char* key) {
    const QByteArray view = QByteArray::fromRawData(text, size);
    const qsizetype k = view.indexOf(key);
    if (k < 0) return 0;
    qint64 at = k + qsizetype(std::strlen(key));
    const qint64 number = ReadNumber(text, size, at);
    ReadNumber(text, size, at);
    Expect(text, size, at, "R");
    return int32_t(number);
}

// One document: its file mapped, what its cross-reference table and page tree say, and the
// numbers its objects take in the joined file.
struct Document {
    QString path;
    const char* data = nullptr;
    qint64 size = 0;
    qint64 xref = 0;                  // where the cross-reference table starts
    std::vector<qint64> offsets;      // by object number; -1 for a free entry
    std::vector<int32_t> order;       // the objects' numbers in file order
    int32_t root = 0;                 // the catalog
    int32_t info = 0;                 // the document information, 0 for none
    int32_t pages = 0;                // the page tree's root
    std::vector<int32_t> kids;        // the page objects in page order
    std::vector<int32_t> renumbered;  // by object number: its number in the joined file, 0 when left out

    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document() {
        if (data) ::munmap(const_cast<char*>(data), size_t(size));
    }

    bool Known(int32_t n) const { return n > 0 && n < int32_t(offsets.size()) && offsets[size_t(n)] >= 0; }

    // The object's bytes after "N 0 obj", up to the next object (or the table).
    std::pair<qint64, qint64> Body(int32_t number) const {
        const qint64 start = offsets[size_t(number)];
        qint64 at = start;
        if (ReadNumber(data, size, at) != number) Unreadable(QStringLiteral("オブジェクト %1 が表の位置にありません").arg(number));
        ReadNumber(data, size, at);
        Expect(data, size, at, "obj");
        const auto next = std::upper_bound(order.begin(), order.end(), start,
                                           [this](qint64 offset, int32_t n) { return offset < offsets[size_t(n)]; });
        return {at, next == order.end() ? xref : offsets[size_t(*next)]};
    }
};

// Maps the file and reads its table (one section from object 0, then the trailer) and its page
// tree (one root whose kids are the pages), as Qt's PDF engine writes them.
void Open(Document& d) {
    const QByteArray path = QFile::encodeName(d.path);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw JoinError{errno, qt_error_string(errno)};
    struct stat st {};
    const int error = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? EINVAL : 0;
    if (error != 0 || st.st_size < 32) {
        ::close(fd);
        if (error != 0) throw JoinError{error, qt_error_string(error)};
        Unreadable(QStringLiteral("PDF ではありません"));
    }
    void* mapped = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    const int mapError = errno;
    ::close(fd);
    if (mapped == MAP_FAILED) throw JoinError{mapError, qt_error_string(mapError)};
    d.data = static_cast<const char*>(mapped);
    d.size = st.st_size;
    if (std::memcmp(d.data, "%PDF-", 5) != 0) Unreadable(QStringLiteral("PDF ではありません"));

    const qint64 tail = std::max<qint64>(0, d.size - 1024);
    const qsizetype startxref = QByteArray::fromRawData(d.data + tail, d.size - tail).lastIndexOf("startxref");
    if (startxref < 0) Unreadable(QStringLiteral("相互参照表がありません"));
    qint64 at = tail + startxref + 9;
    d.xref = ReadNumber(d.data, d.size, at);
    if (d.xref >= d.size) Unreadable(QStringLiteral("相互参照表がありません"));
    at = d.xref;
    Expect(d.data, d.size, at, "xref");
    const qint64 first = ReadNumber(d.data, d.size, at);
    const qint64 count = ReadNumber(d.data, d.size, at);
    if (first != 0 || count < 1 || count > d.size / 20) Unreadable(QStringLiteral("相互参照表が読めません"));
    d.offsets.assign(size_t(count), -1);
    for (qint64 n = 0; n < count; ++n) {
        const qint64 offset = ReadNumber(d.data, d.size, at);
        const qint64 generation = ReadNumber(d.data, d.size, at);
        while (at < d.size && IsSpace(d.data[at])) ++at;
        if (at >= d.size) Unreadable(QStringLiteral("相互参照表が途中で切れています"));
        const char kind = d.data[at++];
        if (kind == 'n') {
            if (n == 0 || generation != 0 || offset >= d.xref) Unreadable(QStringLiteral("オブジェクト %1 の位置が読めません").arg(n));
            d.offsets[size_t(n)] = offset;
            d.order.push_back(int32_t(n));
        } else if (kind != 'f') {
            Unreadable(QStringLiteral("相互参照表が読めません"));
        }
    }
    Expect(d.data, d.size, at, "trailer");
    const char* trailer = d.data + at;
    const qint64 trailerSize = d.size - at;
    const QByteArray trailerView = QByteArray::fromRawData(trailer, trailerSize);
    if (trailerView.contains("/Prev") || trailerView.contains("/Encrypt")) Unreadable(QStringLiteral("更新または暗号化された PDF です"));
    d.root = ReferenceAfter(trailer, trailerSize, "/Root");
    d.info = ReferenceAfter(trailer, trailerSize, "/Info");
    if (!d.Known(d.root) || (d.info != 0 && !d.Known(d.info))) Unreadable(QStringLiteral("カタログがありません"));
    std::sort(d.order.begin(), d.order.end(),
              [&d](int32_t a, int32_t b) { return d.offsets[size_t(a)] < d.offsets[size_t(b)]; });

    const auto [rootStart, rootEnd] = d.Body(d.root);
    d.pages = ReferenceAfter(d.data + rootStart, rootEnd - rootStart, "/Pages");
    if (!d.Known(d.pages) || d.pages == d.root) Unreadable(QStringLiteral("ページがありません"));
    const auto [treeStart, treeEnd] = d.Body(d.pages);
    const QByteArray tree = QByteArray::fromRawData(d.data + treeStart, treeEnd - treeStart);
    const qsizetype kids = tree.indexOf("/Kids");
    const qsizetype open = kids < 0 ? -1 : tree.indexOf('[', kids);
    const qsizetype close = open < 0 ? -1 : tree.indexOf(']', open);
    if (close < 0) Unreadable(QStringLiteral("ページの一覧がありません"));
    at = open + 1;
    for (;;) {
        while (at < close && IsSpace(tree[at])) ++at;
        if (at >= close) break;
        const qint64 number = ReadNumber(tree.constData(), close, at);
        ReadNumber(tree.constData(), close, at);
        Expect(tree.constData(), close, at, "R");
        if (!d.Known(int32_t(number))) Unreadable(QStringLiteral("ページ %1 がありません").arg(d.kids.size() + 1));
        d.kids.push_back(int32_t(number));
    }
}

// The joined file's bytes through the save's descriptor, in blocks; counts what it was given (the
// objects' places for the table). The first failed write is kept and the rest dropped.
class Output {
public:
    explicit Output(int fd) : m_fd(fd) { m_block.reserve(kBlockBytes); }
    void Write(const char* data, qint64 size) {
        m_written += size;
        if (m_block.size() + size > kBlockBytes) {
            Flush();
            if (size >= kBlockBytes) return put(data, size);
        }
        m_block.append(data, qsizetype(size));
    }
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    void Flush() {
        put(m_block.constData(), m_block.size());
        m_block.resize(0);  // keeps its capacity
    }
    qint64 Written() const { return m_written; }
    int Error() const { return m_error; }

private:
    void put(const char* data, qint64 size) {
        if (m_error == 0 && size > 0) m_error = AtomicSave::WriteAll(m_fd, data, qsizetype(size));
    }
    int m_fd;
    QByteArray m_block;
    qint64 m_written = 0;
    int m_error = 0;
};

// Appends the object's text from `at` to its stream (or its end) to `out` with every reference
// renumbered; strings, names and comments are copied as they are. Answers where it stopped: the
// stream's bytes after that are copied by the caller as they are.
qint64 Renumbered(const Document& d, qint64 at, qint64 end, QByteArray& out) {
    // The last two tokens, where they are numbers: their places in `out` and their values.
    qsizetype previous = -1, last = -1;
    qint64 previousValue = 0, lastValue = 0;
    const char* data = d.data;
    while (at < end) {
        const char c = data[at];
        if (IsSpace(c)) {
            out.append(c);
            ++at;
            continue;
        }
        const qint64 token = at;
        bool number = false;
        if (c == '%') {
            while (at < end && data[at] != '\n' && data[at] != '\r') ++at;
        } else if (c == '(') {
            for (int depth = 0; at < end;) {
                const char s = data[at++];
                if (s == '\\') {
                    ++at;
                } else if (s == '(') {
                    ++depth;
                } else if (s == ')' && --depth == 0) {
                    break;
                }
            }
        } else if ((c == '<' || c == '>') && at + 1 < end && data[at + 1] == c) {
            at += 2;
        } else if (c == '<') {
            while (at < end && data[at] != '>') ++at;
            ++at;
        } else if (c == '/') {
            ++at;
            while (at < end && !IsSpace(data[at]) && !IsDelimiter(data[at])) ++at;
        } else if (IsDelimiter(c)) {
            ++at;
        } else {
            while (at < end && !IsSpace(data[at]) && !IsDelimiter(data[at])) ++at;
            const qint64 length = at - token;
            if (length == 1 && c == 'R' && previous >= 0) {
                // "N G R": N takes its number in the joined file.
                const int32_t n = previousValue < qint64(d.renumbered.size()) ? d.renumbered[size_t(previousValue)] : 0;
                if (n <= 0) Unreadable(QStringLiteral("オブジェクト %1 がありません").arg(previousValue));
                out.truncate(previous);
                out.append(QByteArray::number(n)).append(" 0 R");
                previous = last = -1;
                continue;
            }
            if (length == 6 && std::memcmp(data + token, "stream", 6) == 0) {
                out.append("stream");
                return at;
            }
            number = length < 12 && std::all_of(data + token, data + at, [](char s) { return s >= '0' && s <= '9'; });
            if (number) {
                previous = last;
                previousValue = lastValue;
                last = out.size();
                lastValue = 0;
                for (qint64 i = token; i < at; ++i) lastValue = lastValue * 10 + (data[i] - '0');
            }
        }
        if (!number) previous = last = -1;
        out.append(data + token, qsizetype(std::min(at, end) - token));
    }
    return end;
}

// The document at the path, read (a JoinError names the file and why it cannot be read).
std::unique_ptr<Document> OpenDocument(const QString& path) {
    auto document = std::make_unique<Document>();
    document->path = path;
    try {
        Open(*document);
    } catch (const JoinError& e) {
        throw JoinError{e.error, QStringLiteral("PDF を読めません（") + path + QStringLiteral("：") + e.message + QStringLiteral("）")};
    }
    return document;
}

// Throws a JoinError when there is nothing to join.
void CheckSomething(const std::vector<PageRef>& pages, size_t documents) {
    if (pages.empty() || documents == 0) throw JoinError{EINVAL, QStringLiteral("結合するページがありません")};
}

// Throws a JoinError unless there are pages and each is a page of its document (given by its
// path and page count).
void CheckPages(const std::vector<PageRef>& pages, const std::vector<std::pair<QString, size_t>>& documents) {
    CheckSomething(pages, documents.size());
    for (const PageRef& p : pages) {
        if (p.document < 0 || size_t(p.document) >= documents.size())
            throw JoinError{EINVAL, QStringLiteral("%1 番目の PDF はありません").arg(qint64(p.document) + 1)};
        const auto& [path, count] = documents[size_t(p.document)];
        if (p.page < 0 || size_t(p.page) >= count)
            throw JoinError{EINVAL,
                            QStringLiteral("%1 ページ目はありません（%2 ページの PDF：%3）").arg(qint64(p.page) + 1).arg(count).arg(path)};
    }
}

AtomicSave::Result Failure(const QByteArray& target, int error, const QString& message) {
    AtomicSave::Result result;
    result.error = error ? error : EIO;
    result.message = message;
    ErrMng::LogError(kSender, QStringLiteral("PDF を結合できません：") + message + QStringLiteral("@") +
                                  QString::fromLocal8Bit(target));
    return result;
}

// The text for an errno.
QString SystemReason(int error) { return qt_error_string(error); }

// Runs the work and answers 0, or the errno of the JoinError it threw with its reason in `why`.
template <class Work>
int Answered(QString& why, Work&& work) {
    try {
        work();
    } catch (const JoinError& e) {
        why = e.message;
        return e.error;
    }
    return 0;
}

}  // namespace pdffile
using namespace pdffile;

// The joined file as documents are added: every document's objects in file order under new
// numbers (the first document's catalog and information included, the other catalogs and
// information and every page tree left out: number 1 is the joined file's one page tree, which
// every page's parent becomes), written at once; at the end the page tree with the pages in
// order (a page asked for again is a copy of its page object), the table and the trailer.
// Throws JoinError.
struct Builder::Writer {
    static constexpr int32_t kTree = 1;

    // With `writeback`, the disk is asked to take each document's objects once they are written
    // (for documents that come one after another; a join of documents all at hand leaves it to
    // the save's sync at the end).
    Writer(int fd, bool writeback) : fd(fd), writeback(writeback), out(fd) {}

    // Writes the document's objects and keeps what the end needs of it (its pages' numbers and
    // texts; of the first, its page tree's text, catalog and information): the document itself
    // goes (its mapping and so its file's space).
    void Add(std::unique_ptr<Document> document) {
        const Document& d = *document;
        const bool first = added.empty();
        document->renumbered.assign(d.offsets.size(), 0);
        for (const int32_t n : d.order)
            if (n != d.pages && (first || (n != d.root && n != d.info))) document->renumbered[size_t(n)] = next++;
        document->renumbered[size_t(d.pages)] = kTree;
        offsets.resize(size_t(next), -1);
        if (first) out.Write(d.data, d.offsets[size_t(d.order.front())]);  // the header, binary comment included
        for (const int32_t n : d.order) {
            const int32_t number = d.renumbered[size_t(n)];
            if (n == d.pages || number <= 0) continue;
            const auto [start, end] = d.Body(n);
            offsets[size_t(number)] = out.Written();
            text = QByteArray::number(number) + " 0 obj";
            const qint64 stream = Renumbered(d, start, end, text);
            out.Write(text);
            out.Write(d.data + stream, end - stream);  // a stream's bytes, as they are
        }
        Added kept;
        kept.path = d.path;
        for (const int32_t kid : d.kids) {
            kept.kids.push_back(d.renumbered[size_t(kid)]);
            const auto [start, end] = d.Body(kid);
            kept.pageBodies.emplace_back();
            Renumbered(d, start, end, kept.pageBodies.back());
        }
        if (first) {
            const auto [start, end] = d.Body(d.pages);
            Renumbered(d, start, end, tree);
            root = d.renumbered[size_t(d.root)];
            info = d.info > 0 ? d.renumbered[size_t(d.info)] : 0;
        }
        added.push_back(std::move(kept));
        document.reset();
        out.Flush();
        check();
        // The disk takes what is written while the next documents are made.
        const qint64 written = out.Written();
        if (writeback && written > synced) ::sync_file_range(fd, synced, written - synced, SYNC_FILE_RANGE_WRITE);
        synced = written;
    }

    void Finish(const std::vector<PageRef>& pages) {
        std::vector<std::pair<QString, size_t>> documents;
        for (const Added& d : added) documents.emplace_back(d.path, d.kids.size());
        CheckPages(pages, documents);
        std::vector<int32_t> kids;
        struct Copy {
            const QByteArray* body;
            int32_t number;
        };
        std::vector<Copy> copies;
        std::set<std::pair<int32_t, int32_t>> taken;
        for (const PageRef& p : pages) {
            const Added& d = added[size_t(p.document)];
            if (taken.insert({p.document, p.page}).second) {
                kids.push_back(d.kids[size_t(p.page)]);
            } else {
                kids.push_back(next);
                copies.push_back({&d.pageBodies[size_t(p.page)], next++});
            }
        }
        offsets.resize(size_t(next), -1);
        for (const Copy& c : copies) {
            offsets[size_t(c.number)] = out.Written();
            out.Write(QByteArray::number(c.number) + " 0 obj" + *c.body);
        }

        // The page tree: the first document's, with every page in order.
        text = QByteArray::number(kTree) + " 0 obj" + tree;
        const qsizetype open = text.indexOf('[', text.indexOf("/Kids"));
        const qsizetype close = open < 0 ? -1 : text.indexOf(']', open);
        const qsizetype count = text.indexOf("/Count");
        if (close < 0 || count < 0) Unreadable(QStringLiteral("ページの一覧がありません"));
        QByteArray list = "\n";
        for (const int32_t kid : kids) list += QByteArray::number(kid) + " 0 R\n";
        qint64 countEnd = count + 6;
        ReadNumber(text.constData(), text.size(), countEnd);
        const QByteArray total = "/Count " + QByteArray::number(qsizetype(kids.size()));
        // Replaced from the back, the front one's place holds.
        if (count > close) {
            text.replace(count, countEnd - count, total);
            text.replace(open + 1, close - open - 1, list);
        } else {
            text.replace(open + 1, close - open - 1, list);
            text.replace(count, countEnd - count, total);
        }
        offsets[size_t(kTree)] = out.Written();
        out.Write(text);

        const qint64 xref = out.Written();
        QByteArray table = "xref\n0 " + QByteArray::number(next) + "\n0000000000 65535 f \n";
        for (int32_t n = 1; n < next; ++n)
            table += QByteArray::number(offsets[size_t(n)]).rightJustified(10, '0') + " 00000 n \n";
        table += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n/Root " + QByteArray::number(root) + " 0 R\n";
        if (info > 0) table += "/Info " + QByteArray::number(info) + " 0 R\n";
        table += ">>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        out.Write(table);
        out.Flush();
        check();
    }

private:
    // What the end needs of a document added.
    struct Added {
        QString path;
        std::vector<int32_t> kids;            // its pages' numbers in the joined file
        std::vector<QByteArray> pageBodies;   // its pages' objects after "N 0 obj", renumbered
    };
    void check() const {
        if (out.Error() != 0) throw JoinError{out.Error(), SystemReason(out.Error())};
    }

    int fd;
    bool writeback;
    Output out;
    std::vector<Added> added;
    QByteArray tree;       // the first document's page tree after "N 0 obj", renumbered
    int32_t root = 0;      // the first document's catalog and information, as numbered here
    int32_t info = 0;
    std::vector<qint64> offsets{-1, -1};  // by number in the joined file
    int32_t next = kTree + 1;
    qint64 synced = 0;
    QByteArray text;
};

Builder::Builder(int fd) : m_writer(std::make_unique<Writer>(fd, true)) {}
Builder::~Builder() = default;

int Builder::Add(const QString& path, QString& why) {
    return Answered(why, [&] { m_writer->Add(OpenDocument(path)); });
}

int Builder::Finish(const std::vector<PageRef>& pages, QString& why) {
    return Answered(why, [&] { m_writer->Finish(pages); });
}

AtomicSave::Result Join(const std::vector<QString>& documents, const std::vector<PageRef>& pages, const QByteArray& target) {
    // Every document is read, and every page looked up, before the save begins: a missing
    // document or page leaves nothing to clean up.
    std::vector<std::unique_ptr<Document>> opened;
    try {
        CheckSomething(pages, documents.size());
        std::vector<std::pair<QString, size_t>> counts;
        for (const QString& path : documents) {
            opened.push_back(OpenDocument(path));
            counts.emplace_back(path, opened.back()->kids.size());
        }
        CheckPages(pages, counts);
    } catch (const JoinError& e) {
        return Failure(target, e.error, e.message);
    }
    QString unwritten;
    const AtomicSave::Result saved = AtomicSave::WriteFileWith(target, [&](int fd) -> int {
        Builder::Writer writer(fd, false);
        return Answered(unwritten, [&] {
            for (auto& document : opened) writer.Add(std::move(document));
            writer.Finish(pages);
        });
    });
    if (saved.Ok()) return saved;
    return Failure(target, saved.error,
                   unwritten.isEmpty() ? saved.message : QStringLiteral("PDF を書き出せません（") + unwritten + QStringLiteral("）"));
}

}  // namespace PdfPageJoin
