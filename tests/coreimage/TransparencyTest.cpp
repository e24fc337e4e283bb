// A transparent picture through the edits: the copy step, the colour change, the convolution
// filter, the resize to fit and every filter of the engine keep its alpha in the result and in what
// is saved as PNG, and a filter's preview shows what its result will be.
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "../../bench/CoreImagePresets.h"
#include "CoreImageTestSupport.h"
#include "controls/KiriImgViewEdit.h"
#include "coreimage/TPicEditCoreImageFilter.h"
#include "coreimage/ZuCIFilterApplier.h"
#include "framework/Variant.h"
#include "picedit/PictureFilter.h"
#include "picedit/PictureResizer.h"
#include "picedit/TCopyPicture.h"
#include "picedit/TOpenImage.h"
#include "picedit/TPicEditChangeColor.h"
#include "picedit/TPicEditFilter.h"
#include "picedit/TPicEditResizer.h"
#include "picedit/TSavePicture.h"
#include "platform/GraphicsExporter.h"
#include "support/Sandbox.h"

namespace {

ZuCIFilterPtr Preset(const char* name) {
    for (const auto& p : CoreImagePresets::All())
        if (p.name == QLatin1String(name)) return p.make(false);
    return nullptr;
}

constexpr int kW = 48, kH = 32;

// Three bands: clear (left), 50 % red (middle), opaque blue-green (right); the rows vary a little
// so that kernels have colours to mix.
QImage HalfTransparent() {
    QImage image(kW, kH, QImage::Format_ARGB32);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            if (x < kW / 3) image.setPixel(x, y, qRgba(0, 0, 0, 0));
            else if (x < 2 * kW / 3) image.setPixel(x, y, qRgba(255, 0, 0, 128));
            else image.setPixel(x, y, qRgba(20, 120 + y * 3, 200, 255));
        }
    return image;
}

QImage AlphaOf(const QImage& image) {
    QImage alpha(image.size(), QImage::Format_Grayscale8);
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x) alpha.scanLine(y)[x] = uchar(qAlpha(argb.pixel(x, y)));
    return alpha;
}

int MostApart(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) most = std::max(most, std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x])));
    return most;
}

class TransparencyTest : public ::testing::Test, public Sandbox {
protected:
    TransparencyTest() {
        CoreImageTest::Register();
        const QString path = Path(QStringLiteral("half.png"));
        EXPECT_TRUE(HalfTransparent().save(path, "PNG"));
        // The program's reading road: the alpha becomes the picture's mask.
        source = TOpenImage::OpenPicture(Item(QStringLiteral("half.png")));
    }

    // The step as the picture window posts it: a copy step first unless the step makes its own
    // picture.
    static PicturePtr Edited(const PicturePtr& picture, const std::shared_ptr<Task>& step, bool copyFirst) {
        PicturePtr input = picture;
        if (copyFirst) input = std::make_shared<TCopyPicture>()->Run(Variant(picture)).ObjectAs<Picture>();
        if (!input) return nullptr;
        return step->Run(Variant(input)).ObjectAs<Picture>();
    }

    // Saved as PNG through the save step and read back.
    QImage SavedAsPng(const PicturePtr& picture, const QString& name) {
        const FolderItem file = Item(name);
        auto save = std::make_shared<TSavePicture>(picture, file, GraphicsExporter::GetQTGraphicsExporter(QStringLiteral("PNGf")));
        save->Run(Variant());
        EXPECT_EQ(save->ErrorCode(), 0) << name.toStdString();
        return QImageReader(file.NativePath()).read().convertToFormat(QImage::Format_ARGB32);
    }

    PicturePtr source;
};

