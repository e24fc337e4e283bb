#pragma once
// A recipe's source: a picture placed with its bottom-left corner at a point of Core Image
// space. The QImage is kept as ARGB32_Premultiplied (shared, never changed).
#include <QImage>

#include "platform/coreimage/CIImageNode.h"

class CISourceNode final : public CIImageNode {
public:
    CISourceNode(QImage image, int originX = 0, int originY = 0);
    CIExtent Extent() const override;
    CIPixelBuffer Render(const CIPixelRect& rect) const override;

private:
    QImage m_image;
    int m_originX;
    int m_originY;
};
