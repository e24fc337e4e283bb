#include <gtest/gtest.h>

#include <array>
#include <functional>

#include <algorithm>
#include <cmath>

#include <QDir>
#include <QFile>

#include "../../bench/CoreImagePresets.h"
#include "coreimage/PointVector.h"
#include "coreimage/ZuCIEngine.h"
#include "coreimage/ZuCIFilterApplier.h"
#include "coreimage/ZuCIFilters.h"
#include "coreimage/ZuCIKernelSupport.h"
#include "coreimage/ZuCIKernels.h"
#include "BlurReferences.h"
#include "CoreImageTestSupport.h"
#include "settings/ArchiveService.h"

using namespace ZuCoreImage;
using CoreImageTest::Fixture;

namespace {

struct ClassCase {
    const char* cls;
    const char* ci;
    const char* display;
};

const std::vector<ClassCase> kClasses = {
    {"ZuCIKaleidoscope", "CIKaleidoscope", "万華鏡"},  {"ZuCIUnsharpMask", "CIUnsharpMask", "シャープ"},
    {"ZuCIAffineTransform", "CIAffineTransform", "アフィン変換"}, {"ZuCICrystallize", "CICrystallize", "水晶"},
    {"ZuCISepiaTone", "CISepiaTone", "セピア調"},        {"ZuCIColorPosterize", "CIColorPosterize", "ポスタライズ"},
    {"ZuCIHueAdjust", "CIHueAdjust", "色相の調整"},      {"ZuCIColorControls", "CIColorControls", "色調整"},
    {"ZuCIExposureAdjust", "CIExposureAdjust", "露出"},   {"ZuCIGammaAdjust", "CIGammaAdjust", "ガンマ調整"},
    {"ZuCIBloom", "CIBloom", "光彩"},                      {"ZuCIEdgeWork", "CIEdgeWork", "エッジワーク"},
    {"ZuCIEdges", "CIEdges", "エッジ"},                    {"ZuCIGloom", "CIGloom", "暗影"},
    {"ZuCIPixellate", "CIPixellate", "モザイク"},          {"ZuCIPointillize", "CIPointillize", "点描"},
    {"ZuCITriangleTile", "CITriangleTile", "三角タイル"},  {"ZuCIGaussianBlur", "CIGaussianBlur", "ぼかし"},
    {"ZuCIMotionBlur", "CIMotionBlur", "モーションブラー"}, {"ZuCINoiseReduction", "CINoiseReduction", "ノイズ低減"},
    {"ZuCIZoomBlur", "CIZoomBlur", "ズームブラー"},
};

ZuCIFilterPtr Make(const char* cls) {
    CoreImageTest::Register();
    return std::dynamic_pointer_cast<ZuCIFilter>(ArchiveService::NewObject(QString::fromLatin1(cls), {}));
}

QImage Render(const ZuCIFilterPtr& f, const PicturePtr& input) {
    f->SetInputPicture(input);
    const PicturePtr out = f->GetOutputPicture();
    return out ? out->Image() : QImage();
}

TEST(CIFiltersTest, EachClassIsMadeByNameWithAFreshDictionaryOfThreeEntries) {
    ASSERT_EQ(kClasses.size(), 21u);
    for (const auto& c : kClasses) {
        const ZuCIFilterPtr f = Make(c.cls);
        ASSERT_TRUE(f) << c.cls;
        EXPECT_EQ(f->ClassName(), QString::fromLatin1(c.cls));
        const DictionaryPtr& d = f->Settings();
        EXPECT_EQ(d->Count(), 3) << c.cls;
        EXPECT_TRUE(d->Value(QStringLiteral("class:") + QString::fromLatin1(c.cls)).BooleanValue()) << c.cls;
        EXPECT_EQ(d->Value(QStringLiteral("FilterName")).StringValue(), QString::fromLatin1(c.ci));
        EXPECT_EQ(d->Value(QStringLiteral("DisplayName")).StringValue(), QString::fromUtf8(c.display));
        EXPECT_EQ(f->DisplayName, QString::fromUtf8(c.display));
    }
}

TEST(CIFiltersTest, TheSettersRecordWhatTheyShould) {
    CoreImageTest::Register();
    ZuCIPixellate pixellate;
    pixellate.inputCenter(0.5f, 0.5f, true);
    const auto point = pixellate.Settings()->Value(QStringLiteral("inputCenter")).ObjectAs<PointVector>();
    ASSERT_TRUE(point);
    EXPECT_TRUE(point->IsRelative);
    pixellate.SetInputPicture(Picture::New(60, 40));
    pixellate.GetOutputCIImage();
    EXPECT_EQ(std::get<Vector2>(*pixellate.EngineValue(QStringLiteral("inputCenter"))).x, 30);
    EXPECT_EQ(std::get<Vector2>(*pixellate.EngineValue(QStringLiteral("inputCenter"))).y, 20);

    ZuCICrystallize crystallize;
    crystallize.inputRadius(20);
    EXPECT_EQ(crystallize.Settings()->Value(QStringLiteral("inputRadius")).VarType(), Variant::TypeDouble);
    EXPECT_EQ(crystallize.Settings()->Value(QStringLiteral("inputRadius")).DoubleValue(), 20.0);
    EXPECT_EQ(std::get<double>(*crystallize.EngineValue(QStringLiteral("inputRadius"))), 20.0);
    crystallize.inputCenter(10, 20);
    EXPECT_EQ(std::get<Vector2>(*crystallize.EngineValue(QStringLiteral("inputCenter"))).y, 20);
    EXPECT_FALSE(crystallize.Settings()->HasKey(QStringLiteral("inputCenter")));
    ZuCICrystallize again;
    again.InitWithArchive(crystallize.Archive());
    EXPECT_EQ(std::get<Vector2>(*again.EngineValue(QStringLiteral("inputCenter"))).x, 150);  // the default

    ZuCIAffineTransform affine;
    affine.inputTransform(0.5);
    EXPECT_EQ(affine.Settings()->Count(), 3);

    ZuCIColorPosterize posterize;
    posterize.inputLevels(6);
    EXPECT_EQ(posterize.Settings()->Value(QStringLiteral("inputLevels")).DoubleValue(), 6.0);

    ZuCIBloom bloom;
    bloom.inputRadius(33);
    ZuCIGloom gloom;
    const QByteArray gloomBefore = gloom.Archive();
    gloom.InitWithArchive(bloom.Archive());
    EXPECT_EQ(gloom.Archive(), gloomBefore);

    ZuCIGaussianBlur blur;
    blur.inputRadius(4);
    blur.inputRadius(7);
    EXPECT_EQ(std::get<double>(*blur.EngineValue(QStringLiteral("inputRadius"))), 7.0);
    ZuCIGaussianBlur blurBack;
    blurBack.InitWithArchive(blur.Archive());
    EXPECT_EQ(blurBack.Settings()->Value(QStringLiteral("inputRadius")).DoubleValue(), 7.0);
    EXPECT_EQ(blurBack.Settings()->Count(), 4);

    // One number makes no centre: nothing changes.
    ZuCIPointillize pointillize;
    pointillize.inputCenter(3.0f);
    EXPECT_EQ(pointillize.Settings()->Count(), 3);
    EXPECT_EQ(std::get<Vector2>(*pointillize.EngineValue(QStringLiteral("inputCenter"))).x, 150);
}

TEST(CIFiltersTest, ZeroRadiusOrIntensityIsIdentityWhereTheDefinitionSaysSo) {
    CoreImageTest::Register();
    struct Case {
        const char* name;
        std::function<ZuCIFilterPtr()> make;
    };
    const std::vector<Case> cases = {
        {"gaussian radius 0", [] { auto f = std::make_shared<ZuCIGaussianBlur>(); f->inputRadius(0); return f; }},
        {"unsharp radius 0", [] { auto f = std::make_shared<ZuCIUnsharpMask>(); f->inputRadius(0); return f; }},
        {"unsharp intensity 0", [] { auto f = std::make_shared<ZuCIUnsharpMask>(); f->inputIntensity(0); return f; }},
        {"bloom intensity 0", [] { auto f = std::make_shared<ZuCIBloom>(); f->inputIntensity(0); return f; }},
        {"gloom intensity 0", [] { auto f = std::make_shared<ZuCIGloom>(); f->inputIntensity(0); return f; }},
        {"motion radius 0", [] { auto f = std::make_shared<ZuCIMotionBlur>(); f->inputRadius(0); return f; }},
        {"zoom amount 0", [] { auto f = std::make_shared<ZuCIZoomBlur>(); f->inputAmount(0); return f; }},
        {"sepia intensity 0", [] { auto f = std::make_shared<ZuCISepiaTone>(); f->inputIntensity(0); return f; }},
        {"hue angle 0", [] { return std::make_shared<ZuCIHueAdjust>(); }},
        {"colour controls defaults", [] { return std::make_shared<ZuCIColorControls>(); }},
        {"exposure 0", [] { return std::make_shared<ZuCIExposureAdjust>(); }},
        {"gamma 1", [] { return std::make_shared<ZuCIGammaAdjust>(); }},
        {"affine identity", [] { return std::make_shared<ZuCIAffineTransform>(); }},
        {"colour adjustment defaults", [] { return std::make_shared<ZuCustomCIHSVAdjust>(); }},
    };
    const PicturePtr input = Fixture();
    for (const auto& c : cases)
        EXPECT_EQ(CoreImageTest::MaxDifference(Render(c.make(), input), input->Image()), 0) << c.name;
}

TEST(CIFiltersTest, EveryFilterKeepsTheSizeAndAConstantPictureConstant) {
    for (const auto& preset : CoreImagePresets::All()) {
        for (bool atMax : {false, true}) {
            const ZuCIFilterPtr f = preset.make(atMax);
            const QImage out = Render(f, Fixture(37, 23));
            EXPECT_EQ(out.size(), QSize(37, 23)) << preset.name.toStdString();
            // Dots on white paper are not constant by their definition.
            if (preset.name == QStringLiteral("ZuCIPointillize")) continue;
            const QImage flat = Render(f, CoreImageTest::Constant(40, 30, qRgb(200, 100, 50)));
            const QRgb first = flat.pixel(0, 0);
            int differing = 0;
            for (int y = 0; y < flat.height(); ++y)
                for (int x = 0; x < flat.width(); ++x) differing += flat.pixel(x, y) != first;
            EXPECT_EQ(differing, 0) << preset.name.toStdString() << (atMax ? " at maximum" : "");
        }
    }
}

TEST(CIFiltersTest, TheZoomCentreCountsUpwardsFromTheLowerEdge) {
    const PicturePtr input = CoreImageTest::Checker(200, 160, 3);
    auto zoom = std::make_shared<ZuCIZoomBlur>();
    zoom->inputAmount(30);
    zoom->inputCenter(0.25f, 0.25f, true);
    const QImage out = Render(zoom, input);
    // The centre is at x 50 and 40 rows above the lower edge: the checkerboard stays sharp around
    // it and is smeared to grey in the mirrored place of the upper half and across from it.
    auto contrast = [&](int x, int y) {
        double sum = 0, sq = 0;
        for (int j = -3; j <= 3; ++j)
            for (int i = -3; i <= 3; ++i) {
                const double v = qBlue(out.pixel(x + i, y + j));
                sum += v, sq += v * v;
            }
        return sq / 49 - (sum / 49) * (sum / 49);
    };
    EXPECT_GT(contrast(50, 120), 10 * contrast(50, 40));
    EXPECT_GT(contrast(50, 120), 10 * contrast(150, 120));
}

TEST(CIFiltersTest, OneThreadAndAllCoresGiveTheSameBytes) {
    const PicturePtr input = Fixture(420, 300);
    for (const auto& preset : CoreImagePresets::All()) {
        for (bool atMax : {false, true}) {
            const QImage all = Render(preset.make(atMax), input);
            QImage one;
            {
                CoreImageTest::OneCore pin;
                one = Render(preset.make(atMax), input);
            }
            EXPECT_EQ(all, one) << preset.name.toStdString() << (atMax ? " at maximum" : "");
        }
    }
}

TEST(CIFiltersTest, ThePreviewFormIsCloseToTheFullRenderScaledDown) {
    const PicturePtr input = CoreImageTest::Scene(480, 320);
    for (const auto& preset : CoreImagePresets::All()) {
        const ZuCIFilterPtr f = preset.make(false);
        ZuCIFilterApplier applier(input, f);
        const QImage full = applier.ExecuteFilter(nullptr, true)->Image();
        const PicturePtr preview = Picture::New(240, 160);
        ASSERT_EQ(applier.ExecuteFilter(0.5f, preview, true), preview);
        const QImage reference = Kernels::Resample(full.convertToFormat(QImage::Format_ARGB32_Premultiplied), 240, 160);
        const double psnr = CoreImageTest::Psnr(preview->Image(), reference);
        EXPECT_GE(psnr, 30.0) << preset.name.toStdString();
        RecordProperty(preset.name.toStdString(), std::to_string(psnr));
    }
}

TEST(CIFiltersTest, AnUnknownNameAndBadNumbersNeverCrashARender) {
    EXPECT_THROW(EngineFilter::New(QStringLiteral("CIWhatever")), UnknownFilterException);
    const QImage in = Fixture(30, 20)->Image();
    const double bad[] = {std::nan(""), INFINITY, -INFINITY, 1e300, -1e300, 0};
    for (const QString& name : EngineFilter::Names()) {
        for (double v : bad) {
            Params p;
            for (const char* key : {"inputRadius", "inputIntensity", "inputScale", "inputAmount", "inputWidth", "inputCount",
                                    "inputLevels", "inputAngle", "inputEV", "inputPower", "inputSaturation", "inputNoiseLevel"})
                p[QString::fromLatin1(key)] = v;
            p[QStringLiteral("inputCenter")] = Vector2{v, v};
            p[QStringLiteral("inputTransform")] = Transform{v};
            const QImage out = RenderFilter(name, in, p);
            if (name != QStringLiteral("CIAffineTransform")) {
                EXPECT_EQ(out.size(), in.size()) << name.toStdString() << " " << v;
            }
        }
    }
}

}  // namespace

