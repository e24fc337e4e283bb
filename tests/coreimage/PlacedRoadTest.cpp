// A masked picture's roads through the engine: the conversions between a picture's colours and mask
// and premultiplied pixels (eight, four and one pixel at a time), and the kernels that read the
// colours and mask and write the result's colours and mask row by row, against the plain road (the
// picture premultiplied whole, the kernel, its result un-premultiplied whole).
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "../../bench/CoreImagePresets.h"
#include "CoreImageTestSupport.h"
#include "coreimage/ZuCIFilter.h"
#include "coreimage/ZuCIFilterApplier.h"
#include "coreimage/ZuCIFilters.h"
#include "coreimage/ZuCIKernels.h"

using namespace ZuCoreImage;

namespace {

struct PlacedRoadEightBack {
    ~PlacedRoadEightBack() { Kernels::UseEightAtOnce(true); }
};

// The premultiplied pixel of a colour at a mask level (white transparent), worked out by itself.
uint32_t PlacedRoadPremultiplied(uint32_t colour, int level) {
    const uint32_t a = 255u - uint32_t(level);
    const auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul((colour >> 16) & 0xff) << 16) | (mul((colour >> 8) & 0xff) << 8) | mul(colour & 0xff);
}

// A premultiplied pixel as a masked picture's colour: opaque, white where clear.
uint32_t PlacedRoadUnpremultiplied(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 0) return 0xffffffffu;
    if (a == 255) return p;
    const float k = 255.0f / float(a);
    const auto un = [a, k](uint32_t c) { return uint32_t(float(std::min(c, a)) * k + 0.5f); };
    return 0xff000000u | (un((p >> 16) & 0xff) << 16) | (un((p >> 8) & 0xff) << 8) | un(p & 0xff);
}

QImage PlacedRoadLevels(int w, int h, const std::function<int(int, int)>& level) {
    QImage m(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.scanLine(y)[x] = uchar(level(x, y));
    return m;
}

// The kinds of mask the fused filters are tried on: clear, nearly clear, nearly opaque and opaque
// levels changing every three pixels; opaque throughout; and a third each of one level between,
// opaque and changing (groups of pixels that repeat the last group's alphas, opaque groups and
// others side by side).
enum class MaskKind { changing, opaque, thirds };

// A photo-like picture with a mask of that kind.
PicturePtr PlacedRoadMasked(int w, int h, MaskKind kind) {
    PicturePtr p = CoreImageTest::Fixture(w, h);
    static const int kLevels[] = {0, 1, 254, 255, 128, 37};
    p->SetMaskLevels(PlacedRoadLevels(w, h, [kind, w](int x, int y) {
        if (kind == MaskKind::opaque || (kind == MaskKind::thirds && 3 * x >= w && 3 * x < 2 * w)) return 0;
        if (kind == MaskKind::thirds && 3 * x < w) return 128;
        return kLevels[(x / 3 + y) % 6];
    }));
    return p;
}

void PlacedRoadExpectSame(const QImage& a, const QImage& b, const char* what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const size_t bytes = a.depth() / 8;
            ASSERT_EQ(0, std::memcmp(a.constScanLine(y) + x * bytes, b.constScanLine(y) + x * bytes, bytes))
                << what << " at " << x << "," << y;
        }
}

}  // namespace

// Every colour component at every level, in rows of several widths (the last pixels of a row one at
// a time): premultiplied and back as the plain formulas give them, with and without AVX2.
TEST(PlacedRoadTest, TheRowConversionsGiveThePlainFormulasBytesAtEveryWidthAndLevel) {
    PlacedRoadEightBack restore;
    for (const int w : {1, 3, 4, 7, 8, 9, 13, 31, 257}) {
        const int h = (256 * 256 + w - 1) / w;
        QImage colours(w, h, QImage::Format_ARGB32);
        const auto pairOf = [w](int x, int y) { return (y * w + x) % (256 * 256); };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int c = pairOf(x, y) % 256;
                // The alpha byte of a masked picture's colour is not looked at.
                reinterpret_cast<uint32_t*>(colours.scanLine(y))[x] =
                    (uint32_t(x * 37) & 0xffu) << 24 | uint32_t(c) << 16 | uint32_t(255 - c) << 8 | uint32_t(c * 7 % 256);
            }
        const QImage mask = PlacedRoadLevels(w, h, [&](int x, int y) { return pairOf(x, y) / 256; });
        for (const bool eight : {true, false}) {
            Kernels::UseEightAtOnce(eight);
            const QImage premultiplied = Kernels::PremultipliedWithMask(colours, mask);
            StraightPixels placed = Kernels::PlacedPixels(premultiplied.copy());
            ASSERT_FALSE(placed.mask.isNull());
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint32_t colour = reinterpret_cast<const uint32_t*>(colours.constScanLine(y))[x];
                    const int level = mask.constScanLine(y)[x];
                    const uint32_t p = PlacedRoadPremultiplied(colour, level);
                    ASSERT_EQ(reinterpret_cast<const uint32_t*>(premultiplied.constScanLine(y))[x], p)
                        << "width " << w << " eight " << eight << " colour " << std::hex << colour << " level " << std::dec << level;
                    ASSERT_EQ(reinterpret_cast<const uint32_t*>(placed.colours.constScanLine(y))[x], PlacedRoadUnpremultiplied(p))
                        << "width " << w << " eight " << eight << " pixel " << std::hex << p;
                    ASSERT_EQ(placed.mask.constScanLine(y)[x], level) << "width " << w << " eight " << eight;
                }
        }
    }
}

