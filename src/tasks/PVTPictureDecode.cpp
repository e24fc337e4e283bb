#include "tasks/PVTPictureDecode.h"

#include <QByteArray>
#include <QImageReader>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "foundation/ErrMng.h"
#include "framework/Exceptions.h"
#include "framework/DecoderWarnings.h"
#include "framework/ParallelJobs.h"
#include "framework/ReadablePath.h"
#include "platform/OSLib.h"
#include "platform/Thumbnailer.h"
#include "platform/exif/ImageProperties.h"
#include "platform/exif/JpegMarkers.h"
#include "platform/exif/TiffReader.h"
#include "platform/thumbnail/CoefficientArrays.h"
#include "platform/thumbnail/JpegFileInput.h"
#include "platform/thumbnail/JpegThumbDecoder.h"
#include "tasks/PVTJpegParallel.h"
#include "tasks/PVTPixelPool.h"

namespace PVTPictureDecode {
namespace {

const QString kSender = QStringLiteral("PVTPictureSource");

// Files above this are not opened as pictures.
constexpr int64_t kMaxFileBytes = 1024LL * 1024 * 1024;
// The first bytes read for the header and the Exif block (a JPEG's markers before its first scan).
constexpr size_t kHeadBytes = 256u * 1024;
// Baseline JPEGs from this size on get their reduced picture from the parallel decoder.
constexpr uint64_t kParallelReducedBytes = 1024u * 1024;

// ---------------------------------------------------------------------------------------------
// Files.

class OpenFile {
public:
    explicit OpenFile(const FolderItem& file) {
        if (file.IsNull()) return;
        m_fd = ::open(file.NativePathBytes().constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode)) {
            m_empty = st.st_size == 0;
            if (st.st_size > 0 && st.st_size <= kMaxFileBytes) m_size = uint64_t(st.st_size);
        }
    }
    ~OpenFile() {
        if (m_fd >= 0) ::close(m_fd);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool Ok() const { return m_size > 0; }
    // A regular file without a byte.
    bool Empty() const { return m_empty; }
    int Fd() const { return m_fd; }
    uint64_t Size() const { return m_size; }

    // Reads the file from its start into bytes, up to `upTo` (at most the size when opened);
    // answers the bytes read.
    size_t Read(PVTLargeBytes& bytes, uint64_t upTo) const {
        const size_t want = size_t(std::min(upTo, m_size));
        if (bytes.size() < want) bytes.resize(want);
        return ReadAt(bytes.data(), 0, want);
    }
    // Reads up to n bytes from `offset` into `to` (within the size when opened); answers the
    // bytes read.
    size_t ReadAt(uint8_t* to, uint64_t offset, size_t n) const {
        if (offset > m_size) return 0;
        const size_t want = size_t(std::min<uint64_t>(n, m_size - offset));
        size_t used = 0;
        while (used < want) {
            const ssize_t got = ::pread(m_fd, to + used, want - used, off_t(offset + used));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            used += size_t(got);
        }
        return used;
    }

private:
    int m_fd = -1;
    uint64_t m_size = 0;
    bool m_empty = false;
};

bool isWebp(const uint8_t* data, size_t size) {
    return size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0;
}

// The Exif orientation in a file's first bytes (a WebP: the whole file); 1 when there is none or
// it is outside 1..8. The one reading of orientation for both stages.
int orientationOf(const uint8_t* data, size_t size) {
    try {
        const QByteArray head = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
        const QByteArray block = ImageProperties::ExifBlock(head);
        if (block.isEmpty()) return 1;
        const TiffReader::Contents contents = TiffReader::Parse(block);
        const TiffReader::Entry* e = contents.Find(TiffReader::Directory::Ifd0, 0x0112);
        if (!e || e->numbers.empty()) return 1;
        const double o = e->numbers.front();
        return (o >= 1 && o <= 8) ? int(o) : 1;
    } catch (const RuntimeException&) {
        return 1;  // a damaged Exif block: upright; the decoder judges the pixels
    }
}

QSize stored(QSize upright, int orientation) { return orientation >= 5 ? upright.transposed() : upright; }

// What the open file's head tells. `head` holds its first bytes (read on to the end when the
// markers do not fit); `used` their count.
struct HeadFacts {
    PVTPictureSource::Header header;
    bool convertible = false;  // a JPEG whose colour space we decode ourselves
};

HeadFacts readHead(const OpenFile& file, const FolderItem& item, PVTLargeBytes& head, size_t* used) {
    HeadFacts f;
    if (!file.Ok()) {
        f.header.status = file.Empty() ? Status::NotPicture : Status::Missing;
        return f;
    }
    *used = file.Read(head, kHeadBytes);
    if (*used == 0) {
        f.header.status = Status::Missing;
        return f;
    }
    if (JpegMarkers::LooksLikeJpeg(head.data(), *used)) {
        f.header.jpeg = true;
        JpegThumbDecoder::Header h;
        if (!JpegThumbDecoder::ReadHeader(head.data(), *used, &h)) {
            if (*used < file.Size()) *used = file.Read(head, file.Size());
            if (!JpegThumbDecoder::ReadHeader(head.data(), *used, &h)) {
                f.header.status = Status::Damaged;
                return f;
            }
        }
        f.convertible = h.convertible;
        f.header.progressive = h.progressive;
        f.header.orientation = orientationOf(head.data(), *used);
        if (h.width < 1 || h.height < 1) {
            f.header.status = Status::Damaged;
            return f;
        }
        if (int64_t(h.width) * h.height > OSLib::PixelBudget()) {
            f.header.status = Status::OverBudget;
            return f;
        }
        f.header.size = stored(QSize(h.width, h.height), f.header.orientation);
        f.header.status = Status::Ok;
        return f;
    }
    if (isWebp(head.data(), *used) && *used < file.Size()) *used = file.Read(head, file.Size());
    f.header.orientation = orientationOf(head.data(), *used);
    const ReadablePath source(item);
    QImageReader reader(source.Path());
    reader.setAutoTransform(false);
    if (!reader.canRead()) {
        f.header.status = Status::NotPicture;
        return f;
    }
    const QSize declared = reader.size();
    if (declared.isValid() && int64_t(declared.width()) * declared.height() > OSLib::PixelBudget()) {
        f.header.status = Status::OverBudget;
        return f;
    }
    f.header.size = declared.isValid() ? stored(declared, f.header.orientation) : QSize();
    f.header.status = Status::Ok;
    return f;
}

// ---------------------------------------------------------------------------------------------
// Pixels.

// The upright copy of 32-bit pixels (stored orientation, `stride` bytes a row) in a pooled image;
// a null image when memory runs out. Pure pixel moves, on the calling thread, in tiles so that
// the quarter turns stay within the caches.
QImage uprightCopy(const uint8_t* bits, int sw, int sh, qsizetype stride, int o) {
    const QSize size = o >= 5 ? QSize(sh, sw) : QSize(sw, sh);
    QImage out = PVTPixelPool::Take(size, QImage::Format_ARGB32);
    if (out.isNull()) return out;
    const ptrdiff_t rowP = ptrdiff_t(stride / 4);
    const auto* src = reinterpret_cast<const uint32_t*>(bits);
    ptrdiff_t origin = 0, stepX = 1, stepY = rowP;
    switch (o) {
    case 2: origin = sw - 1, stepX = -1, stepY = rowP; break;
    case 3: origin = ptrdiff_t(sh - 1) * rowP + sw - 1, stepX = -1, stepY = -rowP; break;
    case 4: origin = ptrdiff_t(sh - 1) * rowP, stepX = 1, stepY = -rowP; break;
    case 5: origin = 0, stepX = rowP, stepY = 1; break;
    case 6: origin = ptrdiff_t(sh - 1) * rowP, stepX = -rowP, stepY = 1; break;
    case 7: origin = ptrdiff_t(sh - 1) * rowP + sw - 1, stepX = -rowP, stepY = -1; break;
    case 8: origin = sw - 1, stepX = rowP, stepY = -1; break;
    default: break;
    }
    uint8_t* dstBits = out.bits();
    const qsizetype dstStride = out.bytesPerLine();
    const int dw = size.width(), dh = size.height();
    if (stepX == 1) {
        for (int y = 0; y < dh; ++y)
            std::memcpy(dstBits + qsizetype(y) * dstStride, src + origin + ptrdiff_t(y) * stepY, size_t(dw) * 4);
        return out;
    }
    constexpr int kTile = 64;
    for (int ty = 0; ty < dh; ty += kTile) {
        const int yEnd = std::min(dh, ty + kTile);
        for (int tx = 0; tx < dw; tx += kTile) {
            const int xEnd = std::min(dw, tx + kTile);
            for (int y = ty; y < yEnd; ++y) {
                auto* dst = reinterpret_cast<uint32_t*>(dstBits + qsizetype(y) * dstStride);
                const uint32_t* p = src + origin + ptrdiff_t(y) * stepY + ptrdiff_t(tx) * stepX;
                for (int x = tx; x < xEnd; ++x, p += stepX) dst[x] = *p;
            }
        }
    }
    return out;
}

// ARGB32 with every pixel opaque: transparent parts blended on white, in place where the image
// is ours alone.
QImage opaqueArgb(QImage image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
        image.reinterpretAsFormat(QImage::Format_ARGB32);
        return image;
    case QImage::Format_ARGB32: break;
    default:
        // Qt converts large images on its own thread pool: only formats our decoders never give.
        image = image.convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) return image;
        break;
    }
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(row[x]);
            if (a == 255) continue;
            const int white = 255 * (255 - a);
            row[x] = qRgb((qRed(row[x]) * a + white) / 255, (qGreen(row[x]) * a + white) / 255,
                          (qBlue(row[x]) * a + white) / 255);
        }
    }
    return image;
}

