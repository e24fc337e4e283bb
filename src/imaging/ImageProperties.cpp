/*
 * Gathers a picture's size, depth, colour model, alpha, resolution and Exif into a dictionary,
 * from its headers rather than its pixels. CopyProperties reads the head of the file and hands it
 * to CopyPropertiesFromHead, which picks a scanner by signature; the scanner fills a HeaderFacts.
 * The imaging module's header then supplies the size and, where no colour model was found, the
 * pixel facts. The Exif is parsed last, because its resolution replaces the container's. ExifBlock
 * runs the same scanners on the head alone. The ImagingParts functions at the end unpack PNG text
 * chunks, which may carry Exif as hexadecimal text.
 */
#include "imaging/ImageProperties.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <zlib.h>

#include "framework/Exceptions.h"
#include "framework/FolderItem.h"
#include "imaging/Imaging.h"
#include "imaging/ImagingParts.h"
#include "platform/exif/ExifTags.h"
#include "platform/exif/JpegMarkers.h"
#include "platform/exif/TiffReader.h"
#include "platform/exif/WebpChunks.h"

namespace ImageProperties {
namespace {

// Each chunk is at least 12 bytes, so the walk is bounded by the file too.
constexpr int kMaxPngChunks = 1 << 20;

// What a scanner found in one file. The defaults mean "not found": a depth of 0, a null colour
// model, an alpha of -1 or a resolution of 0 keeps that property out of the dictionary.
struct HeaderFacts {
    int depth = 0;
    const char* colorModel = nullptr;
    int hasAlpha = -1;  // -1 unknown
    double dpiX = 0, dpiY = 0;
    QByteArray exif;
};

const uint8_t* bytesOf(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }

bool isPng(const QByteArray& head) { return head.startsWith("\x89PNG\r\n\x1a\n"); }

// Reads `length` bytes at `offset` of the picture's bytes (the head, or the file through seeks);
// fewer at the end.
using ByteSource = std::function<QByteArray(qint64 offset, qint64 length)>;

// Limits the stored length of text and eXIf chunks, and also the length a raw profile declares,
// which is reserved before any digit is read.
constexpr qint64 kMaxTextChunk = 16 * 1024 * 1024;
// The Exif of an ImageMagick or exiv2 "Raw profile type exif" (or "APP1") text: a line break,
// the profile's name, its byte length, then that many bytes as hexadecimal digits broken into
// lines. The TIFF block without its "Exif\0\0" prefix; empty when damaged.
QByteArray rawProfileExif(const QByteArray& text) {
    // Trimming removes the leading line break, so that item 0 is the profile's name and item 1 its
    // length.
    const QList<QByteArray> head = text.trimmed().split('\n');
    if (head.size() < 3) return QByteArray();
    bool ok = false;
    const qint64 length = head[1].trimmed().toLongLong(&ok);
    if (!ok || length <= 0 || length > kMaxTextChunk) return QByteArray();
    const qsizetype dataStart = text.indexOf(head[1]) + head[1].size();
    QByteArray out;
    out.reserve(qsizetype(length));
    // Holds the first digit of a pair, or -1 between pairs, so a line break may even split a pair:
    // '4' then 'd' gives 4 << 4 | 13 = 0x4D.
    int high = -1;
    for (qsizetype i = dataStart; i < text.size() && out.size() < length; ++i) {
        const char c = text[i];
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
        else return QByteArray();
        if (high < 0) high = v;
        else {
            out.append(char(high << 4 | v));
            high = -1;
        }
    }
    // Too few digits mean a damaged profile; digits beyond the declared length are never reached
    // by the loop.
    if (out.size() != length) return QByteArray();
    // The prefix length is given as 6 because the literal contains NULs, at which a plain C string
    // would end.
    return out.startsWith(QByteArray("Exif\0\0", 6)) ? out.mid(6) : out;
}

// The Exif of a tEXt, zTXt or iTXt chunk whose keyword names a raw Exif profile; empty otherwise.
QByteArray textChunkExif(const QByteArray& type, const QByteArray& data) {
    const qsizetype nul = data.indexOf('\0');
    if (nul < 0) return QByteArray();
    const QByteArray keyword = data.left(nul);
    // The keyword is tested before the chunk is unpacked, so that unrelated compressed texts are
    // not inflated.
    if (keyword != "Raw profile type exif" && keyword != "Raw profile type APP1") return QByteArray();
    const ImagingParts::PngText chunk = ImagingParts::ReadPngText(type, data);
    return chunk.ok ? rawProfileExif(chunk.text) : QByteArray();
}

// Walks PNG chunks to IEND: IHDR, tRNS, pHYs, eXIf (before or after the image data) and raw
// Exif profiles in text chunks, used when there is no eXIf. The image data is skipped, never
// read. Damage stops the walk.
void scanPng(const ByteSource& read, qint64 size, HeaderFacts& facts) {
    // The chunks start after the 8-byte signature. Each has a 4-byte length, a 4-byte type, the
    // data and a 4-byte checksum, hence the 12 bytes needed for even an empty one.
    qint64 at = 8;
    QByteArray textExif;
    for (int chunks = 0; chunks < kMaxPngChunks && size - at >= 12; ++chunks) {
        const QByteArray header = read(at, 8);
        if (header.size() < 8) break;
        const quint32 length = qFromBigEndian<quint32>(header.constData());
        const QByteArray type = header.mid(4, 4);
        // The data must fit between its header and checksum: with size 100 and at 33, at most 55
        // bytes. When the source is the head, a chunk running past it ends the walk here.
        if (qint64(length) > size - at - 12) break;
        // Reads only when a branch calls it, so other chunks cost no more than their 8-byte
        // header.
        auto data = [&] { return read(at + 8, qint64(length)); };
        if (type == "IHDR" && length >= 13) {
            const QByteArray d = data();
            if (d.size() < 13) break;
            const int bitDepth = uchar(d[8]);
            const int colorType = uchar(d[9]);
            facts.depth = bitDepth;
            // Types 0 and 4 are grey, and 4 and 6 carry an alpha channel. A palette image (3)
            // counts as RGB, with the bit depth of its indices.
            facts.colorModel = (colorType == 0 || colorType == 4) ? "Gray" : "RGB";
            facts.hasAlpha = (colorType == 4 || colorType == 6) ? 1 : 0;
        } else if (type == "tRNS") {
            // Transparency without an alpha channel; this chunk follows IHDR, so it replaces the 0
            // set there.
            facts.hasAlpha = 1;
        } else if (type == "pHYs" && length >= 9) {
            const QByteArray d = data();
            // Unit 1 means pixels per metre: 2835 * 0.0254 is about 72 dpi. Any other unit gives
            // only the pixel's shape, and no resolution is taken.
            if (d.size() >= 9 && d[8] == 1) {
                facts.dpiX = qFromBigEndian<quint32>(d.constData()) * 0.0254;
                facts.dpiY = qFromBigEndian<quint32>(d.constData() + 4) * 0.0254;
            }
        } else if (type == "eXIf") {
            if (facts.exif.isEmpty() && qint64(length) <= kMaxTextChunk) facts.exif = data();
        } else if ((type == "tEXt" || type == "zTXt" || type == "iTXt") && textExif.isEmpty() &&
                   qint64(length) <= kMaxTextChunk) {
            // A profile that turns out damaged leaves textExif empty, so a later text chunk still
            // gets its turn.
            textExif = textChunkExif(type, data());
        } else if (type == "IEND") {
            break;
        }
        // Computed in 64 bits, as the length may use all 32 bits. An IHDR of 13 bytes at 8 puts
        // the next chunk at 33.
        at += 12 + qint64(length);
    }
    // Decided after the walk, so that an eXIf chunk wins even when it comes after the text.
    if (facts.exif.isEmpty()) facts.exif = textExif;
}

void scanPng(const QByteArray& head, HeaderFacts& facts) {
    scanPng([&head](qint64 offset, qint64 length) { return head.mid(qsizetype(offset), qsizetype(length)); },
            head.size(), facts);
}

// The same through the file: seeks over the image data to the chunks after it.
void scanPngFile(const QString& path, HeaderFacts& facts) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw RuntimeException(QStringLiteral("PNG: cannot read the file"));
    // A failed seek yields an empty array, which scanPng takes as the end of the chunks.
    scanPng([&file](qint64 offset, qint64 length) { return file.seek(offset) ? file.read(length) : QByteArray(); },
            file.size(), facts);
}

// A TIFF's colour model, depth and alpha from its first directory (PhotometricInterpretation,
// BitsPerSample, ExtraSamples), as the file declares them.
void tiffFacts(const TiffReader::Contents& contents, HeaderFacts& facts) {
    using D = TiffReader::Directory;
    if (const TiffReader::Entry* p = contents.Find(D::Ifd0, 0x0106); p && !p->numbers.empty()) {
        switch (int(p->numbers.front())) {
        // 0 and 1 differ only in whether zero is white or black; 3 below is a palette of RGB
        // colours.
        case 0: case 1: facts.colorModel = "Gray"; break;
        case 2: case 3: facts.colorModel = "RGB"; break;
        case 5: facts.colorModel = "CMYK"; break;
        case 8: facts.colorModel = "Lab"; break;
        // Other models, such as YCbCr (6), leave colorModel null. CopyPropertiesFromHead then
        // takes depth, model and alpha from the reader's pixel format, if the reader can open the
        // file.
        default: break;
        }
    }
    // There is one number per sample, and the first stands for all: 8, 8, 8 gives a depth of 8.
    if (const TiffReader::Entry* b = contents.Find(D::Ifd0, 0x0102); b && !b->numbers.empty())
        facts.depth = int(b->numbers.front());
    else
        facts.depth = 1;  // the TIFF default
    // An extra sample counts as alpha only when declared so, as premultiplied (1) or separate (2);
    // 0 leaves its meaning open.
    facts.hasAlpha = 0;
    if (const TiffReader::Entry* e = contents.Find(D::Ifd0, 0x0152))
        for (double v : e->numbers)
            if (v == 1 || v == 2) facts.hasAlpha = 1;
}

bool isWebp(const QByteArray& head) { return WebpChunks::LooksLikeWebp(bytesOf(head), size_t(head.size())); }

// The Exif chunk of a WebP usually follows the image data, past the head: with a path the walk
// reads the file's chunk headers, else the head stands for the whole file.
void scanWebp(const QByteArray& head, const QString& path, HeaderFacts& facts) {
    WebpChunks::Info info;
    if (path.isEmpty()) {
        info = WebpChunks::Scan(bytesOf(head), size_t(head.size()));
        facts.exif = head.mid(qsizetype(info.exifOffset), qsizetype(info.exifLength));
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) throw RuntimeException(QStringLiteral("WebP: cannot read the file"));
        // Returns 0 for any failure, because QFile::read reports errors as -1, which would become
        // a huge size_t.
        auto read = [&file](uint64_t offset, uint8_t* out, size_t length) -> size_t {
            if (!file.seek(qint64(offset))) return 0;
            const qint64 n = file.read(reinterpret_cast<char*>(out), qint64(length));
            return n > 0 ? size_t(n) : 0;
        };
        info = WebpChunks::Scan(read, uint64_t(file.size()));
        if (info.exifLength > 0) {
            QByteArray exif(qsizetype(info.exifLength), Qt::Uninitialized);
            // Throwing here also skips the pixel facts below; CopyPropertiesFromHead catches it
            // and can still get them from the reader.
            if (read(info.exifOffset, reinterpret_cast<uint8_t*>(exif.data()), size_t(exif.size())) != size_t(exif.size()))
                throw RuntimeException(QStringLiteral("WebP: Exif chunk cut short"));
            facts.exif = exif;
        }
    }
    // WebP stores 8 bits per channel, so the depth needs no look at the image data.
    if (info.width > 0) {
        facts.depth = 8;
        facts.colorModel = "RGB";
        facts.hasAlpha = info.hasAlpha ? 1 : 0;
    }
}

