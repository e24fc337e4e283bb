/*
 * Answers null from every maker without reading its arguments, so a derived factory overrides just
 * the kinds it builds and inherits null for the rest. A null member, plug-in or editor therefore
 * makes no difference at this level.
 */
#include "commands/PicEditStepFactory.h"

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeReflect(bool, bool) { return nullptr; }

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeTurn(bool) { return nullptr; }

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeRotate() { return nullptr; }

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeResizer() { return nullptr; }

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeChangeColor() { return nullptr; }

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeFilter(const MenuItem*) { return nullptr; }

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeExecuteImgPlugin(const GraphicsPluginObjectPtr&) { return nullptr; }

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeCoreImageStep(const QString&, KiriImgEditor*) { return nullptr; }