PicturePtr pictureOf(QImage image) {
    if (image.isNull() || image.format() != QImage::Format_ARGB32) return nullptr;
    // The decoded buffer becomes the picture's own (no copy, no scan for transparency: it is
    // opaque by construction).
    auto picture = std::make_shared<Picture>(0, 0, false);
    picture->Image() = std::move(image);
    return picture;
}

// ---------------------------------------------------------------------------------------------
// Full JPEG decode: the settings of Qt's reader (accurate integer IDCT, fancy upsampling), so the
// pixels are the ones QImageReader gives, into a pooled buffer, stopped by the cancel flag between
// rows, and a file that ends early is a failure.

struct JpegErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool truncated;
};

void onJpegError(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }

void onJpegMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* err = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (err->pub.msg_code == JWRN_HIT_MARKER || err->pub.msg_code == JWRN_JPEG_EOF) err->truncated = true;
    ++err->pub.num_warnings;
}

struct JpegJob {
    jpeg_decompress_struct cinfo;
    JpegErrors err;
    CoefficientArrays arrays;
    const uint8_t* data = nullptr;
    size_t size = 0;
    const std::atomic<bool>* cancel = nullptr;
    QImage image;  // stored orientation, RGB32
    Status status = Status::Pending;
    bool fallBack = false;  // a colour space we leave to Qt's reader
};

