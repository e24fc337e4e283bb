/*
 * Wraps the current step factory to add the plug-in step, with Install setting a maker whose
 * objects are of the type MakeExecuteImgPlugin accepts.
 */
#include "scripting/GraphicsPluginSteps.h"

#include "commands/PicturePluginMenu.h"
#include "picedit/PicEditClasses.h"
#include "scripting/GraphicsPlugin.h"
#include "scripting/TPicEditExecuteImgPlugin.h"

GraphicsPluginSteps::GraphicsPluginSteps(std::shared_ptr<PicEditStepFactory> base) : PicEditStepFactory(std::move(base)) {}

std::shared_ptr<PicEditTask> GraphicsPluginSteps::MakeExecuteImgPlugin(const GraphicsPluginObjectPtr& plugin) {
    // Only this layer's plug-in objects can be run.
    GraphicsPluginPtr object = std::dynamic_pointer_cast<GraphicsPlugin>(plugin);
    // A null plug-in fails the cast as well, so callers must expect null.
    if (!object) return nullptr;
    TPicEditExecuteImgPlugin::RegisterArchiveClass();
    // With a null picture the step works on the input its run receives.
    return std::make_shared<TPicEditExecuteImgPlugin>(nullptr, std::move(object));
}

void GraphicsPluginSteps::Install() {
    PicEditClasses::RegisterArchiveClasses();
    TPicEditExecuteImgPlugin::RegisterArchiveClass();
    PicturePluginMenu::SetPluginMaker(
        [](const FolderItem& document) -> GraphicsPluginObjectPtr { return std::make_shared<GraphicsPlugin>(document); });
    const std::shared_ptr<PicEditStepFactory> current = PicEditStepFactory::Current();
    // Tests the outermost factory alone; a repeated call ends here, with the maker above set
    // again.
    if (std::dynamic_pointer_cast<GraphicsPluginSteps>(current)) return;
    PicEditStepFactory::Install(std::make_shared<GraphicsPluginSteps>(current));
}