void scanJpeg(const QByteArray& head, HeaderFacts& facts) {
    const JpegMarkers::Info info = JpegMarkers::Scan(bytesOf(head), size_t(head.size()));
    if (info.exifLength > 0) facts.exif = head.mid(qsizetype(info.exifOffset), qsizetype(info.exifLength));
    if (info.components > 0) {
        facts.depth = info.precision;
        // Three components are reported as RGB although the file usually stores them as YCbCr, and
        // four as CMYK even if stored as YCCK.
        facts.colorModel = info.components == 1 ? "Gray" : info.components == 4 ? "CMYK" : "RGB";
        facts.hasAlpha = 0;
    }
    // Unit 0 gives only an aspect ratio. Unit 1 is per inch and 2 per centimetre, so 118 with unit
    // 2 becomes 299.72 dpi.
    if (info.hasJfif && info.densityX > 0 && info.densityY > 0 && info.densityUnits != 0) {
        const double scale = info.densityUnits == 2 ? 2.54 : 1.0;
        facts.dpiX = info.densityX * scale;
        facts.dpiY = info.densityY * scale;
    } else {
        facts.dpiX = facts.dpiY = 72;  // what the platform reports for a JPEG without a density
    }
}

// Depth, colour model and alpha from the reader's pixel format (no decoding).
void factsFromFormat(QImage::Format format, HeaderFacts& facts) {
    switch (format) {
    // Returns before the alpha line, so that an unknown format leaves every fact as it was.
    case QImage::Format_Invalid: return;
    case QImage::Format_Mono: case QImage::Format_MonoLSB:
        facts.depth = 1; facts.colorModel = "Gray"; break;
    case QImage::Format_Grayscale8: facts.depth = 8; facts.colorModel = "Gray"; break;
    case QImage::Format_Grayscale16: facts.depth = 16; facts.colorModel = "Gray"; break;
    case QImage::Format_RGBX64: case QImage::Format_RGBA64: case QImage::Format_RGBA64_Premultiplied:
        facts.depth = 16; facts.colorModel = "RGB"; break;
    case QImage::Format_RGBX16FPx4: case QImage::Format_RGBA16FPx4: case QImage::Format_RGBA16FPx4_Premultiplied:
        facts.depth = 16; facts.colorModel = "RGB"; break;
    case QImage::Format_RGBX32FPx4: case QImage::Format_RGBA32FPx4: case QImage::Format_RGBA32FPx4_Premultiplied:
        facts.depth = 32; facts.colorModel = "RGB"; break;
    default: facts.depth = 8; facts.colorModel = "RGB"; break;
    }
    // Asks the format itself, as the cases above group formats with alpha and those whose fourth
    // channel is unused.
    facts.hasAlpha = QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha ? 1 : 0;
}

