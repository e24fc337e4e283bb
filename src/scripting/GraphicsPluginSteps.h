#pragma once
// The graphics plug-in kind of the step factory: it wraps the factory installed before it (the
// picture editing module's and Core Image's) and adds the plug-in step, made from a plug-in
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

    std::shared_ptr<PicEditTask> MakeReflect(bool paramH, bool paramV) override;
    std::shared_ptr<PicEditTask> MakeTurn(bool clockwise) override;
    std::shared_ptr<PicEditTask> MakeRotate() override;
    std::shared_ptr<PicEditTask> MakeResizer() override;
    std::shared_ptr<PicEditTask> MakeChangeColor() override;
    std::shared_ptr<PicEditTask> MakeFilter(const MenuItem* filterMember) override;
    // The plug-in step with no picture and the plug-in; none for no plug-in.
    std::shared_ptr<PicEditTask> MakeExecuteImgPlugin(const GraphicsPluginObjectPtr& plugin) override;
    std::shared_ptr<PicEditTask> MakeCoreImageStep(const QString& filterClass, KiriImgEditor* editor) override;

    // Wraps the current factory (once) and installs the plug-in maker and the archive class.
    static void Install();

private:
    std::shared_ptr<PicEditStepFactory> m_base;
};
