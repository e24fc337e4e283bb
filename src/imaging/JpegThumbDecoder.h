#pragma once
// Decodes JPEG data for previews with libjpeg-turbo: only as much as the preview needs.
// - DCT scaling: the smallest of the scales 1/8, 1/4, 1/2 and 1 whose output stays at least the
//   asked size, with fast integer IDCT and no fancy upsampling (the caller smooth-scales anyway).
// - A progressive file asked at 1/8 stops after the scans that complete the DC coefficients of
//   every component: at 1/8 a block is its DC term (a subsampled component's 2x2 block would
//   take a little colour detail from the AC terms, which a preview does without).
// - Partial decodes are told: when the entropy data ends before the part we use is complete (a
//   truncated file), the answer is Partial. A one-scan file still gives every row then (what was
//   decoded, the rest grey: width and height are set); a multi-scan file gives nothing.
// - The coefficient arrays of progressive and multi-scan files are our own (CoefficientArrays):
//   a few rows of blocks when a progressive file's first scan holds every DC coefficient and 1/8
//   is asked (the output pulls the input along), else the whole image in memory lent from a pool
//   that stays for the next decode, its bytes held from DecodeMemoryGate::Shared() meanwhile.
// - The declared size is checked against the caller's pixel budget (DecodeLimits) before any
//   pixel is decoded; the caller's cancel flag is looked at between scans and rows.
// - The data comes from memory or in pieces (Input): a file read only as far as the decoder gets,
//   so a progressive file read at 1/8 costs the reading of its first scans, not of the whole file.
// Pixels land in a caller-owned buffer that is reused across calls (grown, never shrunk here), as
// opaque ARGB32 rows of width * 4 bytes. Threads: any; no shared state beyond the gate.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/DecodeLimits.h"

namespace JpegThumbDecoder {

struct Header {
    int width = 0;
    int height = 0;
    bool progressive = false;
    // False for colour spaces we do not convert ourselves (CMYK, YCCK).
    bool convertible = false;
    int components = 0;
    bool gray = false;  // one grey component
    bool cmyk = false;  // CMYK or YCCK
};

enum class Status {
    Ok,
    NotJpeg,      // no readable JPEG header
    Unsupported,  // a colour space we leave to other readers
    OverBudget,   // declared size beyond the pixel budget
    Partial,      // the data ends (or breaks off) before the part we need
    Failed,       // libjpeg refused the data
    Canceled,     // the caller's flag stopped it
};

struct Output {
    Status status = Status::Failed;
    int width = 0;   // decoded size
    int height = 0;
    int scaleDenominator = 1;
    bool dcOnly = false;  // a progressive file read only up to its DC scans
    // The bytes the coefficient arrays of a progressive or multi-scan file took (0 for one scan).
    size_t coefficientBytes = 0;
};

// The header only; false when the data is no readable JPEG.
bool ReadHeader(const uint8_t* data, size_t size, Header* header);

// The scale denominator (8, 4, 2 or 1) for a width x height picture that must decode to at
// least minWidth x minHeight (clamped to the full size).
int ScaleFor(int width, int height, int minWidth, int minHeight);

// JPEG data that arrives in pieces. Next is called from inside libjpeg: it must not throw.
class Input {
public:
    virtual ~Input() = default;
    // The next piece, valid until the next call; false at the end of the data.
    virtual bool Next(const uint8_t** data, size_t* size) = 0;
    // Back to the start (the decoder may read the data twice).
    virtual void Rewind() = 0;
};

Output Decode(const uint8_t* data, size_t size, int minWidth, int minHeight, std::vector<uint8_t>& pixels,
              const DecodeLimits& limits = {});
Output Decode(Input& input, int minWidth, int minHeight, std::vector<uint8_t>& pixels, const DecodeLimits& limits = {});

}  // namespace JpegThumbDecoder
