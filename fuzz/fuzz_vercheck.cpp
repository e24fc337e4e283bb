// The version-check reply reader on any bytes: no crash, its bounds hold, and a reply it takes
// has a version and an address without line breaks and a message within its line count.
#include <QByteArray>
#include <QChar>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "feedback/VerCheckParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const VerCheckParse::Reply reply = VerCheckParse::Parse(bytes);
    if (!reply.valid) {
        if (!reply.ver.isEmpty() || !reply.url.isEmpty() || !reply.msg.isEmpty()) std::abort();
        return 0;
    }
    if (reply.ver.isEmpty() || reply.url.isEmpty()) std::abort();
    if (reply.ver.contains(QChar(10)) || reply.url.contains(QChar(10)) || reply.ver.contains(QLatin1Char('=')))
        std::abort();
    if (reply.ver.size() > VerCheckParse::kMaxLineChars || reply.url.size() > VerCheckParse::kMaxLineChars) std::abort();
    if (!reply.msg.isEmpty() && reply.msg.count(QChar(13)) >= VerCheckParse::kMaxMessageLines) std::abort();
    // The same text read again gives the same reply.
    const VerCheckParse::Reply again = VerCheckParse::Parse(bytes);
    if (again.ver != reply.ver || again.url != reply.url || again.msg != reply.msg) std::abort();
    return 0;
}
