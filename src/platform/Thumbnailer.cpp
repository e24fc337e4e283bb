#include "platform/Thumbnailer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "framework/DecoderWarnings.h"
#include "framework/Exceptions.h"
#include "framework/FolderItem.h"
#include "platform/MimeTypes.h"
#include "platform/OSLib.h"
#include "platform/exif/ImageProperties.h"
#include "platform/exif/JpegMarkers.h"
#include "platform/exif/TiffReader.h"
#include "platform/thumbnail/BoxShrink.h"
#include "platform/thumbnail/JpegFileInput.h"
#include "platform/thumbnail/JpegThumbDecoder.h"
#include "platform/thumbnail/PreviewScratch.h"

namespace Thumbnailer {
namespace {

// Files above this are not read for a preview.
constexpr int64_t kMaxFileBytes = 512LL * 1024 * 1024;
// An Exif thumbnail may differ this much in proportions (black bars otherwise show).
constexpr double kAspectTolerance = 0.02;

using Scratch = PreviewScratch;

// The first bytes of a file read for every kind of picture: a JPEG's markers before its first
// scan usually fit; its scans are read as the decoder gets to them.
constexpr size_t kHeadBytes = 128u * 1024;

// A regular file opened for one preview, closed with it. Never blocks on a FIFO or device.
class OpenFile {
public:
    explicit OpenFile(const FolderItem& file)
        : m_fd(::open(file.NativePathBytes().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {
        struct stat st {};
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size <= kMaxFileBytes)
            m_size = uint64_t(st.st_size);
    }
    ~OpenFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Fd() const { return m_fd; }
    // The size when opened; 0 when the file is no regular file within kMaxFileBytes.
    uint64_t Size() const { return m_size; }

    // Reads the file on into the scratch buffer up to `upTo` bytes (at most the size when opened);
    // a file that shrank meanwhile ends where it ends. False when nothing of it could be read.
    bool ReadUpTo(Scratch& s, uint64_t upTo) const {
        const size_t want = size_t(std::min(upTo, m_size));
        if (s.used < want) {
            if (s.file.size() < want) s.file.resize(want);
            while (s.used < want) {
                const ssize_t n = ::pread(m_fd, s.file.data() + s.used, want - s.used, off_t(s.used));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                s.used += size_t(n);
            }
        }
        return s.used > 0;
    }

private:
    int m_fd;
    uint64_t m_size = 0;
};

int orientationOfExif(const TiffReader::Contents& contents) {
    const TiffReader::Entry* e = contents.Find(TiffReader::Directory::Ifd0, 0x0112);
    if (!e || e->numbers.empty()) return 1;
    const double o = e->numbers.front();
    return (o >= 1 && o <= 8) ? int(o) : 1;
}

QSize stored(QSize display, int orientation) { return orientation >= 5 ? display.transposed() : display; }

// Opaque ARGB32: transparent parts on white. Blended here rather than with QPainter, whose raster
// engine hands large fills to Qt's own thread pool: a worker keeps its work on its own thread.
QImage opaque(QImage image) {
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_ARGB32);
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int a = qAlpha(row[x]), white = 255 * (255 - a);
            row[x] = qRgb((qRed(row[x]) * a + white) / 255, (qGreen(row[x]) * a + white) / 255,
                          (qBlue(row[x]) * a + white) / 255);
        }
    }
    return out;
}

// Smooth resizing on the calling thread: area averaging when shrinking, bilinear when enlarging.
// Qt's smooth scaling would hand the rows to Qt's own thread pool (shrinking) or its raster
// painter (enlarging), where the workers queue on each other.
QImage resized(const QImage& image, QSize size) {
    if (image.size() == size) return image;
    if (size.width() <= image.width() && size.height() <= image.height()) return BoxShrink::Shrink(image, size);
    const QImage src = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(size, QImage::Format_ARGB32);
    if (out.isNull() || src.isNull()) return QImage();
    const int sw = src.width(), sh = src.height();
    auto sample = [](double at, int limit, int* i0, int* i1, int* frac) {
        const double p = std::clamp(at, 0.0, double(limit - 1));
        *i0 = int(p);
        *i1 = std::min(*i0 + 1, limit - 1);
        *frac = int((p - *i0) * 256.0);
    };
    for (int y = 0; y < size.height(); ++y) {
        int y0, y1, fy;
        sample((y + 0.5) * sh / size.height() - 0.5, sh, &y0, &y1, &fy);
        const QRgb* r0 = reinterpret_cast<const QRgb*>(src.constScanLine(y0));
        const QRgb* r1 = reinterpret_cast<const QRgb*>(src.constScanLine(y1));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            int x0, x1, fx;
            sample((x + 0.5) * sw / size.width() - 0.5, sw, &x0, &x1, &fx);
            auto mix = [&](int shift) {
                const int a = int(r0[x0] >> shift & 0xFF), b = int(r0[x1] >> shift & 0xFF);
                const int c = int(r1[x0] >> shift & 0xFF), d = int(r1[x1] >> shift & 0xFF);
                const int top = a * (256 - fx) + b * fx, bottom = c * (256 - fx) + d * fx;
                return uint32_t((top * (256 - fy) + bottom * fy + (1 << 15)) >> 16);
            };
            dst[x] = mix(24) << 24 | mix(16) << 16 | mix(8) << 8 | mix(0);
        }
    }
    return out;
}

