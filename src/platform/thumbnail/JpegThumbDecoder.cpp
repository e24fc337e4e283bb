#include "platform/thumbnail/JpegThumbDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <cstdio>
#include <memory>
#include <mutex>
#include <sys/mman.h>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/OSLib.h"
#include "platform/thumbnail/DecodeMemoryGate.h"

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

// The whole-image coefficient arrays of multi-scan files, in mapped memory (MappedPool): through
// malloc they would stay in each worker's arena after the decode (tens of megabytes a thread).
// libjpeg asks for them zeroed; MappedPool::Take gives them so.
struct BlockArray {
    JDIMENSION blocksPerRow = 0;
    JDIMENSION rows = 0;
    JBLOCKROW* rowPointers = nullptr;  // in libjpeg's image pool
    void* mapping = nullptr;
    size_t bytes = 0;
};

constexpr int kMaxArrays = MAX_COMPONENTS;

// Mapped array memory kept for the next decode: a fresh page costs a fault the first time it is
// touched (a 24-megapixel progressive file maps 72 MB), a reused one only its zeroing. Mapped
// memory in use and kept together stays within the decode gate's budget; only a single array
// larger than that is mapped beyond it, and unmapped after use.
class MappedPool {
public:
    // A zeroed block of at least `bytes`; *size says how large. nullptr when mapping fails.
    void* Take(size_t bytes, size_t* size) {
        std::lock_guard<std::mutex> lock(m_mutex);
        const size_t cap = size_t(DecodeMemoryGate::Shared().Budget());
        size_t best = m_blocks.size();
        for (size_t i = 0; i < m_blocks.size(); ++i)
            if (m_blocks[i].bytes >= bytes && (best == m_blocks.size() || m_blocks[i].bytes < m_blocks[best].bytes))
                best = i;
        if (best < m_blocks.size()) {
            const Block b = m_blocks[best];
            m_blocks.erase(m_blocks.begin() + std::ptrdiff_t(best));
            std::memset(b.data, 0, bytes);
            *size = b.bytes;
            return b.data;
        }
        // Make room among the kept blocks first, largest first.
        while (!m_blocks.empty() && m_mapped + bytes > cap) {
            auto largest = std::max_element(m_blocks.begin(), m_blocks.end(),
                                            [](const Block& a, const Block& b) { return a.bytes < b.bytes; });
            munmap(largest->data, largest->bytes);
            m_mapped -= largest->bytes;
            m_blocks.erase(largest);
        }
        void* m = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return nullptr;
        m_mapped += bytes;
        *size = bytes;
        return m;
    }
    void Give(void* data, size_t bytes) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_mapped > size_t(DecodeMemoryGate::Shared().Budget())) {
            munmap(data, bytes);
            m_mapped -= bytes;
            return;
        }
        m_blocks.push_back({data, bytes});
    }
    static MappedPool& Shared() {
        static MappedPool* pool = new MappedPool;  // never destroyed: workers may outlive statics
        return *pool;
    }

private:
    struct Block {
        void* data;
        size_t bytes;
    };
    std::mutex m_mutex;
    std::vector<Block> m_blocks;
    size_t m_mapped = 0;  // in use and kept
};

struct Job {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    BlockArray arrays[kMaxArrays];
    int arrayCount;
    // libjpeg's own virtual-array calls, for anything we do not take over.
    jvirt_barray_ptr (*baseRequest)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION);
    void (*baseRealize)(j_common_ptr);
    JBLOCKARRAY (*baseAccess)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean);
    const uint8_t* data;
    size_t size;
    int minWidth;
    int minHeight;
    std::vector<uint8_t>* pixels;
    int64_t gateBytes;  // held from the shared gate; released by the caller
    Output out;
};

Job* jobOf(j_common_ptr cinfo) { return static_cast<Job*>(cinfo->client_data); }

BlockArray* ownArray(Job* job, jvirt_barray_ptr ptr) {
    BlockArray* p = reinterpret_cast<BlockArray*>(ptr);
    return (p >= job->arrays && p < job->arrays + job->arrayCount) ? p : nullptr;
}

jvirt_barray_ptr requestArray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocksPerRow, JDIMENSION rows,
                              JDIMENSION maxAccess) {
    Job* job = jobOf(cinfo);
    if (pool != JPOOL_IMAGE || job->arrayCount >= kMaxArrays)
        return job->baseRequest(cinfo, pool, preZero, blocksPerRow, rows, maxAccess);
    BlockArray& a = job->arrays[job->arrayCount++];
    a.blocksPerRow = blocksPerRow;
    a.rows = rows;
    return reinterpret_cast<jvirt_barray_ptr>(&a);
}

