// JPEG through libjpeg-turbo: the reduced decodes (the Exif thumbnail, the parallel decoder, the
// DCT-scaled decoder over the file read in chunks) and the full decode (the settings of Qt's
// reader: accurate integer IDCT, fancy upsampling, so the pixels are the ones QImageReader gives,
// into a pooled buffer, stopped by the cancel flag between rows and scans).
#include <QThread>

#include <algorithm>
#include <csetjmp>
#include <cmath>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

#include "framework/Exceptions.h"
#include "framework/ParallelJobs.h"
#include "imaging/CoefficientArrays.h"
#include "imaging/ImagingParts.h"
#include "imaging/JpegFileInput.h"
#include "imaging/JpegParallel.h"
#include "imaging/JpegThumbDecoder.h"
#include "imaging/PixelOps.h"
#include "platform/exif/TiffReader.h"

namespace Imaging {

JpegParallel::Options ParallelOptions() {
    JpegParallel::Options options;
    options.run = [](std::vector<std::function<void()>>& jobs) { ParallelJobs::RunAll(jobs); };
    options.workers = std::max(1, QThread::idealThreadCount());
    return options;
}

}  // namespace Imaging

namespace ImagingParts {
namespace {

using Imaging::Decoded;
using Imaging::HeaderInfo;
using Imaging::Request;
using Imaging::Status;
using Imaging::Via;

// Baseline JPEGs from this size on get their reduced picture from the parallel decoder.
constexpr uint64_t kJpegParallelBytes = 1024u * 1024;
// An Exif thumbnail may differ this much in proportions (black bars otherwise show).
constexpr double kJpegThumbAspectTolerance = 0.02;

// A view of decoded stored pixels (rows of width * 4 bytes, opaque).
QImage JpegView(const uint8_t* bits, int width, int height) {
    return QImage(bits, width, height, qsizetype(width) * 4, QImage::Format_RGB32);
}

// The reduced picture from a view of pixels the next decode reuses: finished into a picture of
// its own.
Decoded JpegReducedResult(const HeaderInfo& header, const Request& request, QSize storedTarget, const QImage& view,
                          Via via) {
    Decoded out;
    out.header = header;
    out.via = via;
    QImage stored = view;
    // A view that Finish would hand on unchanged (orientation 1, no scaling) is copied first.
    const bool sameSize = !request.scaleToFit || storedTarget.isEmpty() || view.size() == storedTarget;
    if (header.orientation == 1 && sameSize) stored = view.copy();
    out.image = Finish(std::move(stored), header, request, true, storedTarget);
    out.status = out.image.isNull() ? Status::NoMemory : Status::Ok;
    return out;
}

// The embedded Exif thumbnail, when it is at least the target and of the picture's proportions.
bool JpegFromExifThumbnail(const Head& head, const HeaderInfo& header, const Request& request, QSize storedTarget,
                           const DecodeLimits& limits, std::vector<uint8_t>& pixels, Decoded* out) {
    if (!header.exif.Found() || uint64_t(header.exif.offset + header.exif.length) > head.Used()) return false;
    const uint8_t* tiff = head.Data() + header.exif.offset;
    const size_t tiffSize = size_t(header.exif.length);
    uint32_t offset = 0, length = 0;
    try {
        const TiffReader::Contents contents = TiffReader::Parse(tiff, tiffSize);
        offset = contents.thumbnailOffset;
        length = contents.thumbnailLength;
    } catch (const RuntimeException&) {
        return false;
    }
    if (length == 0 || offset >= tiffSize || length > tiffSize - offset) return false;
    JpegThumbDecoder::Header th;
    if (!JpegThumbDecoder::ReadHeader(tiff + offset, length, &th) || !th.convertible) return false;
    const QSize target = storedTarget.isEmpty() ? QSize(1, 1) : storedTarget;
    if (th.width < target.width() || th.height < target.height()) return false;
    const double aspect = double(header.stored.width()) / header.stored.height();
    const double thumbAspect = double(th.width) / th.height;
    if (std::abs(thumbAspect - aspect) > kJpegThumbAspectTolerance * aspect) return false;
    const JpegThumbDecoder::Output d =
        JpegThumbDecoder::Decode(tiff + offset, length, target.width(), target.height(), pixels, limits);
    if (d.status != JpegThumbDecoder::Status::Ok) return false;
    *out = JpegReducedResult(header, request, storedTarget, JpegView(pixels.data(), d.width, d.height), Via::ExifThumbnail);
    out->scaleDenominator = d.scaleDenominator;
    return true;
}

Decoded JpegReduced(const Input& input, Head& head, const HeaderInfo& header, const Request& request,
                    const DecodeLimits& limits, QSize storedTarget, bool* fallBack) {
    Decoded out;
    out.header = header;
    ByteScratch chunk, pixels;
    if (request.embeddedThumbnail && JpegFromExifThumbnail(head, header, request, storedTarget, limits, pixels.Bytes(), &out))
        return out;
    // A progressive file asked so is read up to its DC scans only (1/8): the rest costs many
    // times more.
    QSize minimum = storedTarget.isEmpty() ? QSize(1, 1) : storedTarget;
    if (header.progressive && request.progressiveAtDc) minimum = QSize(1, 1);
    const int denominator =
        JpegThumbDecoder::ScaleFor(header.stored.width(), header.stored.height(), minimum.width(), minimum.height());
    if (request.parallel && !header.progressive && input.Size() >= kJpegParallelBytes && denominator >= 2 &&
        JpegParallel::Supported(head.Data(), head.Used())) {
        JpegParallel::Output p;
        bool decoded = false;
        if (input.Memory()) {
            decoded = JpegParallel::Decode(input.Memory(), input.Size(), denominator, limits.maxPixels,
                                           Imaging::ParallelOptions(), pixels.Bytes(), &p);
        } else {
            // The rest of the file goes straight into the decoder's buffer.
            const JpegParallel::ReadRest read = [&input](uint8_t* to, uint64_t offset, size_t n) {
                return input.ReadAt(to, offset, n) == n;
            };
            decoded = JpegParallel::DecodeFile(head.Data(), head.Used(), input.Size(), read, denominator,
                                               limits.maxPixels, Imaging::ParallelOptions(), pixels.Bytes(), &p);
        }
        if (decoded) {
            out = JpegReducedResult(header, request, storedTarget, JpegView(pixels.Bytes().data(), p.width, p.height),
                                    Via::JpegParallel);
            out.scaleDenominator = denominator;
            return out;
        }
    }
    JpegThumbDecoder::Output d;
    if (input.Memory()) {
        d = JpegThumbDecoder::Decode(input.Memory(), input.Size(), minimum.width(), minimum.height(), pixels.Bytes(), limits);
    } else {
        JpegFileInput in(input.Fd(), head.Data(), head.Used(), input.Size(), chunk.Bytes());
        d = JpegThumbDecoder::Decode(in, minimum.width(), minimum.height(), pixels.Bytes(), limits);
    }
    bool partial = false;
    switch (d.status) {
    case JpegThumbDecoder::Status::Ok: break;
    case JpegThumbDecoder::Status::Unsupported: *fallBack = true; return out;
    case JpegThumbDecoder::Status::OverBudget: out.status = Status::OverBudget; return out;
    case JpegThumbDecoder::Status::Canceled: out.status = Status::Canceled; return out;
    case JpegThumbDecoder::Status::Partial:
        if (d.width < 1) {
            out.status = Status::Damaged;
            return out;
        }
        partial = true;
        break;
    default: out.status = Status::Damaged; return out;
    }
    out = JpegReducedResult(header, request, storedTarget, JpegView(pixels.Bytes().data(), d.width, d.height),
                            d.dcOnly ? Via::JpegDcOnly : Via::JpegScaled);
    out.scaleDenominator = d.scaleDenominator;
    out.dcOnly = d.dcOnly;
    out.partial = partial;
    return out;
}

// ---------------------------------------------------------------------------------------------
// The full decode.

struct JpegFullErrors {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool truncated;
};

void JpegFullOnError(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegFullErrors*>(cinfo->err)->jump, 1); }

void JpegFullOnMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* err = reinterpret_cast<JpegFullErrors*>(cinfo->err);
    if (err->pub.msg_code == JWRN_HIT_MARKER || err->pub.msg_code == JWRN_JPEG_EOF) err->truncated = true;
    ++err->pub.num_warnings;
}

