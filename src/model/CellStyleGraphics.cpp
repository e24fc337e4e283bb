/*
 * Keeps one shared drawer factory, which SetDrawerFactory replaces and ForPackage calls with the
 * package name.
 */
#include "model/CellStyleGraphics.h"

#include "framework/Hook.h"

namespace {
Hook<CellStyleGraphics::DrawerFactory>& drawerFactoryHook() {
    // Built on first use, so a factory may be set even during static initialisation.
    static Hook<CellStyleGraphics::DrawerFactory> hook;
    return hook;
}
}  // namespace

CellStyleGraphics::~CellStyleGraphics() = default;

std::unique_ptr<CellStyleGraphics> CellStyleGraphics::ForPackage(const QString& packageName) {
    if (packageName.isEmpty()) return nullptr;
    const DrawerFactory factory = drawerFactoryHook().Get();
    return factory ? factory(packageName) : nullptr;
}

CellStyleGraphics::DrawerFactory CellStyleGraphics::SetDrawerFactory(DrawerFactory factory) {
    return drawerFactoryHook().Set(std::move(factory));
}
