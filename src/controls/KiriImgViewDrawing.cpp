// The view's drawing: the pass (picture, background bands, selection with its shading and size
// labels, guides, then the owner's Paint), text placement on plates, and the guide placement.
#include <QPainter>
#include <QPaintEvent>

#include <cmath>
#include <cstdlib>

#include "controls/KiriImgView.h"
#include "controls/KiriImgViewScaledCache.h"
#include "framework/Graphics.h"

using Coodinates::sRect;

namespace {
constexpr Color imgViewDrawingWhite = Color(255, 255, 255);
// Black at half opacity outside the selection; the framework's alpha counts transparency.
constexpr Color imgViewDrawingShade = Color(0, 0, 0, 127);
// The plate under a guide label: black at 35 % opacity.
constexpr Color imgViewDrawingPlate = Color(0, 0, 0, 166);
}  // namespace

void KiriImgView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Graphics g(painter, width(), height());
    m_paintPainter = &painter;
    m_paintGraphics = &g;
    struct Reset {
        KiriImgView* view;
        ~Reset() {
            view->m_paintPainter = nullptr;
            view->m_paintGraphics = nullptr;
        }
    } reset{this};
    Event_Paint(g);
}

void KiriImgView::Event_Paint(Graphics& g) { Redraw(&g); }

void KiriImgView::Redraw(Graphics* g) {
    if (!g) {
        // Qt folds every request before the next frame into one paint.
        update();
        return;
    }
    drawPass(*g, g == m_paintGraphics ? m_paintPainter : nullptr);
}

void KiriImgView::drawPass(Graphics& g, QPainter* painter) {
    g.SetTextFont(QStringLiteral("system"));
    if (!_Image) {
        g.SetForeColor(BackgroundColor);
        g.FillRect(0, 0, g.Width(), g.Height());
        emit Paint(g);
        return;
    }
    drawPicture(g, painter);
    g.SetForeColor(BackgroundColor);
    for (const sRect& band : BackgroundArea()) g.FillRect(band.Left, band.Top, band.Width, band.Height);
    drawSelection(g);
    drawGuides(g);
    emit Paint(g);
}

void KiriImgView::drawPicture(Graphics& g, QPainter* painter) {
    const sRect dst = ImageArea();
    if (dst.Width < 1 || dst.Height < 1) return;
    const sRect p = pictureRect();
    const QSize scaled(p.Width, p.Height);
    const QRect visible(dst.Left - p.Left, dst.Top - p.Top, dst.Width, dst.Height);
    const QSize view(width(), height());
    const QColor background = BackgroundColor.ToQColor();
    // The fitted first paint of a large picture would otherwise scale it here, on the main thread.
    const bool prescaled = !m_prescaled.isNull() && m_prescaled.size() == scaled && !_Image->HasMask() &&
                           _Image->Image().cacheKey() == m_prescaledOf;
    if (prescaled && painter) {
        painter->drawImage(QPoint(dst.Left, dst.Top), m_prescaled, visible);
        return;
    }
    // A smaller copy with enough pixels for this factor is scaled instead of the whole picture.
    const Picture* copy = DisplaySource();
    const Picture& source = copy ? *copy : *_Image;
    if (painter) {
        m_cache->Draw(*painter, source, scaled, visible, QPoint(dst.Left, dst.Top), view, background);
        return;
    }
    // A context the view did not open (a subclass's or a test's picture): through a picture.
    const QImage part = prescaled ? m_prescaled.copy(visible) : m_cache->Part(source, scaled, visible, view, background);
    if (part.isNull()) return;
    if (PicturePtr shown = Picture::FromQImage(part.convertToFormat(QImage::Format_ARGB32)))
        g.DrawPicture(*shown, dst.Left, dst.Top);
}

void KiriImgView::drawSelection(Graphics& g) {
    const sRect v = ToViewRect(SelectionRect);
    if (v.Width < 1 || v.Height < 1) return;
    g.SetForeColor(imgViewDrawingWhite);
    g.DrawRect(v.Left, v.Top, v.Width, v.Height);
    g.SetForeColor(imgViewDrawingShade);
    for (const sRect& band : Coodinates::sRectSub(ImageArea(), v)) g.FillRect(band.Left, band.Top, band.Width, band.Height);
    g.SetForeColor(imgViewDrawingWhite);
    g.SetTextSize(10);
    g.SetUnderline(true);
    DrawText(g, QString::number(SelectionRect.Width), int32_t(v.Left + v.Width / 2.0), v.Top, 1, 3, false);
    DrawText(g, QString::number(SelectionRect.Height), v.Left - 5, int32_t(v.Top + v.Height / 2.0), 2, 2, false);
    g.SetUnderline(false);
}

void KiriImgView::drawGuides(Graphics& g) {
    if (GuideX < 0 && GuideY < 0) return;
    const sRect at = ToViewRect({GuideX, GuideY, 0, 0});
    int32_t gx = at.Left;
    int32_t gy = at.Top;
    g.SetForeColor(GuideColor);
    g.SetTextSize(10);
    // A guide on the selection's right or bottom edge lies on the outline's last column or row.
    if (SelectionRect.Left + SelectionRect.Width == GuideX) --gx;
    if (SelectionRect.Top + SelectionRect.Height == GuideY) --gy;
    if (GuideX >= 0) {
        g.DrawLine(gx, 0, gx, g.Height());
        DrawText(g, QString::number(GuideX), gx + 10, 8, 0, 1, true);
    }
    if (GuideY >= 0) {
        g.DrawLine(0, gy, g.Width(), gy);
        DrawText(g, QString::number(GuideY), 8, gy - 2, 0, 3, true);
    }
}

void KiriImgView::DrawText(Graphics& g, const QString& text, int32_t x, int32_t y, int32_t horizontal, int32_t vertical,
                           bool withBackground) {
    if (text.isEmpty()) return;
    const int ascent = g.TextAscent();
    const int height = g.TextHeight();
    const double width = g.StringWidth(text);
    int32_t b = y;
    if (vertical == 1)
        b = y + ascent;
    else if (vertical == 3)
        b = y + ascent - height;
    else if (vertical == 2)
        b = int32_t(y + ascent - height / 2.0);
    int32_t a = x;
    if (horizontal == 1)
        a = int32_t(x - width / 2.0);
    else if (horizontal == 2)
        a = int32_t(x - width);
    if (withBackground) {
        const Color ink = g.ForeColor();
        g.SetForeColor(imgViewDrawingPlate);
        g.FillRoundRect(a - 8, b - ascent - 7, int(width) + 16, height + 8, 9, 9);
        g.SetForeColor(ink);
    }
    g.DrawString(text, a, b);
}

bool KiriImgView::UpdateGrid(int32_t x, int32_t y) {
    if (SelectionRect.Width >= 1 && SelectionRect.Height >= 1) {
        const EdgeBands e = edgeBands(ToViewRect(SelectionRect), x, y);
        int32_t gx = -1;
        int32_t gy = -1;
        if (e.L) gx = SelectionRect.Left;
        if (e.T) gy = SelectionRect.Top;
        if (e.R) gx = SelectionRect.Left + SelectionRect.Width;
        if (e.B) gy = SelectionRect.Top + SelectionRect.Height;
        if (gx == GuideX && gy == GuideY) return false;
        GuideX = gx;
        GuideY = gy;
        return true;
    }
    if (!_ShowGuideAlways) return false;
    const sRect p = ToSourceRect({x, y, 0, 0});
    GuideX = p.Left;
    GuideY = p.Top;
    return true;
}