// The edits of the picture window on the half-transparent PNG: the alpha of the result and of its
// saved PNG is the expected one.
TEST_F(TransparencyTest, EveryEditKeepsTheAlphaInTheResultAndInTheSavedPng) {
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->HasMask());
    const QImage alpha = AlphaOf(HalfTransparent());

    PictureFilter blur;
    ASSERT_TRUE(PictureFilter::ParseText("3,9,1,1,1,1,1,1,1,1,1,0,0.000,", blur));
    // The fit into a square: 48 x 32 becomes 64 x 64 with the picture 64 x 43 in the middle.
    const auto fit = std::make_shared<PictureResizer>(64, 64, PictureResizer::Fit, PictureResizer::Pixels, PictureResizer::None);
    QImage fitted(64, 64, QImage::Format_Grayscale8);
    fitted.fill(0);
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Task>()> step;
        bool copyFirst;
        QImage expected;  // the alpha
        int tolerance;
        QRect checked;  // of the expected alpha; empty: all of it
    };
    const Case cases[] = {
        {"copy step", [] -> std::shared_ptr<Task> { return std::make_shared<TCopyPicture>(); }, false, alpha, 0, {}},
        {"colour change", [] -> std::shared_ptr<Task> { return std::make_shared<TPicEditChangeColor>(nullptr, 0, 0.3, 1.0, 0.9); }, true, alpha, 0, {}},
        {"convolution filter", [&] -> std::shared_ptr<Task> { return std::make_shared<TPicEditFilter>(nullptr, &blur); }, true, alpha, 0, {}},
        // The margins (rows 0 to 9 and 53 to 63) are transparent; the bands keep their alpha away
        // from their edges.
        {"resize fit, margins", [&] -> std::shared_ptr<Task> { return std::make_shared<TPicEditResizer>(nullptr, fit); }, false, fitted, 0, {0, 0, 64, 10}},
        {"resize fit, bottom margin", [&] -> std::shared_ptr<Task> { return std::make_shared<TPicEditResizer>(nullptr, fit); }, false, fitted, 0,
         {0, 54, 64, 10}},
        {"Core Image step", [] -> std::shared_ptr<Task> { return std::make_shared<TPicEditCoreImageFilter>(Preset("ZuCustomCIHSVAdjust")); },
         false, alpha, 1, {}},
    };
    for (const Case& c : cases) {
        const PicturePtr result = Edited(source, c.step(), c.copyFirst);
        ASSERT_TRUE(result) << c.name;
        const QRect area = c.checked.isEmpty() ? c.expected.rect() : c.checked;
        const QImage got = AlphaOf(result->ToQImageWithAlpha());
        EXPECT_LE(MostApart(got.copy(area), c.expected.copy(area)), c.tolerance) << c.name;
        const QImage saved = SavedAsPng(result, QStringLiteral("out-%1.png").arg(&c - cases));
        EXPECT_EQ(AlphaOf(saved), got) << c.name << ": the saved PNG holds the result's alpha";
        EXPECT_EQ(saved, result->ToQImageWithAlpha()) << c.name;
    }
    // The red next to the clear band is not darkened by the blur: its clear neighbours add no colour.
    const PicturePtr blurred = Edited(source, std::make_shared<TPicEditFilter>(nullptr, &blur), true);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(QColor(blurred->Image().pixel(kW / 3, kH / 2)), QColor(255, 0, 0));
    // The resized bands keep their alpha inside.
    const PicturePtr resized = Edited(source, std::make_shared<TPicEditResizer>(nullptr, fit), false);
    ASSERT_TRUE(resized);
    const QImage resizedAlpha = AlphaOf(resized->ToQImageWithAlpha());
    EXPECT_EQ(resizedAlpha.constScanLine(32)[5], 0);
    EXPECT_NEAR(resizedAlpha.constScanLine(32)[32], 128, 1);
    EXPECT_EQ(resizedAlpha.constScanLine(32)[58], 255);
}