// The last step: the oriented preview as is, or centred on the fixed-size white picture.
Result finish(QImage preview, Source source, int width, int height, bool fixedSize) {
    if (preview.isNull()) return {};
    if (preview.format() != QImage::Format_ARGB32) preview = preview.convertToFormat(QImage::Format_ARGB32);
    if (!fixedSize || preview.size() == QSize(width, height)) return {std::move(preview), source};
    const QSize fit = FitSize(preview.size(), width, height, true);
    QImage fitted = resized(preview, fit);
    if (fitted.format() != QImage::Format_ARGB32) fitted = fitted.convertToFormat(QImage::Format_ARGB32);
    QImage canvas(width, height, QImage::Format_ARGB32);
    if (canvas.isNull() || fitted.isNull()) return {};
    canvas.fill(Qt::white);
    const int x0 = (width - fit.width()) / 2, y0 = (height - fit.height()) / 2;
    for (int y = 0; y < fit.height(); ++y)
        std::memcpy(canvas.scanLine(y0 + y) + size_t(x0) * 4, fitted.constScanLine(y), size_t(fit.width()) * 4);
    return {std::move(canvas), source};
}

// Decoded pixels (a view of the scratch buffer) scaled to the stored-orientation size, then
// turned upright; the result owns its pixels.
QImage fromDecoded(Scratch& s, const JpegThumbDecoder::Output& out, QSize target, int orientation) {
    const QImage view(s.pixels.data(), out.width, out.height, qsizetype(out.width) * 4, QImage::Format_RGB32);
    QImage scaled = view.size() == target ? view.copy() : resized(view, target);
    scaled.reinterpretAsFormat(QImage::Format_ARGB32);  // RGB32 keeps 0xFF in the alpha byte
    return Oriented(scaled, orientation);
}

struct JpegFacts {
    int orientation = 1;
    const uint8_t* thumbnail = nullptr;
    size_t thumbnailLength = 0;
};

JpegFacts jpegFacts(const uint8_t* data, size_t size) {
    JpegFacts facts;
    try {
        const JpegMarkers::Info info = JpegMarkers::Scan(data, size);
        if (info.exifLength == 0) return facts;
        const uint8_t* tiff = data + info.exifOffset;
        const TiffReader::Contents contents = TiffReader::Parse(tiff, info.exifLength);
        facts.orientation = orientationOfExif(contents);
        if (contents.thumbnailLength > 0 && contents.thumbnailOffset < info.exifLength &&
            contents.thumbnailLength <= info.exifLength - contents.thumbnailOffset) {
            facts.thumbnail = tiff + contents.thumbnailOffset;
            facts.thumbnailLength = contents.thumbnailLength;
        }
    } catch (const RuntimeException&) {
        // Damaged markers or Exif: upright, no embedded thumbnail; the decoder judges the rest.
    }
    return facts;
}

// The embedded thumbnail, when it is at least `target` (stored orientation) and of the picture's
// proportions; a null image otherwise.
QImage exifThumbnail(Scratch& s, const JpegFacts& facts, QSize picture, QSize target) {
    if (!facts.thumbnail) return {};
    JpegThumbDecoder::Header th;
    if (!JpegThumbDecoder::ReadHeader(facts.thumbnail, facts.thumbnailLength, &th) || !th.convertible) return {};
    if (th.width < target.width() || th.height < target.height()) return {};
    const double aspect = double(picture.width()) / picture.height();
    const double thumbAspect = double(th.width) / th.height;
    if (std::abs(thumbAspect - aspect) > kAspectTolerance * aspect) return {};
    const JpegThumbDecoder::Output out =
        JpegThumbDecoder::Decode(facts.thumbnail, facts.thumbnailLength, target.width(), target.height(), s.pixels);
    if (out.status != JpegThumbDecoder::Status::Ok) return {};
    return fromDecoded(s, out, target, facts.orientation);
}