// A whole number outside the 32-bit range (a damaged or odd file) keeps its value as a real.
void setNumber(CFDictionary* d, const char* key, double value, bool whole) {
    // Tested as a double before the cast, since converting an out-of-range value to int32_t is
    // undefined. For example, 3000000000 is stored as a real.
    const bool fits = value >= double(std::numeric_limits<int32_t>::min()) && value <= double(std::numeric_limits<int32_t>::max());
    d->SetTaking(QString::fromLatin1(key), whole && fits ? static_cast<CFObject*>(new CFNumber(int32_t(value)))
                                                         : new CFNumber(value));
}

}  // namespace

// Returns a TIFF whole, since Exif is itself a TIFF structure whose offsets count from its first
// byte. For the other containers only the Exif bytes within the head can be found; an unknown
// container gives an empty array.
QByteArray ExifBlock(const QByteArray& head) {
    if (TiffReader::LooksLikeTiff(bytesOf(head), size_t(head.size()))) return head;
    if (JpegMarkers::LooksLikeJpeg(bytesOf(head), size_t(head.size()))) {
        const JpegMarkers::Info info = JpegMarkers::Scan(bytesOf(head), size_t(head.size()));
        return head.mid(qsizetype(info.exifOffset), qsizetype(info.exifLength));
    }
    if (isPng(head)) {
        HeaderFacts facts;
        scanPng(head, facts);
        return facts.exif;
    }
    if (isWebp(head)) {
        HeaderFacts facts;
        scanWebp(head, QString(), facts);
        return facts.exif;
    }
    return QByteArray();
}

