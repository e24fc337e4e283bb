#include "platform/coreimage/CIRenderer.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <vector>

#include "framework/ParallelJobs.h"

namespace {

// About this many pixels per band: large enough to keep the per-band margins of blurs cheap,
// small enough to share out over the cores.
constexpr long long kBandPixels = 1 << 16;

uchar toByte(float v) { return uchar(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void storeBand(const CIPixelBuffer& band, uchar* bits, qsizetype bytesPerLine, const CIPixelRect& part) {
    const CIPixelRect& r = band.Rect();
    for (int y = r.y; y < r.y + r.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + bytesPerLine * (part.y + part.height - 1 - y));
        const CIPixel* src = band.Row(y);
        for (int i = 0; i < r.width; ++i) {
            const uchar a = toByte(src[i].a);
            // Premultiplied: no colour above its alpha.
            line[i] = qRgba(std::min(toByte(src[i].r), a), std::min(toByte(src[i].g), a), std::min(toByte(src[i].b), a), a);
        }
    }
}

}  // namespace

namespace CIRenderer {

QImage Render(const CIImageNode& node, const CIPixelRect& part) {
    if (part.IsEmpty() || part.Area() > kMaxPixels) return QImage();
    QImage image;
    try {
        image = QImage(part.width, part.height, QImage::Format_ARGB32_Premultiplied);
    } catch (const std::bad_alloc&) {
        return QImage();
    }
    if (image.isNull()) return QImage();
    uchar* bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();

    const int bandRows = int(std::clamp<long long>(kBandPixels / part.width, 1, part.height));
    const int bands = (part.height + bandRows - 1) / bandRows;
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto work = [&] {
        for (int b = next.fetch_add(1); b < bands; b = next.fetch_add(1)) {
            const int y = part.y + b * bandRows;
            const CIPixelRect rect{part.x, y, part.width, std::min(bandRows, part.y + part.height - y)};
            try {
                storeBand(node.Render(rect), bits, bytesPerLine, part);
            } catch (...) {
                std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
                next.store(bands);
            }
        }
    };
    // Each job takes the next band left until none is, so a job the pool had no free thread for
    // (run here after the first) finds every band taken.
    const int threads = std::clamp(QThread::idealThreadCount(), 1, 16);
    std::vector<std::function<void()>> jobs(size_t(std::min(threads, bands)), work);
    ParallelJobs::RunAll(jobs);
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            return QImage();
        }
    }
    return image;
}

}  // namespace CIRenderer
