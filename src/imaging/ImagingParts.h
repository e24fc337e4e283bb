#pragma once
// The imaging module's own parts behind Imaging.h, shared by its sources (not for callers):
// the input (a file opened once, or bytes), its head, and the decoders of each reader of the
// format table. Threads: one call at a time per object; nothing shared.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "framework/FolderItem.h"
#include "imaging/Imaging.h"
#include "imaging/PixelPool.h"

namespace ImagingParts {

// The bytes first read of every file: a JPEG's markers before its first scan usually fit; the
// rest is read as a decoder gets to it.
constexpr size_t kHeadBytes = 128u * 1024;
// Files above this are not opened as pictures.
constexpr int64_t kMaxFileBytes = 1024LL * 1024 * 1024;

// A regular file opened for one call (never blocking on a FIFO or device), or bytes in memory.
class Input {
public:
    explicit Input(const FolderItem& file);
    explicit Input(const QByteArray& bytes);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool Ok() const { return m_size > 0; }
    bool Empty() const { return m_empty; }
    uint64_t Size() const { return m_size; }
    int Fd() const { return m_fd; }
    // The whole data when it came as bytes; nullptr for a file.
    const uint8_t* Memory() const { return m_memory; }
    const FolderItem& File() const { return m_file; }
    // Up to n bytes from `offset` (within the size when opened); answers the bytes read.
    size_t ReadAt(uint8_t* to, uint64_t offset, size_t n) const;

private:
    FolderItem m_file;
    QByteArray m_bytes;
    const uint8_t* m_memory = nullptr;
    int m_fd = -1;
    uint64_t m_size = 0;
    bool m_empty = false;
};

// The first bytes of the input (for bytes: a view of them, never copied).
class Head {
public:
    explicit Head(const Input& input) : m_input(input) {}
    // Reads on up to `upTo` bytes (at most the input's size); false when nothing could be read.
    bool ReadUpTo(uint64_t upTo);
    bool ReadAll() { return ReadUpTo(m_input.Size()); }
    const uint8_t* Data() const { return m_input.Memory() ? m_input.Memory() : m_scratch.Bytes().data(); }
    size_t Used() const { return m_used; }
    bool Whole() const { return m_used >= m_input.Size(); }
    LargeBytes& Storage() { return m_scratch.Bytes(); }

private:
    const Input& m_input;
    mutable LargeScratch m_scratch;
    size_t m_used = 0;
};

Imaging::HeaderInfo ReadHeader(const Input& input, Head& head, const DecodeLimits& limits);

// The decoders. `reduced` asks for the smallest decode at least `storedTarget` (the box's fit in
// the stored orientation); otherwise the whole picture. A decoder that leaves the file to Qt's
// readers sets *fallBack.
Imaging::Decoded DecodeJpeg(const Input& input, Head& head, const Imaging::HeaderInfo& header,
                            const Imaging::Request& request, const DecodeLimits& limits, bool reduced,
                            QSize storedTarget, bool* fallBack);
Imaging::Decoded DecodeWebp(const Input& input, Head& head, const Imaging::HeaderInfo& header,
                            const Imaging::Request& request, const DecodeLimits& limits, bool reduced,
                            QSize storedTarget, bool* fallBack);
Imaging::Decoded DecodeWithQt(const Input& input, Head& head, const Imaging::HeaderInfo& header,
                              const Imaging::Request& request, const DecodeLimits& limits, bool reduced,
                              QSize storedTarget);

// The last steps of every decode: scaled to the target where asked (stored orientation), turned
// upright, in the asked form. A null image when memory runs out.
QImage Finish(QImage stored, const Imaging::HeaderInfo& header, const Imaging::Request& request, bool reduced,
              QSize storedTarget);

// Whether the file's data ends before its first picture's does: a file cut short (a copy broken
// off, a download that stopped) whose reader still answered a picture, the rest of it blank or
// grey. By the format's own structure: a JPEG without the end marker after its first scan, a PNG
// whose chunks stop before IEND, a GIF whose first image's data blocks stop before their end, a
// TIFF whose first picture's strips or tiles lie past the end. False for whole data, for other
// formats and for damage the reader judges itself.
bool DataEndsEarly(ImageFormat format, const uint8_t* data, size_t size);

// Why Qt's reader would fail on the data, known from its structure before the reader tries: a PNG
// whose chunks stop before IEND, a TIFF whose first directory lies past the data (where Qt's
// buffer would warn of the seek as well). Empty when the reader may try.
QString RefusedByStructure(ImageFormat format, const uint8_t* data, size_t size);

// libtiff's error and warning handlers (process-wide: Qt's TIFF reader sets none) to the decoder
// log of the calling thread's file (DecoderWarnings::Tell), put in place once, before the first
// reader that may open TIFF data. Any thread.
void RouteTiffMessages();

// The big-endian 32-bit value at p (PNG chunk lengths, JPEG and header fields).
inline uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The orientation in an Exif TIFF block; 1 when it has none or it is outside 1..8 or damaged.
int OrientationOfExif(const uint8_t* tiff, size_t size);

// zlib data inflated, at most kMaxInflated bytes; empty when damaged or larger.
constexpr qsizetype kMaxInflated = 16 * 1024 * 1024;
QByteArray InflateCapped(const QByteArray& compressed);

// A PNG text chunk (type "tEXt", "zTXt" or "iTXt") read: its keyword and its text, inflated; the
// text is UTF-8 for iTXt, Latin-1 otherwise. Not ok for another type or a damaged chunk.
struct PngText {
    bool ok = false;
    QByteArray keyword;
    QByteArray text;
    bool utf8 = false;
};
PngText ReadPngText(const QByteArray& type, const QByteArray& data);

}  // namespace ImagingParts
