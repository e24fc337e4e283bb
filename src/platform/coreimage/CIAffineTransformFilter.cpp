/*
 * Defines a filter that maps its input image through an affine matrix, with no pixel work until a
 * part is asked for. Applying the definition only builds a node that holds the input node and the
 * matrix, and works out the inverse once. Extent carries the input's corners forward to find where
 * the output lies. Render goes the other way: it carries the wanted rectangle back, asks the input
 * for just that region and samples it once per output pixel.
 */
#include "platform/coreimage/CIAffineTransformFilter.h"

#include <algorithm>
#include <cmath>

#include "platform/coreimage/CIFilterInputs.h"

namespace {

class AffineNode final : public CIImageNode {
public:
    AffineNode(CIImageNodePtr input, const NSAffineTransformStruct& m) : m_input(std::move(input)), m_m(m) {
        const double det = double(m.m11) * m.m22 - double(m.m12) * m.m21;
        // A determinant near zero flattens the image, and dividing by it would blow up the
        // inverse, so such a matrix gives an empty node. A uniform scale of 1e-7 is already
        // refused, as its determinant is about 1e-14.
        m_invertible = std::isfinite(det) && std::abs(det) > 1e-12;
        if (m_invertible) {
            m_inv[0] = m.m22 / det;
            m_inv[1] = -m.m12 / det;
            m_inv[2] = -m.m21 / det;
            m_inv[3] = m.m11 / det;
            // The inverse offset is the forward one sent through the inverse linear part and
            // negated. A scale of 2 with tX = 10 gives m_inv[0] = 0.5 and m_inv[4] = -5, so output
            // x 30 reads input x 10.
            m_inv[4] = -(m.tX * m_inv[0] + m.tY * m_inv[2]);
            m_inv[5] = -(m.tX * m_inv[1] + m.tY * m_inv[3]);
        }
    }

    CIExtent Extent() const override {
        if (!m_invertible) return {};
        const CIExtent in = m_input->Extent();
        // An infinite extent has no corners to map, so it must leave before bounds is called.
        if (in.infinite || in.IsEmpty()) return in;
        return bounds(in, [this](double x, double y, double& ox, double& oy) { forward(x, y, ox, oy); });
    }

    CIPixelBuffer Render(const CIPixelRect& rect) const override {
        CIPixelBuffer out(rect);
        if (!m_invertible || rect.IsEmpty()) return out;
        const CIExtent wanted{double(rect.x), double(rect.y), double(rect.width), double(rect.height)};
        const CIExtent source =
            bounds(wanted, [this](double x, double y, double& ox, double& oy) { inverse(x, y, ox, oy); });
        // One pixel more on each side for the bilinear neighbours.
        const CIPixelRect need =
            CIPixelRect::Enclosing(source.Inset(1, 1)).Intersected(CIPixelRect::Enclosing(m_input->Extent()));
        if (need.IsEmpty()) return out;
        const CIPixelBuffer in = m_input->Render(need);
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            CIPixel* row = out.Row(y);
            for (int x = rect.x; x < rect.x + rect.width; ++x) {
                double sx, sy;
                // The half addresses the pixel's centre, since pixel x covers x to x + 1.
                inverse(x + 0.5, y + 0.5, sx, sy);
                row[x - rect.x] = in.Sample(sx, sy);
            }
        }
        return out;
    }

private:
    void forward(double x, double y, double& ox, double& oy) const {
        ox = m_m.m11 * x + m_m.m21 * y + m_m.tX;
        oy = m_m.m12 * x + m_m.m22 * y + m_m.tY;
    }
    void inverse(double x, double y, double& ox, double& oy) const {
        ox = m_inv[0] * x + m_inv[2] * y + m_inv[4];
        oy = m_inv[1] * x + m_inv[3] * y + m_inv[5];
    }
    template <class Map>
    static CIExtent bounds(const CIExtent& e, Map map) {
        // Four corners are enough, because an affine map turns a rectangle into a parallelogram
        // whose extremes are its corners. A 10 by 10 square turned by 45 degrees gets a box about
        // 14.14 on each side.
        const double xs[2] = {e.x, e.Right()};
        const double ys[2] = {e.y, e.Top()};
        double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
        for (double x : xs) {
            for (double y : ys) {
                double ox, oy;
                map(x, y, ox, oy);
                left = std::min(left, ox);
                right = std::max(right, ox);
                bottom = std::min(bottom, oy);
                top = std::max(top, oy);
            }
        }
        // A corner that overflows to infinity would make the width or height meaningless, so the
        // result is empty instead.
        if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(bottom) || !std::isfinite(top))
            return {};
        return {left, bottom, right - left, top - bottom};
    }

    CIImageNodePtr m_input;
    NSAffineTransformStruct m_m;
    double m_inv[6] = {1, 0, 0, 1, 0, 0};
    bool m_invertible = false;
};

}  // namespace

CIFilterDefinition CIAffineTransformFilter::Definition() {
    CIFilterDefinition d;
    d.name = QStringLiteral("CIAffineTransform");
    d.categories = {QStringLiteral("CICategoryGeometryAdjustment"), QStringLiteral("CICategoryVideo"),
                    QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryBuiltIn")};
    d.parameters = {CIParameterSpec::Image(QStringLiteral("inputImage")),
                    CIParameterSpec::Transform(QStringLiteral("inputTransform"))};
    d.apply = [](const CIFilterInputs& in) -> CIImageNodePtr {
        CIImageNodePtr image = in.Image(QStringLiteral("inputImage"));
        if (!image) return nullptr;
        return std::make_shared<AffineNode>(std::move(image), in.Transform(QStringLiteral("inputTransform")));
    };
    return d;
}
