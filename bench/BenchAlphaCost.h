#pragma once
// What keeping a picture's alpha costs: the same operation timed on an opaque picture and on the
// same picture half transparent (BenchPictures.h's HalfTransparent), in alternating rounds.
// Target: the median ratio (transparent / opaque) at most 1.10 ("keeping alpha costs no more than
// 10 %").
#include <cstdio>
#include <memory>

#include "BenchTargets.h"
#include "VipsReference.h"
#include "framework/Picture.h"
#include "framework/Variant.h"
#include "picedit/PicEditServices.h"
#include "picedit/PicEditTask.h"

namespace bench {

constexpr double kAlphaCostTarget = 1.10;

// Prints one line for the operation and answers whether it met the target (a miss is noted for
// the exit status, BenchTargets.h). Each side answers its
// milliseconds, or a negative number when it failed.
template <typename Opaque, typename Transparent>
bool ReportAlphaCost(const char* name, int runs, Opaque&& opaque, Transparent&& transparent) {
    if (opaque() < 0 || transparent() < 0) {
        std::printf("  %-36s FAILED\n", name);
        NoteMissed();
        return false;
    }
    const vips::Pairs pairs = vips::Alternate(runs, transparent, opaque);
    const vips::Spread r = pairs.Ratio();
    const bool met = !pairs.ratios.empty() && r.median <= kAlphaCostTarget;
    std::printf("  %-36s opaque %8.1f ms, half transparent %8.1f ms (medians); ratio %.2f / %.2f / %.2f  %s\n", name,
                pairs.Theirs().median, pairs.Ours().median, r.min, r.median, r.max, Verdict(met));
    return met;
}

// The milliseconds of a step that changes its picture in place (made by `make`), run on a fresh
// copy of the picture made before the clock starts; -1 when it gives no picture.
template <typename Make>
double TimedOnCopy(const PicturePtr& picture, Make make) {
    const PicturePtr work = PicEditServices::CopyPicture(picture);
    if (!work) return -1;
    const std::shared_ptr<PicEditTask> step = make();
    const double start = vips::NowMs();
    const PicturePtr result = step->Run(Variant(work)).ObjectAs<Picture>();
    const double ms = vips::NowMs() - start;
    return result ? ms : -1;
}

}  // namespace bench