namespace {

// Small pictures of each filter at its dialog's initial values, kept under tests/coreimage/golden/
// (TAVRA_UPDATE_GOLDEN=1 writes them anew after a deliberate change of a kernel).
TEST(CIFiltersTest, EachFilterStillDrawsItsGoldenPicture) {
    const QString folder = QStringLiteral(TAVRA_SOURCE_DIR "/tests/coreimage/golden/");
    const bool update = qEnvironmentVariableIsSet("TAVRA_UPDATE_GOLDEN");
    if (update) QDir().mkpath(folder);
    const PicturePtr input = CoreImageTest::Scene(64, 48);
    for (const auto& preset : CoreImagePresets::All()) {
        const QImage out = Render(preset.make(false), input).convertToFormat(QImage::Format_ARGB32);
        const QString path = folder + preset.name + QStringLiteral(".png");
        if (update) {
            ASSERT_TRUE(out.save(path)) << path.toStdString();
            continue;
        }
        const QImage golden(path);
        ASSERT_FALSE(golden.isNull()) << path.toStdString();
        EXPECT_LE(CoreImageTest::MaxDifference(out, golden), 2) << preset.name.toStdString();
    }
}

}  // namespace

namespace {

// The kaleidoscope finds each pixel's wedge without an angle of its own; it must still draw the
// polar fold: the angle from the centre, taken modulo the wedge past the rotation, mirrored in the
// wedge's second half, the sample at the same distance along the folded angle.
TEST(CIFiltersTest, TheKaleidoscopeDrawsThePolarFold) {
    struct Case {
        int count;
        double angle;
        Kernels::Point center;
    };
    const QImage src = Fixture(90, 70)->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const Case& c : {Case{6, 0.0, {45, 35}}, Case{1, 0.4, {30, 20}}, Case{2, -2.0, {45.5, 35.5}}, Case{7, 6.283184, {90, 70}},
                          Case{64, 1.0, {10, 60}}, Case{3, 1000.25, {-40, 120}}, Case{5, 0.0, {45.5, 35}}}) {
        const QImage got = Kernels::Kaleidoscope(src, c.center, c.count, c.angle);
        ASSERT_EQ(got.size(), src.size());
        const double wedge = 2.0 * M_PI / c.count;
        QImage want(src.size(), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                const double dx = x + 0.5 - c.center.x, dy = c.center.y - (y + 0.5);
                const double r = std::hypot(dx, dy);
                double t = std::fmod(std::atan2(dy, dx) - c.angle, wedge);
                if (t < 0) t += wedge;
                if (t > wedge / 2) t = wedge - t;
                // Bilinear at the folded place, edges extended.
                const double sx = std::clamp(c.center.x + r * std::cos(t + c.angle) - 0.5, 0.0, src.width() - 1.0);
                const double sy = std::clamp(c.center.y - r * std::sin(t + c.angle) - 0.5, 0.0, src.height() - 1.0);
                const int x0 = int(sx), y0 = int(sy), x1 = std::min(x0 + 1, src.width() - 1), y1 = std::min(y0 + 1, src.height() - 1);
                const double fx = sx - x0, fy = sy - y0;
                int channels[4];
                for (int k = 0; k < 4; ++k) {
                    auto at = [&](int px, int py) { return double((src.pixel(px, py) >> (8 * k)) & 0xff); };
                    const double top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * fx;
                    const double bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * fx;
                    channels[k] = int(std::lround(top + (bottom - top) * fy));
                }
                want.setPixel(x, y, qRgba(channels[2], channels[1], channels[0], channels[3]));
            }
        EXPECT_LE(CoreImageTest::MaxDifference(got, want), 1) << c.count << " " << c.angle << " " << c.center.x;
    }
}

}  // namespace

