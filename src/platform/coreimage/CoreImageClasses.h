#pragma once
// Core Image's classes in our runtime, bundle "com.apple.QuartzCore": CIColor, CIVector,
// CIFilter, CIImage and CIContext over our own filter engine, the kCICategory constants as data
// symbols of the bundle, and the built-in filters in CIFilterRegistry.
#include <vector>

#include "platform/coreimage/CIFilterDefinition.h"

namespace CoreImageClasses {
// Called once by the runtime's loader.
void Register();
// The filters that come with the engine; a new filter adds its definition here.
std::vector<CIFilterDefinition (*)()> BuiltInFilters();
}  // namespace CoreImageClasses
