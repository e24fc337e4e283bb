#include "fileinfo/ShiftJis.h"

#include <cerrno>
#include <iconv.h>

namespace ShiftJis {
namespace {

bool isLeadByte(uchar b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A converter of one direction kept for its thread: opening one looks the conversion up in the
// system's tables each time (the first one in the process also loads glibc's code page module),
// and the information template's compilation converts field by field.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (m_cd != iconv_t(-1)) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    // Null when iconv has no such conversion.
    iconv_t Get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Converts through iconv; `invalid` replaces each unconvertible input unit of `step` bytes.
QByteArray convert(const Converter& converter, const QByteArray& input, const QByteArray& invalid,
                   int (*step)(const QByteArray&, qsizetype)) {
    const iconv_t cd = converter.Get();
    if (cd == iconv_t(-1)) return QByteArray();
    // From the initial state, whatever the converter's last use left.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out;
    out.reserve(input.size() * 2 + 8);
    char buffer[1024];
    qsizetype at = 0;
    while (at < input.size()) {
        char* in = const_cast<char*>(input.constData() + at);
        size_t inLeft = size_t(input.size() - at);
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, qsizetype(outPtr - buffer));
        at = qsizetype(in - input.constData());
        if (r == size_t(-1)) {
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (cut short): one unit becomes the replacement.
            out.append(invalid);
            at += step(input, at);
        }
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer, qsizetype(outPtr - buffer));
    return out;
}

int utf8Step(const QByteArray& bytes, qsizetype at) {
    const uchar b = uchar(bytes[at]);
    int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return int(qMin<qsizetype>(n, bytes.size() - at));
}

}  // namespace

int CharLength(const QByteArray& bytes, qsizetype at) {
    return (isLeadByte(uchar(bytes[at])) && at + 1 < bytes.size()) ? 2 : 1;
}

QByteArray FromUnicode(const QString& text) {
    if (text.isEmpty()) return QByteArray();
    thread_local const Converter toCodePage("CP932", "UTF-8");
    return convert(toCodePage, text.toUtf8(), QByteArrayLiteral("?"), utf8Step);
}

QString ToUnicode(const QByteArray& bytes) {
    if (bytes.isEmpty()) return QString();
    thread_local const Converter fromCodePage("UTF-8", "CP932");
    return QString::fromUtf8(convert(fromCodePage, bytes, QByteArrayLiteral("\xEF\xBF\xBD"), CharLength));
}

}  // namespace ShiftJis