// An empty path means that the head is all there is: no file is opened, and the width and height
// are left out. Returns null when neither a signature nor the imaging module recognises the
// picture; otherwise a new dictionary, even if parts of the file are damaged.
CFDictionary* CopyPropertiesFromHead(const QByteArray& head, const QString& path) {
    HeaderFacts facts;
    bool recognised = false;
    std::optional<TiffReader::Contents> tiff;
    try {
        if (TiffReader::LooksLikeTiff(bytesOf(head), size_t(head.size()))) {
            recognised = true;
            // libtiff and ImageMagick write the first directory after the image data: the whole
            // file is mapped (only the pages the directories touch are read) and parsed there.
            QFile file(path);
            const uchar* mapped = nullptr;
            // A file no longer than the head is already in memory. If it cannot be opened or
            // mapped, the head is parsed instead.
            if (!path.isEmpty() && file.open(QIODevice::ReadOnly) && file.size() > head.size())
                mapped = file.map(0, file.size());
            try {
                tiff = mapped ? TiffReader::Parse(mapped, size_t(file.size())) : TiffReader::Parse(head);
            } catch (const RuntimeException&) {
                // The file still counts as recognised, so a damaged directory costs the Exif and
                // the TIFF facts but not the whole result.
                tiff.reset();
            }
            if (tiff) tiffFacts(*tiff, facts);
        } else if (JpegMarkers::LooksLikeJpeg(bytesOf(head), size_t(head.size()))) {
            recognised = true;
            scanJpeg(head, facts);
        } else if (isPng(head)) {
            recognised = true;
            if (path.isEmpty()) scanPng(head, facts);
            else scanPngFile(path, facts);
        } else if (isWebp(head)) {
            recognised = true;
            scanWebp(head, path, facts);
        }
    } catch (const RuntimeException&) {
        // A damaged container still has its size from the image reader below.
    }

    // Stays invalid without a path or when the header cannot be read, which leaves out PixelWidth
    // and PixelHeight.
    QSize size;
    if (!path.isEmpty()) {
        // The header as the imaging module reads it (no budget: the size is only told).
        const Imaging::HeaderInfo header = Imaging::Header(FolderItem(path), DecodeLimits{INT64_MAX, nullptr});
        if (header.status == Imaging::Status::Ok) {
            // Pictures with no scanner above, such as GIF and BMP, become recognised here.
            recognised = true;
            size = header.stored;
            // What the container declares comes before the reader's pixel format, which may differ
            // from what is stored. Without a colour model, the reader's depth and alpha replace
            // the scanned ones too.
            if (facts.colorModel == nullptr) factsFromFormat(header.readerFormat, facts);
        }
    }
    if (!recognised) return nullptr;

    TiffReader::Contents contents;
    bool haveExif = false;
    if (tiff) {
        // A TIFF's own directories serve as its Exif, so the block in facts.exif is parsed only
        // for other containers.
        contents = std::move(*tiff);
        haveExif = true;
    } else if (!facts.exif.isEmpty()) {
        try {
            contents = TiffReader::Parse(facts.exif);
            haveExif = true;
        } catch (const RuntimeException&) {
            // A damaged block loses the orientation, the Exif resolution and the tag groups; the
            // facts already gathered remain.
            haveExif = false;
        }
    }

    auto* properties = new CFDictionary;
    if (size.isValid()) {
        setNumber(properties, "PixelWidth", size.width(), true);
        setNumber(properties, "PixelHeight", size.height(), true);
    }
    if (haveExif) {
        if (const TiffReader::Entry* o = contents.Find(TiffReader::Directory::Ifd0, 0x0112);
            o && !o->numbers.empty() && o->IsInteger())
            setNumber(properties, "Orientation", o->numbers.front(), true);
        const TiffReader::Entry* xr = contents.Find(TiffReader::Directory::Ifd0, 0x011A);
        const TiffReader::Entry* yr = contents.Find(TiffReader::Directory::Ifd0, 0x011B);
        const TiffReader::Entry* unit = contents.Find(TiffReader::Directory::Ifd0, 0x0128);
        // A missing unit counts as inches (2), the TIFF default. With unit 1 there is no absolute
        // resolution, and the container's own density stays.
        const double unitCode = unit && !unit->numbers.empty() ? unit->numbers.front() : 2;
        if (xr && yr && !xr->numbers.empty() && !yr->numbers.empty() && xr->numbers.front() > 0 &&
            yr->numbers.front() > 0 && (unitCode == 2 || unitCode == 3)) {
            // Unit 3 is per centimetre: 118.11 * 2.54 gives 300 dpi.
            const double scale = unitCode == 3 ? 2.54 : 1.0;
            facts.dpiX = xr->numbers.front() * scale;
            facts.dpiY = yr->numbers.front() * scale;
        }
    }
    // Both values are written or neither. A NaN or an infinity from a damaged rational fails these
    // comparisons as well.
    if (facts.dpiX > 0 && facts.dpiY > 0 && facts.dpiX < 1e7 && facts.dpiY < 1e7) {
        setNumber(properties, "DPIWidth", facts.dpiX, false);
        setNumber(properties, "DPIHeight", facts.dpiY, false);
    }
    if (facts.depth > 0) setNumber(properties, "Depth", facts.depth, true);
    if (facts.colorModel) properties->SetTaking(QStringLiteral("ColorModel"), new CFString(QLatin1String(facts.colorModel)));
    // The boolean constants are shared, so a reference is added for the dictionary, whereas the
    // numbers and strings are created for it.
    if (facts.hasAlpha >= 0) properties->SetTaking(QStringLiteral("HasAlpha"), CFRetain(facts.hasAlpha ? kCFBooleanTrue() : kCFBooleanFalse()));
    if (haveExif) ExifTags::AddGroups(contents, properties);
    return properties;
}

