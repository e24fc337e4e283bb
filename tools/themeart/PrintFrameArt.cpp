#include "themeart/PrintFrameArt.h"

#include "themeart/ArtPixels.h"

#include <algorithm>
#include <vector>

namespace ThemeArt {

namespace {

constexpr int Scale = 4096;
// The drop shadow: the print moved right and down, blurred by three box passes (nearly Gaussian).
constexpr int DropOffset = 6;
constexpr int DropRadius = 4;
constexpr int DropStrength = 3200;
// A thin contact shadow all round, so the print's top and left edges read on a white panel.
constexpr int ContactRadius = 1;
constexpr int ContactStrength = 1600;
// How dark the full shadow is in the RGB picture (the shadow as it falls on white). The mask is
// more opaque than the coverage, up to full, so that through the mask the shadow keeps most of its
// depth on any background while its faint tail still fades out.
constexpr int ShadowDarkness = 120;
constexpr int ShadowOpacity = 400;

bool InPrint(int x, int y) {
    return x >= PrintInset && x < PrintInset + PrintSide && y >= PrintInset && y < PrintInset + PrintSide;
}

// Shadow coverage of every pixel, 0 to Scale; the print itself is not excluded here.
std::vector<int> ShadowCoverage() {
    const int n = PrintFrameSide;
    const auto drop = BlurredInterval(n, PrintInset + DropOffset, PrintInset + PrintSide + DropOffset,
                                      DropRadius, 3, Scale);
    const auto contact = BlurredInterval(n, PrintInset, PrintInset + PrintSide, ContactRadius, 2, Scale);
    std::vector<int> coverage(size_t(n) * size_t(n), 0);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int64_t d = int64_t(drop[size_t(x)]) * drop[size_t(y)] / Scale * DropStrength / Scale;
            const int64_t c = int64_t(contact[size_t(x)]) * contact[size_t(y)] / Scale * ContactStrength / Scale;
            // Two shadows over each other let through the product of what each lets through.
            coverage[size_t(y) * size_t(n) + size_t(x)] = int(Scale - (Scale - d) * (Scale - c) / Scale);
        }
    }
    return coverage;
}

}  // namespace

QImage PrintFrameRGB() {
    const auto coverage = ShadowCoverage();
    QImage image(PrintFrameSide, PrintFrameSide, QImage::Format_RGB32);
    for (int y = 0; y < PrintFrameSide; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < PrintFrameSide; ++x) {
            if (InPrint(x, y)) {
                line[x] = qRgb(255, 255, 255);
                continue;
            }
            const int a = coverage[size_t(y) * PrintFrameSide + size_t(x)];
            const int level = 255 - (ShadowDarkness * a * 2 + Scale) / (2 * Scale);
            line[x] = qRgb(level, level, level);
        }
    }
    return image;
}

QImage PrintFrameMask() {
    const auto coverage = ShadowCoverage();
    QImage image(PrintFrameSide, PrintFrameSide, QImage::Format_Grayscale8);
    for (int y = 0; y < PrintFrameSide; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < PrintFrameSide; ++x) {
            const int a = coverage[size_t(y) * PrintFrameSide + size_t(x)];
            const int opacity = std::min(255, (ShadowOpacity * a * 2 + Scale) / (2 * Scale));
            line[x] = InPrint(x, y) ? 0 : uchar(255 - opacity);
        }
    }
    return image;
}

QImage PrintPictureMask() {
    QImage image = FilledMask(PrintFrameSide, PrintFrameSide, 255);
    const int begin = PrintInset + PrintBorder;
    const int end = PrintInset + PrintSide - PrintBorder;
    for (int y = begin; y < end; ++y) std::fill(image.scanLine(y) + begin, image.scanLine(y) + end, uchar(0));
    return image;
}

}  // namespace ThemeArt
