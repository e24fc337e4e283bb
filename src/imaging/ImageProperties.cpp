#include "imaging/ImageProperties.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <limits>

#include "framework/Exceptions.h"
#include "framework/FolderItem.h"
#include "imaging/Imaging.h"
#include "platform/exif/ExifTags.h"
#include "platform/exif/JpegMarkers.h"
#include "platform/exif/TiffReader.h"
#include "platform/exif/WebpChunks.h"

namespace ImageProperties {
namespace {

constexpr int kMaxPngChunks = 256;

struct HeaderFacts {
    int depth = 0;
    const char* colorModel = nullptr;
    int hasAlpha = -1;  // -1 unknown
    double dpiX = 0, dpiY = 0;
    QByteArray exif;
};

const uint8_t* bytesOf(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }

bool isPng(const QByteArray& head) { return head.startsWith("\x89PNG\r\n\x1a\n"); }

// Walks PNG chunks up to the first image data: IHDR, pHYs and eXIf. Damage stops the walk.
void scanPng(const QByteArray& head, HeaderFacts& facts) {
    qsizetype at = 8;
    for (int chunks = 0; chunks < kMaxPngChunks && head.size() - at >= 12; ++chunks) {
        const quint32 length = qFromBigEndian<quint32>(head.constData() + at);
        const QByteArray type = head.mid(at + 4, 4);
        if (length > quint32(head.size() - at - 12)) return;
        const char* data = head.constData() + at + 8;
        if (type == "IHDR" && length >= 13) {
            const int bitDepth = uchar(data[8]);
            const int colorType = uchar(data[9]);
            facts.depth = bitDepth;
            facts.colorModel = (colorType == 0 || colorType == 4) ? "Gray" : "RGB";
            facts.hasAlpha = (colorType == 4 || colorType == 6) ? 1 : 0;
        } else if (type == "tRNS") {
            facts.hasAlpha = 1;
        } else if (type == "pHYs" && length >= 9 && data[8] == 1) {
            facts.dpiX = qFromBigEndian<quint32>(data) * 0.0254;
            facts.dpiY = qFromBigEndian<quint32>(data + 4) * 0.0254;
        } else if (type == "eXIf") {
            facts.exif = QByteArray(data, length);
        } else if (type == "IDAT" || type == "IEND") {
            return;
        }
        at += 12 + qsizetype(length);
    }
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
        auto read = [&file](uint64_t offset, uint8_t* out, size_t length) -> size_t {
            if (!file.seek(qint64(offset))) return 0;
            const qint64 n = file.read(reinterpret_cast<char*>(out), qint64(length));
            return n > 0 ? size_t(n) : 0;
        };
        info = WebpChunks::Scan(read, uint64_t(file.size()));
        if (info.exifLength > 0) {
            QByteArray exif(qsizetype(info.exifLength), Qt::Uninitialized);
            if (read(info.exifOffset, reinterpret_cast<uint8_t*>(exif.data()), size_t(exif.size())) != size_t(exif.size()))
                throw RuntimeException(QStringLiteral("WebP: Exif chunk cut short"));
            facts.exif = exif;
        }
    }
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
        facts.colorModel = info.components == 1 ? "Gray" : info.components == 4 ? "CMYK" : "RGB";
        facts.hasAlpha = 0;
    }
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
    facts.hasAlpha = QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha ? 1 : 0;
}

// A whole number outside the 32-bit range (a damaged or odd file) keeps its value as a real.
void setNumber(CFDictionary* d, const char* key, double value, bool whole) {
    const bool fits = value >= double(std::numeric_limits<int32_t>::min()) && value <= double(std::numeric_limits<int32_t>::max());
    d->SetTaking(QString::fromLatin1(key), whole && fits ? static_cast<CFObject*>(new CFNumber(int32_t(value)))
                                                         : new CFNumber(value));
}

}  // namespace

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

CFDictionary* CopyPropertiesFromHead(const QByteArray& head, const QString& path) {
    HeaderFacts facts;
    bool recognised = false;
    try {
        if (TiffReader::LooksLikeTiff(bytesOf(head), size_t(head.size()))) {
            facts.exif = head;
            recognised = true;
        } else if (JpegMarkers::LooksLikeJpeg(bytesOf(head), size_t(head.size()))) {
            recognised = true;
            scanJpeg(head, facts);
        } else if (isPng(head)) {
            recognised = true;
            scanPng(head, facts);
        } else if (isWebp(head)) {
            recognised = true;
            scanWebp(head, path, facts);
        }
    } catch (const RuntimeException&) {
        // A damaged container still has its size from the image reader below.
    }

    QSize size;
    if (!path.isEmpty()) {
        // The header as the imaging module reads it (no budget: the size is only told).
        const Imaging::HeaderInfo header = Imaging::Header(FolderItem(path), DecodeLimits{INT64_MAX, nullptr});
        if (header.status == Imaging::Status::Ok) {
            recognised = true;
            size = header.stored;
            if (facts.colorModel == nullptr) factsFromFormat(header.readerFormat, facts);
        }
    }
    if (!recognised) return nullptr;

    TiffReader::Contents contents;
    bool haveExif = false;
    if (!facts.exif.isEmpty()) {
        try {
            contents = TiffReader::Parse(facts.exif);
            haveExif = true;
        } catch (const RuntimeException&) {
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
        const double unitCode = unit && !unit->numbers.empty() ? unit->numbers.front() : 2;
        if (xr && yr && !xr->numbers.empty() && !yr->numbers.empty() && xr->numbers.front() > 0 &&
            yr->numbers.front() > 0 && (unitCode == 2 || unitCode == 3)) {
            const double scale = unitCode == 3 ? 2.54 : 1.0;
            facts.dpiX = xr->numbers.front() * scale;
            facts.dpiY = yr->numbers.front() * scale;
        }
    }
    if (facts.dpiX > 0 && facts.dpiY > 0 && facts.dpiX < 1e7 && facts.dpiY < 1e7) {
        setNumber(properties, "DPIWidth", facts.dpiX, false);
        setNumber(properties, "DPIHeight", facts.dpiY, false);
    }
    if (facts.depth > 0) setNumber(properties, "Depth", facts.depth, true);
    if (facts.colorModel) properties->SetTaking(QStringLiteral("ColorModel"), new CFString(QLatin1String(facts.colorModel)));
    if (facts.hasAlpha >= 0) properties->SetTaking(QStringLiteral("HasAlpha"), CFRetain(facts.hasAlpha ? kCFBooleanTrue() : kCFBooleanFalse()));
    if (haveExif) ExifTags::AddGroups(contents, properties);
    return properties;
}

CFDictionary* CopyProperties(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    const QByteArray head = file.read(kHeadBytes);
    file.close();
    return CopyPropertiesFromHead(head, path);
}

}  // namespace ImageProperties
