#pragma once
// The framework's drawing object over QPainter. It keeps its colour, pen and text state between
// calls and draws in the framework's pen model: the pen hangs below and to the right of the
// point. With a 1 x 1 pen, DrawRect(x, y, w, h) lights exactly the border pixels of
// x..x+w-1 x y..y+h-1, FillRect(x, y, w, h) exactly those pixels, DrawLine both end pixels;
// a wider or taller pen grows right and down from each point (DrawRect and DrawOval stay inside
// their rectangle). Lines, rectangles and polygons are drawn without antialiasing, ovals, round
// rectangles, pictures and text with it. Sizes and coordinates are pixels.
//
// Two kinds: the one a Picture owns (Picture::Graphics(); a painter is opened for each call, so
// the picture's QImage may be copied or read between calls; when the picture has a mask, what is
// drawn becomes opaque in the mask too, ClearRect excepted), and one over a painter that the
// caller keeps open for the lifetime of this object (paint events, printing).
// Threads: as its target; a picture's drawing object on any one thread at a time, a widget
// painter's on the main thread only.
#include "framework/Color.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

class Picture;
class QImage;
class QPainter;
class QPointF;
class QRect;

class Graphics {
public:
    explicit Graphics(Picture& picture);
    // Draws through an open painter the caller owns; width and height give the drawable area.
    Graphics(QPainter& painter, int width, int height);
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;
    ~Graphics();

    // QPainter::drawImage(at, image), with a small picture of many rows drawn at a whole pixel of
    // a window (a raster painter) on the calling thread: Qt hands each drawing of 96 rows or more
    // to its thread pool and waits, which for such a picture takes longer than the drawing. The
    // same pixels.
    static void DrawImage(QPainter& painter, const QPointF& at, const QImage& image);

    // Drawing state, kept between calls. Defaults: black, pen 1 x 1, "System" 12 px, plain.
    Color ForeColor() const { return m_foreColor; }
    void SetForeColor(Color color) { m_foreColor = color; }
    int PenWidth() const { return m_penWidth; }
    void SetPenWidth(int width) { m_penWidth = width < 0 ? 0 : width; }
    int PenHeight() const { return m_penHeight; }
    void SetPenHeight(int height) { m_penHeight = height < 0 ? 0 : height; }
    // The design name of the font ("System", "Osaka"...), mapped through FrameworkFont.
    QString TextFont() const { return m_textFont; }
    void SetTextFont(const QString& name) { m_textFont = name; }
    // Pixels; 0 or less means the default of 12.
    int TextSize() const { return m_textSize; }
    void SetTextSize(int pixels) { m_textSize = pixels; }
    bool Bold() const { return m_bold; }
    void SetBold(bool on) { m_bold = on; }
    bool Italic() const { return m_italic; }
    void SetItalic(bool on) { m_italic = on; }
    bool Underline() const { return m_underline; }
    void SetUnderline(bool on) { m_underline = on; }
    // The QFont of the current text state.
    QFont Font() const;

    int Width() const;
    int Height() const;
    // Device pixels per unit on a printer or a PDF file (the painter's scale to the device, the
    // printer's resolution / 72 for a page drawn in points); 1 on pictures and screens, which
    // draw one pixel per unit as far as this object is concerned.
    double PrintScale() const;

    void DrawLine(int x1, int y1, int x2, int y2);
    void DrawRect(int x, int y, int w, int h);
    void FillRect(int x, int y, int w, int h);
    void DrawOval(int x, int y, int w, int h);
    void FillOval(int x, int y, int w, int h);
    // arcWidth and arcHeight are the sizes of the corner ovals.
    void DrawRoundRect(int x, int y, int w, int h, int arcWidth, int arcHeight);
    void FillRoundRect(int x, int y, int w, int h, int arcWidth, int arcHeight);
    // Flat list x1, y1, x2, y2, ...; the outline is closed. An odd last number is ignored.
    void DrawPolygon(const std::vector<int>& points);
    void FillPolygon(const std::vector<int>& points);

    // Draws text with its first baseline at baselineY. Line ends (CR, LF, CRLF) start new lines;
    // a wrap width above 0 also wraps at that width, or, with condense, puts the whole text on
    // one line shortened with an ellipsis to fit it. Lines are TextHeight apart.
    void DrawString(const QString& text, int x, int baselineY, int wrapWidth = 0, bool condense = false);
    // Width of the widest line of the text, rounded up.
    int StringWidth(const QString& text) const;
    // Height of the text wrapped at the width (0: no wrapping): its line count times TextHeight.
    int StringHeight(const QString& text, int wrapWidth) const;
    int TextAscent() const;
    int TextDescent() const;
    int TextHeight() const;
    // The baseline that centres one line of the current font, its ascent above and its descent
    // below, in the band `height` pixels tall from `top`. (The CJK fonts' ascent has room for
    // tall marks: a line set at top + ascent in a band one text size tall cuts its descenders.)
    int CentredBaseline(int top, int height) const;

    // Draws the picture at its own size with its mask (transparent parts are left as they are).
    void DrawPicture(const Picture& picture, int x, int y);
    // Draws the source part (sx, sy, sw, sh) scaled smoothly into (x, y, w, h); the part outside
    // the source picture is left out. Empty sizes draw nothing.
    void DrawPicture(const Picture& picture, int x, int y, int w, int h, int sx, int sy, int sw, int sh);

    // Fills with white (a mask: transparent); the mask of a picture is left as it is. Over a
    // caller's painter: with the painter's background brush.
    void ClearRect(int x, int y, int w, int h);

    // The colour at a pixel (alpha 0, opaque); black outside the area or on a device that cannot
    // be read back.
    Color Pixel(int x, int y) const;
    // Sets one pixel. On a picture with a mask, the mask level becomes the colour's alpha
    // (0 opaque). Outside the area nothing happens.
    void SetPixel(int x, int y, Color color);

private:
    using PaintOp = std::function<void(QPainter& painter, const QColor& ink, bool forMask)>;
    // Runs the operation on the target and, for a picture with a mask, again on the mask with
    // black ink of the colour's opacity.
    void paint(const PaintOp& op, bool antialias);
    void fillRects(const std::vector<QRect>& rects);
    bool outlineVisible() const { return m_penWidth > 0 && m_penHeight > 0; }

    Picture* m_picture = nullptr;
    QPainter* m_painter = nullptr;
    int m_width = 0;
    int m_height = 0;

    Color m_foreColor;
    int m_penWidth = 1;
    int m_penHeight = 1;
    QString m_textFont = QStringLiteral("System");
    int m_textSize = 0;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
};

// Whether every pixel of a 32-bit ARGB picture (either form) has full opacity; false for other
// formats.
bool ImageIsOpaque(const QImage& image);
