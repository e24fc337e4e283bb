#pragma once
// The filters the engine knows, by Core Image name (compared exactly, as Core Image does), in
// the order they were registered. The built-in filters are registered when Core Image is loaded
// (CoreImageClasses). Any thread; guarded by a mutex. Definitions live for the run.
#include <QString>
#include <QStringList>

#include "platform/coreimage/CIFilterDefinition.h"

namespace CIFilterRegistry {
// False (and nothing registered) for an empty name or one already registered.
bool Register(CIFilterDefinition definition);
// nullptr for an unknown name.
const CIFilterDefinition* Find(const QString& name);
// The names of the filters in the category, in registration order; every name for an empty
// category.
QStringList NamesInCategory(const QString& category);
}  // namespace CIFilterRegistry
