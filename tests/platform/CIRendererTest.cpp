// Rendering a recipe's part in bands over the program's thread pool: every row of the part is
// rendered once, each band lands in its own rows (y up turned into image rows), and a failing
// band fails the whole render.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <climits>
#include <mutex>
#include <new>
#include <vector>

#include "platform/coreimage/CIRenderer.h"

namespace {

// An opaque picture whose pixel (x, y) tells its own position, which remembers the rectangles it
// was asked for; it can fail the band that holds one row (INT_MIN: none).
class PositionNode : public CIImageNode {
public:
    explicit PositionNode(int failRow = INT_MIN) : m_failRow(failRow) {}

    CIExtent Extent() const override { return CIExtent::Infinite(); }
    CIPixelBuffer Render(const CIPixelRect& rect) const override {
        {
            std::lock_guard lock(m_mutex);
            m_asked.push_back(rect);
        }
        if (m_failRow >= rect.y && m_failRow < rect.y + rect.height) throw std::bad_alloc();
        CIPixelBuffer buffer(rect);
        for (int y = rect.y; y < rect.y + rect.height; ++y)
            for (int x = rect.x; x < rect.x + rect.width; ++x)
                buffer.At(x, y) = CIPixel{float(Red(x)) / 255, float(Green(y)) / 255, float(Blue(y)) / 255, 1};
        return buffer;
    }
    static int Red(int x) { return (x * 5) & 255; }
    static int Green(int y) { return y & 255; }
    static int Blue(int y) { return (y >> 8) & 255; }

    std::vector<CIPixelRect> Asked() const {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    int m_failRow;
    mutable std::mutex m_mutex;
    mutable std::vector<CIPixelRect> m_asked;
};

TEST(CIRenderer, EveryRowOfThePartIsRenderedOnceIntoItsOwnImageRow) {
    // Parts of many bands (a band is about 65,536 pixels) with a last band cut short, and of one.
    const CIPixelRect parts[] = {{-7, 13, 100, 6007}, {0, -300, 4000, 777}, {5, 5, 64, 64}};
    for (const CIPixelRect& part : parts) {
        SCOPED_TRACE(part.height);
        PositionNode node;
        const QImage image = CIRenderer::Render(node, part);
        ASSERT_EQ(image.size(), QSize(part.width, part.height));
        // Row r of the image is Core Image row part.y + part.height - 1 - r.
        for (int r = 0; r < image.height(); ++r) {
            const int y = part.y + part.height - 1 - r;
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(r));
            for (const int i : {0, part.width / 2, part.width - 1}) {
                const QRgb expected = qRgba(PositionNode::Red(part.x + i), PositionNode::Green(y), PositionNode::Blue(y), 255);
                ASSERT_EQ(line[i], expected) << "row " << r << " column " << i;
            }
        }
        // The bands asked for tile the part: full width, every row once.
        std::vector<int> times(size_t(part.height), 0);
        for (const CIPixelRect& band : node.Asked()) {
            EXPECT_EQ(band.x, part.x);
            EXPECT_EQ(band.width, part.width);
            ASSERT_GE(band.y, part.y);
            ASSERT_LE(band.y + band.height, part.y + part.height);
            for (int y = band.y; y < band.y + band.height; ++y) ++times[size_t(y - part.y)];
        }
        EXPECT_EQ(std::count(times.begin(), times.end(), 1), part.height);
    }
}

TEST(CIRenderer, ABandOutOfMemoryFailsTheWholeRender) {
    const CIPixelRect part{0, 0, 200, 5000};
    for (const int failRow : {0, 2500, 4999}) {
        SCOPED_TRACE(failRow);
        PositionNode node(failRow);
        EXPECT_TRUE(CIRenderer::Render(node, part).isNull());
    }
}

}  // namespace
