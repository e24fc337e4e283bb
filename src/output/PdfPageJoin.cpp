#include "output/PdfPageJoin.h"

#include <QFile>

#include <qpdf/InputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFLogger.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "foundation/ErrMng.h"
#include "foundation/LogMng.h"

namespace PdfPageJoin {
namespace {

const QString kSender = QStringLiteral("Printing");
// The writer's many small pieces (object headers, numbers) go to the disk in blocks of this size.
constexpr size_t kBlockBytes = size_t(1) << 20;
// Warnings logged for one join at most (a damaged file can give thousands); the rest are counted.
constexpr size_t kMostWarningsLogged = 20;

// The joined file's bytes, through the save's descriptor in blocks. A failed write is kept, and
// what comes after it dropped, for the writer to answer once qpdf is done: qpdf sends bytes from
// destructors too (its pipelines finish when they are popped), where an exception would end the
// process.
class DescriptorOutput final : public Pipeline {
public:
    explicit DescriptorOutput(int fd) : Pipeline("joined PDF", nullptr), m_fd(fd) { m_block.reserve(kBlockBytes); }

    void write(unsigned char const* data, size_t length) override {
        if (m_error) return;
        if (m_block.size() + length > kBlockBytes) {
            Flush();
            if (length >= kBlockBytes) {
                Put(reinterpret_cast<const char*>(data), length);
                return;
            }
        }
        m_block.append(reinterpret_cast<const char*>(data), length);
    }
    void finish() override { Flush(); }

    // 0, or the errno of the first failed write.
    int Error() const { return m_error; }

private:
    void Flush() {
        if (m_block.empty()) return;
        Put(m_block.data(), m_block.size());
        m_block.clear();
    }
    void Put(const char* data, size_t length) {
        if (!m_error) m_error = AtomicSave::WriteAll(m_fd, data, qsizetype(length));
    }

    int m_fd;
    int m_error = 0;
    std::string m_block;
};

AtomicSave::Result Failure(const QByteArray& target, int error, const QString& message) {
    AtomicSave::Result result;
    result.error = error ? error : EIO;
    result.message = message;
    ErrMng::LogError(kSender, QStringLiteral("PDF を結合できません：") + message + QStringLiteral("@") +
                                  QString::fromLocal8Bit(target));
    return result;
}

// Why, for the user: the system's words for a system error (qpdf's own text repeats the path),
// else qpdf's.
QString Reason(const std::exception& e) {
    if (const auto* system = dynamic_cast<const QPDFSystemError*>(&e)) return qt_error_string(system->getErrno());
    return QString::fromLocal8Bit(e.what());
}

// A document's errno for a failure while reading it.
int ReadError(const std::exception& e) {
    if (const auto* system = dynamic_cast<const QPDFSystemError*>(&e)) return system->getErrno();
    return EIO;
}

// A document's bytes for qpdf, read with pread through a window of its own. The parser and the
// copy of each stream read little pieces at many places and ask where they are all the time; qpdf's
// own file input pays a seek, and a system call for each question, through stdio.
class DocumentInput final : public InputSource {
public:
    // Throws QPDFSystemError when the file cannot be opened or is no regular file.
    explicit DocumentInput(const QByteArray& path) : m_name(path.toStdString()) {
        m_fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) throw QPDFSystemError(m_name, errno);
        struct stat st {};
        const int error = ::fstat(m_fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : !S_ISREG(st.st_mode) ? EINVAL : 0;
        if (error) {
            ::close(m_fd);
            throw QPDFSystemError(m_name, error);
        }
        m_size = qpdf_offset_t(st.st_size);
    }
    ~DocumentInput() override { ::close(m_fd); }

    std::string const& getName() const override { return m_name; }
    qpdf_offset_t tell() override { return m_offset; }
    void rewind() override { m_offset = 0; }
    void unreadCh(char) override {
        if (m_offset > 0) --m_offset;
    }
    void seek(qpdf_offset_t offset, int whence) override {
        switch (whence) {
        case SEEK_SET: m_offset = offset; break;
        case SEEK_CUR: m_offset += offset; break;
        case SEEK_END: m_offset = m_size + offset; break;
        default: throw std::logic_error("DocumentInput::seek: bad whence");
        }
        if (m_offset < 0) throw std::runtime_error(m_name + ": seek before the start of the file");
    }

