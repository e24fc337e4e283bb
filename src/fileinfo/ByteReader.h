#pragma once
// The one byte reader of the format information readers: a file (or bytes in memory) read at a
// position that moves with every read, in a chosen byte order. Every read is bounded by the
// size: a read past the end gives 0 for each missing byte (and an empty or shorter text for
// Read), never an error, so a damaged file only yields odd values. Positions are 64-bit and
// unsigned; any position may be set. Counts the bytes it fetched from the file.
// One object per reading pass; any thread.
#include <QByteArray>
#include <cstdint>

class FolderItem;

class ByteReader {
public:
    // Opens the file read-only; IsOpen() is false when it cannot be opened.
    explicit ByteReader(const FolderItem& file);
    explicit ByteReader(const QByteArray& bytes);
    ~ByteReader();
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    bool IsOpen() const { return m_fd >= 0 || m_inMemory; }
    uint64_t Size() const { return m_size; }
    uint64_t Position() const { return m_position; }
    void SetPosition(uint64_t position) { m_position = position; }
    void Skip(uint64_t count) { m_position += count; }
    bool LittleEndian = false;

    // At most `count` bytes (fewer at the end of the file, none past it).
    QByteArray Read(uint64_t count);
    uint8_t ReadByte();
    uint16_t ReadU16();
    uint32_t ReadU32();
    int32_t ReadS32() { return int32_t(ReadU32()); }
    // The number of bytes fetched from the file so far (what a reader costs).
    uint64_t BytesFetched() const { return m_fetched; }
    void Close();

private:
    bool fill(uint64_t position);

    int m_fd = -1;
    bool m_inMemory = false;
    QByteArray m_bytes;  // the file's bytes (in memory) or the cached block
    uint64_t m_blockStart = 0;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
    uint64_t m_fetched = 0;
};
