/*
 * Turns a filter class name from a menu command into a filter with default settings and wraps it
 * in an editing step, after making sure the archive classes are registered.
 */
#include "coreimage/ZuCoreImageSteps.h"

#include "coreimage/TPicEditCoreImageFilter.h"
#include "coreimage/ZuCoreImageClasses.h"
#include "settings/ArchiveService.h"

namespace {
void Register() {
    ZuCoreImageClasses::RegisterArchiveClasses();
    static const bool step = [] {
        TPicEditCoreImageFilter::RegisterArchiveClass();
        return true;
    }();
    (void)step;
}
}  // namespace

ZuCoreImageSteps::ZuCoreImageSteps() { Register(); }

ZuCIFilterPtr ZuCoreImageSteps::MakeCIFilter(const QString& filterClass) {
    // This function is static and may run before any instance exists, so it registers for itself.
    Register();
    // Only the filters a menu command names: not the base, a bare composite or the preview's scale.
    if (!filterClass.startsWith(QStringLiteral("ZuCI")) && filterClass != QStringLiteral("ZuCustomCIHSVAdjust")) return nullptr;
    // "ZuCICustom" passes the prefix test above, so it needs its own refusal.
    if (filterClass.compare(QStringLiteral("ZuCICustom"), Qt::CaseInsensitive) == 0) return nullptr;
    // Exact, case-sensitive match, made before the registry is asked for an object.
    if (!ZuCoreImageClasses::ArchiveClassNames().contains(filterClass)) return nullptr;
    return std::dynamic_pointer_cast<ZuCIFilter>(ArchiveService::NewObject(filterClass, {}));
}

std::shared_ptr<PicEditTask> ZuCoreImageSteps::MakeCoreImageStep(const QString& filterClass, KiriImgEditor* editor) {
    const ZuCIFilterPtr filter = MakeCIFilter(filterClass);
    if (!filter) return nullptr;
    return std::make_shared<TPicEditCoreImageFilter>(editor, filter);
}