namespace {

// A motion blur at any angle keeps to the mean along its path (within rounding and the
// interpolation between rows), for paths closer to the rows and closer to the columns, both
// slopes, and a flat picture stays flat.
TEST(CIFiltersTest, AMotionBlurAtAnAngleIsTheMeanAlongItsPath) {
    struct Case {
        double radius;
        double angle;
    };
    const QImage src = CoreImageTest::Scene(120, 90)->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage flat = CoreImageTest::Constant(50, 40, qRgb(200, 100, 50))->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const Case& c : {Case{6, 0.3}, Case{12.5, 1.2}, Case{9, -0.7}, Case{20, 2.5}, Case{15, 0.785398}, Case{27, 6.2657}, Case{2, 4.0}}) {
        const QImage got = Kernels::MotionBlur(src, c.radius, c.angle);
        const double near = CoreImageTest::Psnr(got, CoreImageTest::PathMean(src, c.radius, c.angle));
        EXPECT_GE(near, 38.0) << c.radius << " " << c.angle;
        // Long paths well away from the axes and the diagonal's mirror: the other slope is far off.
        if (c.radius >= 6 && std::fabs(std::sin(2 * c.angle)) > 0.5) {
            const double mirrored = CoreImageTest::Psnr(got, CoreImageTest::PathMean(src, c.radius, -c.angle));
            EXPECT_GT(near, mirrored + 3.0) << c.radius << " " << c.angle;
        }
        EXPECT_EQ(CoreImageTest::MaxDifference(Kernels::MotionBlur(flat, c.radius, c.angle), flat), 0) << c.radius << " " << c.angle;
    }
}

}  // namespace