struct JpegFullJob {
    jpeg_decompress_struct cinfo;
    JpegFullErrors err;
    CoefficientArrays arrays;
    const uint8_t* data = nullptr;
    size_t size = 0;
    DecodeLimits limits;
    bool pooled = true;
    QImage image;  // stored orientation, RGB32
    Status status = Status::Ok;
    bool done = false;
    bool fallBack = false;  // a colour space we leave to Qt's reader
};

// Runs with setjmp: nothing here has a destructor; what outlives a jump lives in the job.
void JpegFullRun(JpegFullJob* job) {
    jpeg_decompress_struct& cinfo = job->cinfo;
    if (setjmp(job->err.jump)) {
        if (!job->done) job->status = Status::Damaged;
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
    if (!job->limits.Allows(cinfo.image_width, cinfo.image_height)) {
        job->status = Status::OverBudget;
        return;
    }
    cinfo.out_color_space = JCS_EXT_BGRA;  // QImage's 32-bit byte order on little-endian, alpha 0xFF
    const bool multiScan = jpeg_has_multiple_scans(&cinfo);
    // Multi-scan files are read scan by scan so that a cancel is seen while the input is read.
    cinfo.buffered_image = multiScan ? TRUE : FALSE;
    job->arrays.Plan(false);
    jpeg_start_decompress(&cinfo);
    const QSize size(int(cinfo.output_width), int(cinfo.output_height));
    job->image = job->pooled ? PixelPool::Take(size, QImage::Format_RGB32) : QImage(size, QImage::Format_RGB32);
    if (job->image.isNull()) {
        job->status = Status::NoMemory;
        return;
    }
    if (multiScan) {
        for (;;) {
            if (job->limits.Canceled()) {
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
        if (job->limits.Canceled()) {
            job->status = Status::Canceled;
            return;
        }
        const int first = int(cinfo.output_scanline);
        const int n = std::min<int>(16, int(cinfo.output_height) - first);
        for (int i = 0; i < n; ++i) rows[i] = base + qsizetype(first + i) * stride;
        if (jpeg_read_scanlines(&cinfo, rows, JDIMENSION(n)) == 0) break;
    }
    if (multiScan) jpeg_finish_output(&cinfo);
    if (cinfo.output_scanline < cinfo.output_height) {
        job->status = Status::Damaged;
        return;
    }
    job->done = true;
    job->status = Status::Ok;
}

Decoded JpegFull(Head& head, const HeaderInfo& header, const Request& request, const DecodeLimits& limits,
                 bool* fallBack) {
    Decoded out;
    out.header = header;
    out.via = Via::JpegFull;
    if (!head.Whole()) head.ReadAll();
    auto job = std::make_unique<JpegFullJob>();
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = JpegFullOnError;
    job->err.pub.emit_message = JpegFullOnMessage;
    job->err.truncated = false;
    job->data = head.Data();
    job->size = head.Used();
    job->limits = limits;
    job->pooled = request.pooled;
    jpeg_create_decompress(&job->cinfo);
    job->arrays.Install(&job->cinfo);
    try {
        JpegFullRun(job.get());
    } catch (...) {  // an allocation outside libjpeg failed
        job->status = Status::NoMemory;
    }
    jpeg_destroy_decompress(&job->cinfo);
    job->arrays.Release();
    *fallBack = job->fallBack;
    out.status = job->status;
    if (out.status != Status::Ok || *fallBack) return out;
    // Data that ended early: what was decoded, libjpeg's grey for the rest.
    out.partial = job->err.truncated;
    out.image = Finish(std::move(job->image), header, request, false, QSize());
    if (out.image.isNull()) out.status = Status::NoMemory;
    return out;
}

}  // namespace

Decoded DecodeJpeg(const Input& input, Head& head, const HeaderInfo& header, const Request& request,
                   const DecodeLimits& limits, bool reduced, QSize storedTarget, bool* fallBack) {
    *fallBack = false;
    Decoded out = reduced ? JpegReduced(input, head, header, request, limits, storedTarget, fallBack)
                          : JpegFull(head, header, request, limits, fallBack);
    out.header = header;
    return out;
}

}  // namespace ImagingParts
