#pragma once
// The scaling of the resize step and of its window's preview: a separable Lanczos-3 filter on
// premultiplied pixels, for reductions and enlargements alike (a reduction widens the kernel by
// the reduction factor, so every source pixel counts).
//
// DrawScaled makes a new picture of the canvas size, white where the image does not reach, with
// the whole source scaled to the image size and placed at the given offset (negative offsets and
// an image larger than the canvas cut the image's edges off: only canvas pixels are computed, so
// the scaled image itself is never held). The mask of a masked source is resampled with it, and
// the colours are resampled premultiplied by their opacity, so a transparent neighbour never
// darkens an edge; the result then has a mask (its margins transparent). An unmasked source gives an
// unmasked result.
//
// Fixed point: weights of 14 bits, the pass between the two directions kept at 6 fractional bits
// (signed, so the kernel's overshoot survives to the second pass); every result lies within one
// level of the same filter computed in double precision.
//
// The rows of the result are made in bands on the editing pool's threads (PicEditBands), each
// thread filtering its source rows across once into a small ring of rows it keeps.
// Threads: any; the source is only read (the caller keeps other threads off it).
#include <cstdint>
#include <vector>

#include "framework/Picture.h"

namespace PicEditResample {

// Where the scaled image lies on the canvas, in canvas pixels.
struct Placement {
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    int64_t x = 0;
    int64_t y = 0;
    int64_t imageWidth = 0;
    int64_t imageHeight = 0;
};

// The new picture; nullptr when the source is null or empty, a canvas or image side is below 1,
// or no memory can be had.
PicturePtr DrawScaled(const Picture& source, const Placement& placement);

// The filter of one direction: for each destination index the first source index and `taps`
// weights (fixed point, sum 1 << kWeightBits); destinations outside the image have no weights.
// Every entry reads exactly `taps` source pixels from `start` (short ones are moved inside the
// source and padded with zero weights), so the passes need no bounds within a row.
constexpr int kWeightBits = 14;
struct Axis {
    int32_t taps = 0;
    int32_t insideBegin = 0;  // destination indices the image covers: [insideBegin, insideEnd)
    int32_t insideEnd = 0;
    std::vector<int32_t> start;    // per destination index
    std::vector<int16_t> weights;  // destination index * taps
};
// The filter for a source of sourceLength pixels scaled to imageLength at offset in a
// destination of destLength pixels; `multiple` rounds the taps up (the vector passes read taps
// in groups). Empty (taps 0) when the source is shorter than the taps it would need that way.
Axis MakeAxis(int32_t sourceLength, int64_t imageLength, int64_t offset, int32_t destLength, int32_t multiple);

// The Lanczos-3 kernel.
double Lanczos3(double t);

// For tests: false makes every pass take its portable form instead of the vector one, and a
// masked picture's premultiplying and unpremultiplying their plain arithmetic instead of AVX2 or
// SSE2 and a table, with no shortcuts for rows and runs of one opacity (the two give the same
// bytes). Answers the previous choice.
bool SetVectorPassesForTesting(bool on);

}  // namespace PicEditResample