namespace {

// The zoom blur keeps to the mean along each pixel's streak for short and long streaks (the
// longest past the samples' cap), centres inside, on a corner and outside the picture; a flat
// picture stays flat.
TEST(CIFiltersTest, AZoomBlurIsTheMeanAlongItsStreak) {
    struct Case {
        Kernels::Point center;
        double amount;
    };
    const QImage src = CoreImageTest::Scene(120, 90)->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage flat = CoreImageTest::Constant(60, 40, qRgb(200, 100, 50))->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const Case& c : {Case{{60, 45}, 6}, Case{{60, 45}, 20}, Case{{30.3, 60.7}, 33.5}, Case{{120, 0}, 47}, Case{{0, 90}, 100},
                          Case{{-30, 40}, 40}, Case{{160, 120}, 64}}) {
        const QImage got = Kernels::ZoomBlur(src, c.center, c.amount);
        const double psnr = CoreImageTest::Psnr(got, CoreImageTest::StreakMean(src, c.center, c.amount));
        EXPECT_GE(psnr, 45.0) << c.center.x << " " << c.center.y << " " << c.amount;
        RecordProperty(std::to_string(c.center.x) + " " + std::to_string(c.center.y) + " " + std::to_string(c.amount), std::to_string(psnr));
        EXPECT_EQ(CoreImageTest::MaxDifference(Kernels::ZoomBlur(flat, c.center, c.amount), flat), 0)
            << c.center.x << " " << c.center.y << " " << c.amount;
    }
}

