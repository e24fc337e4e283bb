#pragma once
// A transition between two pictures: a cross-fade or an SMPTE wipe, Frames frames long. Setting
// Frame picks a moment (0 shows picture A, Frames and above show picture B); Image() composes that
// moment into one buffer that the sequence reuses, premultiplied ARGB32 at picture A's size
// (picture B is scaled to it when it differs).
//
// Wipes: every catalogue code (TransitionCatalogue) has a threshold map, the moment each pixel
// turns from A to B, with a band about one pixel wide that antialiases the moving edge (a block
// of the matrix wipes fades in over one block's time). Maps are made once per code and size and
// kept in a small shared cache: PrepareWipe makes one ahead on a worker, so that the first frame
// of a slide's transition costs no more than any other.
//
// Effects: GetQTCrossFadeEffect, and GetQTSMPTEEffect for a catalogue code. The random codes (409,
// and 501 to 504 for one family) pick a code of the catalogue or of their family when the effect
// is made. Any other code raises RuntimeException.
//
// Threads: a sequence belongs to one thread at a time; frames spread their rows over the
// program's pool. The map cache is guarded and may be used from any thread.
#include <QImage>
#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

struct QTEffect {
    bool crossFade = false;
    int32_t code = 0;  // the wipe code (random codes already resolved)
};
using QTEffectPtr = std::shared_ptr<const QTEffect>;

QTEffectPtr GetQTCrossFadeEffect();
// Raises RuntimeException for a code outside the catalogue and its random codes.
QTEffectPtr GetQTSMPTEEffect(int32_t id);

// The moment (0..65535) each pixel of a wipe turns from A to B, and the width of the soft edge.
struct WipeMap {
    QSize size;
    std::vector<uint16_t> threshold;  // row by row
    float band = 1.0f / 1024;         // in the threshold's units (0..1)
};
using WipeMapPtr = std::shared_ptr<const WipeMap>;

class QTEffectSequence {
public:
    // A and B in any format; both are converted (and B scaled to A's size) once, here.
    QTEffectSequence(QTEffectPtr effect, const QImage& a, const QImage& b, int32_t frames);

    int32_t Frames() const { return m_frames; }
    int32_t Frame() const { return m_frame; }
    void SetFrame(int32_t frame) { m_frame = frame; }
    const QTEffectPtr& Effect() const { return m_effect; }

    // The picture of the current frame (a frame past the last draws the last; below 0 the first).
    const QImage& Image();

    // The map of a wipe code at a size, made now or taken from the cache. Raises for an unknown
    // code. Any thread.
    static WipeMapPtr PrepareWipe(int32_t code, QSize size);

private:
    QTEffectPtr m_effect;
    QImage m_a, m_b, m_out;
    WipeMapPtr m_map;
    int32_t m_frames = 1000;
    int32_t m_frame = 0;
    int32_t m_rendered = -1;
};
using QTEffectSequencePtr = std::shared_ptr<QTEffectSequence>;
