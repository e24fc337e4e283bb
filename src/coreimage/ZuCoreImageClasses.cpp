/*
 * Keeps one table that pairs each class name with a maker, and draws both the archive registration
 * and the list of names from it, so the two cannot drift apart.
 */
#include "coreimage/ZuCoreImageClasses.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "coreimage/PointVector.h"
#include "coreimage/ZuCICustom.h"
#include "coreimage/ZuCIFilters.h"
#include "settings/ArchiveService.h"

namespace ZuCoreImageClasses {

namespace {

using Maker = std::function<std::shared_ptr<Object>()>;

// T must be default constructible and derive from Object. A temporary T is built just to ask for
// its name; the maker then builds a new object per call.
template <class T>
std::pair<QString, Maker> Entry() {
    return {T().ClassName(), [] { return std::static_pointer_cast<Object>(std::make_shared<T>()); }};
}

const std::vector<std::pair<QString, Maker>>& Entries() {
    // Filled on the first call, with initialisation that C++ makes thread-safe, then shared by
    // both public functions.
    static const std::vector<std::pair<QString, Maker>> entries = {
        Entry<ZuCIFilter>(),          Entry<PointVector>(),        Entry<ZuCICustom>(),
        Entry<ZuCustomCIHSVAdjust>(), Entry<ZuCIKaleidoscope>(),   Entry<ZuCIUnsharpMask>(),
        Entry<ZuCIAffineTransform>(), Entry<ZuCICrystallize>(),    Entry<ZuCISepiaTone>(),
        Entry<ZuCIColorPosterize>(),  Entry<ZuCIHueAdjust>(),      Entry<ZuCIColorControls>(),
        Entry<ZuCIExposureAdjust>(),  Entry<ZuCIGammaAdjust>(),    Entry<ZuCIBloom>(),
        Entry<ZuCIEdgeWork>(),        Entry<ZuCIEdges>(),          Entry<ZuCIGloom>(),
        Entry<ZuCIPixellate>(),       Entry<ZuCIPointillize>(),    Entry<ZuCITriangleTile>(),
        Entry<ZuCIGaussianBlur>(),    Entry<ZuCIMotionBlur>(),     Entry<ZuCINoiseReduction>(),
        Entry<ZuCIZoomBlur>(),
    };
    return entries;
}

}  // namespace

void RegisterArchiveClasses() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        for (const auto& [name, make] : Entries()) {
            // The init capture copies the maker, since C++17 lambdas cannot capture a structured
            // binding by name. The arguments handed to the factory are ignored.
            ArchiveService::RegisterClass(
                name, {{0, [make = make](const std::vector<Variant>&) -> std::shared_ptr<Object> { return make(); }}});
        }
    });
}

QStringList ArchiveClassNames() {
    QStringList names;
    for (const auto& e : Entries()) names << e.first;
    return names;
}

}  // namespace ZuCoreImageClasses