// Eight pixels' samples taken at once (where the processor can) give the very sums of taking them
// one pixel at a time: short streaks and runs, centres inside, on a corner and outside, rows longer
// than the pixels laid out at once and not a multiple of eight.
TEST(CIFiltersTest, AZoomBlurEightAtOnceIsTheOnePixelAtATimeBlur) {
    struct Case {
        Kernels::Point center;
        double amount;
    };
    const QImage src = CoreImageTest::Scene(301, 97)->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    struct Restore {
        ~Restore() { Kernels::UseEightAtOnce(true); }
    } restore;
    for (const Case& c : {Case{{150, 48}, 5.5}, Case{{150, 48}, 20}, Case{{150, 48}, 30}, Case{{40.5, 70.2}, 63},
                          Case{{301, 0}, 47}, Case{{-40, 30}, 12}, Case{{350, 140}, 100}}) {
        Kernels::UseEightAtOnce(true);
        const QImage eight = Kernels::ZoomBlur(src, c.center, c.amount);
        Kernels::UseEightAtOnce(false);
        const QImage single = Kernels::ZoomBlur(src, c.center, c.amount);
        EXPECT_EQ(CoreImageTest::MaxDifference(eight, single), 0) << c.center.x << " " << c.center.y << " " << c.amount;
        // Not a picture left as it was.
        EXPECT_GT(CoreImageTest::MaxDifference(eight, src), 10) << c.center.x << " " << c.center.y << " " << c.amount;
    }
}

