#include "output/PdfPageJoin.h"

#include <QFile>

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

#include <cerrno>
#include <exception>
#include <memory>
#include <string>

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

QString Reason(const std::exception& e) { return QString::fromLocal8Bit(e.what()); }

// A document's errno for a failure while reading it.
int ReadError(const std::exception& e) {
    if (const auto* system = dynamic_cast<const QPDFSystemError*>(&e)) return system->getErrno();
    return EIO;
}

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
            pdf->processFile(QFile::encodeName(path).constData());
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
