/*
 * Implements the fallback of every maker: the request goes with unchanged arguments to the next
 * factory, or ends in null when there is none. In a chain of wrappers a request thus travels
 * inward until some factory overrides that maker.
 */
#include "commands/PicEditStepFactory.h"

#include <utility>

// The shared pointer keeps the wrapped factory alive as long as this one. It is set only here, so
// a chain is built from the inside out.
PicEditStepFactory::PicEditStepFactory(std::shared_ptr<PicEditStepFactory> next) : m_next(std::move(next)) {}

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeReflect(bool paramH, bool paramV) {
    return m_next ? m_next->MakeReflect(paramH, paramV) : nullptr;
}

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeTurn(bool clockwise) { return m_next ? m_next->MakeTurn(clockwise) : nullptr; }

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeRotate() { return m_next ? m_next->MakeRotate() : nullptr; }

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeResizer() { return m_next ? m_next->MakeResizer() : nullptr; }

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeChangeColor() { return m_next ? m_next->MakeChangeColor() : nullptr; }

// A null member is passed on like any other, since it asks for the custom filter step.
std::shared_ptr<PicEditTask> PicEditStepFactory::MakeFilter(const MenuItem* filterMember) {
    return m_next ? m_next->MakeFilter(filterMember) : nullptr;
}

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeExecuteImgPlugin(const GraphicsPluginObjectPtr& plugin) {
    return m_next ? m_next->MakeExecuteImgPlugin(plugin) : nullptr;
}

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeCoreImageStep(const QString& filterClass, KiriImgEditor* editor) {
    return m_next ? m_next->MakeCoreImageStep(filterClass, editor) : nullptr;
}

std::shared_ptr<PicEditTask> PicEditStepFactory::MakeStep(const QString& stepClass) {
    return m_next ? m_next->MakeStep(stepClass) : nullptr;
}