    size_t read(char* buffer, size_t length) override {
        if (m_offset >= m_size) {
            last_offset = m_size;
            return 0;
        }
        last_offset = m_offset;
        const size_t wanted = size_t(std::min<qpdf_offset_t>(qpdf_offset_t(length), m_size - m_offset));
        size_t got = 0;
        if (wanted >= kWindowBytes) {
            got = ReadAt(m_offset, buffer, wanted);
        } else {
            if (m_offset < m_windowStart || m_offset + qpdf_offset_t(wanted) > m_windowStart + qpdf_offset_t(m_windowLength)) {
                m_window.resize(kWindowBytes);
                m_windowStart = m_offset;
                m_windowLength = ReadAt(m_offset, m_window.data(), size_t(std::min<qpdf_offset_t>(kWindowBytes, m_size - m_offset)));
            }
            got = size_t(std::min<qpdf_offset_t>(qpdf_offset_t(wanted), m_windowStart + qpdf_offset_t(m_windowLength) - m_offset));
            std::memcpy(buffer, m_window.data() + (m_offset - m_windowStart), got);
        }
        m_offset += qpdf_offset_t(got);
        return got;
    }

    // As qpdf's own inputs do: the offset of the next end of line, the input past it and any line
    // ends that follow; the end of the file when there is none.
    qpdf_offset_t findAndSkipNextEOL() override {
        char buffer[4096];
        for (;;) {
            const qpdf_offset_t at = m_offset;
            const size_t length = read(buffer, sizeof buffer);
            if (length == 0) return m_offset;
            const char* begin = buffer;
            const char* end = begin + length;
            const char* eol = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
            if (eol == end) continue;
            const qpdf_offset_t result = at + (eol - buffer);
            seek(result + 1, SEEK_SET);
            char c = 0;
            while (read(&c, 1) == 1) {
                if (c != '\r' && c != '\n') {
                    unreadCh(c);
                    break;
                }
            }
            return result;
        }
    }

private:
    static constexpr qpdf_offset_t kWindowBytes = 64 * 1024;

    // Reads up to `length` bytes at the offset; fewer only where the file ends early.
    size_t ReadAt(qpdf_offset_t offset, char* into, size_t length) {
        size_t done = 0;
        while (done < length) {
            const ssize_t n = ::pread(m_fd, into + done, length - done, off_t(offset) + off_t(done));
            if (n < 0) {
                if (errno == EINTR) continue;
                throw QPDFSystemError(m_name + ": read", errno);
            }
            if (n == 0) break;
            done += size_t(n);
        }
        return done;
    }

    std::string m_name;
    int m_fd = -1;
    qpdf_offset_t m_size = 0;
    qpdf_offset_t m_offset = 0;
    std::vector<char> m_window;
    qpdf_offset_t m_windowStart = 0;
    size_t m_windowLength = 0;
};

// One join's PDF objects and what qpdf says about them, which goes to the debug log instead of
// the standard error.
struct Session {
    std::string said;  // what qpdf writes to its logger (kept for the debug log)
    std::shared_ptr<QPDFLogger> logger = QPDFLogger::create();
    std::vector<std::unique_ptr<QPDF>> documents;
    QPDF joined;

    Session() {
        auto keep = std::make_shared<Pl_String>("qpdf messages", nullptr, said);
        logger->setInfo(keep);
        logger->setWarn(keep);
        logger->setError(keep);
        Quiet(joined);
    }
    void Quiet(QPDF& pdf) {
        pdf.setLogger(logger);
        pdf.setSuppressWarnings(true);
    }