bool canceled(const JpegJob* job) { return job->cancel && job->cancel->load(std::memory_order_relaxed); }

// Runs with setjmp: nothing here has a destructor; what outlives a jump lives in the job.
void runJpeg(JpegJob* job) {
    jpeg_decompress_struct& cinfo = job->cinfo;
    if (setjmp(job->err.jump)) {
        if (job->status == Status::Pending) job->status = Status::Damaged;
        return;
    }
    jpeg_mem_src(&cinfo, job->data, static_cast<unsigned long>(job->size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        job->status = Status::Damaged;
        return;
    }
    const J_COLOR_SPACE space = cinfo.jpeg_color_space;
    if (space != JCS_GRAYSCALE && space != JCS_YCbCr && space != JCS_RGB) {
        job->fallBack = true;
        return;
    }
    if (int64_t(cinfo.image_width) * cinfo.image_height > OSLib::PixelBudget()) {
        job->status = Status::OverBudget;
        return;
    }
    cinfo.out_color_space = JCS_EXT_BGRA;  // QImage's 32-bit byte order on little-endian, alpha 0xFF
    const bool multiScan = jpeg_has_multiple_scans(&cinfo);
    // Multi-scan files are read scan by scan so that a cancel is seen while the input is read.
    cinfo.buffered_image = multiScan ? TRUE : FALSE;
    job->arrays.Plan(false);
    jpeg_start_decompress(&cinfo);
    job->image = PVTPixelPool::Take(QSize(int(cinfo.output_width), int(cinfo.output_height)),
                                          QImage::Format_RGB32);
    if (job->image.isNull()) {
        job->status = Status::NoMemory;
        return;
    }
    if (multiScan) {
        for (;;) {
            if (canceled(job)) {
                job->status = Status::Canceled;
                return;
            }
            const int r = jpeg_consume_input(&cinfo);
            if (r == JPEG_SUSPENDED || r == JPEG_REACHED_EOI) break;
        }
        jpeg_start_output(&cinfo, cinfo.input_scan_number);
    }
    uint8_t* base = job->image.bits();
    const qsizetype stride = job->image.bytesPerLine();
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
        if (canceled(job)) {
            job->status = Status::Canceled;
            return;
        }
        const int first = int(cinfo.output_scanline);
        const int n = std::min<int>(16, int(cinfo.output_height) - first);
        for (int i = 0; i < n; ++i) rows[i] = base + qsizetype(first + i) * stride;
        if (jpeg_read_scanlines(&cinfo, rows, JDIMENSION(n)) == 0) break;
    }
    if (multiScan) jpeg_finish_output(&cinfo);
    if (cinfo.output_scanline < cinfo.output_height || job->err.truncated) {
        job->status = Status::Damaged;
        return;
    }
    job->status = Status::Ok;
}