// The colour maps take four pixels at a time and the rest of a row one by one: a pixel comes out the
// same wherever it lies in its row. Every row holds one set of five pixels (opaque, see-through and
// clear, colours near and at their alpha), rotated so that each pixel stands once in the last place.
TEST(CIFiltersTest, AColourMapGivesAPixelTheSameBytesWhereverItLies) {
    constexpr int kWidth = 5, kSets = 40;
    QImage src(kWidth, kSets * kWidth, QImage::Format_ARGB32_Premultiplied);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int set = 0; set < kSets; ++set) {
        uint32_t pixels[kWidth];
        for (uint32_t& p : pixels) {
            const uint32_t a = set % 4 == 0 ? 255 : (set % 4 == 1 ? 0 : next() >> 24);
            auto colour = [&] { return a == 0 ? 0 : (next() >> 8) % (a + 1); };
            p = (a << 24) | (colour() << 16) | (colour() << 8) | colour();
        }
        for (int turn = 0; turn < kWidth; ++turn)
            for (int x = 0; x < kWidth; ++x)
                reinterpret_cast<uint32_t*>(src.scanLine(set * kWidth + turn))[x] = pixels[(x + turn) % kWidth];
    }
    struct Case {
        const char* name;
        std::function<QImage(const QImage&)> map;
    };
    const Case cases[] = {
        {"hue 1 degree", [](const QImage& p) { return Kernels::HueAdjust(p, 3.14159265 / 180); }},
        {"hue 180 degrees", [](const QImage& p) { return Kernels::HueAdjust(p, 3.14159265); }},
        {"colour controls 1.2, 0.1, 1.3", [](const QImage& p) { return Kernels::ColorControls(p, 1.2, 0.1, 1.3); }},
        {"colour controls 3, -1, 4", [](const QImage& p) { return Kernels::ColorControls(p, 3.0, -1.0, 4.0); }},
        {"sepia 1", [](const QImage& p) { return Kernels::SepiaTone(p, 1.0); }},
    };
    for (const Case& c : cases) {
        const QImage out = c.map(src);
        ASSERT_EQ(out.size(), src.size()) << c.name;
        bool changed = false;
        for (int set = 0; set < kSets; ++set)
            for (int turn = 0; turn < kWidth; ++turn)
                for (int x = 0; x < kWidth; ++x) {
                    // The pixel at x in this row is the set's pixel (x + turn) % 5; in the set's first row it
                    // stands at that place.
                    const int at = (x + turn) % kWidth;
                    const uint32_t got = reinterpret_cast<const uint32_t*>(out.constScanLine(set * kWidth + turn))[x];
                    const uint32_t first = reinterpret_cast<const uint32_t*>(out.constScanLine(set * kWidth))[at];
                    ASSERT_EQ(got, first) << c.name << ", set " << set << ", turn " << turn << ", place " << x;
                    // Premultiplied: no colour above its alpha.
                    ASSERT_LE(qRed(got), qAlpha(got)) << c.name;
                    changed = changed || got != reinterpret_cast<const uint32_t*>(src.constScanLine(set * kWidth + turn))[x];
                }
        EXPECT_TRUE(changed) << c.name;
    }
    // At their initial values the colour controls give every pixel back as it was.
    EXPECT_EQ(CoreImageTest::MaxDifference(Kernels::ColorControls(src, 1.0, 0.0, 1.0), src), 0);
}