    // Writes the warnings of every PDF object (and anything else qpdf said) to the debug log.
    void LogWarnings(const QByteArray& target) {
        std::vector<QString> warnings;
        auto take = [&](QPDF& pdf) {
            for (const QPDFExc& w : pdf.getWarnings()) warnings.push_back(QString::fromLocal8Bit(w.what()));
        };
        for (const auto& document : documents) take(*document);
        take(joined);
        if (!said.empty()) warnings.push_back(QString::fromLocal8Bit(said.data(), qsizetype(said.size())).trimmed());
        if (warnings.empty()) return;
        const QString file = QString::fromLocal8Bit(target);
        for (size_t i = 0; i < warnings.size() && i < kMostWarningsLogged; ++i)
            LogMng::AddToLog(kSender, QStringLiteral("PDF の結合の警告：") + warnings[i] + QStringLiteral("@") + file);
        if (warnings.size() > kMostWarningsLogged)
            LogMng::AddToLog(kSender, QStringLiteral("PDF の結合の警告がほかに %1 件あります@").arg(warnings.size() - kMostWarningsLogged) + file);
    }
};

// The first document's information dictionary for the joined file (Qt's PDF engine writes it as
// an object of its own; a direct one keeps its plain values).
void CopyInformation(QPDF& from, QPDF& to) {
    QPDFObjectHandle info = from.getTrailer().getKey("/Info");
    if (!info.isDictionary()) return;
    if (info.isIndirect()) {
        to.getTrailer().replaceKey("/Info", to.copyForeignObject(info));
        return;
    }
    QPDFObjectHandle copy = QPDFObjectHandle::newDictionary();
    for (const std::string& key : info.getKeys()) {
        QPDFObjectHandle value = info.getKey(key);
        if (value.isScalar() && !value.isIndirect()) copy.replaceKey(key, value.shallowCopy());
    }
    to.getTrailer().replaceKey("/Info", to.makeIndirectObject(copy));
}

// The first document's XMP metadata, which repeats its title and producer for readers that look
// there first.
void CopyMetadata(QPDF& from, QPDF& to) {
    QPDFObjectHandle metadata = from.getRoot().getKey("/Metadata");
    if (metadata.isStream() && metadata.isIndirect()) to.getRoot().replaceKey("/Metadata", to.copyForeignObject(metadata));
}

}  // namespace

AtomicSave::Result Join(const std::vector<QString>& documents, const std::vector<PageRef>& pages, const QByteArray& target) {
    if (pages.empty() || documents.empty()) return Failure(target, EINVAL, QStringLiteral("結合するページがありません"));
    Session session;
    // Every document is read, and every page looked up, before the save begins: a missing
    // document or page leaves nothing to clean up.
    std::vector<std::vector<QPDFPageObjectHelper>> documentPages;
    documentPages.reserve(documents.size());
    for (const QString& path : documents) {
        auto pdf = std::make_unique<QPDF>();
        session.Quiet(*pdf);
        try {
            pdf->processInputSource(std::make_shared<DocumentInput>(QFile::encodeName(path)));
            documentPages.push_back(QPDFPageDocumentHelper(*pdf).getAllPages());
        } catch (const std::exception& e) {
            session.documents.push_back(std::move(pdf));
            session.LogWarnings(target);
            return Failure(target, ReadError(e),
                           QStringLiteral("PDF を読めません（") + path + QStringLiteral("：") + Reason(e) + QStringLiteral("）"));
        }
        session.documents.push_back(std::move(pdf));
    }
    for (const PageRef& ref : pages) {
        if (ref.document < 0 || size_t(ref.document) >= documents.size())
            return Failure(target, EINVAL, QStringLiteral("%1 番目の PDF はありません").arg(qint64(ref.document) + 1));
        const size_t count = documentPages[size_t(ref.document)].size();
        if (ref.page < 0 || size_t(ref.page) >= count)
            return Failure(target, EINVAL,
                           QStringLiteral("%1 ページ目はありません（%2 ページの PDF：%3）")
                               .arg(qint64(ref.page) + 1)
                               .arg(count)
                               .arg(documents[size_t(ref.document)]));
    }

    // The joined document: the pages in order (each page's resources come with it, a shared one
    // once per document), then the first document's information.
    try {
        QPDF& joined = session.joined;
        joined.emptyPDF();
        QPDFPageDocumentHelper joinedPages(joined);
        for (const PageRef& ref : pages) joinedPages.addPage(documentPages[size_t(ref.document)][size_t(ref.page)], false);
        CopyInformation(*session.documents.front(), joined);
        CopyMetadata(*session.documents.front(), joined);
    } catch (const std::exception& e) {
        session.LogWarnings(target);
        return Failure(target, ReadError(e), QStringLiteral("PDF のページを写せません（") + Reason(e) + QStringLiteral("）"));
    }

    QString writeFailure;
    const AtomicSave::Result saved = AtomicSave::WriteFileWith(target, [&](int fd) -> int {
        try {
            DescriptorOutput output(fd);
            QPDFWriter writer(session.joined);
            writer.setOutputPipeline(&output);
            // Streams go out as they came in: nothing decoded, nothing compressed again.
            writer.setCompressStreams(false);
            writer.setDecodeLevel(qpdf_dl_none);
            writer.setObjectStreamMode(qpdf_o_disable);
            writer.setLinearization(false);
            for (const auto& document : session.documents) writer.setMinimumPDFVersion(document->getVersionAsPDFVersion());
            writer.write();
            output.finish();
            return output.Error();
        } catch (const std::exception& e) {
            writeFailure = Reason(e);
            return EIO;
        }
    });
    session.LogWarnings(target);
    if (saved.Ok()) return saved;
    return Failure(target, saved.error,
                   writeFailure.isEmpty() ? saved.message
                                          : QStringLiteral("PDF を書き出せません（") + writeFailure + QStringLiteral("）"));
}

}  // namespace PdfPageJoin