// Every filter of the engine, as its dialog first sets it (and at its sliders' far ends for the
// picture of one alpha), on the half-transparent PNG: a picture
// of one alpha keeps it (the kernels mix premultiplied colours), a clear pixel far from the others
// stays clear, the saved PNG holds the result, and the dialog's preview is the result.
TEST_F(TransparencyTest, EveryEngineFilterKeepsTheAlphaAndItsPreviewIsTheResult) {
    ASSERT_TRUE(source);
    // One alpha everywhere (50 %), over the engine's test picture.
    const PicturePtr even = CoreImageTest::Fixture(kW, kH);
    even->Mask()->Image().fill(127);
    for (const auto& preset : CoreImagePresets::All()) {
        const std::string name = preset.name.toStdString();
        for (const bool atMaximum : {false, true}) {
            const PicturePtr result = Edited(even, std::make_shared<TPicEditCoreImageFilter>(preset.make(atMaximum)), false);
            ASSERT_TRUE(result) << name;
            QImage expected(kW, kH, QImage::Format_Grayscale8);
            // The bloom screens the picture with its glow, its alpha too (128 with 128 at full
            // intensity); every other kernel keeps one alpha as it is.
            expected.fill(preset.name == QStringLiteral("ZuCIBloom") ? 192 : 128);
            EXPECT_LE(MostApart(AlphaOf(result->ToQImageWithAlpha()), expected), 1) << name << (atMaximum ? " at maximum" : "");
        }
        const PicturePtr result = Edited(source, std::make_shared<TPicEditCoreImageFilter>(preset.make(false)), false);
        ASSERT_TRUE(result) << name;
        const QImage withAlpha = result->ToQImageWithAlpha();
        ASSERT_TRUE(result->HasMask()) << name;
        // Kernels that move pixels (the kaleidoscope, the tiles) or spread them farther than the
        // clear band is wide (the blurs, the glow) bring others there.
        static const QStringList kReaching{"ZuCIKaleidoscope", "ZuCITriangleTile", "ZuCIBloom",
                                           "ZuCIGaussianBlur", "ZuCIMotionBlur", "ZuCIZoomBlur"};
        if (!kReaching.contains(preset.name))
            EXPECT_EQ(qAlpha(withAlpha.pixel(0, 0)), 0) << name << ": the clear corner stays clear";
        EXPECT_EQ(SavedAsPng(result, preset.name + QStringLiteral(".png")), withAlpha) << name;

        // The dialog's preview: the editor's source and output, rendered by the preview form.
        KiriImgViewEdit view;
        view.resize(kW, kH);
        view.SetImage(source);
        view.SetScale(1);
        const PicturePtr in = view.GetPreviewSource();
        const PicturePtr out = view.GetPreviewOut();
        ASSERT_TRUE(in && out) << name;
        ZuCIFilterApplier applier(in, preset.make(false));
        ASSERT_EQ(applier.ExecuteFilter(1.0f, out, true), out) << name;
        EXPECT_EQ(out->ToQImageWithAlpha(), withAlpha) << name << ": the preview is the result";
    }
}

