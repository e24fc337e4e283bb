// The running program's reader of a second launch's message on arbitrary bytes (what any local
// process of the user may write to the socket): garbage, truncated and oversized messages must be
// refused without a crash or a large allocation. A message it takes is canonical: the paths
// encode back to the same bytes, fit in one message when split, and the header's body length
// agrees with the message's size.
#include "platform/SingleInstanceMessage.h"

#include <cstddef>
#include <cstdint>

namespace Msg = SingleInstanceMessage;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));

    // The server reads the header first and sizes its wait by the announced body.
    const std::optional<int> body = Msg::BodyLength(bytes);
    if (body && (*body < 0 || *body > Msg::MaxMessageBytes - Msg::HeaderBytes)) __builtin_trap();

    const std::optional<QList<QByteArray>> paths = Msg::Decode(bytes);
    if (!paths) return 0;
    if (!body || qsizetype(Msg::HeaderBytes) + *body != bytes.size()) __builtin_trap();
    if (paths->size() > Msg::MaxPaths || bytes.size() > Msg::MaxMessageBytes) __builtin_trap();
    for (const QByteArray& path : *paths)
        if (path.isEmpty() || path.size() > Msg::MaxPathBytes || path.at(0) != '/' || path.contains('\0'))
            __builtin_trap();

    const std::optional<QByteArray> again = Msg::Encode(*paths);
    if (!again || *again != bytes) __builtin_trap();

    int dropped = -1;
    const QList<QList<QByteArray>> groups = Msg::Split(*paths, &dropped);
    if (dropped != 0) __builtin_trap();
    if (paths->isEmpty() ? !groups.isEmpty() : (groups.size() != 1 || groups.front() != *paths)) __builtin_trap();
    return 0;
}