struct Decoded {
    Status status = Status::Pending;
    QImage image;  // upright ARGB32, opaque
};

Decoded decodeJpeg(const uint8_t* data, size_t size, int orientation, const std::atomic<bool>* cancel, bool* fallBack) {
    auto job = std::make_unique<JpegJob>();
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = onJpegError;
    job->err.pub.emit_message = onJpegMessage;
    job->err.truncated = false;
    job->data = data;
    job->size = size;
    job->cancel = cancel;
    jpeg_create_decompress(&job->cinfo);
    job->arrays.Install(&job->cinfo);
    try {
        runJpeg(job.get());
    } catch (...) {  // an allocation outside libjpeg failed
        job->status = Status::NoMemory;
    }
    jpeg_destroy_decompress(&job->cinfo);
    job->arrays.Release();
    *fallBack = job->fallBack;
    Decoded out;
    out.status = job->status;
    if (out.status != Status::Ok) return out;
    QImage image = std::move(job->image);
    if (orientation != 1) {
        image = uprightCopy(image.constBits(), image.width(), image.height(), image.bytesPerLine(), orientation);
        if (image.isNull()) {
            out.status = Status::NoMemory;
            return out;
        }
    }
    out.image = opaqueArgb(std::move(image));
    if (out.image.isNull()) out.status = Status::NoMemory;
    return out;
}

// Every other format (and CMYK JPEGs) through Qt's readers, into a pooled buffer where the
// reader's format is a 32-bit one.
Decoded decodeWithReader(const FolderItem& file, int orientation) {
    Decoded out;
    const ReadablePath source(file);
    QImageReader reader(source.Path());
    reader.setAutoTransform(false);
    if (!reader.canRead()) {
        out.status = Status::NotPicture;
        return out;
    }
    const int64_t budget = OSLib::PixelBudget();
    const QSize declared = reader.size();
    if (declared.isValid() && int64_t(declared.width()) * declared.height() > budget) {
        out.status = Status::OverBudget;
        return out;
    }
    // Qt's own limit would refuse large photos within the budget; 8 bytes a pixel at most.
    const double limitMb = std::ceil(double(budget) * 8 / (1024.0 * 1024.0));
    reader.setAllocationLimit(int(std::min(limitMb, double(std::numeric_limits<int>::max()))));
    QImage image;
    const QImage::Format format = reader.imageFormat();
    if (declared.isValid() && (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32))
        image = PVTPixelPool::Take(declared, format);
    if (!reader.read(&image) || image.isNull()) {
        out.status = Status::Damaged;
        return out;
    }
    if (int64_t(image.width()) * image.height() > budget) {
        out.status = Status::OverBudget;
        return out;
    }
    image = opaqueArgb(std::move(image));
    if (!image.isNull() && orientation != 1)
        image = uprightCopy(image.constBits(), image.width(), image.height(), image.bytesPerLine(), orientation);
    out.status = image.isNull() ? Status::NoMemory : Status::Ok;
    out.image = std::move(image);
    return out;
}

const char* statusText(Status s) {
    switch (s) {
    case Status::Missing: return "missing or unreadable";
    case Status::NotPicture: return "not a picture";
    case Status::OverBudget: return "larger than the pixel budget";
    case Status::Damaged: return "damaged or truncated";
    case Status::NoMemory: return "no memory for its pixels";
    default: return "failed";
    }
}

FullResult decodeFull(const FolderItem& file, const std::atomic<bool>* cancel) {
    FullResult r;
    OpenFile open(file);
    PVTLargeScratch scratch;
    PVTLargeBytes& bytes = scratch.Bytes();
    size_t used = 0;
    const HeadFacts facts = readHead(open, file, bytes, &used);
    if (facts.header.status != Status::Ok) {
        r.status = facts.header.status;
    } else if (cancel && cancel->load()) {
        r.status = Status::Canceled;
    } else {
        Decoded d;
        bool fallBack = !facts.header.jpeg || !facts.convertible;
        if (!fallBack) {
            if (used < open.Size()) used = open.Read(bytes, open.Size());
            d = decodeJpeg(bytes.data(), used, facts.header.orientation, cancel, &fallBack);
        }
        if (fallBack) d = decodeWithReader(file, facts.header.orientation);
        r.status = d.status;
        if (d.status == Status::Ok) {
            r.picture = pictureOf(std::move(d.image));
            if (!r.picture) r.status = Status::NoMemory;
        }
    }
    if (r.status != Status::Ok && r.status != Status::Canceled)
        ErrMng::LogError(kSender, QStringLiteral("Open %1: %2").arg(file.NativePath(), QLatin1String(statusText(r.status))));
    return r;
}

}  // namespace

