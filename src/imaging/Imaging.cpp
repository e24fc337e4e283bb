/*
 * Turns a picture, given as a file or as bytes in memory, into header facts, decoded pixels or
 * metadata blocks. An Input hides where the bytes lie, and a Head collects the leading ones and
 * grows when a format needs more. ReadHeader runs first on each path: it sniffs the format, lets
 * that format's reader fill a HeaderInfo, then applies the pixel limit. ImagingDecode uses that
 * header to choose the decoder and the target size, with Qt's readers as the fallback;
 * ImagingMetadataOf uses the places it noted to fetch Exif, ICC and XMP. Running out of memory is
 * caught in these inner functions and becomes a status.
 */
#include "imaging/Imaging.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <webp/decode.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "framework/DecoderWarnings.h"
#include "framework/Exceptions.h"
#include "imaging/ImagingParts.h"
#include "imaging/JpegThumbDecoder.h"
#include "imaging/PixelOps.h"
#include "imaging/Workspaces.h"
#include "platform/ContainerMetadata.h"
#include "platform/exif/TiffReader.h"
#include "platform/exif/WebpChunks.h"

namespace {

// Calls take(marker, payload offset, payload size) for each marker segment of a JPEG before its
// first scan (fill bytes and the markers without a length passed over), up to 1024 segments, and
// stops at a segment that runs past the data or has a length below 2. True when the walk reached
// the first scan (or the end marker): every segment before it was in the data.
template <class Take>
bool ForEachJpegSegment(const uint8_t* d, size_t n, Take&& take) {
    // The two bytes of the start-of-image marker are skipped. The loop asks for four readable
    // bytes, a marker and its length, so a marker closer than that to the end of the data counts
    // as not reached.
    size_t pos = 2;
    for (int segments = 0; segments < 1024 && pos + 4 <= n; ++segments) {
        if (d[pos] != 0xFF) return false;
        const uint8_t marker = d[pos + 1];
        // A fill byte moves on by one only, because the second 0xFF may itself be the start of the
        // marker. Fill bytes count towards the 1024 rounds too.
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return true;
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            pos += 2;
            continue;
        }
        // The length is big-endian and counts its own two bytes but not the marker. A length of 16
        // means 14 payload bytes at pos + 4 and the next marker at pos + 18; a length below 2
        // would make the size passed to take wrap around.
        const size_t length = size_t(d[pos + 2]) << 8 | d[pos + 3];
        if (length < 2 || pos + 2 + length > n) return false;
        take(marker, pos + 4, length - 2);
        pos += 2 + length;
    }
    return false;
}

}  // namespace

