// The settings document reader on arbitrary bytes: it must read any input without crashing or
// hanging. A document whose keys can be written back (no blank, "=", "[", no leading "%" or "!")
// must read back from its own text with the same name, version and settings.
#include "platform/SystemLog.h"
#include "settings/PlanePrefs.h"

#include <cstddef>
#include <cstdint>

namespace {
bool KeyWritesBack(const QString& key) {
    return !key.contains(QLatin1Char(' ')) && !key.contains(QLatin1Char('=')) && !key.contains(QLatin1Char('[')) &&
           !key.startsWith(QLatin1Char('%')) && !key.startsWith(QLatin1Char('!'));
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Unknown tags log an error per line; keep them out of the system log.
    SystemLog::SetSink([](int32_t, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    PlanePrefs doc;
    doc.ReadDocument(bytes);
    for (int32_t i = 0; i < doc.Count(); ++i)
        if (!KeyWritesBack(doc.GetKeyAtIndex(i))) return 0;

    PlanePrefs back;
    back.ReadDocument(doc.DocumentText());
    if (back.Name != doc.Name || back.Version != doc.Version || back.CompVersion != doc.Version ||
        back.Count() != doc.Count())
        __builtin_trap();
    for (int32_t i = 0; i < doc.Count(); ++i) {
        const QString key = doc.GetKeyAtIndex(i);
        if (back.GetKeyAtIndex(i) != key || back.GetPrefForKey(key) != doc.GetPrefForKey(key)) __builtin_trap();
    }
    return 0;
}