// Eight pixels whose alphas repeat those of the eight before them, but for one pixel (each place
// in turn, the alpha one step up or down, to 0 or to 255), come back as the plain formula gives
// them: with a mask to write and without.
TEST(PlacedRoadTest, UnpremultiplyingGivesThePlainBytesWhereAlphasRepeatButForOnePixel) {
    PlacedRoadEightBack restore;
    static const int kAlphas[] = {1, 128, 254, 255};
    for (const int base : kAlphas) {
        for (const int other : {base - 1, base + 1, 0, 255}) {
            if (other < 0 || other > 255 || other == base) continue;
            // Row `at`: six groups of eight of one alpha, the fourth with pixel `at` apart, three more pixels.
            const int w = 6 * 8 + 3;
            QImage src(w, 8, QImage::Format_ARGB32_Premultiplied);
            for (int at = 0; at < 8; ++at) {
                auto* row = reinterpret_cast<uint32_t*>(src.scanLine(at));
                for (int x = 0; x < w; ++x) {
                    const uint32_t a = uint32_t(x == 3 * 8 + at ? other : base);
                    const uint32_t c = uint32_t(x * 29 + at * 7) % (a + 1);
                    row[x] = a << 24 | c << 16 | (a - c) << 8 | (c / 2);
                }
            }
            Kernels::UseEightAtOnce(true);
            QImage colours(w, 8, QImage::Format_ARGB32), levels(w, 8, QImage::Format_Grayscale8);
            QImage kept(w, 8, QImage::Format_ARGB32);
            Kernels::PlaceUnpremultiplied(src, colours, &levels, 0, 0);
            Kernels::PlaceUnpremultiplied(src, kept, nullptr, 0, 0);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint32_t p = reinterpret_cast<const uint32_t*>(src.constScanLine(y))[x];
                    const uint32_t plain = PlacedRoadUnpremultiplied(p);
                    SCOPED_TRACE(testing::Message() << "alpha " << base << ", " << other << " at " << y << ", pixel " << x);
                    ASSERT_EQ(reinterpret_cast<const uint32_t*>(colours.constScanLine(y))[x], plain);
                    ASSERT_EQ(levels.constScanLine(y)[x], 255 - int(p >> 24));
                    const uint32_t withAlpha = (p >> 24) == 0 ? 0x00ffffffu : (p & 0xff000000u) | (plain & 0xffffffu);
                    ASSERT_EQ(reinterpret_cast<const uint32_t*>(kept.constScanLine(y))[x], withAlpha);
                }
        }
    }
}

// Without a mask to write, the colours keep their alpha and the answer tells whether any is below
// 255.
TEST(PlacedRoadTest, UnpremultiplyingWithoutAMaskTellsTranslucencyAtAnyPlaceInARow) {
    PlacedRoadEightBack restore;
    for (const bool eight : {true, false}) {
        Kernels::UseEightAtOnce(eight);
        for (const int w : {5, 8, 12, 19}) {
            for (int at = -1; at < w; ++at) {
                QImage src(w, 2, QImage::Format_ARGB32_Premultiplied);
                src.fill(0xff204060u);
                if (at >= 0) reinterpret_cast<uint32_t*>(src.scanLine(1))[at] = 0xfe204060u;
                QImage colours(w, 2, QImage::Format_ARGB32);
                EXPECT_EQ(Kernels::PlaceUnpremultiplied(src, colours, nullptr, 0, 0), at >= 0) << w << " " << at << " " << eight;
                if (at >= 0)
                    EXPECT_EQ(reinterpret_cast<const uint32_t*>(colours.constScanLine(1))[at],
                              0xfe000000u | (PlacedRoadUnpremultiplied(0xfe204060u) & 0xffffffu))
                        << w << " " << at;
            }
        }
    }
}