// The noise reduction by its definition, one neighbour at a time: the mean of the 3 x 3 neighbours
// whose luma lies within the noise level of the pixel's, and where some do not (an edge), the
// pixel sharpened against the mean of all nine; edges extended.
QImage NoiseReductionOneAtATime(const QImage& src, float noiseLevel, float sharpness) {
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    auto at = [&](int x, int y) {
        const uint32_t p = reinterpret_cast<const uint32_t*>(src.constScanLine(std::clamp(y, 0, src.height() - 1)))[std::clamp(x, 0, src.width() - 1)];
        return std::array<float, 4>{float(p & 0xff), float((p >> 8) & 0xff), float((p >> 16) & 0xff), float(p >> 24)};  // b g r a
    };
    auto luma = [](const std::array<float, 4>& p) { return 0.2125f * p[2] + 0.7154f * p[1] + 0.0721f * p[0]; };
    auto byte = [](float v) { return uint32_t(uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f)); };
    const float threshold = noiseLevel * 255.0f;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            const auto c = at(x, y);
            const float lc = luma(c);
            float near[4] = {}, all[4] = {};  // r g b a
            int count = 0;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    const auto p = at(x + i, y + j);
                    all[0] += p[2], all[1] += p[1], all[2] += p[0], all[3] += p[3];
                    if (std::fabs(luma(p) - lc) <= threshold) {
                        near[0] += p[2], near[1] += p[1], near[2] += p[0], near[3] += p[3];
                        ++count;
                    }
                }
            const float inv = 1.0f / float(count);
            float v[4] = {near[0] * inv, near[1] * inv, near[2] * inv, near[3] * inv};
            if (count < 9)
                for (int l = 0; l < 3; ++l) v[l] += sharpness * ((l == 0 ? c[2] : l == 1 ? c[1] : c[0]) - all[l] / 9.0f);
            const uint32_t a = byte(v[3]);
            const float fa = float(a);
            reinterpret_cast<uint32_t*>(out.scanLine(y))[x] =
                (a << 24) | (byte(std::min(v[0], fa)) << 16) | (byte(std::min(v[1], fa)) << 8) | byte(std::min(v[2], fa));
        }
    return out;
}

