// The readers of alias records and file reference blocks on arbitrary bytes: they must read any
// input without crashing. A record or block they accept must write back to exactly the same
// bytes, and its path must be absolute and free of NUL bytes.
#include "model/AliasRecord.h"
#include "model/BasicFileInfoFinder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    auto checkPath = [](const QByteArray& path) {
        if (path.isEmpty() || path[0] != '/' || path.contains('\0') || path.size() > AliasRecord::kMaxPathBytes)
            __builtin_trap();
    };
    if (const std::optional<AliasRecord> rec = AliasRecord::FromBytes(bytes)) {
        if (rec->ToBytes() != bytes) __builtin_trap();
        checkPath(rec->path);
    }
    if (const std::optional<BasicFileInfo::FSRef> ref = BasicFileInfo::FSRef::FromBlock(bytes)) {
        if (ref->ToBlock() != bytes) __builtin_trap();
        checkPath(ref->path);
    }
    return 0;
}
