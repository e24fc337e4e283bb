#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../../bench/CoreImagePresets.h"
#include "coreimage/PointVector.h"
#include "coreimage/ZuCIEngine.h"
#include "coreimage/ZuCIFilterApplier.h"
#include "coreimage/ZuCIFilters.h"
#include "coreimage/ZuCIKernels.h"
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
            if (name != QStringLiteral("CIAffineTransform")) EXPECT_EQ(out.size(), in.size()) << name.toStdString() << " " << v;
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