void realizeArrays(j_common_ptr cinfo) {
    Job* job = jobOf(cinfo);
    int64_t total = 0;
    for (int i = 0; i < job->arrayCount; ++i)
        total += int64_t(job->arrays[i].blocksPerRow) * job->arrays[i].rows * int64_t(sizeof(JBLOCK));
    // Several workers' arrays together stay within the shared budget.
    if (job->gateBytes == 0 && total > 0) {
        DecodeMemoryGate::Shared().Acquire(total);
        job->gateBytes = total;
    }
    for (int i = 0; i < job->arrayCount; ++i) {
        BlockArray& a = job->arrays[i];
        if (a.mapping) continue;
        const size_t rowBytes = size_t(a.blocksPerRow) * sizeof(JBLOCK);
        a.bytes = std::max<size_t>(1, rowBytes * a.rows);
        size_t mapped = 0;
        void* m = MappedPool::Shared().Take(a.bytes, &mapped);
        if (!m) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
        a.mapping = m;
        a.bytes = mapped;
        a.rowPointers = static_cast<JBLOCKROW*>(
            (*cinfo->mem->alloc_small)(cinfo, JPOOL_IMAGE, sizeof(JBLOCKROW) * std::max<JDIMENSION>(1, a.rows)));
        for (JDIMENSION r = 0; r < a.rows; ++r)
            a.rowPointers[r] = reinterpret_cast<JBLOCKROW>(static_cast<uint8_t*>(m) + size_t(r) * rowBytes);
    }
    job->baseRealize(cinfo);
}

JBLOCKARRAY accessArray(j_common_ptr cinfo, jvirt_barray_ptr ptr, JDIMENSION startRow, JDIMENSION rows, boolean writable) {
    Job* job = jobOf(cinfo);
    BlockArray* a = ownArray(job, ptr);
    if (!a) return job->baseAccess(cinfo, ptr, startRow, rows, writable);
    if (!a->rowPointers || startRow > a->rows || rows > a->rows - startRow) ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
    return a->rowPointers + startRow;
}

void unmapArrays(Job* job) {
    for (int i = 0; i < job->arrayCount; ++i) {
        BlockArray& a = job->arrays[i];
        if (a.mapping) MappedPool::Shared().Give(a.mapping, a.bytes);
        a = BlockArray{};
    }
    job->arrayCount = 0;
}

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
    jpeg_mem_src(&cinfo, job->data, static_cast<unsigned long>(job->size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        job->out.status = Status::NotJpeg;
        return;
    }
    if (!convertibleSpace(cinfo.jpeg_color_space)) {
        job->out.status = Status::Unsupported;
        return;
    }
    const int64_t w = cinfo.image_width, h = cinfo.image_height;
    if (w < 1 || h < 1 || w * h > OSLib::PixelBudget()) {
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

    jpeg_start_decompress(&cinfo);
    const int outW = int(cinfo.output_width), outH = int(cinfo.output_height);
    const size_t stride = size_t(outW) * 4;
    if (job->pixels->size() < stride * size_t(outH)) job->pixels->resize(stride * size_t(outH));
    uint8_t* base = job->pixels->data();

    if (multiScan) {
        // Read input scans until what we show is there: the DC scans for 1/8 of a progressive
        // file, else everything up to the end of the image.
        int dcScan = 0;
        for (;;) {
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
        const int first = int(cinfo.output_scanline);
        const int n = std::min<int>(16, outH - first);
        for (int i = 0; i < n; ++i) rows[i] = base + size_t(first + i) * stride;
        if (jpeg_read_scanlines(&cinfo, rows, JDIMENSION(n)) == 0) break;
    }
    if (multiScan) jpeg_finish_output(&cinfo);
    if (cinfo.output_scanline < cinfo.output_height || (!multiScan && job->err.truncatedScan != 0)) {
        job->out.status = Status::Partial;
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
            ok = true;
        }
    }
    jpeg_destroy_decompress(&job.cinfo);
    return ok;
}

Output Decode(const uint8_t* data, size_t size, int minWidth, int minHeight, std::vector<uint8_t>& pixels) {
    if (!data || size < 4) return Output{Status::NotJpeg};
    auto job = std::make_unique<Job>();
    job->cinfo.err = jpeg_std_error(&job->err.pub);
    job->err.pub.error_exit = onError;
    job->err.pub.emit_message = onMessage;
    job->data = data;
    job->size = size;
    job->minWidth = minWidth;
    job->minHeight = minHeight;
    job->pixels = &pixels;
    jpeg_create_decompress(&job->cinfo);
    job->cinfo.client_data = job.get();
    jpeg_memory_mgr* mem = job->cinfo.mem;
    job->baseRequest = mem->request_virt_barray;
    job->baseRealize = mem->realize_virt_arrays;
    job->baseAccess = mem->access_virt_barray;
    mem->request_virt_barray = requestArray;
    mem->realize_virt_arrays = realizeArrays;
    mem->access_virt_barray = accessArray;
    try {
        run(job.get());
    } catch (...) {  // the pixel buffer could not grow
        job->out.status = Status::Failed;
    }
    jpeg_destroy_decompress(&job->cinfo);
    unmapArrays(job.get());
    if (job->gateBytes > 0) DecodeMemoryGate::Shared().Release(job->gateBytes);
    return job->out;
}

}  // namespace JpegThumbDecoder