// Passes the path along with the head, so that the scanners can reach chunks and directories
// beyond the first kHeadBytes. Returns null if the file cannot be opened.
CFDictionary* CopyProperties(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray head = file.read(kHeadBytes);
    file.close();
    return CopyPropertiesFromHead(head, path);
}

}  // namespace ImageProperties

namespace ImagingParts {

// Inflates a zlib stream piece by piece, since its final size is not known beforehand. Any
// failure, including an output above kMaxInflated, gives a null array, for which ReadPngText
// tests.
QByteArray InflateCapped(const QByteArray& compressed) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return QByteArray();
    QByteArray out;
    char buffer[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    z.avail_in = uInt(compressed.size());
    int r = Z_OK;
    while (r == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        r = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        // Checked after each piece, so a small input that expands enormously is stopped at most
        // one buffer past the limit, even if the stream ended with that piece.
        if (out.size() > kMaxInflated) r = Z_MEM_ERROR;
        // With the input used up and room left in the buffer, nothing more can come: the stream is
        // cut short. A full buffer may mean that output is still pending, so the loop goes on.
        if (r == Z_OK && z.avail_in == 0 && z.avail_out != 0) r = Z_BUF_ERROR;
    }
    inflateEnd(&z);
    return r == Z_STREAM_END ? out : QByteArray();
}

// Splits a text chunk into keyword and text. The ok flag is set only at the end, so every early
// return reports failure, though the keyword may already be filled in.
PngText ReadPngText(const QByteArray& type, const QByteArray& data) {
    PngText chunk;
    const qsizetype nul = data.indexOf('\0');
    if (nul <= 0) return chunk;
    chunk.keyword = data.left(nul);
    if (type == "tEXt") {
        chunk.text = data.mid(nul + 1);
    } else if (type == "zTXt") {
        // The byte after the keyword's NUL is the compression method, where 0 is deflate, the only
        // one PNG defines; the stream starts one byte later.
        if (data.size() < nul + 2 || data[nul + 1] != 0) return chunk;
        chunk.text = InflateCapped(data.mid(nul + 2));
        if (chunk.text.isNull()) return chunk;
    } else if (type == "iTXt") {  // flag, method, language NUL, translated keyword NUL, text
        if (data.size() < nul + 3) return chunk;
        const bool compressed = data[nul + 1] != 0;
        // With the keyword's NUL at 5, the flag is at 6, the method at 7 and the language starts
        // at 8. If both language and translated keyword are empty, their NULs are at 8 and 9 and
        // the text starts at 10.
        const qsizetype language = data.indexOf('\0', nul + 3);
        const qsizetype translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
        if (translated < 0) return chunk;
        chunk.text = data.mid(translated + 1);
        chunk.utf8 = true;
        if (compressed) {
            // The method matters only for compressed text, so it is not tested otherwise.
            if (data[nul + 2] != 0) return chunk;
            chunk.text = InflateCapped(chunk.text);
            if (chunk.text.isNull()) return chunk;
        }
    } else {
        return chunk;
    }
    chunk.ok = true;
    return chunk;
}

}  // namespace ImagingParts
