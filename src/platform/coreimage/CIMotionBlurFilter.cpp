/*
 * Blurs by averaging samples of the input along a straight segment centred on each output pixel.
 * The definition's apply function cleans the values and builds a node, which works out its sample
 * offsets once, in the constructor. Render only reads those offsets, so several threads can render
 * different parts of one node.
 */
#include "platform/coreimage/CIMotionBlurFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/coreimage/CIFilterInputs.h"

namespace {

class MotionBlurNode final : public CIImageNode {
public:
    MotionBlurNode(CIImageNodePtr input, double radius, double angle) : m_input(std::move(input)) {
        m_dx = radius * std::cos(angle);
        m_dy = radius * std::sin(angle);
        // Tiny components from cos/sin of multiples of pi would grow the extent by a sliver.
        if (std::abs(m_dx) < 1e-9) m_dx = 0;
        if (std::abs(m_dy) < 1e-9) m_dy = 0;
        // Keeps neighbouring samples at most one pixel apart. Radius 2.5 gives 3 steps and n = 7,
        // so t runs -1, -2/3 ... 1 and the samples lie about 0.83 pixels apart. Radius 0 gives one
        // sample at offset 0, a plain copy.
        const int steps = radius > 0 ? int(std::ceil(radius)) : 0;
        const int n = 2 * steps + 1;
        bool whole = true;
        for (int k = 0; k < n; ++k) {
            const double t = n == 1 ? 0.0 : -1.0 + 2.0 * k / (n - 1);
            const double ox = t * m_dx, oy = t * m_dy;
            m_offsets.push_back({ox, oy});
            // The comparison is exact, and one fractional offset switches the whole node to
            // bilinear sampling. Radius 2 at angle 0 gives -2, -1, 0, 1, 2, which all count as
            // whole.
            whole = whole && ox == std::round(ox) && oy == std::round(oy);
        }
        m_wholeOffsets = whole;
    }

    CIExtent Extent() const override {
        const CIExtent in = m_input->Extent();
        if (in.IsEmpty()) return in;
        return in.Inset(std::abs(m_dx), std::abs(m_dy));
    }

    CIPixelBuffer Render(const CIPixelRect& rect) const override {
        CIPixelBuffer out(rect);
        if (rect.IsEmpty()) return out;
        // The extra pixel leaves room for the neighbours that a bilinear sample reads: a reach of
        // 2.5 gives a margin of 4.
        const int mx = int(std::ceil(std::abs(m_dx))) + 1;
        const int my = int(std::ceil(std::abs(m_dy))) + 1;
        const CIPixelRect grown{rect.x - mx, rect.y - my, rect.width + 2 * mx, rect.height + 2 * my};
        // Input pixels outside its extent are transparent, and so are reads outside the buffer, so
        // clipping saves work without changing the result.
        const CIPixelRect need = grown.Intersected(CIPixelRect::Enclosing(m_input->Extent()));
        if (need.IsEmpty()) return out;
        const CIPixelBuffer in = m_input->Render(need);
        // Samples that miss the input still count, which fades the edges. With 5 samples over an
        // opaque input, a pixel with 2 of them outside gets alpha 0.6.
        const float weight = 1.0f / float(m_offsets.size());
        for (int y = rect.y; y < rect.y + rect.height; ++y) {
            CIPixel* row = out.Row(y);
            for (int x = rect.x; x < rect.x + rect.width; ++x) {
                CIPixel sum;
                for (const auto& [ox, oy] : m_offsets) {
                    // At whole offsets a bilinear sample would land on a pixel centre and return
                    // that same pixel, so one read replaces four.
                    const CIPixel p = m_wholeOffsets ? in.Get(x + int(ox), y + int(oy))
                                                     : in.Sample(x + 0.5 + ox, y + 0.5 + oy);
                    sum.r += p.r;
                    sum.g += p.g;
                    sum.b += p.b;
                    sum.a += p.a;
                }
                row[x - rect.x] = {sum.r * weight, sum.g * weight, sum.b * weight, sum.a * weight};
            }
        }
        return out;
    }

private:
    CIImageNodePtr m_input;
    double m_dx = 0, m_dy = 0;
    std::vector<std::pair<double, double>> m_offsets;
    bool m_wholeOffsets = true;
};

}  // namespace

CIFilterDefinition CIMotionBlurFilter::Definition() {
    CIFilterDefinition d;
    d.name = QStringLiteral("CIMotionBlur");
    d.categories = {QStringLiteral("CICategoryBlur"), QStringLiteral("CICategoryVideo"),
                    QStringLiteral("CICategoryStillImage"), QStringLiteral("CICategoryBuiltIn")};
    d.parameters = {CIParameterSpec::Image(QStringLiteral("inputImage")),
                    CIParameterSpec::Number(QStringLiteral("inputRadius"), 20.0),
                    CIParameterSpec::Number(QStringLiteral("inputAngle"), 0.0)};
    d.apply = [](const CIFilterInputs& in) -> CIImageNodePtr {
        CIImageNodePtr image = in.Image(QStringLiteral("inputImage"));
        if (!image) return nullptr;
        double radius = in.Number(QStringLiteral("inputRadius"));
        // Written as a negated comparison so that a NaN radius also becomes 0.
        if (!(radius > 0)) radius = 0;
        radius = std::min(radius, CIMotionBlurFilter::kMaxRadius);
        double angle = in.Number(QStringLiteral("inputAngle"));
        // The cosine and sine of an infinite or NaN angle are NaN, which would spoil the offsets.
        if (!std::isfinite(angle)) angle = 0;
        return std::make_shared<MotionBlurNode>(std::move(image), radius, angle);
    };
    return d;
}