// JPEG through libjpeg-turbo, from the file's head on. `handled` false leaves the file to Qt's
// readers (CMYK and YCCK).
Result jpegPreview(Scratch& s, const OpenFile& file, int width, int height, bool fixedSize, bool* handled) {
    *handled = true;
    JpegThumbDecoder::Header header;
    // The markers before the first scan must be in memory: a head they do not fit in (large
    // colour profiles or XMP) is read on to the end of the file.
    if (!JpegThumbDecoder::ReadHeader(s.file.data(), s.used, &header)) {
        if (s.used >= file.Size() || !file.ReadUpTo(s, file.Size())) return {};
        if (!JpegThumbDecoder::ReadHeader(s.file.data(), s.used, &header)) return {};
    }
    const uint8_t* data = s.file.data();
    if (!header.convertible) {
        *handled = false;
        return {};
    }
    if (header.width < 1 || header.height < 1 || int64_t(header.width) * header.height > OSLib::PixelBudget())
        return {};
    const JpegFacts facts = jpegFacts(data, s.used);
    const QSize picture(header.width, header.height);
    const QSize target = stored(FitSize(stored(picture, facts.orientation), width, height, false), facts.orientation);
    if (target.isEmpty()) return {};

    QImage fromThumb = exifThumbnail(s, facts, picture, target);
    if (!fromThumb.isNull()) return finish(std::move(fromThumb), Source::ExifThumbnail, width, height, fixedSize);

    JpegFileInput input(file.Fd(), data, s.used, file.Size(), s.chunk);
    const JpegThumbDecoder::Output out = JpegThumbDecoder::Decode(input, target.width(), target.height(), s.pixels);
    if (out.status == JpegThumbDecoder::Status::Unsupported) {
        *handled = false;
        return {};
    }
    if (out.status != JpegThumbDecoder::Status::Ok) return {};
    return finish(fromDecoded(s, out, target, facts.orientation), out.dcOnly ? Source::JpegDcOnly : Source::JpegScaled,
                  width, height, fixedSize);
}

// Every other format through Qt's readers, scaled while reading where the format can.
Result readerPreview(Scratch& s, int width, int height, bool fixedSize) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(s.file.data()), qsizetype(s.used));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    if (!reader.canRead()) return {};
    const int64_t budget = OSLib::PixelBudget();
    const QSize declared = reader.size();
    if (declared.isValid() && int64_t(declared.width()) * declared.height() > budget) return {};
    // Qt's own limit would refuse large pictures within the budget; Qt may decode into up to 8
    // bytes a pixel.
    const double limitMb = std::ceil(double(budget) * 8 / (1024.0 * 1024.0));
    reader.setAllocationLimit(int(std::min(limitMb, double(std::numeric_limits<int>::max()))));

    int orientation = 1;
    try {
        // The whole file: a WebP keeps its Exif after the image data.
        const QByteArray block = ImageProperties::ExifBlock(bytes);
        if (!block.isEmpty()) orientation = orientationOfExif(TiffReader::Parse(block));
    } catch (const RuntimeException&) {
    }

    QSize target;
    if (declared.isValid() && !declared.isEmpty()) {
        target = stored(FitSize(stored(declared, orientation), width, height, false), orientation);
        if (target.isEmpty()) return {};
        // Readers that cannot scale while reading would scale with Qt's thread pool: we scale
        // after the read instead.
        if (target != declared && reader.supportsOption(QImageIOHandler::ScaledSize)) reader.setScaledSize(target);
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) return {};
    if (int64_t(image.width()) * image.height() > budget && target.isEmpty()) return {};
    if (target.isEmpty()) {
        target = stored(FitSize(stored(image.size(), orientation), width, height, false), orientation);
        if (target.isEmpty()) return {};
    }
    image = resized(image, target);
    return finish(Oriented(opaque(std::move(image)), orientation), Source::ImageReader, width, height, fixedSize);
}

}  // namespace

QSize FitSize(QSize pictureSize, int width, int height, bool enlarge) {
    if (pictureSize.isEmpty() || width < 1 || height < 1) return QSize();
    double k = std::min(double(width) / pictureSize.width(), double(height) / pictureSize.height());
    if (!enlarge) k = std::min(k, 1.0);
    const int w = std::clamp(int(pictureSize.width() * k + 0.5), 1, width);
    const int h = std::clamp(int(pictureSize.height() * k + 0.5), 1, height);
    return QSize(w, h);
}

QImage Oriented(const QImage& image, int orientation) {
    switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.mirrored(true, true);
    case 4: return image.mirrored(false, true);
    case 5: return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
    }
}

