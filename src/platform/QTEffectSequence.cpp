/*
 * Composes transition frames by comparing a map of per-pixel thresholds with a moving edge, or by
 * blending whole pictures for a cross-fade. The constructor brings both pictures to one size and
 * format and fetches the map, so Image only copies, blends or compares rows. SetFrame just stores
 * a number; the work waits for the next Image call. Maps are immutable and shared between
 * sequences through a cache under a mutex, while a sequence's own buffer has no lock.
 */
#include "platform/QTEffectSequence.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <mutex>

#include "framework/Exceptions.h"
#include "framework/ParallelJobs.h"
#include "platform/SmpteWipePatterns.h"
#include "platform/TransitionCatalogue.h"

namespace {

// WipeMaps of the last few codes and sizes: a show uses one or two at a time, the settings window's
// preview its own small ones.
constexpr size_t kKeptWipeMaps = 6;
std::mutex g_wipeMapMutex;
std::list<WipeMapPtr>& WipeMaps() {
    static std::list<WipeMapPtr> maps;
    return maps;
}
// Runs parallel to WipeMaps: the code at a position belongs to the map at the same position, so
// both lists must change together under g_wipeMapMutex.
std::list<int32_t>& WipeMapCodes() {
    static std::list<int32_t> codes;
    return codes;
}

WipeMapPtr MakeWipeMap(int32_t code, QSize size) {
    const auto pattern = SmpteWipePatterns::ForCode(code, size.width(), size.height());
    if (!pattern.at) throw RuntimeException(QStringLiteral("SMPTE効果 %1 はありません。").arg(code));
    const int w = size.width(), h = size.height();
    std::vector<float> raw(size_t(w) * size_t(h));
    const int strips = std::max(1, std::min(h, 32));
    // The integer bounds cover each row exactly once: 100 rows in 32 strips start with rows 0 to
    // 2, then 3 to 5. Strips write separate rows and need no lock.
    ParallelJobs::RunShared(strips, 3, [&](int s) {
        for (int y = h * s / strips; y < h * (s + 1) / strips; ++y)
            for (int x = 0; x < w; ++x) raw[size_t(y) * size_t(w) + size_t(x)] = float(pattern.at(x + 0.5, y + 0.5));
    });
    const auto [lo, hi] = std::minmax_element(raw.begin(), raw.end());
    // The floor on span avoids dividing by zero for a pattern with one value everywhere; its
    // thresholds all become 0.
    const float low = *lo, span = std::max(*hi - *lo, 1e-9f);
    auto map = std::make_shared<WipeMap>();
    map->size = size;
    map->threshold.resize(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        map->threshold[i] = uint16_t(std::lround(double(raw[i] - low) / double(span) * 65535.0));
    if (pattern.blocks > 0) {
        map->band = 1.0f / float(pattern.blocks);
    } else {
        // About one pixel: the median step of the moment between neighbouring pixels.
        std::vector<float> steps;
        // Keeps the sample to a few thousand points: at 1920x1080 it takes every 22nd pixel each
        // way, 88 by 50.
        const int every = std::max(1, int(std::sqrt(double(w) * double(h) / 4096.0)));
        for (int y = 0; y + 1 < h; y += every)
            for (int x = 0; x + 1 < w; x += every) {
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                const float dx = float(map->threshold[i + 1]) - float(map->threshold[i]);
                const float dy = float(map->threshold[i + size_t(w)]) - float(map->threshold[i]);
                const float d = std::hypot(dx, dy) / 65535.0f;
                // Flat areas and jumps of a quarter of the range or more would distort the median,
                // so they are left out.
                if (d > 0 && d < 0.25f) steps.push_back(d);
            }
        // Stays in force when no step qualifies, as in a picture one pixel wide, where the loops
        // find no neighbours.
        float band = 1.0f / 1024;
        if (!steps.empty()) {
            std::nth_element(steps.begin(), steps.begin() + long(steps.size() / 2), steps.end());
            band = steps[steps.size() / 2] * 1.5f;
        }
        // The lower bound keeps the band above zero, because Image divides by it.
        map->band = std::clamp(band, 1.0f / 8192, 0.1f);
    }
    return map;
}

// Works on two channels at once, each with 8 spare bits above it. The weights add up to 256, so a
// sum is at most 255 * 256 = 65280 and never spills into the next channel. With alpha 128, values
// 200 and 100 give 150.
inline uint32_t BlendPremultiplied(uint32_t a, uint32_t b, uint32_t alpha /* 0..256 */) {
    const uint32_t inv = 256 - alpha;
    const uint32_t rb = (((a & 0x00ff00ffu) * inv + (b & 0x00ff00ffu) * alpha) >> 8) & 0x00ff00ffu;
    const uint32_t ag = ((((a >> 8) & 0x00ff00ffu) * inv + ((b >> 8) & 0x00ff00ffu) * alpha)) & 0xff00ff00u;
    return rb | ag;
}

void ForFrameStrips(int height, const std::function<void(int y0, int y1)>& job) {
    // Below 128 rows there is one strip, run directly on the calling thread; from 1024 rows on
    // there are 16.
    const int strips = std::max(1, std::min(height / 64, 16));
    if (strips == 1) return job(0, height);
    ParallelJobs::RunShared(strips, 3, [&](int s) { job(height * s / strips, height * (s + 1) / strips); });
}

}  // namespace

QTEffectPtr GetQTCrossFadeEffect() {
    auto e = std::make_shared<QTEffect>();
    e->crossFade = true;
    e->code = TransitionCatalogue::kCrossFade;
    return e;
}

QTEffectPtr GetQTSMPTEEffect(int32_t id) {
    // A random code is settled here once, so all frames of a sequence using this effect follow the
    // same wipe.
    const int32_t code = TransitionCatalogue::ResolveRandom(id, QRandomGenerator::global()->generate());
    if (!TransitionCatalogue::IsWipeCode(code))
        throw RuntimeException(QStringLiteral("SMPTE効果 %1 はありません。").arg(id));
    auto e = std::make_shared<QTEffect>();
    e->code = code;
    return e;
}

WipeMapPtr QTEffectSequence::PrepareWipe(int32_t code, QSize size) {
    if (!TransitionCatalogue::IsWipeCode(code))
        throw RuntimeException(QStringLiteral("SMPTE効果 %1 はありません。").arg(code));
    if (size.isEmpty()) throw RuntimeException(QStringLiteral("QTEffectSequence: empty size"));
    {
        std::lock_guard<std::mutex> lock(g_wipeMapMutex);
        auto m = WipeMaps().begin();
        auto c = WipeMapCodes().begin();
        for (; m != WipeMaps().end(); ++m, ++c)
            if (*c == code && (*m)->size == size) return *m;
    }
    // Made without the lock, so other threads can use the cache meanwhile. Two threads missing the
    // same map may both insert it; the lookup then takes the newer one.
    WipeMapPtr map = MakeWipeMap(code, size);
    std::lock_guard<std::mutex> lock(g_wipeMapMutex);
    WipeMaps().push_front(map);
    WipeMapCodes().push_front(code);
    // The oldest insertion goes first, since a hit does not move its entry. A sequence still
    // holding a dropped map keeps it alive through its shared pointer.
    while (WipeMaps().size() > kKeptWipeMaps) {
        WipeMaps().pop_back();
        WipeMapCodes().pop_back();
    }
    return map;
}

QTEffectSequence::QTEffectSequence(QTEffectPtr effect, const QImage& a, const QImage& b, int32_t frames)
    : m_effect(std::move(effect)), m_frames(std::max(1, frames)) {
    if (!m_effect) throw NilObjectException(QStringLiteral("QTEffectSequence: no effect"));
    if (a.isNull() || b.isNull()) throw NilObjectException(QStringLiteral("QTEffectSequence: no picture"));
    m_a = a.format() == QImage::Format_ARGB32_Premultiplied ? a : a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage bb = b.size() == a.size() ? b : b.scaled(a.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_b = bb.format() == QImage::Format_ARGB32_Premultiplied ? bb : bb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Made at picture A's size, because Image indexes thresholds by the output's rows and columns.
    if (!m_effect->crossFade) m_map = PrepareWipe(m_effect->code, m_a.size());
    m_out = QImage(m_a.size(), QImage::Format_ARGB32_Premultiplied);
    if (m_out.isNull()) throw RuntimeException(QStringLiteral("QTEffectSequence: out of memory"));
}

const QImage& QTEffectSequence::Image() {
    const int32_t frame = std::clamp(m_frame, 0, m_frames);
    // m_rendered starts at -1, which no clamped frame equals, so the first call always composes.
    // The returned reference is to the one buffer that later frames overwrite.
    if (frame == m_rendered) return m_out;
    m_rendered = frame;
    const int w = m_out.width(), h = m_out.height();
    const size_t rowBytes = size_t(w) * 4;
    if (frame == 0 || frame == m_frames) {
        const QImage& src = frame == 0 ? m_a : m_b;
        ForFrameStrips(h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) std::memcpy(m_out.scanLine(y), src.constScanLine(y), rowBytes);
        });
        return m_out;
    }
    const double p = double(frame) / double(m_frames);
    if (m_effect->crossFade) {
        // Frame 1 of 4 gives 64, a quarter of B.
        const uint32_t alpha = uint32_t(std::lround(p * 256));
        ForFrameStrips(h, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const auto* pa = reinterpret_cast<const uint32_t*>(m_a.constScanLine(y));
                const auto* pb = reinterpret_cast<const uint32_t*>(m_b.constScanLine(y));
                auto* out = reinterpret_cast<uint32_t*>(m_out.scanLine(y));
                for (int x = 0; x < w; ++x) out[x] = BlendPremultiplied(pa[x], pb[x], alpha);
            }
        });
        return m_out;
    }
    // The edge runs from just before 0 to just past 1, so the first frame is all A and the last
    // all B while the band keeps its width throughout.
    const double band = m_map->band;
    // With band 0.1 at half time, edge is 0.55 * 65535 = 36044 and full is 29491. A threshold of
    // 32767 lies midway and gets alpha 128; lower ones up to full show B, those from edge upwards
    // show A.
    const double edge = (p * (1 + band)) * 65535.0;  // pixels below edge - band*65535 are all B
    const double bandUnits = band * 65535.0;
    const double full = edge - bandUnits;
    const double scale = 256.0 / bandUnits;
    const uint16_t* thr = m_map->threshold.data();
    ForFrameStrips(h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* pa = reinterpret_cast<const uint32_t*>(m_a.constScanLine(y));
            const auto* pb = reinterpret_cast<const uint32_t*>(m_b.constScanLine(y));
            auto* out = reinterpret_cast<uint32_t*>(m_out.scanLine(y));
            const uint16_t* t = thr + size_t(y) * size_t(w);
            for (int x = 0; x < w; ++x) {
                const double tv = t[x];
                if (tv <= full) out[x] = pb[x];
                else if (tv >= edge) out[x] = pa[x];
                else out[x] = BlendPremultiplied(pa[x], pb[x], uint32_t((edge - tv) * scale));
            }
        }
    });
    return m_out;
}
