// Patterns and frame templates are drawn from the main thread and from task workers at once; the
// template's per-size cache is shared by them. Run under ThreadSanitizer in CI.
#include <QPainter>

#include <atomic>
#include <thread>

#include "style/ImagePatt.h"
#include "style/ImageTemplate.h"
#include "style/ThemeImageFixture.h"

namespace {

// A picture with some structure, so that scaling and cutting show in its pixels.
QImage Gradient(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb((x * 37 + seed) % 256, (y * 53) % 256, (x * y + seed) % 256));
    return image;
}

QImage WithMask(const Picture& picture) {
    return picture.HasMask() ? picture.ToQImageWithAlpha() : picture.Image();
}

class ThemeImagesConcurrencyTest : public ThemeImageFixture {
protected:
    FolderItem MakePattern() {
        const int sizes[9][2] = {{3, 4}, {5, 4}, {2, 3}, {3, 6}, {7, 5}, {4, 6}, {3, 2}, {5, 2}, {4, 3}};
        for (int n = 1; n <= 9; ++n) {
            WritePicture(QStringLiteral("p/%1.png").arg(n), Gradient(sizes[n - 1][0], sizes[n - 1][1], n * 11));
            if (n % 2 == 1)
                WritePicture(QStringLiteral("p/%1Mask.png").arg(n), Gradient(sizes[n - 1][0], sizes[n - 1][1], n * 29));
        }
        return WriteDocument(QStringLiteral("p/patt.ppref"), QStringLiteral("Class:ImagePatt"), 100,
                             {QStringLiteral("ImgExtension=[png]"), QStringLiteral("ImgResizeMethodX=[1]"),
                              QStringLiteral("ImgResizeMethodY=[2]"), QStringLiteral("ColorBackground=[&c336699]")});
    }
    FolderItem MakeTemplate() {
        WritePicture(QStringLiteral("t/frame.png"), Gradient(40, 40, 3));
        WritePicture(QStringLiteral("t/frameMask.png"), Gradient(40, 40, 5));
        WritePicture(QStringLiteral("t/pictureMask.png"), Gradient(40, 40, 7));
        return WriteDocument(QStringLiteral("t/template.ppref"), QStringLiteral("Class:ImageTemplate"), 101,
                             {QStringLiteral("ImgFrameRGB=[frame.png]"), QStringLiteral("ImgFrameMask=[frameMask.png]"),
                              QStringLiteral("ImgPictureMask=[pictureMask.png]")});
    }
};

TEST_F(ThemeImagesConcurrencyTest, ThreadsDrawTheSamePixels) {
    const ImagePatt pattern(MakePattern());
    ImageTemplate frame(MakeTemplate());
    ASSERT_TRUE(pattern.IsInited());
    ASSERT_TRUE(frame.IsInited());
    const PicturePtr picture = Picture::FromQImage(Gradient(90, 60, 1));

    // More sizes than the template keeps, so the threads also race on making and dropping entries.
    const std::vector<int> sizes = {16, 24, 31, 32, 48, 64, 65, 96, 100, 128};
    auto drawn = [&picture](ImageTemplate& t, int size) {
        const PicturePtr target = Picture::FromQImage(Gradient(size + 7, size + 5, 9));
        t.DrawImgInto(picture, target, 3, 4, size);
        return std::make_pair(WithMask(*target), WithMask(*t.CreateImg(picture, size)));
    };
    // The reference comes from a template object of its own, drawn on this thread only.
    ImageTemplate reference(Item(QStringLiteral("t/template.ppref")));
    std::vector<std::pair<QImage, QImage>> expected;
    for (int size : sizes) expected.push_back(drawn(reference, size));
    const QImage expectedPattern = pattern.CreateImg(53, 41)->Image();

    std::atomic<int> mismatches {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (size_t i = 0; i < sizes.size(); ++i) {
                    const size_t k = (i + size_t(t) * 3) % sizes.size();
                    if (drawn(frame, sizes[k]) != expected[k]) ++mismatches;
                }
                if (pattern.CreateImg(53, 41)->Image() != expectedPattern) ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