Result MakePreview(const FolderItem& file, int width, int height, bool fixedSize) {
    if (file.IsNull() || width < 1 || height < 1) return {};
    const DecoderWarnings::FileScope decoding(file);
    const PreviewScratch::Lease lease;
    Scratch& s = *lease;
    Result result;
    try {
        const OpenFile open(file);
        if (open.Size() > 0 && open.ReadUpTo(s, kHeadBytes)) {
            bool handled = false;
            if (JpegMarkers::LooksLikeJpeg(s.file.data(), s.used))
                result = jpegPreview(s, open, width, height, fixedSize, &handled);
            if (!handled && open.ReadUpTo(s, open.Size())) result = readerPreview(s, width, height, fixedSize);
        }
    } catch (const std::bad_alloc&) {
        result = {};
    }
    return result;
}

namespace {

// A drawn icon by everything that decides its pixels and its edge.
using IconKey = std::pair<QString, int>;
using IconCache = QHash<IconKey, QImage>;
// Icons come in a few dozen types and sizes; past this the cache starts again.
constexpr qsizetype kIconCacheLimit = 256;

// The theme reads and scales the icon's image files on every request: each type and edge is
// drawn once. Only the main thread draws icons, so it alone touches the cache.
IconCache& DrawnIcons() {
    static IconCache cache;
    return cache;
}

// Whether the icon theme has the type's icon or its generic one, asked once per theme and type
// (key: the theme and the type's icon names; main thread, as the drawn icons).
bool ThemeHasIcon(const QString& key, const MimeTypeInfo& type) {
    static QHash<QString, bool> known;
    if (const auto found = known.constFind(key); found != known.constEnd()) return found.value();
    const auto themed = [](const QString& name) { return !name.isEmpty() && !QIcon::fromTheme(name).isNull(); };
    const bool has = themed(type.iconName) || themed(type.genericIconName);
    if (known.size() >= kIconCacheLimit) known.clear();
    known.insert(key, has);
    return has;
}

// What the platform's file icon provider looks at when the theme has no icon for the type.
QString IconFileKind(const QFileInfo& info) {
    QString kind;
    if (!info.exists()) kind += QLatin1Char('m');
    if (info.isRoot()) kind += QLatin1Char('r');
    if (info.isDir()) kind += QLatin1Char('d');
    if (info.isFile()) kind += QLatin1Char('f');
    if (info.isSymLink()) kind += QLatin1Char('l');
    if (info.isDir() && info.absoluteFilePath() == QDir::homePath()) kind += QLatin1Char('h');
    return kind;
}

QImage DrawIcon(const MimeTypeInfo& type, const QFileInfo& info, bool directory, int size) {
    QIcon icon;
    if (type.IsValid()) {
        icon = QIcon::fromTheme(type.iconName);
        if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName);
    }
    if (icon.isNull()) {
        const QFileIconProvider provider;
        icon = provider.icon(info);
        if (icon.isNull()) icon = provider.icon(directory ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    }
    if (icon.isNull()) return QImage();
    const QImage drawn = icon.pixmap(QSize(size, size)).toImage();
    if (drawn.isNull()) return QImage();
    QImage out(size, size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const QSize fit = FitSize(drawn.size(), size, size, true);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint((size - fit.width()) / 2, (size - fit.height()) / 2), fit), drawn);
    return out;
}

}  // namespace

QImage Preview(const FolderItem& file, int width, int height, bool fixedSize) {
    return MakePreview(file, width, height, fixedSize).image;
}

QString IconName(const FolderItem& file) {
    if (file.IsNull()) return QString();
    return MimeTypes::ForFile(file.NativePath()).iconName;
}

QImage Icon(const FolderItem& file, int size) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (file.IsNull() || size < 1 || !app || QThread::currentThread() != app->thread()) return QImage();
    const MimeTypeInfo type = MimeTypes::ForFile(file.NativePath());
    // Everything the drawing below depends on: the theme, the type's icon names and, for the
    // platform fallback only, what kind of entry the file is (looked at only then).
    const QString names = QIcon::themeName() + QLatin1Char('\n') + type.iconName + QLatin1Char('\n') + type.genericIconName;
    const bool themed = type.IsValid() && ThemeHasIcon(names, type);
    QFileInfo info;
    if (!themed) info = QFileInfo(file.NativePath());
    const IconKey key{names + (themed ? QStringLiteral("\nt") : QStringLiteral("\nk") + IconFileKind(info)), size};
    IconCache& cache = DrawnIcons();
    if (const auto known = cache.constFind(key); known != cache.constEnd()) return known.value();
    const QImage out = DrawIcon(type, info, file.Directory(), size);
    if (out.isNull()) return out;
    if (cache.size() >= kIconCacheLimit) cache.clear();
    cache.insert(key, out);
    return out;
}

void ForgetIcons() {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    DrawnIcons().clear();
}

}  // namespace Thumbnailer
