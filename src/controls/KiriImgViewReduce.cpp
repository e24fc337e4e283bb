// The reduction: per axis, the source span and weights of every target column and row; then
// for each target row a vertical weighted sum over its source rows, and a horizontal one over
// each target column's source columns.
#include "controls/KiriImgViewReduce.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "framework/ParallelJobs.h"

namespace {

// Target rows per band of a part shared out over threads.
constexpr int kReduceBandRows = 16;

// The footprints of n target positions from `from` on one axis: for each, the first source
// index and its weights, which add up to 1.
struct ReduceTaps {
    std::vector<int> first;
    std::vector<int> start;  // index into weights
    std::vector<int> count;
    std::vector<float> weights;
};

ReduceTaps reduceTaps(int from, int n, double k, int sourceLength) {
    ReduceTaps t;
    t.first.resize(size_t(n));
    t.start.resize(size_t(n));
    t.count.resize(size_t(n));
    t.weights.reserve(size_t(n) * size_t(std::ceil(1.0 / k) + 2));
    for (int i = 0; i < n; ++i) {
        const double a = std::clamp((from + i) / k, 0.0, double(sourceLength));
        const double b = std::clamp((from + i + 1) / k, 0.0, double(sourceLength));
        int lo = std::min(int(std::floor(a)), sourceLength - 1);
        int hi = std::max(int(std::ceil(b)), lo + 1);
        const double span = b - a;
        t.first[size_t(i)] = lo;
        t.start[size_t(i)] = int(t.weights.size());
        t.count[size_t(i)] = hi - lo;
        for (int s = lo; s < hi; ++s) {
            const double covered = span > 0 ? (std::min(b, s + 1.0) - std::max(a, double(s))) / span : 1.0 / (hi - lo);
            t.weights.push_back(float(std::max(0.0, covered)));
        }
    }
    return t;
}

// Rows rowFrom to rowTo of the part into the target's pixels (taken once by the caller: taking
// them on each thread would detach the image from several threads at once).
void reduceRows(const QImage& source, const QPoint& sourceOrigin, const ReduceTaps& cols, const ReduceTaps& rows,
                int rowFrom, int rowTo, uchar* targetBits, qsizetype targetStride, const QPoint& at) {
    const int n = int(cols.first.size());
    const int colFirst = cols.first.front();
    const int colLast = cols.first.back() + cols.count.back();
    const int width = colLast - colFirst;
    // One plane per channel: the vertical sums run over plain float arrays, which the compiler
    // turns into vector instructions.
    std::vector<float> planes(size_t(width) * 3);
    float* red = planes.data();
    float* green = red + width;
    float* blue = green + width;
    for (int r = rowFrom; r < rowTo; ++r) {
        std::fill(planes.begin(), planes.end(), 0.0f);
        for (int t = 0; t < rows.count[size_t(r)]; ++t) {
            const float w = rows.weights[size_t(rows.start[size_t(r)] + t)];
            const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(rows.first[size_t(r)] + t - sourceOrigin.y())) +
                               (colFirst - sourceOrigin.x());
            for (int x = 0; x < width; ++x) {
                const QRgb p = line[x];
                red[x] += w * float((p >> 16) & 0xFF);
                green[x] += w * float((p >> 8) & 0xFF);
                blue[x] += w * float(p & 0xFF);
            }
        }
        auto* out = reinterpret_cast<QRgb*>(targetBits + qsizetype(at.y() + r) * targetStride) + at.x();
        for (int c = 0; c < n; ++c) {
            float sr = 0, sg = 0, sb = 0;
            const float* w = cols.weights.data() + cols.start[size_t(c)];
            const int from = cols.first[size_t(c)] - colFirst;
            for (int t = 0; t < cols.count[size_t(c)]; ++t) {
                sr += w[t] * red[from + t];
                sg += w[t] * green[from + t];
                sb += w[t] * blue[from + t];
            }
            out[c] = qRgb(std::min(255, int(sr + 0.5f)), std::min(255, int(sg + 0.5f)), std::min(255, int(sb + 0.5f)));
        }
    }
}

}  // namespace

void KiriImgViewReduce::Reduce(const QImage& source, const QPoint& sourceOrigin, const QSize& pictureSize, double kx,
                               double ky, QImage& target, const QPoint& targetOrigin, const QRect& part) {
    if (part.isEmpty() || source.isNull() || target.isNull()) return;
    const ReduceTaps cols = reduceTaps(part.left(), part.width(), kx, pictureSize.width());
    const ReduceTaps rows = reduceTaps(part.top(), part.height(), ky, pictureSize.height());
    const QPoint at = part.topLeft() - targetOrigin;
    uchar* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    // Parts of fewer than 128 target rows stay on the calling thread. Larger ones are cut into
    // bands of kReduceBandRows, taken in turn by this thread and the pool's threads that are free:
    // on a busy machine a pool thread that is not given a core costs at most one band's wait.
    const int helpers = std::min(part.height() / 64, std::max(1, QThread::idealThreadCount())) - 1;
    if (helpers < 1) {
        reduceRows(source, sourceOrigin, cols, rows, 0, part.height(), bits, stride, at);
        return;
    }
    const int bands = (part.height() + kReduceBandRows - 1) / kReduceBandRows;
    ParallelJobs::RunShared(bands, helpers, [&](int band) {
        const int from = band * kReduceBandRows;
        reduceRows(source, sourceOrigin, cols, rows, from, std::min(part.height(), from + kReduceBandRows), bits, stride,
                   at);
    });
}
