#pragma once
// A reduced (DCT-scaled) decode of a baseline JPEG on several threads, for the quick first
// picture of an opened file. libjpeg-turbo decodes the entropy data of one picture on one thread,
// and that is nine tenths of the time of a reduced decode; here the entropy data is split into
// chunks decoded side by side:
// - With restart markers each restart interval starts at a known MCU with its DC predictions
//   reset, so chunks of whole intervals decode exactly.
// - Without them every chunk is first decoded from its start with a guessed state (block 0 of an
//   MCU, its DC symbol); Huffman codes resynchronise within a few blocks, so a serial pass then
//   decodes each chunk from the true state where the previous one left off only until it meets
//   a block start (bit position and block in the MCU) the guess also passed through: from there
//   on the guessed decode is the true one. DC differences become values by prefix sums.
// Each block is reduced as it is decoded (the box-averaged 8-point IDCT libjpeg-turbo's reduced
// IDCT computes; colour planes at the larger size libjpeg picks so that they need no upsampling),
// then the planes are upsampled by repetition and turned to RGB with libjpeg's constants. The
// pixels are close to libjpeg-turbo's scaled decode (not bit for bit).
//
// Only one-scan baseline or extended Huffman files with 8-bit samples, 1 component or 3 (YCbCr
// 4:4:4, 4:2:2, 4:2:0), at the scales 1/8, 1/4 and 1/2. Everything else, and any inconsistency
// (a broken code, a marker in the data, a wrong count of blocks, data ending early, a failed
// resynchronisation) answers false: the caller decodes with libjpeg-turbo instead. The bytes
// come from outside: every read is bounds-checked and the work is capped by the declared size.
// Threads: any; the decode runs its parts through Options::run and keeps no state.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace JpegParallel {

struct Options {
    // Runs the jobs side by side and returns when all have ended; null runs them one by one.
    std::function<void(std::vector<std::function<void()>>&)> run;
    int workers = 1;                 // jobs given to `run`
    int chunksPerWorker = 8;         // chunks of entropy data per job (balances uneven chunks and busy cores)
    size_t minChunkBytes = 64 * 1024;  // no chunk smaller than this (the resync costs a little)
};

struct Output {
    int width = 0;   // the scaled size (libjpeg's rounding: up)
    int height = 0;
    int chunks = 0;  // chunks the entropy data was decoded in
};

// Reads `n` bytes of the file from `offset` into `to`; answers whether all of them came.
using ReadRest = std::function<bool(uint8_t* to, uint64_t offset, size_t n)>;

// Whether the file is one this decoder takes (header only): a cheap test before reading it all.
bool Supported(const uint8_t* data, size_t size);

// Decodes the whole file `data` at 1/denominator (8, 4 or 2) into `pixels` (opaque ARGB32, rows
// of width * 4 bytes; grown, never shrunk). False (and `pixels` unspecified) when the caller has
// to decode the file another way. maxPixels caps the declared size.
bool Decode(const uint8_t* data, size_t size, int denominator, int64_t maxPixels, const Options& options,
            std::vector<uint8_t>& pixels, Output* out);

// The same for a file of fileSize bytes of which `head` holds the first headSize (the markers up
// to the scan at least, as Supported needs): the rest is read straight into the decoder's own
// buffer, so the file's bytes are never held twice. False also when a read fails.
bool DecodeFile(const uint8_t* head, size_t headSize, uint64_t fileSize, const ReadRest& read, int denominator,
                int64_t maxPixels, const Options& options, std::vector<uint8_t>& pixels, Output* out);

}  // namespace JpegParallel
