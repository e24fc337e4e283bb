#pragma once
// A file as JpegThumbDecoder's input: its first bytes, already read into memory, then the rest
// read in chunks into a reused buffer only as far as the decoder gets.
// Why: a progressive file asked at 1/8 needs only its first scans (about a twentieth of the
// file); reading whole files cost a copy of every byte through memory, which on every core at
// once queued the workers on the memory bus. A chunk stays in the cache while it is decoded.
// Reads end at the size the file had when opened (a file that grows meanwhile is read as it
// was; one that shrinks ends where it ends, and the decoder reports it truncated).
// Threads: one decode at a time; the file descriptor and both buffers stay the caller's.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/JpegThumbDecoder.h"

class JpegFileInput : public JpegThumbDecoder::Input {
public:
    static constexpr size_t kChunkBytes = 256u * 1024;

    // `head` holds the first headSize bytes of the file (at most fileSize); `chunk` is grown to
    // kChunkBytes when smaller.
    JpegFileInput(int fd, const uint8_t* head, size_t headSize, uint64_t fileSize, std::vector<uint8_t>& chunk);

    bool Next(const uint8_t** data, size_t* size) override;
    void Rewind() override;
    // The bytes handed to the decoder so far, the head included.
    uint64_t Offset() const { return m_offset; }

private:
    int m_fd;
    const uint8_t* m_head;
    size_t m_headSize;
    uint64_t m_fileSize;
    std::vector<uint8_t>& m_chunk;
    uint64_t m_offset = 0;
};
