/*
 * Puts a layer over the step factory that was current: every request for a picture editing step
 * goes to the wrapped factory, except the plug-in step, which is built here from a GraphicsPlugin.
 * Install is the entry point. It registers the archive classes, hands the plug-in menu its maker,
 * then swaps this layer in around the factory it finds. The objects made by that maker are the
 * kind MakeExecuteImgPlugin accepts.
 */
#include "scripting/GraphicsPluginSteps.h"

#include "commands/PicturePluginMenu.h"
#include "picedit/PicEditClasses.h"
#include "scripting/GraphicsPlugin.h"
#include "scripting/TPicEditExecuteImgPlugin.h"

// A null base becomes a plain PicEditStepFactory, so m_base is never null and the forwards below
// need no check.
GraphicsPluginSteps::GraphicsPluginSteps(std::shared_ptr<PicEditStepFactory> base)
    : m_base(base ? std::move(base) : std::make_shared<PicEditStepFactory>()) {}

// A further virtual Make method in PicEditStepFactory needs its own forward here; without one the
// call would end in the base class and never reach m_base.
std::shared_ptr<PicEditTask> GraphicsPluginSteps::MakeReflect(bool paramH, bool paramV) { return m_base->MakeReflect(paramH, paramV); }
std::shared_ptr<PicEditTask> GraphicsPluginSteps::MakeTurn(bool clockwise) { return m_base->MakeTurn(clockwise); }
std::shared_ptr<PicEditTask> GraphicsPluginSteps::MakeRotate() { return m_base->MakeRotate(); }
std::shared_ptr<PicEditTask> GraphicsPluginSteps::MakeResizer() { return m_base->MakeResizer(); }
std::shared_ptr<PicEditTask> GraphicsPluginSteps::MakeChangeColor() { return m_base->MakeChangeColor(); }
std::shared_ptr<PicEditTask> GraphicsPluginSteps::MakeFilter(const MenuItem* filterMember) { return m_base->MakeFilter(filterMember); }
std::shared_ptr<PicEditTask> GraphicsPluginSteps::MakeCoreImageStep(const QString& filterClass, KiriImgEditor* editor) {
    return m_base->MakeCoreImageStep(filterClass, editor);
}

std::shared_ptr<PicEditTask> GraphicsPluginSteps::MakeExecuteImgPlugin(const GraphicsPluginObjectPtr& plugin) {
    // Only this layer's plug-in objects can be run.
    GraphicsPluginPtr object = std::dynamic_pointer_cast<GraphicsPlugin>(plugin);
    // The cast gives null both for a null plug-in and for another kind of plug-in object, so
    // callers must expect no step.
    if (!object) return nullptr;
    TPicEditExecuteImgPlugin::RegisterArchiveClass();
    return std::make_shared<TPicEditExecuteImgPlugin>(nullptr, std::move(object));
}

void GraphicsPluginSteps::Install() {
    PicEditClasses::RegisterArchiveClasses();
    TPicEditExecuteImgPlugin::RegisterArchiveClass();
    PicturePluginMenu::SetPluginMaker(
        [](const FolderItem& document) -> GraphicsPluginObjectPtr { return std::make_shared<GraphicsPlugin>(document); });
    const std::shared_ptr<PicEditStepFactory> current = PicEditStepFactory::Current();
    // A repeated call renews the registrations and the maker but adds no second layer. The check
    // sees only the outermost factory.
    if (std::dynamic_pointer_cast<GraphicsPluginSteps>(current)) return;
    PicEditStepFactory::Install(std::make_shared<GraphicsPluginSteps>(current));
}
