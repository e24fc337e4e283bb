// The filter dialogs' preview at a fit-to-window zoom against the result reduced the same way, on a
// photo whose grain lies below the preview's pixels.
#include <gtest/gtest.h>

#include <string>

#include "../../bench/CoreImagePresets.h"
#include "CoreImageTestSupport.h"
#include "coreimage/ZuCIFilterApplier.h"
#include "coreimage/ZuCIKernels.h"

using namespace ZuCoreImage;

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr float kScale = 0.25f;
// The full size times kScale: 800 x 0.25 = 200 and 600 x 0.25 = 150. Change these constants
// together, or the previews and the reduced result no longer cover the same picture.
constexpr int kPreviewWidth = 200, kPreviewHeight = 150;

QImage ResultReduced(ZuCIFilterApplier& applier) {
    // A null target asks for the result at full size; it is premultiplied before the reduction so
    // that translucent pixels weigh in by their alpha.
    const QImage full = applier.ExecuteFilter(nullptr, true)->Image();
    return Kernels::Resample(Kernels::Premultiplied(full), kPreviewWidth, kPreviewHeight);
}

}  // namespace

TEST(PreviewAgreementTest, TheSettledPreviewIsTheResultReducedForEveryFilter) {
    CoreImageTest::Register();
    const PicturePtr photo = CoreImageTest::GrainyPhoto(kWidth, kHeight);
    for (const auto& preset : CoreImagePresets::All()) {
        for (bool atMax : {false, true}) {
            const std::string name = preset.name.toStdString() + (atMax ? " at maximum" : "");
            ZuCIFilterApplier applier(photo, preset.make(atMax));
            const QImage reference = ResultReduced(applier);
            const PicturePtr preview = Picture::New(kPreviewWidth, kPreviewHeight);
            // The call must hand back the very picture passed in, since that one is measured
            // below. A failure here ends the whole test, leaving the remaining filters untried.
            ASSERT_EQ(applier.ExecuteSettledPreview(kScale, preview), preview) << name;
            const double settled = CoreImageTest::MeanAbsDifference(preview->Image(), reference);
            // The render at the reduced scale is measured for comparison only: its difference is
            // recorded and printed, but no limit applies to it.
            const PicturePtr quick = Picture::New(kPreviewWidth, kPreviewHeight);
            applier.ExecuteFilter(kScale, quick, true);
            const double reduced = CoreImageTest::MeanAbsDifference(quick->Image(), reference);
            RecordProperty(name, std::to_string(settled) + " (reduced render " + std::to_string(reduced) + ")");
            EXPECT_LE(settled, 2.0) << name << ", the reduced render " << reduced;
        }
    }
}