// The noise reduction reads each row's neighbourhoods from float rows and adds without branches:
// the same bytes as its definition taken one neighbour at a time, at the dialog's values and both
// ends, on a photo-like scene and on a see-through checker.
TEST(CIFiltersTest, ANoiseReductionIsItsDefinitionToTheByte) {
    struct Case {
        float noiseLevel, sharpness;
    };
    const QImage scene = CoreImageTest::Scene(37, 23)->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage checker = CoreImageTest::Checker(29, 17, 3)->Image().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < checker.height(); ++y)
        for (int x = 0; x < checker.width(); ++x) checker.setPixel(x, y, (checker.pixel(x, y) & 0xffffff) | (uint32_t((x * 37 + y * 11) % 256) << 24));
    checker = checker.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const QImage& src : {scene, checker})
        for (const Case& c : {Case{0.02f, 0.4f}, Case{0.0f, 0.0f}, Case{0.1f, 2.0f}, Case{0.005f, 1.0f}, Case{1.0f, 0.4f}}) {
            const QImage got = Kernels::NoiseReduction(src, c.noiseLevel, c.sharpness);
            EXPECT_EQ(CoreImageTest::MaxDifference(got, NoiseReductionOneAtATime(src, c.noiseLevel, c.sharpness)), 0)
                << src.width() << " x " << src.height() << ", " << c.noiseLevel << ", " << c.sharpness;
        }
}


// Across many tiles of the sheared running box (tiles of rows and of columns, paths nearly along
// the rows as the dialog's first angle step gives, steeper ones with taller tiles, and paths
// closer to the columns), the blur still keeps to the mean along each path.
TEST(CIFiltersTest, AMotionBlurKeepsToItsPathsAcrossTiles) {
    const QImage src = CoreImageTest::Scene(300, 170)->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const auto& [radius, angle] : {std::pair{6.4, 0.01745}, std::pair{32.0, 0.5}, std::pair{8.0, 1.2}}) {
        EXPECT_GE(CoreImageTest::Psnr(Kernels::MotionBlur(src, radius, angle), CoreImageTest::PathMean(src, radius, angle)), 38.0)
            << radius << " " << angle;
    }
}

#ifdef __SSE2__
// The vector packing gives Pack's bytes: rounding, components beyond the byte's range, colours
// above their alpha.
TEST(CIFiltersTest, PackingLanesGivesPacksBytes) {
    const float values[] = {-3.0f, 0.0f, 0.49f, 0.5f, 1.5f, 99.5f, 127.49f, 200.7f, 254.5f, 255.0f, 300.0f};
    for (float a : values)
        for (float c : values) {
            const float b = c * 0.5f, g = 255.0f - c;
            EXPECT_EQ(Kernels::PackLanes(_mm_setr_ps(b, g, c, a)), Kernels::Pack(c, g, b, a)) << c << " " << a;
        }
}
#endif

}  // namespace