// The filters whose kernels read a masked picture's colours and mask themselves give what the plain
// road gives, on widths and heights that leave part groups of pixels and of rows, with and without
// AVX2, and so do the parameters they take no such road for.
TEST(PlacedRoadTest, AMaskedPicturesResultIsThePlainRoadsOneForEveryFusedFilter) {
    CoreImageTest::Register();
    PlacedRoadEightBack restore;
    std::vector<std::pair<std::string, std::function<ZuCIFilterPtr()>>> filters;
    for (const auto& preset : CoreImagePresets::All()) {
        if (preset.name != QLatin1String("ZuCIPixellate") && preset.name != QLatin1String("ZuCIMotionBlur") &&
            preset.name != QLatin1String("ZuCIEdges") && preset.name != QLatin1String("ZuCIEdgeWork") &&
            preset.name != QLatin1String("ZuCIGaussianBlur") && preset.name != QLatin1String("ZuCICrystallize") &&
            preset.name != QLatin1String("ZuCINoiseReduction"))
            continue;
        for (const bool far : {false, true})
            filters.push_back({preset.name.toStdString() + (far ? " far" : ""), [make = preset.make, far] { return make(far); }});
    }
    ASSERT_EQ(filters.size(), 14u);
    // A blur by a sampled kernel, one by three boxes of the smallest widths, and one too small to blur.
    for (const float radius : {1.5f, 2.0f, 0.1f})
        filters.push_back({"Gaussian blur " + std::to_string(radius), [radius] {
                               auto f = std::make_shared<ZuCIGaussianBlur>();
                               f->inputRadius(radius);
                               return f;
                           }});
    // Along a slope and down the columns: the kernel's own road, placed afterwards.
    for (const float angle : {0.7f, 1.5707964f})
        filters.push_back({"motion blur at " + std::to_string(angle), [angle] {
                               auto f = std::make_shared<ZuCIMotionBlur>();
                               f->inputAngle(angle);
                               f->inputRadius(6.0f);
                               return f;
                           }});
    // Cells of a few pixels and of one.
    for (const float radius : {3.0f, 1.0f})
        filters.push_back({"crystallize " + std::to_string(radius), [radius] {
                               auto f = std::make_shared<ZuCICrystallize>();
                               f->inputRadius(radius);
                               return f;
                           }});
    for (const auto& [name, make] : filters)
        for (const QSize size : {QSize(37, 23), QSize(1, 9), QSize(9, 1), QSize(16, 8), QSize(600, 7)})
            for (const bool eight : {true, false})
                for (const MaskKind kind : {MaskKind::changing, MaskKind::opaque, MaskKind::thirds}) {
                    Kernels::UseEightAtOnce(eight);
                    const std::string what = name + " " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                                             (eight ? " eight" : "") + " mask " + std::to_string(int(kind));
                    const PicturePtr picture = PlacedRoadMasked(size.width(), size.height(), kind);
                    // The plain road: the picture premultiplied whole, the kernel, its result
                    // placed.
                    const ZuCIFilterPtr plain = make();
                    plain->SetInputCIImage(
                        ZuCIImage::FromPixels(Kernels::PremultipliedWithMask(picture->Image(), picture->Mask(false)->Image())));
                    const StraightPixels expected = Kernels::PlacedPixels(plain->GetOutputCIImage()->Pixels().copy());
                    ASSERT_FALSE(expected.colours.isNull()) << what;
                    ZuCIFilterApplier applier(picture, make());
                    const PicturePtr result = applier.ExecuteFilter(nullptr, true);
                    ASSERT_TRUE(result) << what;
                    PlacedRoadExpectSame(result->Image(), expected.colours, what.c_str());
                    const PicturePtr mask = result->Mask(false);
                    ASSERT_EQ(mask && !mask->IsNull(), !expected.mask.isNull()) << what;
                    if (mask && !mask->IsNull()) PlacedRoadExpectSame(mask->Image(), expected.mask, what.c_str());
                }
}

// Cells of one pixel on a picture of more than a million pixels: too many points to keep, so each
// is worked out with its colour as a row meets it; the same result as the plain road.
TEST(PlacedRoadTest, CrystallizingIntoMoreCellsThanAreKeptGivesThePlainRoadsResult) {
    const PicturePtr picture = PlacedRoadMasked(1100, 1000, MaskKind::changing);
    const StraightPixels straight{picture->Image(), picture->Mask(false)->Image()};
    const Kernels::Point centre{37.5, 11.25};
    const StraightPixels expected = Kernels::PlacedPixels(
        Kernels::Crystallize(Kernels::PremultipliedWithMask(straight.colours, straight.mask), centre, 1.0, 12345u));
    const StraightPixels placed = Kernels::CrystallizePlaced(straight, centre, 1.0, 12345u);
    ASSERT_FALSE(expected.mask.isNull());
    ASSERT_FALSE(placed.mask.isNull());
    PlacedRoadExpectSame(placed.colours, expected.colours, "colours");
    PlacedRoadExpectSame(placed.mask, expected.mask, "mask");
}
