// The parallel reduced JPEG decoder of the picture window (JpegParallel) on any bytes: it
// never crashes, a picture it answers has the size libjpeg declares for that scale, and the data
// split into many small chunks gives the very pixels of one sequential pass.
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/JpegParallel.h"

namespace {

struct Errors {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void onError(j_common_ptr cinfo) { longjmp(reinterpret_cast<Errors*>(cinfo->err)->jump, 1); }
void onMessage(j_common_ptr, int) {}

// libjpeg's output size for the file at 1/denominator; false when it cannot read the header.
bool libjpegSize(const uint8_t* data, size_t size, int denominator, int* w, int* h) {
    jpeg_decompress_struct cinfo;
    Errors err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onError;
    err.pub.emit_message = onMessage;
    jpeg_create_decompress(&cinfo);
    bool ok = false;
    if (!setjmp(err.jump)) {
        jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
        if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK) {
            cinfo.scale_num = 1;
            cinfo.scale_denom = unsigned(denominator);
            jpeg_calc_output_dimensions(&cinfo);
            *w = int(cinfo.output_width);
            *h = int(cinfo.output_height);
            ok = true;
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int kDenominators[] = {8, 4, 2};
    const int denominator = kDenominators[size % 3];
    const int64_t maxPixels = 4096LL * 4096;  // keeps each run small
    std::vector<uint8_t> whole, split;
    JpegParallel::Options one;
    one.minChunkBytes = size_t(1) << 30;
    JpegParallel::Output a;
    const bool okWhole = JpegParallel::Decode(data, size, denominator, maxPixels, one, whole, &a);

    JpegParallel::Options many;  // jobs run one after another here, chunks as on 3 workers
    many.workers = 3;
    many.chunksPerWorker = 8;
    many.minChunkBytes = 32;
    JpegParallel::Output b;
    const bool okSplit = JpegParallel::Decode(data, size, denominator, maxPixels, many, split, &b);
    if (okWhole != okSplit) __builtin_trap();
    if (!okWhole) return 0;

    int w = 0, h = 0;
    if (!libjpegSize(data, size, denominator, &w, &h) || w != a.width || h != a.height) __builtin_trap();
    if (b.width != w || b.height != h) __builtin_trap();
    const size_t bytes = size_t(w) * size_t(h) * 4;
    if (whole.size() < bytes || split.size() < bytes || std::memcmp(whole.data(), split.data(), bytes) != 0)
        __builtin_trap();
    return 0;
}
