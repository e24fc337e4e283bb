#include "imaging/JpegThumbDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

#include "imaging/CoefficientArrays.h"

namespace JpegThumbDecoder {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return: we jump back to the
// decoding frame. Everything that frame touches after setjmp lives in this plain struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    // The scan in which the entropy data first ran out (0: never).
    int truncatedScan;
};

void onError(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;  // trace messages
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // "Premature end of data segment": the decoder needed bits that are not there and fills the
    // rest of the scan with zeros (the grey remainder of a truncated file).
    if (err->pub.msg_code == JWRN_HIT_MARKER && err->truncatedScan == 0) {
        const j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
        err->truncatedScan = std::max(1, d->input_scan_number);
    }
    ++err->pub.num_warnings;
}

// libjpeg's source manager over an Input. Like libjpeg's memory source, the end of the data is a
// warning and an inserted end-of-image marker, so a truncated file reads as such.
struct InputSource {
    jpeg_source_mgr pub;
    Input* input;
    JOCTET eoi[2];
};

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr cinfo) {
    InputSource* src = reinterpret_cast<InputSource*>(cinfo->src);
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (src->input->Next(&data, &size) && data && size > 0) {
        src->pub.next_input_byte = data;
        src->pub.bytes_in_buffer = size;
        return TRUE;
    }
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->eoi[0] = 0xFF;
    src->eoi[1] = JPEG_EOI;
    src->pub.next_input_byte = src->eoi;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0) return;
    while (size_t(count) > src->bytes_in_buffer) {
        count -= long(src->bytes_in_buffer);
        fillInput(cinfo);  // at the end: the inserted marker, which is never skipped
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= size_t(count);
}

void useInput(j_decompress_ptr cinfo, InputSource* src, Input* input) {
    src->pub.init_source = initSource;
    src->pub.fill_input_buffer = fillInput;
    src->pub.skip_input_data = skipInput;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = termSource;
    src->pub.next_input_byte = nullptr;
    src->pub.bytes_in_buffer = 0;
    src->input = input;
    cinfo->src = &src->pub;
}

// All of the data in one piece.
class MemoryInput : public Input {
public:
    MemoryInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Next(const uint8_t** data, size_t* size) override {
        if (m_given) return false;
        m_given = true;
        *data = m_data;
        *size = m_size;
        return true;
    }
    void Rewind() override { m_given = false; }

private:
    const uint8_t* m_data;
    size_t m_size;
    bool m_given = false;
};

struct Job {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    InputSource source;
    CoefficientArrays arrays;
    Input* input;
    int minWidth;
    int minHeight;
    bool ringAllowed;
    DecodeLimits limits;
    std::vector<uint8_t>* pixels;
    Output out;
};

bool convertibleSpace(J_COLOR_SPACE space) {
    return space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB;
}

// Whether every component of the frame has received its DC coefficient.
bool dcComplete(const jpeg_decompress_struct& cinfo) {
    if (!cinfo.coef_bits) return false;
    for (int c = 0; c < cinfo.num_components; ++c)
        if (cinfo.coef_bits[c][0] < 0) return false;
    return true;
}

// Runs with setjmp: no locals with destructors, nothing allocated that a jump would leak.
void run(Job* job) {
    jpeg_decompress_struct& cinfo = job->cinfo;
    if (setjmp(job->err.jump)) {
        if (job->out.status == Status::Ok) job->out.status = Status::Failed;
        return;
    }
    useInput(&cinfo, &job->source, job->input);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        job->out.status = Status::NotJpeg;
        return;
    }
    if (!convertibleSpace(cinfo.jpeg_color_space)) {
        job->out.status = Status::Unsupported;
        return;
    }
    const int64_t w = cinfo.image_width, h = cinfo.image_height;
    if (!job->limits.Allows(w, h)) {
        job->out.status = Status::OverBudget;
        return;
    }
    const int denominator = ScaleFor(int(w), int(h), job->minWidth, job->minHeight);
    const bool multiScan = jpeg_has_multiple_scans(&cinfo);
    const bool dcOnly = cinfo.progressive_mode && denominator == 8;

    cinfo.out_color_space = JCS_EXT_BGRA;  // QImage's ARGB32 byte order on little-endian
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(denominator);
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.do_block_smoothing = FALSE;
    cinfo.buffered_image = multiScan ? TRUE : FALSE;
    job->out.scaleDenominator = denominator;
    job->out.dcOnly = dcOnly;
    job->arrays.Plan(dcOnly && job->ringAllowed && CoefficientArrays::FitsRing(cinfo));
    const bool ring = job->arrays.Ring();

    jpeg_start_decompress(&cinfo);
    const int outW = int(cinfo.output_width), outH = int(cinfo.output_height);
    const size_t stride = size_t(outW) * 4;
    if (job->pixels->size() < stride * size_t(outH)) job->pixels->resize(stride * size_t(outH));
    uint8_t* base = job->pixels->data();

    if (ring) {
        // The output pass of the first scan pulls its input in as it goes.
        jpeg_start_output(&cinfo, 1);
    } else if (multiScan) {
        // Read input scans until what we show is there: the DC scans for 1/8 of a progressive
        // file, else everything up to the end of the image.
        int dcScan = 0;
        for (;;) {
            if (job->limits.Canceled()) {
                job->out.status = Status::Canceled;
                return;
            }
            const int r = jpeg_consume_input(&cinfo);
            if (r == JPEG_SUSPENDED || r == JPEG_REACHED_EOI) break;
            if (r == JPEG_SCAN_COMPLETED && dcScan == 0 && (!cinfo.progressive_mode || dcComplete(cinfo))) {
                dcScan = cinfo.input_scan_number;
                if (dcOnly) break;
            }
        }
        const int t = job->err.truncatedScan;
        const bool partial = cinfo.progressive_mode ? (dcScan == 0 || (t != 0 && t <= dcScan)) : t != 0;
        if (partial) {
            job->out.status = Status::Partial;
            return;
        }
        jpeg_start_output(&cinfo, cinfo.input_scan_number);
    }
    JSAMPROW rows[16];
    while (cinfo.output_scanline < cinfo.output_height) {
        if (job->limits.Canceled()) {
            job->out.status = Status::Canceled;
            return;
        }
        const int first = int(cinfo.output_scanline);
        const int n = std::min<int>(16, outH - first);
        for (int i = 0; i < n; ++i) rows[i] = base + size_t(first + i) * stride;
        if (jpeg_read_scanlines(&cinfo, rows, JDIMENSION(n)) == 0) break;
    }
    if (multiScan && !ring) jpeg_finish_output(&cinfo);
    const bool cut = (!multiScan || ring) && job->err.truncatedScan != 0;
    if (cinfo.output_scanline < cinfo.output_height || cut || (ring && !dcComplete(cinfo))) {
        job->out.status = Status::Partial;
        // A one-scan file has every row: what was decoded, and libjpeg's grey where the data ended.
        if (!multiScan && cinfo.output_scanline == cinfo.output_height) {
            job->out.width = outW;
            job->out.height = outH;
        }
        return;
    }
    job->out.width = outW;
    job->out.height = outH;
    job->out.status = Status::Ok;
}

}  // namespace