namespace ImagingParts {

// ---------------------------------------------------------------------------------------------
// Input.

Input::Input(const FolderItem& file) : m_file(file) {
    if (file.IsNull()) return;
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer, and O_NOCTTY keeps
    // a terminal from becoming the controlling one. Both matter because the file's type is only
    // known after fstat.
    m_fd = ::open(file.NativePathBytes().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st {};
    if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // Emptiness is kept apart from the size, so that ReadHeader can answer NotPicture for an
        // empty file and Missing for one that could not be opened or used.
        m_empty = st.st_size == 0;
        if (st.st_size > 0 && st.st_size <= kMaxFileBytes) m_size = uint64_t(st.st_size);
    }
}

Input::Input(const QByteArray& bytes) : m_bytes(bytes) {
    // The pointer leads into m_bytes, not into the caller's array, and ReadAt and Head go by it to
    // choose memory over the descriptor.
    m_memory = reinterpret_cast<const uint8_t*>(m_bytes.constData());
    m_empty = m_bytes.isEmpty();
    if (!m_empty && m_bytes.size() <= kMaxFileBytes) m_size = uint64_t(m_bytes.size());
}

Input::~Input() {
    if (m_fd >= 0) ::close(m_fd);
}

// Answers how many bytes were copied, which is fewer than n at the end of the input or after a
// read error; callers that need the whole range compare the count. pread leaves the descriptor's
// position alone, so calls do not depend on each other.
size_t Input::ReadAt(uint8_t* to, uint64_t offset, size_t n) const {
    // Without this test m_size - offset would wrap to a huge number. An offset equal to the size
    // passes and copies nothing.
    if (offset > m_size) return 0;
    const size_t want = size_t(std::min<uint64_t>(n, m_size - offset));
    if (m_memory) {
        std::memcpy(to, m_memory + offset, want);
        return want;
    }
    size_t used = 0;
    while (used < want) {
        const ssize_t got = ::pread(m_fd, to + used, want - used, off_t(offset + used));
        if (got < 0 && errno == EINTR) continue;
        // Zero means the file became shorter since fstat; that and real errors end the loop with
        // the bytes read so far.
        if (got <= 0) break;
        used += size_t(got);
    }
    return used;
}

// Makes at least the first upTo bytes available, or the whole input when it is shorter. True means
// that there is at least one byte, not that upTo was reached.
bool Head::ReadUpTo(uint64_t upTo) {
    const size_t want = size_t(std::min<uint64_t>(upTo, m_input.Size()));
    if (m_input.Memory()) {
        // Bytes in memory are not copied; only the visible length grows, and it never shrinks.
        m_used = std::max(m_used, want);
        return m_used > 0;
    }
    if (m_used < want) {
        LargeBytes& bytes = m_scratch.Bytes();
        // The scratch buffer only grows here, and growing may move it, so a pointer taken from
        // Data() must be fetched again after a further read. Only the bytes after m_used are read,
        // those before it stay.
        if (bytes.size() < want) bytes.resize(want);
        m_used += m_input.ReadAt(bytes.data() + m_used, m_used, want - m_used);
    }
    return m_used > 0;
}

// Reads tag 0x0112 of the first directory. Everything that gives no usable answer (no block, no
// tag, no value, a number outside 1 to 8) becomes 1, upright, so callers need no error path.
int OrientationOfExif(const uint8_t* tiff, size_t size) {
    if (!tiff || size == 0) return 1;
    try {
        const TiffReader::Contents contents = TiffReader::Parse(tiff, size);
        const TiffReader::Entry* e = contents.Find(TiffReader::Directory::Ifd0, 0x0112);
        if (!e || e->numbers.empty()) return 1;
        const double o = e->numbers.front();
        // The range is tested on the double before the conversion, so a NaN or a huge value cannot
        // reach the cast.
        return (o >= 1 && o <= 8) ? int(o) : 1;
    } catch (const RuntimeException&) {
        return 1;  // a damaged Exif block: upright; the decoder judges the pixels
    }
}

// ---------------------------------------------------------------------------------------------
// Headers.

namespace {

using Imaging::ColorModel;
using Imaging::HeaderInfo;
using Imaging::Status;

// Each byte is widened before its shift: a top byte of 128 or more shifted by 24 as a signed int
// would overflow. The bytes 10 01 00 00 (hex) give 0x110, 272.
uint32_t HeaderLe32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// The orientation from the Exif place, read from the head (or the input where it lies beyond).
int HeaderOrientation(const Input& input, const Head& head, const Imaging::Place& exif) {
    // The length is a number the file declares, so it is capped before a buffer of that size is
    // allocated.
    if (!exif.Found() || exif.length > 16 * 1024 * 1024) return 1;
    if (uint64_t(exif.offset + exif.length) <= head.Used()) return OrientationOfExif(head.Data() + exif.offset, size_t(exif.length));
    QByteArray block(qsizetype(exif.length), Qt::Uninitialized);
    auto* to = reinterpret_cast<uint8_t*>(block.data());
    // Reached only when the block ends beyond the head. A block cut off by the end of the file
    // counts as upright instead of being parsed in part.
    if (input.ReadAt(to, uint64_t(exif.offset), size_t(exif.length)) != size_t(exif.length)) return 1;
    return OrientationOfExif(to, size_t(exif.length));
}

// The JPEG marker segments before the first scan: the Exif, XMP and ICC places.
void HeaderJpegPlaces(const uint8_t* d, size_t n, HeaderInfo& h) {
    static const char kExif[] = "Exif\0\0";
    static const char kXmp[] = "http://ns.adobe.com/xap/1.0/";
    static const char kIcc[] = "ICC_PROFILE";
    ForEachJpegSegment(d, n, [&](uint8_t marker, size_t payload, size_t size) {
        // The first Exif segment wins. When it directly follows the start marker its payload
        // begins at 6, so the TIFF block is noted at 12, after the six identifier bytes; offsets
        // inside the block count from there.
        if (marker == 0xE1 && size >= 6 && std::memcmp(d + payload, kExif, 6) == 0 && !h.exif.Found()) {
            h.exif = {int64_t(payload + 6), int64_t(size - 6)};
        } else if (marker == 0xE1 && size > sizeof kXmp && std::memcmp(d + payload, kXmp, sizeof kXmp) == 0 &&
                   !h.xmp.Found()) {
            h.xmp = {int64_t(payload + sizeof kXmp), int64_t(size - sizeof kXmp)};
        } else if (marker == 0xE2 && size > 14 && std::memcmp(d + payload, kIcc, sizeof kIcc) == 0) {
            // The first chunk's place; the length counts every chunk's profile bytes.
            if (!h.icc.Found()) h.icc.offset = int64_t(payload + 14);
            // Fourteen bytes precede each chunk's profile data: the identifier with its NUL (12),
            // the sequence number and the chunk count. Chunks of 65519 and 1000 profile bytes add
            // up to 66519. With several chunks this is no contiguous range, so the profile has to
            // be joined by MetadataJpegIcc and not read as one place.
            h.icc.length += int64_t(size - 14);
        }
    });
}

// Tries the header on the head first and, if that fails, once more on the whole file; only the
// second failure means Damaged. The places are collected afterwards, from the same bytes the
// successful attempt saw.
void HeaderJpeg(const Input& input, Head& head, HeaderInfo& h, const DecodeLimits& limits) {
    h.format = ImageFormat::Jpeg;
    JpegThumbDecoder::Header jh;
    if (!JpegThumbDecoder::ReadHeader(head.Data(), head.Used(), &jh)) {
        // The markers before the first scan did not fit in the head (large profiles or XMP).
        if (!head.Whole()) head.ReadAll();
        if (!JpegThumbDecoder::ReadHeader(head.Data(), head.Used(), &jh)) {
            h.status = Status::Damaged;
            return;
        }
    }
    h.progressive = jh.progressive;
    // A JPEG whose colours are not convertible goes to Qt's reader: ImagingDecode starts with its
    // fallback set when ownDecoder is false.
    h.ownDecoder = jh.convertible;
    h.colorModel = jh.cmyk ? ColorModel::Cmyk : jh.gray ? ColorModel::Gray : ColorModel::Rgb;
    h.stored = QSize(jh.width, jh.height);
    h.readerFormat = jh.gray ? QImage::Format_Grayscale8 : QImage::Format_RGB32;
    HeaderJpegPlaces(head.Data(), head.Used(), h);
    h.orientation = HeaderOrientation(input, head, h.exif);
    h.status = jh.width < 1 || jh.height < 1 ? Status::Damaged : Status::Ok;
}

void HeaderPng(const Input& input, Head& head, HeaderInfo& h) {
    h.format = ImageFormat::Png;
    const uint8_t* d = head.Data();
    const size_t n = head.Used();
    // The signature takes 8 bytes and the IHDR chunk 25 (length, name, 13 data bytes, checksum),
    // so 33 bytes make all the fixed offsets below readable.
    if (n < 33 || std::memcmp(d + 12, "IHDR", 4) != 0) {
        h.status = Status::Damaged;
        return;
    }
    // The file's sizes are unsigned 32-bit numbers. Clamping keeps a value such as 0xFFFFFFFF from
    // turning negative as an int; it stays huge and is left to the pixel limit, while a zero ends
    // as Damaged below.
    h.stored = QSize(int(std::min<uint32_t>(ImagingParts::Be32(d + 16), 0x7FFFFFFF)), int(std::min<uint32_t>(ImagingParts::Be32(d + 20), 0x7FFFFFFF)));
    h.bitsPerSample = d[24];
    const int type = d[25];
    h.colorModel = (type == 0 || type == 4) ? ColorModel::Gray : type == 3 ? ColorModel::Indexed : ColorModel::Rgb;
    h.alpha = type == 4 || type == 6;
    size_t pos = 8;
    const bool deep = h.bitsPerSample == 16;
    // Walks only the chunks whose headers lie in the head. A place is noted even when the chunk's
    // data runs past the head, since HeaderOrientation and MetadataRead can fetch it from the
    // input.
    for (int chunks = 0; chunks < 100000 && pos + 12 <= n; ++chunks) {
        const uint32_t length = ImagingParts::Be32(d + pos);
        const uint8_t* name = d + pos + 4;
        const size_t data = pos + 8;
        if (length > 0x7FFFFFFF) break;
        if (std::memcmp(name, "IEND", 4) == 0) break;
        // Palette, grey and RGB pictures have no alpha channel of their own; this chunk gives them
        // transparency.
        if (std::memcmp(name, "tRNS", 4) == 0) h.alpha = true;
        if (std::memcmp(name, "iCCP", 4) == 0) h.icc = {int64_t(data), int64_t(length)};
        if (std::memcmp(name, "eXIf", 4) == 0) h.exif = {int64_t(data), int64_t(length)};
        // The first four data bytes are the frame count, held between 1 and 1048576 so that it
        // fits an int and is never zero.
        if (std::memcmp(name, "acTL", 4) == 0 && length >= 8 && data + 4 <= n) h.frames = int(std::max<uint32_t>(1, std::min<uint32_t>(ImagingParts::Be32(d + data), 1u << 20)));
        // Eighteen bytes are compared, the 17 of the keyword and its NUL, so a longer keyword with
        // the same beginning does not match.
        if (std::memcmp(name, "iTXt", 4) == 0 && length > 18 && data + 18 <= n &&
            std::memcmp(d + data, "XML:com.adobe.xmp", 18) == 0)
            h.xmp = {int64_t(data), int64_t(length)};
        // The checksum's four bytes follow the data. For IHDR: pos 8, data at 16, length 13, next
        // chunk at 33.
        pos = data + size_t(length) + 4;
    }
    h.orientation = HeaderOrientation(input, head, h.exif);
    // Grey with alpha has no grey format in this choice and takes the RGBA ones: 8-bit grey with
    // alpha gives ARGB32, 16-bit gives RGBA64.
    if (h.colorModel == ColorModel::Gray && !h.alpha)
        h.readerFormat = deep ? QImage::Format_Grayscale16 : QImage::Format_Grayscale8;
    else if (deep)
        h.readerFormat = h.alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64;
    else
        h.readerFormat = h.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    h.status = h.stored.isEmpty() ? Status::Damaged : Status::Ok;
}

void HeaderWebp(const Input& input, Head& head, HeaderInfo& h) {
    h.format = ImageFormat::Webp;
    h.ownDecoder = true;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(head.Data(), head.Used(), &features) != VP8_STATUS_OK) {
        h.status = Status::Damaged;
        return;
    }
    h.stored = QSize(features.width, features.height);
    h.alpha = features.has_alpha != 0;
    h.colorModel = ColorModel::Rgb;
    h.readerFormat = h.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // The chunk headers through the file, without reading the image data.
    const uint64_t size = input.Size();
    // The chunks start after the 12 bytes of "RIFF", the size and "WEBP".
    uint64_t pos = 12;
    int frames = 0;
    uint8_t chunk[8];
    for (int chunks = 0; chunks < WebpChunks::kMaxChunks && pos + 8 <= size; ++chunks) {
        if (input.ReadAt(chunk, pos, 8) != 8) break;
        const uint64_t length = HeaderLe32(chunk + 4);
        if (std::memcmp(chunk, "ICCP", 4) == 0) h.icc = {int64_t(pos + 8), int64_t(length)};
        if (std::memcmp(chunk, "XMP ", 4) == 0) h.xmp = {int64_t(pos + 8), int64_t(length)};
        if (std::memcmp(chunk, "ANMF", 4) == 0) ++frames;
        // Chunk data is padded to an even length, and the padding is not counted in the length
        // field: a length of 5 moves on by 8 + 5 + 1 = 14 bytes. Without it the walk would lose
        // its place after the first odd chunk.
        pos += 8 + length + (length & 1);
    }
    h.frames = std::max(1, frames);
    // An exception from the scan costs only the Exif place, which leaves the picture upright; the
    // size, frames and other places found above remain.
    try {
        const WebpChunks::Info info = WebpChunks::Scan(
            [&input](uint64_t offset, uint8_t* out, size_t length) { return input.ReadAt(out, offset, length); }, size);
        if (info.exifLength > 0) h.exif = {int64_t(info.exifOffset), int64_t(info.exifLength)};
    } catch (const RuntimeException&) {
    }
    h.orientation = HeaderOrientation(input, head, h.exif);
    // Animations are read by Qt's reader (their first frame).
    if (features.has_animation) h.ownDecoder = false;
    h.status = h.stored.isEmpty() ? Status::Damaged : Status::Ok;
}

// Fills what the tags say before HeaderQt runs on the same head: a colour model set here is kept
// there, and alpha for TIFF is not taken from Qt's pixel format. If parsing raises, HeaderQt still
// supplies the colour model.
void HeaderTiffFacts(const Head& head, HeaderInfo& h) {
    try {
        const TiffReader::Contents contents = TiffReader::Parse(head.Data(), head.Used());
        auto number = [&](uint16_t tag, double fallback) {
            const TiffReader::Entry* e = contents.Find(TiffReader::Directory::Ifd0, tag);
            return e && !e->numbers.empty() ? e->numbers.front() : fallback;
        };
        // Photometric values 0 and 1 are grey, 3 is a palette and 5 is separated inks; a file
        // without the tag counts as 2, RGB.
        const int photometric = int(number(0x0106, 2));
        h.colorModel = photometric == 5 ? ColorModel::Cmyk : photometric <= 1 ? ColorModel::Gray
                       : photometric == 3 ? ColorModel::Indexed : ColorModel::Rgb;
        h.bitsPerSample = int(number(0x0102, 8));
        h.alpha = contents.Find(TiffReader::Directory::Ifd0, 0x0152) != nullptr;
        h.orientation = OrientationOfExif(head.Data(), head.Used());
        // Only the profile's presence and length are noted. The offset 0 is not its position, so
        // this place must not be passed to MetadataRead; ImagingMetadataOf gets a TIFF's profile
        // through Qt's reader.
        if (const TiffReader::Entry* icc = contents.Find(TiffReader::Directory::Ifd0, 0x8773)) h.icc = {0, int64_t(icc->count)};
    } catch (const RuntimeException&) {
    }
}

// Every format Qt reads: the size, the pixel format and the frame count from its reader over the
// head (a whole GIF or TIFF is read: their frames and directories lie anywhere).
void HeaderQt(Head& head, HeaderInfo& h) {
    if (h.format == ImageFormat::Tiff || h.format == ImageFormat::Gif || h.format == ImageFormat::Other) head.ReadAll();
    // The structure is judged before any Qt reader sees the bytes, and after the ReadAll above, so
    // that whole files are judged for the formats that need it.
    const QString refused = ImagingParts::RefusedByStructure(h.format, head.Data(), head.Used());
    if (!refused.isEmpty()) {
        DecoderWarnings::Tell(refused);
        h.status = Status::Damaged;
        return;
    }
    if (h.format == ImageFormat::Tiff || h.format == ImageFormat::Other) ImagingParts::RouteTiffMessages();
    // fromRawData shares the head's memory without copying, so the head must neither grow nor go
    // away while the buffer and the reader are in use.
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(head.Data()), qsizetype(head.Used()));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        h.status = Status::NoMemory;
        return;
    }
    const char* name = FormatTable::RowOf(h.format).name;
    QImageReader reader(&buffer, QByteArray(name));
    reader.setAutoTransform(false);
    // No plug-in is probed for a format the table knows (see DecodeWithQt).
    if (*name) reader.setAutoDetectImageFormat(false);
    if (!reader.canRead()) {
        // A known signature that Qt cannot read means a damaged file; without a known signature
        // the data is taken for something other than a picture.
        h.status = h.format == ImageFormat::Other ? Status::NotPicture : Status::Damaged;
        return;
    }
    // Qt's TIFF reader counts the directories by opening the data again where its device stands:
    // asked after the size, it would read on from the first directory ("Not a TIFF file").
    const int tiffFrames = h.format == ImageFormat::Tiff ? reader.imageCount() : 0;
    const QSize declared = reader.size();
    if (!declared.isValid()) {
        h.status = Status::Damaged;
        return;
    }
    h.stored = declared;
    const QImage::Format format = reader.imageFormat();
    h.readerFormat = format;
    if (h.format == ImageFormat::Other) h.formatName = reader.format();
    if (h.colorModel == ColorModel::Unknown) {
        h.colorModel = format == QImage::Format_Indexed8 ? ColorModel::Indexed
                       : (format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16) ? ColorModel::Gray
                       : format == QImage::Format_Mono || format == QImage::Format_MonoLSB ? ColorModel::Gray
                                                                                             : ColorModel::Rgb;
    }
    if (h.format != ImageFormat::Tiff && h.format != ImageFormat::Png) {
        // A one-pixel image of the same format answers whether that format has an alpha channel,
        // without decoding. The reader may not name a format before reading, and RGB32, without
        // alpha, then stands in.
        const QImage probe(1, 1, format == QImage::Format_Invalid ? QImage::Format_RGB32 : format);
        h.alpha = h.alpha || probe.hasAlphaChannel();
    }
    if (h.format == ImageFormat::Gif) {
        // A graphic control extension with its transparency flag.
        const uint8_t* d = head.Data();
        // The bound keeps the flags byte at i + 3 inside the data. The bytes 21 F9 04 01 set
        // alpha, 21 F9 04 00 do not, because only the lowest flag bit means transparency.
        for (size_t i = 0; i + 4 <= head.Used(); ++i)
            if (d[i] == 0x21 && d[i + 1] == 0xF9 && d[i + 2] == 0x04 && (d[i + 3] & 1)) {
                h.alpha = true;
                break;
            }
        h.colorModel = ColorModel::Indexed;
    }
    // Qt answers 0 when a reader cannot tell the number of images, so at least one frame is
    // reported.
    h.frames = std::max(1, h.format == ImageFormat::Tiff ? tiffFrames : reader.imageCount());
    h.status = Status::Ok;
}

}  // namespace

