/*
 * Reads go through a single cached block: ReadByte and Read ask fill for the block that holds a
 * position, then copy out of m_bytes. ReadU16 and ReadU32 are built on ReadByte. For bytes in
 * memory, m_bytes is the whole content and fill only checks the bound. A file that did not open
 * keeps size 0, so its reads give zeros or nothing.
 */
#include "fileinfo/ByteReader.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/FolderItem.h"
#include "framework/ReadOnlyOpen.h"

namespace {
constexpr uint64_t kBlockBytes = 4096;
}

ByteReader::ByteReader(const FolderItem& file) {
    if (file.IsNull()) return;
    // A named pipe called "x.jpg" must not hold the caller (the main thread, for the information
    // window) until some writer comes; anything but a regular file is refused.
    struct stat st {};
    const int fd = ReadOnlyOpen::Open(file.NativePathBytes(), ReadOnlyOpen::Kinds::Regular, true, &st);
    if (fd < 0) return;
    m_fd = fd;
    m_size = uint64_t(st.st_size);
}

ByteReader::ByteReader(const QByteArray& bytes) : m_inMemory(true), m_bytes(bytes), m_size(uint64_t(bytes.size())) {}

ByteReader::~ByteReader() { Close(); }

// Resetting m_fd makes a second call harmless, as the destructor calls this too. Afterwards fill
// refuses a file even for its cached block.
void ByteReader::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// Makes the block holding `position` the cached one; false when it lies past the end.
bool ByteReader::fill(uint64_t position) {
    if (position >= m_size) return false;
    if (m_inMemory) return true;
    if (m_fd < 0) return false;
    if (!m_bytes.isEmpty() && position >= m_blockStart && position < m_blockStart + uint64_t(m_bytes.size())) return true;
    // Blocks are aligned: in a 6000-byte file, position 5000 loads 1904 bytes from 4096.
    const uint64_t start = position - position % kBlockBytes;
    const uint64_t length = std::min<uint64_t>(kBlockBytes, m_size - start);
    m_bytes.resize(qsizetype(length));
    ssize_t got;
    do got = ::pread(m_fd, m_bytes.data(), size_t(length), off_t(start));
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
        m_bytes.clear();
        return false;
    }
    m_bytes.resize(qsizetype(got));
    m_blockStart = start;
    m_fetched += uint64_t(got);
    // pread may return less than asked, so the position can still lie beyond what arrived.
    return position < start + uint64_t(got);
}

uint8_t ByteReader::ReadByte() {
    // The position advances even when the read fails, so later fields keep their offsets.
    const uint64_t at = m_position++;
    if (!fill(at)) return 0;
    return uint8_t(m_bytes[qsizetype(m_inMemory ? at : at - m_blockStart)]);
}

uint16_t ByteReader::ReadU16() {
    // Separate declarators run in order, so b0 is the earlier byte.
    const uint16_t b0 = ReadByte(), b1 = ReadByte();
    return LittleEndian ? uint16_t(b0 | (b1 << 8)) : uint16_t((b0 << 8) | b1);
}

uint32_t ByteReader::ReadU32() {
    uint32_t b[4];
    for (uint32_t& x : b) x = ReadByte();
    return LittleEndian ? b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24) : (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}

QByteArray ByteReader::Read(uint64_t count) {
    const uint64_t start = m_position;
    m_position += count;
    if (start >= m_size) return QByteArray();
    const uint64_t length = std::min(count, m_size - start);
    if (m_inMemory) return m_bytes.mid(qsizetype(start), qsizetype(length));
    QByteArray out;
    out.reserve(qsizetype(length));
    for (uint64_t at = start; at < start + length;) {
        if (!fill(at)) break;
        const uint64_t inBlock = at - m_blockStart;
        // 200 bytes from position 4000 take 96 here, then 104 from the next block.
        const uint64_t take = std::min<uint64_t>(uint64_t(m_bytes.size()) - inBlock, start + length - at);
        out.append(m_bytes.constData() + inBlock, qsizetype(take));
        at += take;
    }
    return out;
}