int ScaleFor(int width, int height, int minWidth, int minHeight) {
    minWidth = std::min(std::max(1, minWidth), width);
    minHeight = std::min(std::max(1, minHeight), height);
    for (int d : {8, 4, 2}) {
        // libjpeg rounds scaled sizes up.
        if ((width + d - 1) / d >= minWidth && (height + d - 1) / d >= minHeight) return d;
    }
    return 1;
}

bool ReadHeader(const uint8_t* data, size_t size, Header* header) {
    struct HeaderJob {
        jpeg_decompress_struct cinfo;
        ErrorManager err;
    } job{};
    job.cinfo.err = jpeg_std_error(&job.err.pub);
    job.err.pub.error_exit = onError;
    job.err.pub.emit_message = onMessage;
    jpeg_create_decompress(&job.cinfo);
    volatile bool ok = false;
    if (!setjmp(job.err.jump)) {
        jpeg_mem_src(&job.cinfo, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&job.cinfo, TRUE) == JPEG_HEADER_OK) {
            header->width = int(job.cinfo.image_width);
            header->height = int(job.cinfo.image_height);
            header->progressive = job.cinfo.progressive_mode;
            header->convertible = convertibleSpace(job.cinfo.jpeg_color_space);
            header->components = job.cinfo.num_components;
            header->gray = job.cinfo.jpeg_color_space == JCS_GRAYSCALE;
            header->cmyk = job.cinfo.jpeg_color_space == JCS_CMYK || job.cinfo.jpeg_color_space == JCS_YCCK;
            ok = true;
        }
    }
    jpeg_destroy_decompress(&job.cinfo);
    return ok;
}

namespace {

Output decodeOnce(Input& input, int minWidth, int minHeight, std::vector<uint8_t>& pixels, bool ringAllowed,
                  const DecodeLimits& limits, bool* ringBroken) {
    auto job = std::make_unique<Job>();
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = onError;
    job->err.pub.emit_message = onMessage;
    job->input = &input;
    job->minWidth = minWidth;
    job->minHeight = minHeight;
    job->ringAllowed = ringAllowed;
    job->limits = limits;
    job->pixels = &pixels;
    jpeg_create_decompress(&job->cinfo);
    job->arrays.Install(&job->cinfo);
    try {
        run(job.get());
    } catch (...) {  // the pixel buffer could not grow
        job->out.status = Status::Failed;
    }
    jpeg_destroy_decompress(&job->cinfo);
    *ringBroken = job->arrays.RingBroken();
    job->out.coefficientBytes = job->arrays.Bytes();
    job->arrays.Release();
    return job->out;
}

}  // namespace

Output Decode(const uint8_t* data, size_t size, int minWidth, int minHeight, std::vector<uint8_t>& pixels,
              const DecodeLimits& limits) {
    if (!data || size < 4) return Output{Status::NotJpeg};
    MemoryInput input(data, size);
    return Decode(input, minWidth, minHeight, pixels, limits);
}

Output Decode(Input& input, int minWidth, int minHeight, std::vector<uint8_t>& pixels, const DecodeLimits& limits) {
    bool ringBroken = false;
    const Output out = decodeOnce(input, minWidth, minHeight, pixels, true, limits, &ringBroken);
    if (!ringBroken) return out;
    input.Rewind();
    return decodeOnce(input, minWidth, minHeight, pixels, false, limits, &ringBroken);
}

}  // namespace JpegThumbDecoder