// The caller keeps the head and reuses its bytes for decoding or metadata. When the status is
// OverBudget all other fields are still filled in, so a caller can show the size of a picture it
// will not decode.
HeaderInfo ReadHeader(const Input& input, Head& head, const DecodeLimits& limits) {
    HeaderInfo h;
    h.fileSize = int64_t(input.Size());
    if (!input.Ok()) {
        h.status = input.Empty() ? Status::NotPicture : Status::Missing;
        return h;
    }
    if (!head.ReadUpTo(kHeadBytes)) return h;
    h.format = FormatTable::Sniff(head.Data(), head.Used());
    h.formatName = QByteArray(FormatTable::RowOf(h.format).name);
    switch (h.format) {
    case ImageFormat::Unknown: h.status = Status::NotPicture; return h;
    case ImageFormat::Jpeg: HeaderJpeg(input, head, h, limits); break;
    case ImageFormat::Png: HeaderPng(input, head, h); break;
    case ImageFormat::Webp: HeaderWebp(input, head, h); break;
    case ImageFormat::Tiff:
        head.ReadAll();
        HeaderTiffFacts(head, h);
        HeaderQt(head, h);
        break;
    default: HeaderQt(head, h); break;
    }
    if (h.status != Status::Ok) return h;
    // The conversion works in both directions: here from the stored size to the upright one, in
    // ImagingDecode from the fitted upright size back to the stored axes.
    h.size = PixelOps::Stored(h.stored, h.orientation);
    if (!limits.Allows(h.stored.width(), h.stored.height())) h.status = Status::OverBudget;
    return h;
}

