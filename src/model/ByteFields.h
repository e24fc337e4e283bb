#pragma once
// Little-endian integer fields of the program's own byte records (alias records, file
// references). GetLE reads inside the array only: callers check the length first.
#include <QByteArray>

#include <cstdint>

namespace ByteFields {
inline void PutLE(QByteArray& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

inline uint64_t GetLE(const QByteArray& in, qsizetype offset, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t(uint8_t(in.at(offset + i))) << (8 * i);
    return value;
}
}  // namespace ByteFields
