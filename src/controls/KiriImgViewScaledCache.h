#pragma once
// The picture view's scaled copy: the part of the picture around the visible area, scaled to the
// view's factor, kept between paints so a scroll or a selection drag only copies pixels.
//
// The copy covers the visible part plus a fifth of the view on every side (clipped to the scaled
// picture): never more than 1.4 times the view's width and height, under twice its area. It is
// made anew when the picture (or its pixels), the scaled size, the view's size or the background
// change. When scrolling leaves it, the copy keeps the overlap and scales only the new bands: a
// pixel of either filter depends only on its own position, so the bands match. Reductions average
// the covered pixels (KiriImgViewReduce), enlargements interpolate bilinearly; a masked picture,
// or one reduced one way only, is scaled again whole for the new area. At actual size an unmasked
// picture is drawn straight from its pixels and nothing is copied. A masked picture is shown over
// the background colour.
//
// One buffer is reused (and a moved copy shifted inside it), since fresh memory costs a page
// fault per 4 KiB.
// Main thread only (paint code).
#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>

class Picture;
class QPainter;

class KiriImgViewScaledCache {
public:
    // Draws the part `visible` of the picture scaled to `scaled` (rectangles in scaled-picture
    // pixels, visible inside (0, 0, scaled)) with its top-left corner at `at`.
    void Draw(QPainter& painter, const Picture& picture, const QSize& scaled, const QRect& visible, const QPoint& at,
              const QSize& view, const QColor& background);
    // The same part as an image of its own (RGB32), for contexts without a painter of the view's.
    QImage Part(const Picture& picture, const QSize& scaled, const QRect& visible, const QSize& view,
                const QColor& background);
    // Drops the copy and its buffers.
    void Clear();
    // Who waits for a whole copy. Ahead: nobody (made ahead on a worker, it should not take the
    // cores the main thread needs): on the calling thread alone. Awaited: a picture is not shown
    // before its copy is in: the rows shared out over the program's thread pool as a paint's are,
    // into fresh pixels in huge pages (HugePageImage: a full-screen copy would otherwise fault in
    // thousands of 4 KiB pages).
    enum class Urgency { Ahead, Awaited };
    // The whole picture scaled to `scaled` as this cache scales it (RGB32, opaque), for a copy made
    // on another thread; a null image for a masked picture or when nothing is reduced both ways
    // (those are cheap or rare enough to scale at paint time). The same pixels at either urgency.
    // Any thread.
    static QImage Fitted(const Picture& picture, const QSize& scaled, Urgency urgency = Urgency::Ahead);
    // The whole picture scaled into target (opaque RGB32 pixels, target's size) on the calling
    // thread alone, whichever way it goes: reductions both ways average as Fitted does, anything
    // else is bilinear. Qt's own smooth scaling hands large pictures to its global thread pool and
    // waits for it; this never does (every draw or reduction call stays under the row counts at
    // which Qt or Reduce spread the work). False, target untouched, for a null or masked picture
    // or a target that is not 32-bit. Any thread.
    static bool ScaleOnThisThread(const Picture& picture, QImage& target);

    // Copies made because the picture, factor, view size or background changed.
    int64_t Remakes() const { return m_remakes; }
    // Copies moved or made again because scrolling left the copied area.
    int64_t Moves() const { return m_moves; }
    // The copied area in scaled-picture pixels; empty while the picture is drawn directly.
    QRect Area() const { return m_area; }
    // The largest copy for a view of that size.
    static QSize MaxSize(const QSize& view);

private:
    struct Key {
        const Picture* picture = nullptr;
        qint64 image = 0;
        qint64 mask = 0;
        QSize scaled;
        QSize view;
        QRgb background = 0;
        bool operator==(const Key&) const = default;
    };

    // True when the picture is drawn straight from its pixels (actual size, no mask).
    static bool direct(const Picture& picture, const QSize& scaled);
    // Makes sure the copy covers visible.
    void ensure(const Picture& picture, const QSize& scaled, const QRect& visible, const QSize& view,
                const QColor& background);
    // Scales the part (scaled-picture pixels, inside area) of the picture into target, whose
    // top-left pixel is area's top-left.
    void render(QImage& target, const QRect& area, const QRect& part, const Picture& picture, const QSize& scaled,
                const QColor& background) const;
    // A window of the given size onto the buffer, grown to at least capacity when too small.
    QImage bufferImage(const QSize& size, const QSize& capacity);

    Key m_key;
    QRect m_area;
    QImage m_image;  // a window onto m_buffer
    QImage m_buffer;
    int64_t m_remakes = 0;
    int64_t m_moves = 0;
};
