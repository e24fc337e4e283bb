// The archive reader on arbitrary bytes: it must either give a dictionary (or nil) or raise a
// RuntimeException, never crash, hang or read past the input. Whatever it reads must write back
// to an archive that reads and writes again to the same bytes.
#include "framework/Exceptions.h"
#include "platform/SystemLog.h"
#include "settings/DictionaryServices.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Unknown class numbers log an error per entry; keep them out of the system log.
    SystemLog::SetSink([](int32_t, const QString&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Not copied: the reader must stay inside the fuzzer's exact buffer.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    DictionaryPtr dict;
    try {
        dict = DictionaryServices::Dictionary_InitDictWithArchive(bytes);
    } catch (const RuntimeException&) {
        return 0;
    }
    if (!dict) return 0;
    const QByteArray once = DictionaryServices::Dictionary_Description(dict);
    const DictionaryPtr again = DictionaryServices::Dictionary_InitDictWithArchive(once);
    if (!again || DictionaryServices::Dictionary_Description(again) != once) __builtin_trap();
    return 0;
}
