#pragma once
// The process's own memory map as /proc/self/smaps tells it: the mapping that holds an address,
// with its range and its VmFlags ("hg": advised for transparent huge pages). For the tests of
// the huge-page buffers.
#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdint>
#include <optional>

struct ProcessMapping {
    uintptr_t from = 0;
    uintptr_t to = 0;
    QList<QByteArray> flags;

    bool HasFlag(const char* flag) const { return flags.contains(QByteArray(flag)); }
};

// The mapping that holds the address; nothing when none does or smaps cannot be read.
inline std::optional<ProcessMapping> ProcessMappingAt(const void* address) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return std::nullopt;
    const auto at = reinterpret_cast<uintptr_t>(address);
    std::optional<ProcessMapping> found;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash) {  // "from-to perms offset ..." opens each mapping
            bool fromOk = false;
            bool toOk = false;
            const uintptr_t from = line.left(dash).toULongLong(&fromOk, 16);
            const uintptr_t to = line.mid(dash + 1, space - dash - 1).toULongLong(&toOk, 16);
            if (fromOk && toOk) {
                if (found) return found;  // the one found has ended
                if (at >= from && at < to) found = ProcessMapping{from, to, {}};
                continue;
            }
        }
        if (found && line.startsWith("VmFlags:")) found->flags = line.mid(8).simplified().split(' ');
    }
    return found;
}

// Whether this kernel takes huge-page advice at all (built with transparent huge pages).
inline bool KernelHasTransparentHugePages() {
    return QFile::exists(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
}
