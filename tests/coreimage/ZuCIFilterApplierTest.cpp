/*
 * Checks how an applier runs a picture through a chain of filters and returns the rendered
 * picture. Tests build an applier from a picture plus an array of filters or a single one, then
 * call ExecuteFilter at full size or in the preview form, which takes a scale first. The update
 * flag is the state to watch: true takes up changes anywhere in the chain, while false relies on
 * the links of an earlier render and shows only a change to the last filter. Expected pixels come
 * from constant pictures, a filter run alone, or a direct call to the resampling kernel.
 */
#include <gtest/gtest.h>

#include "coreimage/ZuCIFilterApplier.h"
#include "coreimage/ZuCIFilters.h"
#include "coreimage/ZuCIKernels.h"
#include "CoreImageTestSupport.h"
#include "framework/Exceptions.h"

namespace {

using CoreImageTest::Fixture;

class ProbeApplier : public ZuCIFilterApplier {
public:
    using ZuCIFilterApplier::ZuCIFilterApplier;
};

TEST(ZuCIFilterApplierTest, NoPictureOrNoFiltersRenderNothing) {
    const std::vector<ZuCIFilterPtr> empty;
    const ZuCIFilterPtr blur = std::make_shared<ZuCIGaussianBlur>();
    const std::vector<ZuCIFilterPtr> one{blur};
    ZuCIFilterApplier noPicture(nullptr, &one);
    ZuCIFilterApplier emptyArray(Fixture(), &empty);
    // The cast names the array constructor, so this covers a null array pointer, while the next
    // line covers an empty filter pointer given to the single-filter constructor.
    ZuCIFilterApplier nilArray(Fixture(), static_cast<const std::vector<ZuCIFilterPtr>*>(nullptr));
    ZuCIFilterApplier nilFilter(Fixture(), ZuCIFilterPtr());
    for (ZuCIFilterApplier* a : {&noPicture, &emptyArray, &nilArray, &nilFilter}) {
        const PicturePtr target = Picture::New(8, 8);
        EXPECT_EQ(a->ExecuteFilter(target, true), nullptr);
        // A new picture is white, so a pixel that is still white shows that the target was not
        // drawn on, besides the null result.
        EXPECT_EQ(target->Image().pixel(3, 3), qRgb(255, 255, 255));
    }
    // The preview form of a chain without input renders nothing either.
    EXPECT_EQ(noPicture.ExecuteFilter(0.5f, nullptr, true), nullptr);
    EXPECT_TRUE(nilFilter.Filters().empty());
    // The constructor accepts a null picture, as noPicture shows, but the setter raises on one.
    EXPECT_THROW(nilFilter.SetInputPicture(nullptr), NilObjectException);
}

TEST(ZuCIFilterApplierTest, NilFiltersAreLeftOutOfTheChain) {
    const ZuCIFilterPtr a = std::make_shared<ZuCISepiaTone>(), b = std::make_shared<ZuCIGaussianBlur>();
    const std::vector<ZuCIFilterPtr> filters{a, nullptr, b};
    ZuCIFilterApplier applier(Fixture(), &filters);
    ASSERT_EQ(applier.Filters().size(), 2u);
    EXPECT_EQ(applier.Filters()[0], a);
    EXPECT_EQ(applier.Filters()[1], b);
}

TEST(ZuCIFilterApplierTest, RendersAPictureOfTheInputsSizeOrIntoTheTarget) {
    auto blur = std::make_shared<ZuCIGaussianBlur>();
    ZuCIFilterApplier applier(Fixture(300, 200), ZuCIFilterPtr(blur));
    const PicturePtr out = applier.ExecuteFilter(nullptr, true);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Width(), 300);
    EXPECT_EQ(out->Height(), 200);
    EXPECT_EQ(out->Depth(), 32);
    // The blur does not grow the picture: its pixels over the input's area are the blurred ones.
    blur->SetInputPicture(Fixture(300, 200));
    // The blur now runs alone on an equal picture. A difference of 0 means that the applier only
    // cuts the result to 300 x 200 and neither shifts nor rescales it.
    EXPECT_EQ(CoreImageTest::MaxDifference(out->Image(), blur->GetOutputPicture()->Image()), 0);

    const PicturePtr target = Picture::New(300, 200);
    EXPECT_EQ(applier.ExecuteFilter(target, true), target);
    EXPECT_EQ(CoreImageTest::MaxDifference(out->Image(), target->Image()), 0);
}