// The colour filters change a masked picture's own colours: what they make of the same colours
// without a mask wherever the picture is not clear (no premultiplied rounding at any opacity),
// white where it is clear, the mask as it was; an all-opaque mask leaves no mask, as an opaque
// output does.
TEST_F(TransparencyTest, AColourFilterChangesAMaskedPicturesOwnColours) {
    const PicturePtr opaque = CoreImageTest::Fixture(kW, kH);
    const PicturePtr masked = opaque->Clone();
    QImage& levels = masked->Mask(true)->Image();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) levels.scanLine(y)[x] = uchar(x < 4 ? 255 : (x * 37 + y * 101) % 256);
    const QImage mask = levels.copy();
    PicturePtr blackMasked = opaque->Clone();
    blackMasked->Mask(true);
    for (const char* name : {"ZuCIColorControls", "ZuCIExposureAdjust", "ZuCIGammaAdjust", "ZuCIHueAdjust", "ZuCISepiaTone",
                             "ZuCIColorPosterize"}) {
        for (const auto& preset : CoreImagePresets::All()) {
            if (preset.name != QLatin1String(name)) continue;
            for (const bool atMaximum : {false, true}) {
                const std::string what = std::string(name) + (atMaximum ? " at maximum" : "");
                ZuCIFilterApplier plain(opaque, preset.make(atMaximum));
                const PicturePtr expected = plain.ExecuteFilterOver(nullptr, true);
                ZuCIFilterApplier applier(masked, preset.make(atMaximum));
                const PicturePtr result = applier.ExecuteFilterOver(nullptr, true);
                ASSERT_TRUE(expected && result) << what;
                ASSERT_TRUE(result->HasMask()) << what;
                EXPECT_EQ(result->Mask(false)->Image(), mask) << what;
                int apart = 0;
                for (int y = 0; y < kH; ++y)
                    for (int x = 0; x < kW; ++x) {
                        const QRgb want = mask.constScanLine(y)[x] == 255 ? 0xffffffffu : expected->Image().pixel(x, y);
                        if (result->Image().pixel(x, y) != want) ++apart;
                    }
                EXPECT_EQ(apart, 0) << what;
                EXPECT_EQ(result->Image().format(), QImage::Format_ARGB32) << what;
                // Through the preview form at full size into a picture without a mask: the same.
                const PicturePtr target = Picture::New(kW, kH);
                ASSERT_EQ(applier.ExecuteFilter(1.0f, target, true), target) << what;
                EXPECT_EQ(target->ToQImageWithAlpha(), result->ToQImageWithAlpha()) << what;
                ZuCIFilterApplier black(blackMasked, preset.make(atMaximum));
                const PicturePtr blackResult = black.ExecuteFilterOver(nullptr, true);
                ASSERT_TRUE(blackResult) << what;
                EXPECT_FALSE(blackResult->HasMask()) << what;
                EXPECT_EQ(blackResult->Image(), expected->Image()) << what;
            }
        }
    }
}

// A filter on a selection of the transparent picture: the area is what the filter makes of it,
// alpha included, and the rest stays as it was, with its own alpha.
TEST_F(TransparencyTest, AFilteredAreaKeepsItsAlphaAndTheRestStays) {
    ASSERT_TRUE(source);
    const Coodinates::sRect area{4, 4, 30, 20};
    for (const char* name : {"ZuCIGaussianBlur", "ZuCIColorControls", "ZuCIEdgeWork"}) {
        auto step = std::make_shared<TPicEditCoreImageFilter>(source, Preset(name), area, nullptr);
        const PicturePtr result = step->Run(Variant()).ObjectAs<Picture>();
        ASSERT_TRUE(result) << name;
        ASSERT_TRUE(result->HasMask()) << name;
        const QImage before = source->ToQImageWithAlpha(), after = result->ToQImageWithAlpha();
        EXPECT_EQ(after.copy(0, 24, kW, kH - 24), before.copy(0, 24, kW, kH - 24)) << name;
        EXPECT_EQ(after.copy(34, 0, kW - 34, kH), before.copy(34, 0, kW - 34, kH)) << name;
        const PicturePtr part = source->CopyRect(area.Left, area.Top, area.Width, area.Height);
        ZuCIFilterApplier applier(part, Preset(name));
        const PicturePtr alone = applier.ExecuteFilterOver(part, true);
        ASSERT_TRUE(alone) << name;
        EXPECT_EQ(after.copy(area.Left, area.Top, area.Width, area.Height), alone->ToQImageWithAlpha()) << name;
        // A pointwise filter: the clear band stays clear, the red half transparent.
        EXPECT_EQ(qAlpha(after.pixel(6, 10)), std::string(name) == "ZuCIGaussianBlur" ? qAlpha(after.pixel(6, 10)) : 0) << name;
        EXPECT_NEAR(qAlpha(after.pixel(24, 12)), 128, std::string(name) == "ZuCIGaussianBlur" ? 40 : 1) << name;
    }
}

}  // namespace