// ---------------------------------------------------------------------------------------------
// The last steps.

QImage Finish(QImage stored, const Imaging::HeaderInfo& header, const Imaging::Request& request, bool reduced,
              QSize storedTarget) {
    // The order is resize, pixel form, orientation. The picture is still in its stored axes when
    // resized, which is why the target is given in those axes too. A null image, passed in or left
    // by a failed step, is handed back at once.
    if (stored.isNull()) return stored;
    if (reduced && request.scaleToFit && !storedTarget.isEmpty() && stored.size() != storedTarget) {
        stored = PixelOps::Resized(stored, storedTarget);
        if (stored.isNull()) return stored;
    }
    // Only full-size decodes ask for pooled memory here; a reduced picture ignores the request's
    // flag.
    const bool pooled = !reduced && request.pooled;
    switch (request.pixels) {
    case Imaging::Pixels::OpaqueOnWhite: stored = PixelOps::OpaqueOnWhite(std::move(stored)); break;
    case Imaging::Pixels::Straight: stored = PixelOps::Straight(std::move(stored)); break;
    case Imaging::Pixels::Premultiplied: stored = PixelOps::Premultiplied(std::move(stored)); break;
    }
    if (stored.isNull()) return stored;
    return PixelOps::Upright(std::move(stored), header.orientation, pooled);
}

}  // namespace ImagingParts

