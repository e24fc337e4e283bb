/*
 * Holds the factory in a function-local static, built on first use; Make calls a copy of it and
 * answers null while none is set.
 */
#include "style/ToolBarScript.h"

#include "framework/Hook.h"

namespace {
Hook<ToolBarScriptIF::Factory>& FactoryHook() {
    static Hook<ToolBarScriptIF::Factory> hook;
    return hook;
}
}  // namespace

ToolBarScriptIF::Factory ToolBarScriptIF::SetFactory(Factory factory) { return FactoryHook().Set(std::move(factory)); }

std::unique_ptr<ToolBarScriptIF> ToolBarScriptIF::Make(const FolderItem& document) {
    const Factory factory = FactoryHook().Get();
    return factory ? factory(document) : nullptr;
}
