#include "platform/CGContext.h"

#include <QPainter>
#include <cmath>
#include <new>

#include "framework/Exceptions.h"
#include "framework/Graphics.h"
#include "framework/Picture.h"
#include "platform/CGImage.h"
#include "platform/CGImageRef.h"

namespace OSLib {
namespace {

// True when the transform turns and mirrors by quarter turns only, with a whole-pixel offset.
bool mapsPixelsExactly(const QTransform& t) {
    auto unit = [](double v) { return v == 0 || v == 1 || v == -1; };
    auto whole = [](double v) { return v == std::round(v); };
    if (!unit(t.m11()) || !unit(t.m12()) || !unit(t.m21()) || !unit(t.m22())) return false;
    if (std::abs(t.m11()) + std::abs(t.m12()) != 1 || std::abs(t.m21()) + std::abs(t.m22()) != 1) return false;
    return t.m13() == 0 && t.m23() == 0 && whole(t.dx()) && whole(t.dy());
}

}  // namespace

CGContext::CGContext(std::shared_ptr<Picture> picture) : m_picture(std::move(picture)) {
    if (!m_picture) throw NilObjectException(QStringLiteral("OSLib.CGContext: no picture"));
    if (m_picture->HasMask()) m_graphics = &m_picture->Graphics();
    m_width = m_picture->Width();
    m_height = m_picture->Height();
    if (!m_picture->IsNull()) m_handle = this;
}

CGContext::CGContext(::Graphics& graphics) : m_graphics(&graphics) {
    m_width = graphics.Width();
    m_height = graphics.Height();
    if (m_width > 0 && m_height > 0) m_handle = this;
}

CGContext::~CGContext() {
    if (m_handle) Flush();
}

QImage* CGContext::surface() {
    if (!m_handle) return nullptr;
    if (!m_graphics) return &m_picture->Image();
    if (m_layer.isNull()) {
        try {
            m_layer = QImage(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        if (m_layer.isNull()) return nullptr;
        m_layer.fill(Qt::transparent);
    }
    m_layerDirty = true;
    return &m_layer;
}

void CGContext::Flush() {
    if (!m_handle || !m_graphics || !m_layerDirty) return;
    m_layerDirty = false;
    if (PicturePtr layer = Picture::FromQImage(m_layer)) m_graphics->DrawPicture(*layer, 0, 0);
    m_layer.fill(Qt::transparent);
}

void CGContext::DrawImage(const CGImageRef& image, const CGRect& rect) {
    if (CGImage* pointer = image.GetPointer()) DrawQImage(pointer->Image(), rect);
}

void CGContext::DrawImage(const CGImageRef& image) {
    if (!image.GetPointer()) return;
    DrawImage(image, FillRect(image.GetWidth(), image.GetHeight(), m_width, m_height));
}

void CGContext::DrawQImage(const QImage& image, const CGRect& rect) {
    if (image.isNull() || !(rect.width > 0) || !(rect.height > 0)) return;
    QImage* target = surface();
    if (!target) return;
    // Image rows run downwards: flip the rectangle onto itself so the top row lands at its top,
    // then the user space into the target's, then y-up into the image's y-down rows.
    const QTransform flipRect(1, 0, 0, -1, 0, 2.0 * rect.y + rect.height);
    const QTransform yUp(1, 0, 0, -1, 0, m_height);
    const QTransform toDevice = flipRect * m_ctm * yUp;
    QPainter painter(target);
    // Smooth scaling only where pixels do not map one to one (a turn or mirror at actual size
    // gives the same pixels without it, several times faster).
    painter.setRenderHint(QPainter::SmoothPixmapTransform,
                          !(rect.width == image.width() && rect.height == image.height() && mapsPixelsExactly(toDevice)));
    painter.setWorldTransform(toDevice);
    painter.drawImage(QRectF(rect.x, rect.y, rect.width, rect.height), image);
}

void CGContext::ConcatCTM(const CGAffineTransform& t) {
    m_ctm = QTransform(t.a, t.b, t.c, t.d, t.tx, t.ty) * m_ctm;
}

CGAffineTransform CGContext::GetCTM() const {
    return {float(m_ctm.m11()), float(m_ctm.m12()), float(m_ctm.m21()),
            float(m_ctm.m22()), float(m_ctm.dx()),  float(m_ctm.dy())};
}

CGRect CGContext::FillRect(int iw, int ih, int gw, int gh) {
    if (iw <= 0 || ih <= 0) return {0, 0, 0, 0};
    const double s = std::max(1.0, std::min(double(gw) / iw, double(gh) / ih));
    const double w = iw * s;
    const double h = ih * s;
    return {float(std::trunc((gw - w) / 2)), float(std::trunc((gh - h) / 2)), float(w), float(h)};
}

}  // namespace OSLib