namespace Imaging {
namespace {

using ImagingParts::Head;
using ImagingParts::Input;

// Reading the header may allocate a whole file's bytes, so running out of memory is answered with
// a fresh HeaderInfo that carries only the status.
HeaderInfo ImagingHeaderOf(const Input& input, const DecodeLimits& limits) {
    Head head(input);
    try {
        return ImagingParts::ReadHeader(input, head, limits);
    } catch (const std::bad_alloc&) {
        HeaderInfo h;
        h.status = Status::NoMemory;
        return h;
    }
}

// Reads the header, works out the target, then tries our own decoder and after it Qt's. A header
// that is not Ok ends it before any pixels are decoded.
Decoded ImagingDecode(const Input& input, const Request& request, const DecodeLimits& limits, bool reduced) {
    Decoded out;
    try {
        Head head(input);
        out.header = ImagingParts::ReadHeader(input, head, limits);
        if (out.header.status != Status::Ok) {
            out.status = out.header.status;
            return out;
        }
        if (limits.Canceled()) {
            out.status = Status::Canceled;
            return out;
        }
        QSize storedTarget;
        if (reduced) {
            // An empty box would make FitSize answer an empty size, so it becomes one pixel by
            // one.
            const QSize box = request.box.isEmpty() ? QSize(1, 1) : request.box;
            // The fit is computed on the upright picture and then turned back. A 4000x3000 file
            // with orientation 6 is 3000x4000 upright; in a 300x300 box the factor is 0.075,
            // fitted is 225x300 and the stored target 300x225.
            out.fitted = FitSize(out.header.size, box.width(), box.height(), false);
            storedTarget = PixelOps::Stored(out.fitted, out.header.orientation);
        }
        bool fallBack = !out.header.ownDecoder;
        if (!fallBack && out.header.format == ImageFormat::Jpeg) {
            // The decoder's result replaces all of out, so the fitted size is saved before the
            // call and put back after it.
            const QSize fitted = out.fitted;
            out = ImagingParts::DecodeJpeg(input, head, out.header, request, limits, reduced, storedTarget, &fallBack);
            out.fitted = fitted;
        } else if (!fallBack && out.header.format == ImageFormat::Webp) {
            const QSize fitted = out.fitted;
            out = ImagingParts::DecodeWebp(input, head, out.header, request, limits, reduced, storedTarget, &fallBack);
            out.fitted = fitted;
        }
        // Set from the start when we have no decoder for the file, or by our decoder when it gives
        // the file up. In the second case out.header is the one that decoder returned, so it has
        // to hand the header back filled in.
        if (fallBack) {
            const QSize fitted = out.fitted;
            out = ImagingParts::DecodeWithQt(input, head, out.header, request, limits, reduced, storedTarget);
            out.fitted = fitted;
        }
    } catch (const std::bad_alloc&) {
        out.status = Status::NoMemory;
    }
    // No partly decoded pixels leave with a failure; the header stays for the caller.
    if (out.status != Status::Ok) out.image = out.deep = QImage();
    // Reached after failed decodes as well, but not by the early returns for a bad header or a
    // cancelled request.
    Workspaces::NoteUse();
    return out;
}

MetadataBlocks ImagingMetadataOf(const Input& input);

}  // namespace

HeaderInfo Header(const FolderItem& file, const DecodeLimits& limits) {
    // Declared before the input, so it is destroyed after it and covers the opening, the work and
    // the closing of the file. The overloads for bytes have no file to name and go without it.
    const DecoderWarnings::FileScope decoding(file);
    const Input input(file);
    return ImagingHeaderOf(input, limits);
}

HeaderInfo Header(const QByteArray& bytes, const DecodeLimits& limits) {
    const Input input(bytes);
    return ImagingHeaderOf(input, limits);
}

Decoded Reduced(const FolderItem& file, const Request& request, const DecodeLimits& limits) {
    const DecoderWarnings::FileScope decoding(file);
    const Input input(file);
    return ImagingDecode(input, request, limits, true);
}

Decoded Reduced(const QByteArray& bytes, const Request& request, const DecodeLimits& limits) {
    const Input input(bytes);
    return ImagingDecode(input, request, limits, true);
}

Decoded Full(const FolderItem& file, const Request& request, const DecodeLimits& limits) {
    const DecoderWarnings::FileScope decoding(file);
    const Input input(file);
    return ImagingDecode(input, request, limits, false);
}

Decoded Full(const QByteArray& bytes, const Request& request, const DecodeLimits& limits) {
    const Input input(bytes);
    return ImagingDecode(input, request, limits, false);
}

// ---------------------------------------------------------------------------------------------
// Metadata.

namespace {

// All or nothing: a place not found, longer than 64 MiB or cut off by the end of the input gives
// an empty array, so callers can pass a place without testing it first.
QByteArray MetadataRead(const Input& input, const Place& place) {
    if (!place.Found() || place.length > 64 * 1024 * 1024) return QByteArray();
    QByteArray out(qsizetype(place.length), Qt::Uninitialized);
    if (input.ReadAt(reinterpret_cast<uint8_t*>(out.data()), uint64_t(place.offset), size_t(place.length)) !=
        size_t(place.length))
        return QByteArray();
    return out;
}

// A JPEG's ICC chunks (APP2 "ICC_PROFILE", sequence number, count), joined in sequence order.
QByteArray MetadataJpegIcc(const uint8_t* d, size_t n) {
    // The map sorts by sequence number, so chunks stored as 2, 1 are joined as 1, 2. Of two chunks
    // with the same number the later one replaces the earlier.
    std::map<int, QByteArray> chunks;
    ForEachJpegSegment(d, n, [&](uint8_t marker, size_t payload, size_t size) {
        if (marker == 0xE2 && size > 14 && std::memcmp(d + payload, "ICC_PROFILE", 12) == 0)
            chunks[d[payload + 12]] = QByteArray(reinterpret_cast<const char*>(d + payload + 14), qsizetype(size - 14));
    });
    QByteArray icc;
    for (const auto& [sequence, bytes] : chunks) icc += bytes;
    return icc;
}

// A PNG's iCCP chunk: name, NUL, method, zlib data.
QByteArray MetadataPngIcc(const QByteArray& chunk) {
    const qsizetype nul = chunk.indexOf('\0');
    // Both the NUL and the method byte after it must be present, since the compressed data starts
    // two bytes after the end of the name.
    if (nul < 0 || nul + 2 > chunk.size()) return QByteArray();
    const QByteArray zlib = chunk.mid(nul + 2);
    // qUncompress takes the expected size first (a hint it grows from).
    QByteArray framed(4, '\0');
    // The hint is four times the compressed size, at most 16 MiB, written big-endian: 700 bytes
    // give 2800, the bytes 00 00 0A F0. Data that does not inflate comes back as an empty array,
    // as if there were no profile.
    const uint32_t hint = uint32_t(std::min<qsizetype>(zlib.size() * 4, 16 * 1024 * 1024));
    framed[0] = char(hint >> 24), framed[1] = char(hint >> 16), framed[2] = char(hint >> 8), framed[3] = char(hint);
    return qUncompress(framed + zlib);
}

// A JPEG's main XMP packet and the segments a new file keeps as they are (ExportMetadata's
// jpegSegments: APP1 but Exif's and XMP's, APP3 to APP13, APP15 and COM).
void MetadataJpegSegments(const uint8_t* d, size_t n, MetadataBlocks& out) {
    static const char kXmp[] = "http://ns.adobe.com/xap/1.0/";
    ForEachJpegSegment(d, n, [&](uint8_t marker, size_t payload, size_t size) {
        const char* p = reinterpret_cast<const char*>(d + payload);
        // Exif travels separately in out.exif; keeping the segment as well would write it twice.
        if (marker == 0xE1 && size >= 6 && std::memcmp(p, "Exif\0\0", 6) == 0) return;
        if (marker == 0xE1 && size >= sizeof kXmp && std::memcmp(p, kXmp, sizeof kXmp) == 0) {
            // Only the first packet is used, and later ones are dropped rather than kept as
            // segments. An APP1 segment with another identifier falls through and is kept.
            if (out.xmp.isEmpty()) out.xmp = QByteArray(p + sizeof kXmp, qsizetype(size - sizeof kXmp));
            return;
        }
        const bool kept = (marker >= 0xE1 && marker <= 0xEF && marker != 0xE2 && marker != 0xEE) || marker == 0xFE;
        // Each entry is the marker byte followed by the payload, without 0xFF or the length: a
        // comment "hi" is stored as FE 68 69.
        if (kept) out.jpegSegments << QByteArray(1, char(marker)) + QByteArray(p, qsizetype(size));
    });
}

// A PNG's text chunks (tEXt, zTXt, iTXt), walked over the chunk headers of the whole file (text
// may follow the image data); the XMP packet apart.
void MetadataPngTexts(const Input& input, MetadataBlocks& out) {
    const uint64_t size = input.Size();
    uint64_t pos = 8;
    uint8_t chunk[8];
    for (int chunks = 0; chunks < 100000 && pos + 12 <= size; ++chunks) {
        if (input.ReadAt(chunk, pos, 8) != 8) return;
        const uint64_t length = ImagingParts::Be32(chunk);
        if (length > 0x7FFFFFFF || std::memcmp(chunk + 4, "IEND", 4) == 0) return;
        const QByteArray type(reinterpret_cast<const char*>(chunk + 4), 4);
        // A larger text chunk is passed over without being read, and the walk goes on behind it.
        if ((type == "tEXt" || type == "zTXt" || type == "iTXt") && length <= 16 * 1024 * 1024) {
            const ImagingParts::PngText text = ImagingParts::ReadPngText(type, MetadataRead(input, Place{int64_t(pos + 8), int64_t(length)}));
            if (text.ok && text.keyword == "XML:com.adobe.xmp") {
                if (out.xmp.isEmpty()) out.xmp = text.text;
            } else if (text.ok) {
                // The keyword is Latin-1 in all three chunk types; the text is UTF-8 or Latin-1 as
                // ReadPngText reports.
                out.texts.emplace_back(QString::fromLatin1(text.keyword),
                                       text.utf8 ? QString::fromUtf8(text.text) : QString::fromLatin1(text.text));
            }
        }
        pos += 12 + length;
    }
}

MetadataBlocks ImagingMetadataOf(const Input& input) {
    MetadataBlocks out;
    try {
        Head head(input);
        // The budget limits pixels, not metadata, so the header is read with the largest possible
        // limit and a picture too large to decode still gives its blocks.
        const HeaderInfo h = ImagingParts::ReadHeader(input, head, DecodeLimits{INT64_MAX, nullptr});
        out.status = h.status == Status::OverBudget ? Status::Ok : h.status;
        if (out.status != Status::Ok) return out;
        // A TIFF file's Exif is its first directory's own (TiffExif below): its structure is the
        // picture itself (its strips or tiles, its compression), which no writer may take for one.
        if (h.format != ImageFormat::Tiff) {
            out.exif = MetadataRead(input, h.exif);
            // A WebP's Exif chunk may carry JPEG's "Exif\0\0" in front of its TIFF block.
            if (out.exif.startsWith(QByteArray("Exif\0\0", 6))) out.exif.remove(0, 6);
        }
        if (h.format == ImageFormat::Jpeg) {
            // The segments before the first scan: the head holds them all, else the whole file.
            if (!ForEachJpegSegment(head.Data(), head.Used(), [](uint8_t, size_t, size_t) {})) head.ReadAll();
            if (h.icc.Found()) out.icc = MetadataJpegIcc(head.Data(), head.Used());
            MetadataJpegSegments(head.Data(), head.Used(), out);
        } else if (h.format == ImageFormat::Png) {
            if (h.icc.Found()) out.icc = MetadataPngIcc(MetadataRead(input, h.icc));
            MetadataPngTexts(input, out);
        } else if (h.format == ImageFormat::Webp) {
            out.icc = MetadataRead(input, h.icc);
            out.xmp = MetadataRead(input, h.xmp);
        } else if (h.icc.Found() || h.format == ImageFormat::Tiff) {
            head.ReadAll();
            QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(head.Data()), qsizetype(head.Used()));
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            // The format the header found, so that no plug-in is asked to probe the data.
            const QByteArray name(FormatTable::RowOf(h.format).name);
            if (h.format == ImageFormat::Tiff || h.format == ImageFormat::Other) ImagingParts::RouteTiffMessages();
            QImageReader reader(&buffer, name);
            if (!name.isEmpty()) reader.setAutoDetectImageFormat(false);
            // Qt hands out the profile as the colour space of a read image, so this path decodes
            // the picture. A failed read gives a null image and with it no profile.
            out.icc = reader.read().colorSpace().iccProfile();
            if (h.format == ImageFormat::Tiff) {
                out.exif = ContainerMetadata::TiffExif(bytes);
                out.xmp = ContainerMetadata::TiffXmp(bytes);
            }
        }
    } catch (const std::bad_alloc&) {
        // Blocks already gathered are thrown away, so the caller does not take a partial set for
        // the whole.
        out = MetadataBlocks{};
        out.status = Status::NoMemory;
    }
    return out;
}

}  // namespace