TEST(ZuCIFilterApplierTest, ThePreviewFillsAScaledTargetAndLeavesTheChainAsItWas) {
    const PicturePtr input = CoreImageTest::Constant(400, 300, qRgb(200, 30, 90));
    auto sepia = std::make_shared<ZuCISepiaTone>();
    // With intensity 0 the sepia filter passes colours through, and a one-colour input stays the
    // same under any scaling, so each sampled target pixel must equal the input colour exactly.
    sepia->inputIntensity(0);
    ZuCIFilterApplier applier(input, ZuCIFilterPtr(sepia));
    // The preview puts a scaling filter into the chain for the length of the render, so the count
    // taken here must come back after success and after an exception alike.
    const size_t length = applier.Filters().size();
    const PicturePtr target = Picture::New(200, 150);
    EXPECT_EQ(applier.ExecuteFilter(0.5f, target, true), target);
    EXPECT_EQ(applier.Filters().size(), length);
    for (int y = 0; y < 150; y += 7)
        for (int x = 0; x < 200; x += 7) ASSERT_EQ(target->Image().pixel(x, y), qRgb(200, 30, 90)) << x << "," << y;
    // A render that raises still takes the scaling filter off (update false leaves it unlinked).
    EXPECT_THROW(applier.ExecuteFilter(0.5f, target, false), NilObjectException);
    EXPECT_EQ(applier.Filters().size(), length);
    EXPECT_TRUE(applier.ExecuteFilter(0.5f, target, true));
}

// A view's preview scale is the ratio of the shown size to the picture's in single precision, so
// the preview's extent misses whole pixels by a few millionths: the rendered pixels still land
// one for one on the target, not resampled once more for that difference.
TEST(ZuCIFilterApplierTest, APreviewAtASinglePrecisionScaleLandsPixelForPixel) {
    struct Case {
        int width, height, shownWidth, shownHeight;
    };
    for (const Case& c : {Case{600, 400, 162, 108}, Case{1000, 750, 333, 250}, Case{700, 500, 210, 150}, Case{640, 480, 320, 240}}) {
        const PicturePtr input = CoreImageTest::Scene(c.width, c.height);
        auto sepia = std::make_shared<ZuCISepiaTone>();
        sepia->inputIntensity(0);  // passes its input through
        ZuCIFilterApplier applier(input, ZuCIFilterPtr(sepia));
        const PicturePtr target = Picture::New(c.shownWidth, c.shownHeight);
        // The larger of the two ratios is used: for 1000 x 750 shown at 333 x 250 these are 0.333
        // and 0.33333, so the width scales to about 333.33 and must still come out as 333 pixels.
        const float scale = float(std::max(double(c.shownWidth) / c.width, double(c.shownHeight) / c.height));
        ASSERT_EQ(applier.ExecuteFilter(scale, target, true), target);
        // The reference is one direct resampling of the input to the rounded size. A second
        // resampling inside the applier would soften the pixels and show up as a difference above
        // 0.
        const QImage reduced = ZuCoreImage::Kernels::Resample(
            input->Image().convertToFormat(QImage::Format_ARGB32_Premultiplied), ZuCoreImage::PixelSide(c.width, scale),
            ZuCoreImage::PixelSide(c.height, scale));
        ASSERT_EQ(reduced.size(), target->Image().size()) << c.width << " x " << c.height;
        EXPECT_EQ(CoreImageTest::MaxDifference(CoreImageTest::Opaque(reduced), target->Image()), 0)
            << c.width << " x " << c.height << " into " << c.shownWidth << " x " << c.shownHeight;
    }
}

TEST(ZuCIFilterApplierTest, UpdateFalseShowsOnlyTheLastFiltersChange) {
    auto first = std::make_shared<ZuCIColorControls>();
    auto last = std::make_shared<ZuCIExposureAdjust>();
    const std::vector<ZuCIFilterPtr> chain{first, last};
    ZuCIFilterApplier applier(Fixture(), &chain);
    // This render with update true has to come first, since it makes the links that the later
    // calls with false depend on.
    const QImage base = applier.ExecuteFilter(nullptr, true)->Image();

    last->inputEV(1.0f);
    const QImage lastChanged = applier.ExecuteFilter(nullptr, false)->Image();
    EXPECT_GT(CoreImageTest::MaxDifference(base, lastChanged), 20);

    // The first filter's change stays hidden with update false, so the picture equals the previous
    // one. The render with true then takes it up, and the result differs by more than 20 levels.
    first->inputBrightness(-0.4f);
    EXPECT_EQ(CoreImageTest::MaxDifference(applier.ExecuteFilter(nullptr, false)->Image(), lastChanged), 0);
    EXPECT_GT(CoreImageTest::MaxDifference(applier.ExecuteFilter(nullptr, true)->Image(), lastChanged), 20);
}

}  // namespace
