/*
 * Holds the one installed step factory and the default makers used when no other is installed.
 * Commands fetch the factory through Current, which creates a default one on first need, and call
 * its makers; a derived factory overrides those it can serve. Installed and its mutex are the only
 * state shared between threads here, apart from the once-only class registration.
 */
#include "picedit/PicEditStepFactory.h"

#include <mutex>
#include <utility>

#include "picedit/standins/PicEditStandInStep.h"
#include "picedit/standins/TPicEditCoreImageFilter.h"
#include "picedit/standins/TPicEditReflect.h"
#include "picedit/standins/TPicEditTurn.h"
#include "picedit/standins/ZuCIFilter.h"

namespace {

// A function-local static is built on first use, so the lock works even when another file's static
// initialiser asks for the factory.
std::mutex& FactoryMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared slot, so hold FactoryMutex for as long as it is used.
std::shared_ptr<PicEditStepFactory>& Installed() {
    static std::shared_ptr<PicEditStepFactory> factory;
    return factory;
}

}  // namespace

void PicEditStepFactory::RegisterStepClasses() {
    static std::once_flag registered;
    // Concurrent callers wait until the first has finished, so no step is made while its class is
    // still half registered.
    std::call_once(registered, [] {
        TPicEditReflect::RegisterArchiveClass();
        TPicEditTurn::RegisterArchiveClass();
        PicEditStandInStep::RegisterArchiveClasses();
        TPicEditCoreImageFilter::RegisterArchiveClass();
    });
}

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeReflect(bool paramH, bool paramV) {
    RegisterStepClasses();
    auto step = std::make_shared<TPicEditReflect>(paramH, paramV);
    step->SetTaskName(QStringLiteral("画像の反転"));
    return step;
}

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeTurn(bool clockwise) {
    RegisterStepClasses();
    auto step = std::make_shared<TPicEditTurn>(clockwise);
    step->SetTaskName(QStringLiteral("画像の回転"));
    return step;
}

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeRotate() { return nullptr; }

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeResizer() { return nullptr; }

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeChangeColor() { return nullptr; }

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeFilter(const FolderItem& filterFile) {
    (void)filterFile;
    return nullptr;
}

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeExecuteImgPlugin(const FolderItem& pluginFolder) {
    (void)pluginFolder;
    return nullptr;
}

std::shared_ptr<ZuCIFilter> PicEditStepFactory::MakeCIFilter(const QString& filterClass) {
    return ZuCIFilter::Make(filterClass);
}

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeCoreImageStep(KiriImgEditor* editor,
                                                                   const std::shared_ptr<ZuCIFilter>& filter) {
    if (!filter) return nullptr;
    RegisterStepClasses();
    return std::make_shared<TPicEditCoreImageFilter>(editor, filter);
}

// The caller gets its own share of the factory, which therefore outlives a later Install while a
// command is still using it.
std::shared_ptr<PicEditStepFactory> PicEditStepFactory::Current() {
    std::lock_guard lock(FactoryMutex());
    std::shared_ptr<PicEditStepFactory>& factory = Installed();
    // Also reached after Install was given null: the empty slot is filled with a fresh default
    // factory here.
    if (!factory) factory = std::make_shared<PicEditStepFactory>();
    return factory;
}

std::shared_ptr<PicEditStepFactory> PicEditStepFactory::Install(std::shared_ptr<PicEditStepFactory> factory) {
    std::lock_guard lock(FactoryMutex());
    std::shared_ptr<PicEditStepFactory> previous = std::exchange(Installed(), std::move(factory));
    // If the slot was still empty, a new default is returned, so the caller can hand the answer
    // back to Install later without checking for null.
    return previous ? previous : std::make_shared<PicEditStepFactory>();
}
