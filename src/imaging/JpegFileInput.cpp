/*
 * Serves the file as successive spans, the in-memory head first and then chunks, with m_offset
 * alone recording how far it has got.
 */
#include "imaging/JpegFileInput.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

JpegFileInput::JpegFileInput(int fd, const uint8_t* head, size_t headSize, uint64_t fileSize,
                             std::vector<uint8_t>& chunk)
    : m_fd(fd), m_head(head), m_headSize(size_t(std::min<uint64_t>(headSize, fileSize))), m_fileSize(fileSize),
      m_chunk(chunk) {
    if (m_chunk.size() < kChunkBytes) m_chunk.resize(kChunkBytes);
}

bool JpegFileInput::Next(const uint8_t** data, size_t* size) {
    if (m_offset == 0 && m_headSize > 0) {
        m_offset = m_headSize;
        *data = m_head;
        *size = m_headSize;
        return true;
    }
    if (m_fd < 0 || m_offset >= m_fileSize) return false;
    // A 300000-byte file with a 4096-byte head and a 262144-byte chunk asks for 262144 bytes, then
    // 33760.
    const size_t want = size_t(std::min<uint64_t>(m_chunk.size(), m_fileSize - m_offset));
    ssize_t n;
    do {
        // Reading at an explicit offset leaves the descriptor's own position alone, so Rewind
        // needs no seek.
        n = ::pread(m_fd, m_chunk.data(), want, off_t(m_offset));
    } while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    m_offset += uint64_t(n);
    *data = m_chunk.data();
    *size = size_t(n);
    return true;
}

void JpegFileInput::Rewind() { m_offset = 0; }