PVTPictureSource::Header ReadHeader(const FolderItem& file) {
    const DecoderWarnings::FileScope decoding(file);
    OpenFile open(file);
    PVTLargeScratch scratch;
    size_t used = 0;
    return readHead(open, file, scratch.Bytes(), &used).header;
}

FullResult Full(const FolderItem& file, const std::atomic<bool>* cancel) {
    const DecoderWarnings::FileScope decoding(file);
    return decodeFull(file, cancel);
}

PVTPictureSource::ReducedPicture Reduced(const FolderItem& file, QSize fitTo) {
    const DecoderWarnings::FileScope decoding(file);
    PVTPictureSource::ReducedPicture out;
    OpenFile open(file);
    PVTLargeScratch head;
    size_t used = 0;
    const HeadFacts facts = readHead(open, file, head.Bytes(), &used);
    out.fullSize = facts.header.size;
    out.orientation = facts.header.orientation;
    if (facts.header.status != Status::Ok) {
        out.status = facts.header.status;
        return out;
    }
    if (!facts.header.jpeg || !facts.convertible) {
        out.status = Status::Skipped;
        return out;
    }
    const int o = facts.header.orientation;
    // A progressive file is read up to its DC scans only (1/8): the rest costs many times more.
    QSize minimum(1, 1);
    if (!facts.header.progressive) {
        const QSize fit = Thumbnailer::FitSize(facts.header.size, std::max(1, fitTo.width()), std::max(1, fitTo.height()), false);
        if (!fit.isEmpty()) minimum = stored(fit, o);
    }
    PVTByteScratch chunk, pixels;
    if (!facts.header.progressive && open.Size() >= kParallelReducedBytes) {
        const QSize file = stored(facts.header.size, o);
        const int denominator = JpegThumbDecoder::ScaleFor(file.width(), file.height(), minimum.width(), minimum.height());
        if (denominator >= 2 && PVTJpegParallel::Supported(head.Bytes().data(), used)) {
            const PVTJpegParallel::Options options = ParallelOptions();
            // The rest of the file goes straight into the decoder's buffer.
            const PVTJpegParallel::ReadRest read = [&open](uint8_t* to, uint64_t offset, size_t n) {
                return open.ReadAt(to, offset, n) == n;
            };
            PVTJpegParallel::Output p;
            if (PVTJpegParallel::DecodeFile(head.Bytes().data(), used, open.Size(), read, denominator, OSLib::PixelBudget(),
                                            options, pixels.Bytes(), &p)) {
                out.image = uprightCopy(pixels.Bytes().data(), p.width, p.height, qsizetype(p.width) * 4, o);
                out.status = out.image.isNull() ? Status::NoMemory : Status::Ok;
                out.scaleDenominator = denominator;
                return out;
            }
        }
    }
    JpegFileInput input(open.Fd(), head.Bytes().data(), used, open.Size(), chunk.Bytes());
    const JpegThumbDecoder::Output d = JpegThumbDecoder::Decode(input, minimum.width(), minimum.height(), pixels.Bytes());
    switch (d.status) {
    case JpegThumbDecoder::Status::Ok: break;
    case JpegThumbDecoder::Status::Unsupported: out.status = Status::Skipped; return out;
    case JpegThumbDecoder::Status::OverBudget: out.status = Status::OverBudget; return out;
    case JpegThumbDecoder::Status::NotJpeg: out.status = Status::NotPicture; return out;
    default: out.status = Status::Damaged; return out;
    }
    out.image = uprightCopy(pixels.Bytes().data(), d.width, d.height, qsizetype(d.width) * 4, o);
    out.status = out.image.isNull() ? Status::NoMemory : Status::Ok;
    out.scaleDenominator = d.scaleDenominator;
    out.dcOnly = d.dcOnly;
    return out;
}

PVTJpegParallel::Options ParallelOptions() {
    PVTJpegParallel::Options options;
    options.run = [](std::vector<std::function<void()>>& jobs) { ParallelJobs::RunAll(jobs); };
    options.workers = std::max(1, QThread::idealThreadCount());
    return options;
}

}  // namespace PVTPictureDecode
