#pragma once
// The graphics plug-in kind of the step factory: it wraps the factory installed before it (the
// picture editing module's and Core Image's), which makes every other kind, and adds the plug-in step, made from a plug-in
// object (TPicEditExecuteImgPlugin). Install puts it in place over the current factory, gives the
// plug-in menu items their maker of plug-in objects (GraphicsPlugin read afresh from the settings
// document) and registers the step's archive class; the scripting services install it at
// start-up, after the editing module's factory.
//
// Threads: as PicEditStepFactory.
#include "commands/PicEditStepFactory.h"

class GraphicsPluginSteps : public PicEditStepFactory {
public:
    explicit GraphicsPluginSteps(std::shared_ptr<PicEditStepFactory> base);

    // The plug-in step with no picture and the plug-in; none for no plug-in.
    std::shared_ptr<PicEditTask> MakeExecuteImgPlugin(const GraphicsPluginObjectPtr& plugin) override;

    // Wraps the current factory (once) and installs the plug-in maker and the archive class.
    static void Install();
};
