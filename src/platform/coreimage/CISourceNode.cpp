/*
 * Turns a stored picture into float pixels for a requested rectangle. The picture is converted to
 * premultiplied 32-bit pixels once, at construction, so Render can read its rows directly as QRgb.
 * Only the overlap with the picture is filled; the rest of the buffer stays transparent.
 */
#include "platform/coreimage/CISourceNode.h"

#include <utility>

CISourceNode::CISourceNode(QImage image, int originX, int originY)
    : m_image(std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied)),
      m_originX(originX),
      m_originY(originY) {}

CIExtent CISourceNode::Extent() const {
    return {double(m_originX), double(m_originY), double(m_image.width()), double(m_image.height())};
}

CIPixelBuffer CISourceNode::Render(const CIPixelRect& rect) const {
    CIPixelBuffer out(rect);
    const CIPixelRect mine{m_originX, m_originY, m_image.width(), m_image.height()};
    const CIPixelRect part = rect.Intersected(mine);
    if (part.IsEmpty()) return out;
    constexpr float kScale = 1.0f / 255.0f;
    for (int y = part.y; y < part.y + part.height; ++y) {
        // Image rows run downwards from the top edge of the extent.
        const int row = m_originY + m_image.height() - 1 - y;
        // With origin 10 and height 4, y = 10 reads row 3 and y = 13 reads row 0. constScanLine
        // does not detach the shared image.
        const auto* src = reinterpret_cast<const QRgb*>(m_image.constScanLine(row)) + (part.x - m_originX);
        CIPixel* dst = out.Row(y) + (part.x - rect.x);
        for (int i = 0; i < part.width; ++i) {
            const QRgb p = src[i];
            dst[i] = {qRed(p) * kScale, qGreen(p) * kScale, qBlue(p) * kScale, qAlpha(p) * kScale};
        }
    }
    return out;
}