MetadataBlocks Metadata(const FolderItem& file) {
    const DecoderWarnings::FileScope decoding(file);
    const Input input(file);
    return ImagingMetadataOf(input);
}

MetadataBlocks Metadata(const QByteArray& bytes) {
    const Input input(bytes);
    return ImagingMetadataOf(input);
}

// A failure gives an empty result, the same as a picture without metadata; callers that must tell
// them apart need Metadata and its status.
ExportMetadata ExportMetadataOf(const FolderItem& file) {
    MetadataBlocks blocks = Metadata(file);
    if (blocks.status != Status::Ok) return ExportMetadata();
    ExportMetadata out;
    out.exif = std::move(blocks.exif);
    out.icc = std::move(blocks.icc);
    out.xmp = std::move(blocks.xmp);
    out.jpegSegments = std::move(blocks.jpegSegments);
    out.texts = std::move(blocks.texts);
    return out;
}

// Keeps the proportions by taking the smaller of the two factors. Without enlarge the factor stops
// at 1, so a 50x50 picture in a 100x100 box stays 50x50.
QSize FitSize(QSize pictureSize, int width, int height, bool enlarge) {
    if (pictureSize.isEmpty() || width < 1 || height < 1) return QSize();
    double k = std::min(double(width) / pictureSize.width(), double(height) / pictureSize.height());
    if (!enlarge) k = std::min(k, 1.0);
    // Rounds to the nearest pixel, then keeps each side within 1 and the box. A 10000x10 picture
    // in 100x100 has the factor 0.01: the height of 0.1 rounds to 0 and is raised to 1.
    const int w = std::clamp(int(pictureSize.width() * k + 0.5), 1, width);
    const int h = std::clamp(int(pictureSize.height() * k + 0.5), 1, height);
    return QSize(w, h);
}

const char* StatusText(Status s) {
    // There is no default case, so compilers that check enum switches can warn when a status is
    // added without a text; the return at the end serves values outside the enum.
    switch (s) {
    case Status::Ok: return "ok";
    case Status::Missing: return "missing or unreadable";
    case Status::NotPicture: return "not a picture";
    case Status::OverBudget: return "larger than the pixel budget";
    case Status::Damaged: return "damaged or truncated";
    case Status::NoMemory: return "no memory for its pixels";
    case Status::Canceled: return "canceled";
    }
    return "failed";
}

}  // namespace Imaging
