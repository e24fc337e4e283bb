#pragma once
// A scroll bar that paints by copying three pictures the style drew once, in the style's order:
// the groove, the handle, the arrow buttons (drawn over the handle where they meet). Qt's raster
// engine shares every fill of more than about 95 rows out over its thread pool and waits for it,
// so the style's own paint of a tall bar (a gradient groove and handle, outlines) costs 1.5–3 ms,
// most of it waking threads; the copies cost about 0.05 ms. The pictures are drawn again when the bar's look changes (size, pixel ratio, state,
// direction, palette, style, the handle's length, the value reaching an end).
//
// Only where the copy is known to equal the style's paint: the Fusion style, or a proxy over it (no animations, the
// handle drawn alike wherever it stands), and while no mouse button is down on the bar and the
// pointer is not over it (the part under the pointer or pressed is drawn differently, and only Qt
// knows which it is). Otherwise the bar paints as QScrollBar does.
// Threads: main thread only.
#include <QImage>
#include <QScrollBar>
#include <QStyle>

class QStyleOptionSlider;

class CachedScrollBar : public QScrollBar {
public:
    explicit CachedScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    explicit CachedScrollBar(QWidget* parent = nullptr);

    // For tests: whether the last paint copied the cached pictures, and how many pictures the
    // style has drawn for the cache.
    bool LastPaintCopied() const { return m_lastCopied; }
    int PicturesDrawn() const { return m_picturesDrawn; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What the style's drawing of the bar depends on, apart from the handle's place.
    struct Look {
        QSize size;
        qreal ratio = 0;
        int state = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        qint64 palette = 0;
        const QStyle* style = nullptr;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look&) const = default;
    };

    bool CanCopy() const;
    Look LookOf(const QStyleOptionSlider& option) const;
    // The given parts as the style draws them, cut to area (widget coordinates).
    QImage Drawn(const QStyleOptionSlider& option, QStyle::SubControls parts, const QRect& area);

    Look m_barLook;
    QImage m_groove;
    QImage m_buttons;
    Look m_handleLook;
    QRect m_handleCut;  // the handle picture's area, relative to the handle's rectangle
    QImage m_handle;
    bool m_buttonDown = false;
    bool m_lastCopied = false;
    int m_picturesDrawn = 0;
};
